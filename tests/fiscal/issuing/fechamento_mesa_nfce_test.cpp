// A table's closing issued as NFC-e through GerarNFCe to a loopback authority that judges
// each document as the state's does: the document with its payment and change; the closing's
// connection ended by the server at each of its writes, in a child process, and the sale then
// closed by the next closing with one authorisation or nothing of the attempt left; and two
// processes confirming one table at once, which close it once.

#include "fechamento_nfce_fixture.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

class FechamentoMesaNFCe : public FechamentoNFCe {
protected:
    static restaurante::ResultadoFechamentoMesa fecha(const restaurante::FechamentoMesa& f)
    {
        return restaurante::GravaFechamentoMesa(f, [id = f.id_venda](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, id, false, false);
        });
    }

    // The closing in a child process on its own connection (with qvx.morte set to `morte`):
    // 0 closed, 2 an earlier closing finished, 3 not closed, 81 closed elsewhere, 80 busy
    // elsewhere, 91 a database failure (the connection ended).
    pid_t fechaEmOutroProcesso(const restaurante::FechamentoMesa& f, const QString& morte = {})
    {
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        int codigo = 90;
        try {
            static db::Connection propria;
            propria.open(testDatabaseSettings());
            db::setMainConnection(&propria);
            if (!morte.isEmpty())
                propria.exec(QStringLiteral("select set_config('qvx.morte', :alvo, false)"),
                             {{QStringLiteral("alvo"), morte}});
            const auto r = fecha(f);
            codigo = r.desfecho == DesfechoFechamentoMesa::Encerrada        ? 0
                     : r.desfecho == DesfechoFechamentoMesa::EncerradaAntes ? 2
                                                                            : 3;
        } catch (const fechamento::VendaEmFinalizacao&) {
            codigo = 80;
        } catch (const fechamento::VendaJaEncerrada&) {
            codigo = 81;
        } catch (const std::exception&) {
            codigo = 91;
        }
        ::_exit(codigo);
    }

};


TEST_F(FechamentoMesaNFCe, ATableIsAuthorisedWithTheCashReceivedAndTheChange)
{
    const restaurante::FechamentoMesa f = mesaComTaxa(101);
    const auto r = fecha(f);
    ASSERT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << prompt->texts().join(" | ").toStdString();
    ASSERT_EQ(autoridade.respostas, std::vector<int>{100});
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vPag>([0-9.]+)</vPag>"), "100.00");
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vTroco>([0-9.]+)</vTroco>"), "2.10");
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vNF>([0-9.]+)</vNF>"), "97.90");
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', i.ite_003, i.troco_dinheiro) from encerravendaitem i")),
              QStringLiteral("97.90:2.10"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(valor::text, ' ') from caixaitem where id_venda = 101")),
              QStringLiteral("97.90"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', sit_001, ven_009, ven_008) from venda where ven_001 = 101")),
              QStringLiteral("1:97.90:8.90"));
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 101")).size(), 44);
}

TEST_F(FechamentoMesaNFCe, AClosingWhoseConnectionEndsAtAnyWriteIsWholeOrAbsentAndClosedOnceNext)
{
    execSql(QString::fromLatin1(kFimDaConexao));
    // the recording, the document's own record before and after sending, the postings after it
    const char* const passos[] = {"venda:inicio",  "encerravenda", "encerravendaitem", "caixaitem",
                                  "nfce_emissao:INSERT", "nfce_emissao:UPDATE", "movimentoestoque", "vendaitem",
                                  "venda:fim"};
    int venda = 110;
    int mortas = 0;
    for (const char* passo : passos) {
        SCOPED_TRACE(passo);
        ++venda;
        const restaurante::FechamentoMesa f = mesaComTaxa(venda);
        const int antes = autorizacoes();
        const int codigo = espera(fechaEmOutroProcesso(f, QString::fromLatin1(passo)));
        // the connection ended: the error escaped the closing (91), or, the connection open
        // again, the closing told it and left the table open (3)
        EXPECT_TRUE(codigo == 91 || codigo == 3) << codigo << ": the closing's connection was to end";
        mortas += codigo == 91 || codigo == 3;

        // the recording is whole or absent, the postings too, and the sale closed only with them
        const int g = fechamentos(venda);
        EXPECT_TRUE((g == 0 && linhasPagamento(venda) == 0 && linhasCaixa(venda) == 0) ||
                    (g == 1 && linhasPagamento(venda) == 1 && linhasCaixa(venda) == 1));
        const int m = movimentos(venda);
        EXPECT_TRUE(m == 0 || m == 2) << m;
        EXPECT_EQ(situacao(venda) == 1, m == 2);

        // the next closing leaves it closed once, on one authorisation
        const auto r = fecha(f);
        EXPECT_TRUE(r.desfecho == DesfechoFechamentoMesa::Encerrada ||
                    r.desfecho == DesfechoFechamentoMesa::EncerradaAntes)
            << int(r.desfecho) << " " << prompt->texts().join(" | ").toStdString();
        prompt->clear();
        EXPECT_EQ(situacao(venda), 1);
        EXPECT_EQ(autorizacoes(), antes + 1);
        EXPECT_EQ(fechamentos(venda), 1);
        EXPECT_EQ(linhasPagamento(venda), 1);
        EXPECT_EQ(linhasCaixa(venda), 1);
        EXPECT_EQ(movimentos(venda), 2);
        EXPECT_EQ(texto(QStringLiteral("select chave from nfce_emissao where id_venda = %1").arg(venda)),
                  texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda)));
    }
    std::printf("[ conexoes encerradas ] %d de %d\n", mortas, int(std::size(passos)));
}

TEST_F(FechamentoMesaNFCe, TwoProcessesConfirmingOneTableCloseItOnce)
{
    const restaurante::FechamentoMesa f = mesaComTaxa(130);
    // both race for the sale's closing: the one that does not get it is told at once (80), or
    // finds the sale closed (81)
    const pid_t a = fechaEmOutroProcesso(f);
    const pid_t b = fechaEmOutroProcesso(f);
    const int ra = espera(a);
    const int rb = espera(b);
    EXPECT_EQ((ra == 0) + (rb == 0), 1) << ra << " " << rb;
    for (const int r : {ra, rb})
        EXPECT_TRUE(r == 0 || r == 81 || r == 80) << r;
    EXPECT_EQ(situacao(130), 1);
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(fechamentos(130), 1);
    EXPECT_EQ(linhasCaixa(130), 1);
    EXPECT_EQ(movimentos(130), 2);
}

TEST_F(FechamentoMesaNFCe, AnAttemptWhoseAnswerWasLostIsResentByItsKeyAndClosedOnce)
{
    const restaurante::FechamentoMesa f = mesaComTaxa(140);
    const pid_t p = fechaEmOutroProcesso(f);
    autoridade.matarAposAutorizar = p;
    EXPECT_EQ(espera(p), -SIGKILL);
    ASSERT_EQ(autorizacoes(), 1);
    EXPECT_EQ(GerarNFCe().Estado(140, 1), EstadoEmissao::Pendente);
    EXPECT_EQ(fechamentos(140), 1);  // kept for the next closing: its document may stand
    EXPECT_NE(situacao(140), 1);
    const std::string chave = autoridade.autorizadas.begin()->first;

    const auto r = fecha(f);
    EXPECT_EQ(r.desfecho, DesfechoFechamentoMesa::EncerradaAntes) << prompt->texts().join(" | ").toStdString();
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 140")).toStdString(), chave);
    EXPECT_EQ(situacao(140), 1);
    EXPECT_EQ(fechamentos(140), 1);
    EXPECT_EQ(linhasCaixa(140), 1);
    EXPECT_EQ(movimentos(140), 2);
}

}  // namespace
}  // namespace qvx::test
