// A delivery finished as NFC-e through GerarNFCe to the judging loopback authority: the cash
// the customer announced (with the change the driver takes along) reaches the document and
// the cash register once, and a finishing tried again finds the order closed.

#include "fechamento_nfce_fixture.h"

#include "restaurant/entrega/entrega_fechamento.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

class EntregaNFCe : public FechamentoNFCe {
protected:
    static constexpr int kVenda = 150;
    static constexpr int kEntregador = 9;

    // A delivery in the kitchen of a pizza of 80.00 and a soft drink of 9.00 with the fee
    // 8.90: 97.90, for a customer with no document, and a driver.
    static void pedido()
    {
        execSql(QStringLiteral(
                    "insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_funcao_entregador) "
                    "  values (%2, 'ZECA MOTO', 'ZECA', 4, true) on conflict (usu_001) do update set "
                    "  b_funcao_entregador = true, sit_001 = 4;"
                    "insert into clientes (cli_001, emp_001, cli_002, cli_003) values (1, 1, 'MARIA SILVA', 'MARIA SILVA');"
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, b_taxa_entrega, "
                    "  ven_008, ven_009) values (%1, 1, 'D', 8, 21, 1, true, 8.90, 89);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                    "  values (1, %1, 1, 1, 1, 80, 80, 4), (1, %1, 2, 2, 1, 9, 9, 4);")
                    .arg(kVenda)
                    .arg(kEntregador));
    }

    // The closing form's list: the plan loaded back, counted against the order.
    static fechamento::ParcelasPagamentos lista(restaurante::ValoresFechamentoMesa& v,
                                                const restaurante::ResumoEntrega& r)
    {
        fechamento::ParcelasPagamentos p = restaurante::ParcelasDoPlano(kVenda);
        v = r.valores();
        restaurante::CalculaValorPago(v, p);
        return p;
    }

    static restaurante::ResumoEntrega resumo()
    {
        const auto r = restaurante::CarregaResumoEntrega(kVenda, 1);
        EXPECT_TRUE(r.has_value());
        return r.value_or(restaurante::ResumoEntrega{});
    }

    static restaurante::ResultadoFechamentoMesa finaliza()
    {
        restaurante::FinalizacaoEntrega f;
        f.resumo = resumo();
        f.parcelas = lista(f.valores, f.resumo).linhas();
        f.rota = kRotaNfce;
        return restaurante::FinalizaEntrega(f, [](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, kVenda, false, false);
        });
    }
};

TEST_F(EntregaNFCe, AnAnnouncedCashPaymentIsAuthorisedWithItsChangeAndChargedOnce)
{
    pedido();
    // the customer announces 100.00 in cash: a plan row, nothing in the cash register yet
    {
        fechamento::ParcelasPagamentos p = restaurante::ParcelasDoPlano(kVenda);
        p.insereParcela(1, QStringLiteral("Dinheiro"), 100, {}, true, false, false);
        restaurante::ValoresFechamentoMesa v = resumo().valores();
        restaurante::CalculaValorPago(v, p);
        ASSERT_FALSE(restaurante::VerificaPagamentoEntrega(v, p.linhas()));
        EXPECT_DOUBLE_EQ(v.valor_troco, 2.10);
        restaurante::GravaAnuncioEntrega({kVenda, v.desconto, v.valor_total_venda(), {}, p.linhas(), true});
    }
    ASSERT_TRUE(restaurante::SelecionaEntregador(kVenda, kEntregador));
    EXPECT_EQ(linhasCaixa(kVenda), 0);
    EXPECT_EQ(situacao(kVenda), 6);

    const auto r = finaliza();
    ASSERT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << prompt->texts().join(" | ").toStdString();
    ASSERT_EQ(autoridade.respostas, std::vector<int>{100});
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vPag>([0-9.]+)</vPag>"), "100.00");
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vTroco>([0-9.]+)</vTroco>"), "2.10");
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vNF>([0-9.]+)</vNF>"), "97.90");
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', i.ite_003, i.troco_dinheiro) from encerravendaitem i")),
              QStringLiteral("97.90:2.10"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(valor::text, ' ') from caixaitem where id_venda = %1").arg(kVenda)),
              QStringLiteral("97.90"));
    EXPECT_EQ(situacao(kVenda), 1);
    EXPECT_EQ(movimentos(kVenda), 2);
    const QString chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(kVenda));
    EXPECT_EQ(chave.size(), 44);
    EXPECT_EQ(texto(QStringLiteral("select chave from nfce_emissao where id_venda = %1").arg(kVenda)), chave);

    // a finishing tried again (a second terminal, a double click) issues and posts nothing
    EXPECT_THROW(finaliza(), fechamento::VendaJaEncerrada);
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(fechamentos(kVenda), 1);
    EXPECT_EQ(linhasCaixa(kVenda), 1);
}

}  // namespace
}  // namespace qvx::test
