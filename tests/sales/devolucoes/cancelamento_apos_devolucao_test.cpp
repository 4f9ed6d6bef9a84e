// Cancelling a sale reverses what it still holds: after a return the returned quantities and
// money are not reversed a second time; after store-credit receipts what they settled stays
// as the customer's credit.
#include <gtest/gtest.h>

#include "sales/devolucoes/devolucao.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::devolucoes {
namespace {

using test::execSql;
using test::numero;
using test::texto;

class CancelamentoAposDevolucao : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        RecProj.iIDCaixa = 1;
        execSql(QStringLiteral(
            "insert into clientes (cli_001, emp_001, cli_002, saldo_atual) values (7, 1, 'MARIA SILVA', 0);"
            "insert into materiais (mat_001, emp_001, mat_003, id_setor) values (1, 1, 'CAMISETA', 1);"
            // DINHEIRO a cash form, so the sale's 42.30 is cash the drawer holds to pay a refund from
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_devolucao) values "
            "  (1, 1, 'DINHEIRO', 1, false), (5, 1, 'DEVOLUCAO', null, true);"
            "insert into caixa (id_caixa, id_empresa, id_situacao, terminal) values (1, 1, 4, 'CAIXA01');"
            // 2 shirts for 42.30 in cash, closed
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, ven_009) values "
            "  (1, 1, 1, 'P', 1, 7, 42.30);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "  (1, 1, 1, 1, 2, 21.15, 42.30, 1);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
            "  classificacao) values (1, 1, 1, 'E', 42.30, 1, 1, 'V');"));
        MovimentoProduto saida;
        saida.id_produto = 1;
        saida.quantidade = 2;
        saida.tipo_mov = QStringLiteral("S");
        saida.id_venda = 1;
        saida.id_vendaitem = 1;
        saida.id_setor_movimento = 1;
        InserirMovimentoProduto(saida);
    }

    static void devolveUma(bool credito)
    {
        Devolucao d;
        d.id_empresa = 1;
        d.id_venda = 1;
        d.id_usuario = 7;
        d.id_caixa = 1;
        d.credito_cliente = credito;
        d.id_cliente = 7;
        d.id_formapgto_devolucao = 5;
        LinhaDevolucao l;
        l.id_vendaitem = 1;
        l.quantidade_devolucao = 1;
        l.quantidade = 2;
        l.valor_unitario = 21.15;
        l.valor_total = 21.15;
        l.id_material = 1;
        l.id_setor = 1;
        d.linhas << l;
        EfetuaDevolucao(d);
    }

    // stock | drawer | customer's balance
    static QString saldos()
    {
        return texto(QStringLiteral(
            "select concat_ws('|', (select sum(quantidade)::float8 from setor_estoque_material where id_material = 1), "
            "  fn_saldo_caixa(1, 1), (select saldo_atual from clientes where cli_001 = 7))"));
    }
};


// stock -2 -> -1 -> 0, the drawer 42.30 -> 21.15 -> 0.00
TEST_F(CancelamentoAposDevolucao, ARefundInCashIsNotPaidBackAgain)
{
    test::PromptScope prompt;
    EXPECT_EQ(saldos(), QStringLiteral("-2|42.30|0.00"));
    devolveUma(false);
    EXPECT_EQ(saldos(), QStringLiteral("-1|21.15|0.00"));
    EXPECT_DOUBLE_EQ(numero("select fn_dinheiro_caixa(1, 1)"), 21.15);  // the refund was paid out of the sale's cash
    ASSERT_TRUE(CancelaVenda(1, 7, QStringLiteral("DESISTIU"), true, true, true));
    EXPECT_EQ(saldos(), QStringLiteral("0|0.00|0.00"));
    // the sale's line reversed whole, the refund's money back in its own form
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', tipo_movimento, id_formapgto, valor), ' ' "
                                   "order by item) from caixaitem")),
              QStringLiteral("E:1:42.30 S:5:21.15 S:1:42.30 E:5:21.15"));
}

// the credit the return gave is taken back: the cancellation pays the whole sale in cash
TEST_F(CancelamentoAposDevolucao, AReturnCreditedToTheCustomerIsNotCreditedAgain)
{
    test::PromptScope prompt;
    devolveUma(true);
    EXPECT_EQ(saldos(), QStringLiteral("-1|42.30|21.15"));
    ASSERT_TRUE(CancelaVenda(1, 7, QStringLiteral("DESISTIU"), true, true, true));
    EXPECT_EQ(saldos(), QStringLiteral("0|0.00|0.00"));
}

TEST_F(CancelamentoAposDevolucao, ReceivedStoreCreditSalesLeaveWhatTheReceiptsSettledAsCredit)
{
    // two store-credit sales of 50.00 and 40.00, each received: 51.00 with 1.00 of interest,
    // then 40.00; the receipts' cash is in the drawer and their credit on the account
    execSql(QStringLiteral(
        "update clientes set saldo_atual = 0 where cli_001 = 7;"
        "insert into formapgto (for_001, emp_001, for_002, b_fiado) values (2, 1, 'FIADO', true);"
        "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, ven_009) values "
        "  (2, 1, 2, 'P', 1, 7, 50), (3, 1, 3, 'P', 1, 7, 40);"
        "insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, observacao, "
        "  data, id_venda) values (1, 7, 7, 50, 'S', 'Venda 2', localtimestamp, 2), "
        "  (1, 7, 7, 40, 'S', 'Venda 3', localtimestamp, 3), "
        "  (1, 7, 7, 50, 'E', 'Pagamento', localtimestamp, null), (1, 7, 7, 40, 'E', 'Pagamento', localtimestamp, null);"
        "insert into creceber (id_creceber, id_empresa, id_cliente, id_venda, valor, valor_pago, valor_juros, "
        "  id_situacao) values (1, 1, 7, 2, 50, 51, 1, 7), (2, 1, 7, 3, 40, 40, 0, 7);"
        "insert into creceber_parcela (parcela, id_creceber, id_empresa, valor, id_situacao) values "
        "  (1, 1, 1, 51, 4), (1, 2, 1, 40, 4);"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_creceber, "
        "  classificacao) values (1, 1, 2, 'E', 51, 1, 1, 'C'), (1, 1, 3, 'E', 40, 1, 2, 'C');"));
    test::PromptScope prompt;
    ASSERT_TRUE(CancelaVenda(2, 7, QStringLiteral("DESISTIU"), true, true, true));
    ASSERT_TRUE(CancelaVenda(3, 7, QStringLiteral("DESISTIU"), true, true, true));
    // open receivables 0.00 less the customer's credit of 90.00; the receipts' cash stays once
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 7"), 90.0);
    EXPECT_DOUBLE_EQ(numero("select sum(valor) from caixaitem where id_creceber is not null"), 91.0);
    EXPECT_DOUBLE_EQ(numero("select fn_saldo_caixa(1, 1)"), 42.30 + 91.0);
}

}  // namespace
}  // namespace qvx::devolucoes
