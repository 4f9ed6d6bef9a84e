// The kitchen printer that takes the bytes and does not confirm: every ticket it got is named
// on the station with its order and all its items and stays on the station's list until a
// person confirms it or reprints it; a printer that only answers late keeps the queue moving.
#include <chrono>

#include "fila_cozinha_fixture.h"
#include "passe_fila.h"
#include "platform/escpos/porta_tcp.h"
#include "support/impressora_status.h"

namespace qvx::teste {
namespace {

using namespace std::chrono_literals;
using Impressora = test::ImpressoraStatus;

class FilaNaoConfirmada : public FilaCozinhaTeste {
protected:
    void SetUp() override
    {
        FilaCozinhaTeste::SetUp();
        configura(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
        perfilEscPos(QStringLiteral("COZINHA"), impressora_.nomePorta());
    }

    static int naFila() { return test::inteiro(QStringLiteral("select count(*) from vendaitem where ite_008 = 'N'")); }

    // Tab orders 1 to n ("COMANDA 40", ...), each with `itens` kitchen items of products 1, 2, 3...
    static void comandas(int n, int itens)
    {
        for (int v = 1; v <= n; ++v) {
            venda(v, QStringLiteral("C"));
            for (int i = 1; i <= itens; ++i)
                item(v, i, i, 2, i);
        }
    }

    // How many jobs the printer got that carry `texto`.
    int vezes(const std::string& texto) const
    {
        int n = 0;
        for (const auto& t : impressora_.comBytes())
            n += t.bytes.find(texto) != std::string::npos;
        return n;
    }

    Impressora impressora_;
};

TEST_F(FilaNaoConfirmada, EachUnconfirmedTicketIsNamedWithItsOrderAndItemsUntilConfirmedOrReprinted)
{
    comandas(4, 3);
    impressora_.modo(Impressora::Modo::Calada);
    FilaCozinha fila(test::testConnection());
    ASSERT_TRUE(passeAteOFim(fila, nullptr, 60000));
    EXPECT_EQ(naFila(), 0) << "a printer that took the bytes gets every ticket, none left behind";

    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 4) << m.join(QLatin1Char('|')).toStdString();
    const auto lista = fila.naoConfirmados();
    ASSERT_EQ(lista.size(), 4);
    for (int v = 1; v <= 4; ++v) {
        SCOPED_TRACE(v);
        const QString esperado = QStringLiteral("COMANDA %1 (venda %2): 1,000 CALABRESA; 2,000 MUSSARELA; "
                                                "3,000 ESFIHA DE CARNE")
                                     .arg(39 + v)
                                     .arg(v);
        EXPECT_TRUE(m[v - 1].startsWith(QStringLiteral("Impressão não confirmada na impressora COZINHA")));
        EXPECT_TRUE(m[v - 1].contains(esperado)) << m[v - 1].toStdString();
        EXPECT_EQ(lista[v - 1].descricao(), esperado);
        EXPECT_EQ(lista[v - 1].itens.size(), 3);
    }

    // later passes neither send them again nor forget them
    prompt_->clear();
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(fila.naoConfirmados().size(), 4);
    EXPECT_EQ(impressora_.comBytes().size(), 4u);
    EXPECT_EQ(mensagens(), QStringList{});

    // one seen on the rail; one that did not come out is reprinted, with what it printed
    fila.confirmaImpressao(1, 2);
    ASSERT_TRUE(fila.reimprime(3, 2));
    EXPECT_FALSE(fila.reimprime(1, 2)) << "confirmed: no longer on the list";
    EXPECT_EQ(estado(3), "1:SN:1 2:SN:2 3:SN:3");
    impressora_.modo(Impressora::Modo::Responde);
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(naFila(), 0);
    impressora_.esperaSemNovidade(300ms, 10s);
    EXPECT_EQ(impressora_.comBytes().size(), 5u) << "the reprinted ticket alone went out again";
    EXPECT_EQ(vezes("COMANDA 42"), 2);
    EXPECT_EQ(vezes("COMANDA 40"), 1);
    QList<int> restantes;
    for (const auto& t : fila.naoConfirmados())
        restantes << t.id_venda;
    EXPECT_EQ(restantes, (QList<int>{2, 4}));
}

TEST_F(FilaNaoConfirmada, APrinterAnsweringLateGetsTheWholeQueueInOnePass)
{
    // later than the station waits for an answer: every ticket ends unconfirmed
    impressora_.atrasoResposta(std::chrono::milliseconds(escpos::PortaTcp::kEsperaStatusMs + 500));
    comandas(4, 2);
    FilaCozinha fila(test::testConnection());
    // the bound: one pass prints the whole queue (one bounded wait, then no more), not one a pass
    ASSERT_TRUE(passeAteOFim(fila, nullptr, 60000));
    EXPECT_EQ(naFila(), 0);
    ASSERT_TRUE(impressora_.esperaComBytes(4, 60000));
    impressora_.esperaSemNovidade(300ms, 10s);
    EXPECT_EQ(impressora_.comBytes().size(), 4u);
    for (int v = 1; v <= 4; ++v)
        EXPECT_EQ(vezes("COMANDA " + std::to_string(39 + v)), 1) << v;
    EXPECT_EQ(fila.naoConfirmados().size(), 4);
    // nothing more goes out on later passes: the queue does not grow
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(impressora_.comBytes().size(), 4u);
}

}  // namespace
}  // namespace qvx::teste
