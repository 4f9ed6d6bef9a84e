// The drivers: the choice that puts an order on the road, the driver the finishing needs, and
// the delivery time the finishing dialog writes whatever the closing's outcome.
#include "restaurant/entrega_fixture.h"
#include "sales/seletores/rota_fiscal.h"
#include "support/emissor_falso.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

class EntregaEntregadorTest : public Entrega {
protected:
    // "state:driver:left set:delivered set:left = delivered" (t or f; the last only when both are set)
    static QString entrega()
    {
        return texto(QStringLiteral(
            "select concat_ws(':', sit_001, coalesce(id_entregador, 0), data_saida is not null, "
            "  data_entrega is not null, data_saida = data_entrega) from venda where ven_001 = 70"));
    }
};

TEST_F(EntregaEntregadorTest, TheDriverChoicePutsALiveOrderOnTheRoadOnly)
{
    execSql(QStringLiteral("insert into usuarios (usu_001, usu_002, sit_001, b_funcao_entregador) values "
                           "  (10, 'INATIVO', 3, true), (11, 'GARCOM', 4, false), (12, 'TIAO BIKE', 4, true)"));
    const QList<Entregador> lista = CarregaEntregadores();
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].nome, QStringLiteral("ZECA MOTO"));
    EXPECT_EQ(lista[1].id_usuario, 12);

    ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
    EXPECT_EQ(entrega(), QStringLiteral("6:9:t:f"));
    const QString saida = texto(QStringLiteral("select data_saida::text from venda where ven_001 = 70"));
    // a second choice replaces the driver and the departure
    ASSERT_TRUE(SelecionaEntregador(kEntVenda, 12));
    EXPECT_EQ(entrega(), QStringLiteral("6:12:t:f"));
    EXPECT_NE(texto(QStringLiteral("select data_saida::text from venda where ven_001 = 70")), saida);

    // a scheduled one leaves too; a finished, cancelled or inactivated one never returns to the road
    execSql(QStringLiteral("update venda set sit_001 = 19 where ven_001 = 70"));
    EXPECT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
    for (const int estado : {1, 2, 3}) {
        SCOPED_TRACE(estado);
        execSql(QStringLiteral("update venda set sit_001 = %1, id_entregador = null where ven_001 = 70").arg(estado));
        EXPECT_FALSE(SelecionaEntregador(kEntVenda, kEntEntregador));
        EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 70")), estado);
        EXPECT_EQ(inteiro(QStringLiteral("select coalesce(id_entregador, 0) from venda where ven_001 = 70")), 0);
    }
}

TEST_F(EntregaEntregadorTest, FinishingNeedsADriverForADeliveryOnly)
{
    EXPECT_EQ(VerificaEntregadorFinalizacao(true, 0), kEntregadorNaoInformado);
    EXPECT_FALSE(VerificaEntregadorFinalizacao(true, kEntEntregador));
    EXPECT_FALSE(VerificaEntregadorFinalizacao(false, 0));  // picked up at the counter
}

TEST_F(EntregaEntregadorTest, TheDeliveryTimeIsWrittenWhateverTheClosingDid)
{
    // never left: departure and delivery are the same moment
    GravaFinalizacaoEntrega(kEntVenda, QStringLiteral("PORTAO AZUL"), 0);
    EXPECT_EQ(entrega(), QStringLiteral("8:0:t:t:t"));
    EXPECT_EQ(texto(QStringLiteral("select ven_027 from venda where ven_001 = 70")), QStringLiteral("PORTAO AZUL"));

    // on the road, its NFC-e refused: still on the road, with its delivery time, and finished later
    execSql(QStringLiteral("update venda set data_entrega = null, data_saida = null where ven_001 = 70"));
    ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
    execSql(QStringLiteral("update venda set data_saida = data_saida - interval '20 minutes' where ven_001 = 70"));
    fechamento::test::RegistroEmissor registro;
    const fechamento::test::EmissorRegistrado nfce(kRotaNfce, registro);
    registro.resposta = fechamento::test::RegistroEmissor::Resposta::Recusa;
    FinalizacaoEntrega f;
    f.resumo = *CarregaResumoEntrega(kEntVenda, 1);
    fechamento::ParcelasPagamentos p(fechamento::RegraParcelas::PlanoEntrega);
    p.insereParcela(kEntDinheiro, QStringLiteral("DINHEIRO"), 42, {}, true, false, false);
    f.valores = f.resumo.valores();
    CalculaValorPago(f.valores, p);
    f.parcelas = p.linhas();
    f.rota = kRotaNfce;
    const auto emite = [](EmissorFiscal& e, const QString& r) {
        return EmiteDocumentoMesa(e, r, kEntVenda, false, false);
    };
    EXPECT_EQ(FinalizaEntrega(f, emite).desfecho, DesfechoFechamentoMesa::Falhou);
    GravaFinalizacaoEntrega(kEntVenda, {}, kEntEntregador);
    EXPECT_EQ(entrega(), QStringLiteral("6:9:t:t:f"));
    mensagens();

    registro.estados.clear();
    registro.resposta = fechamento::test::RegistroEmissor::Resposta::Autoriza;
    EXPECT_EQ(FinalizaEntrega(f, emite).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 70")), 1);
}

}  // namespace
}  // namespace qvx::teste
