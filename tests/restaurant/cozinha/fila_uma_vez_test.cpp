// A kitchen order is cooked once: its ticket is marked as soon as its bytes went out, so a
// station whose session is cut while the printer is asked to confirm never prints it again; a
// printer answering late costs the pass its lateness once, not once a ticket (forty orders in
// seconds, not a minute and a half); and a kitchen printer that takes the bytes and never
// prints them gets each ticket once, named as one that may not have printed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "fila_cozinha_fixture.h"
#include "passe_fila.h"
#include "platform/escpos/porta_arquivo.h"
#include "platform/escpos/porta_tcp.h"
#include "platform/scope_guard.h"
#include "support/impressora_status.h"

namespace qvx::teste {
namespace {

using namespace std::chrono_literals;
using ImpressoraCozinha = test::ImpressoraStatus;

class FilaUmaVez : public FilaCozinhaTeste {
protected:
    void SetUp() override
    {
        FilaCozinhaTeste::SetUp();
        configura(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
        perfilEscPos(QStringLiteral("COZINHA"), impressora_.nomePorta());
    }

    static int naFila() { return test::inteiro(QStringLiteral("select count(*) from vendaitem where ite_008 = 'N'")); }

    // Tab orders 1 to n ("COMANDA 40", ...), each with `itens` kitchen items.
    static void comandas(int n, int itens)
    {
        for (int v = 1; v <= n; ++v) {
            venda(v, QStringLiteral("C"));
            for (int i = 1; i <= itens; ++i)
                item(v, i, 1 + (i - 1) % 3, 2, i);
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

    ImpressoraCozinha impressora_;
};

// Forty orders (two hundred items) to a kitchen printer that answers each status request
// 2,5 s late: its answer is awaited once in the pass, so every ticket reaches it once within a
// few seconds; waited for ticket by ticket, the pass took a minute and a half.
TEST_F(FilaUmaVez, FortyOrdersToAPrinterAnsweringLateReachItInOnePassWithinSeconds)
{
    impressora_.atrasoResposta(2500ms);
    comandas(40, 5);
    FilaCozinha fila(test::testConnection());
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_TRUE(passeAteOFim(fila, nullptr, 180000));
    const auto levou = std::chrono::steady_clock::now() - inicio;
    EXPECT_EQ(naFila(), 0);
    ASSERT_TRUE(impressora_.esperaComBytes(40, 60000));
    impressora_.esperaSemNovidade(300ms, 10s);
    EXPECT_EQ(impressora_.comBytes().size(), 40u);
    for (int v = 1; v <= 40; ++v)
        EXPECT_EQ(vezes("COMANDA " + std::to_string(39 + v)), 1) << v;
    int pedidosDeStatus = 0;
    for (const auto& t : impressora_.trabalhos())
        pedidosDeStatus += t.pedidoStatus.has_value();
    EXPECT_EQ(pedidosDeStatus, 1) << "the late printer's answer awaited once in the pass";
    // the stated bound: the one wait (2 s) and forty tickets' statements, far below the
    // forty waits (80 s) of a pass that awaits each ticket's answer
    EXPECT_LT(levou, 30s);
    EXPECT_EQ(fila.naoConfirmados().size(), 40) << "every ticket named, none marked printed unsaid";
}

// The station's session is cut while the printer is asked to confirm the ticket: the ticket was
// marked as its bytes went out, so no later pass (nor another station once the claim lapsed)
// prints it again.
TEST_F(FilaUmaVez, ASessionCutDuringTheStatusWaitNeverPrintsTheTicketAgain)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    const int propria = test::inteiro(QStringLiteral("select pg_backend_pid()"));
    std::atomic<bool> cortou{false};
    impressora_.aoPedirStatus([&] {
        if (cortou.exchange(true))
            return;
        db::Connection c;
        c.open(test::testDatabaseSettings());
        c.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                              " where datname = current_database() and pid <> pg_backend_pid() and pid <> :p"),
               {{QStringLiteral("p"), propria}});
    });
    FilaCozinha fila(test::testConnection());
    passeAteOFim(fila, nullptr, 60000);
    ASSERT_TRUE(cortou.load());
    EXPECT_EQ(estado(1), "1:NS:0") << "marked before the wait was cut";
    // later passes, and the claim's time over
    test::execSql(QStringLiteral("update vendaitem set fila_reserva_ate = clock_timestamp() - interval '1 second'"));
    for (int i = 0; i < 3; ++i)
        passeAteOFim(fila, nullptr, 60000);
    FilaCozinha outra(test::testConnection());
    ASSERT_TRUE(passeAteOFim(outra, nullptr, 60000));
    impressora_.esperaSemNovidade(300ms, 10s);
    EXPECT_EQ(vezes("MESA"), 1) << "cooked once";
}

// A kitchen printer that takes the tickets' bytes and never prints them (here a FIFO its reader
// holds open and never reads): each ticket goes out once, is marked, and is named as one that
// may not have printed; the pass does not wait the printer's bound again for the next one.
TEST_F(FilaUmaVez, AKitchenDeviceThatTakesTheBytesAndNeverPrintsGetsEachTicketOnceNamed)
{
    const int esperaAntiga = escpos::PortaArquivo::esperaEscritaPadraoMs.exchange(1000);
    const ScopeExit volta([&] { escpos::PortaArquivo::esperaEscritaPadraoMs = esperaAntiga; });
    const QString fifo = terminal_.path(QStringLiteral("cozinha_usb"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const int leitor = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    const ScopeExit fecha([leitor] { ::close(leitor); });
    PerfilImpressora p;
    p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
    p.PORTA = fifo;
    p.COLUNAS = 48;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), p);
    comandas(3, 2);
    FilaCozinha fila(test::testConnection());
    ASSERT_TRUE(passeAteOFim(fila, nullptr, 60000));
    EXPECT_EQ(naFila(), 0);
    const auto lista = fila.naoConfirmados();
    ASSERT_EQ(lista.size(), 3);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 3) << m.join(QLatin1Char('|')).toStdString();
    for (const QString& t : m)
        EXPECT_TRUE(t.contains(QStringLiteral("pode não ter sido impresso"))) << t.toStdString();
    // nothing more on later passes: each ticket once
    char buffer[65536];
    const QByteArray lido(buffer, std::max<ssize_t>(0, ::read(leitor, buffer, sizeof buffer)));
    for (int v = 1; v <= 3; ++v)
        EXPECT_EQ(lido.count(QByteArray("COMANDA ") + QByteArray::number(39 + v)), 1) << v;
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_LE(::read(leitor, buffer, sizeof buffer), 0) << "no ticket sent again";
}

}  // namespace
}  // namespace qvx::teste
