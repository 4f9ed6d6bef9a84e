/*
 * Posts movements to customer and bank accounts and checks that the stored balance follows each
 * one, along with the credit limit test and a few queries and updates on sales. The fixture seeds
 * two companies that share customer number 1, and later sale number 1, so a statement that forgot
 * the company would give a wrong figure. Postings are built as structs, handed to the insert
 * functions and read back with SQL.
 */
#include <gtest/gtest.h>

#include "shell/db/db_error.h"
#include "shell/postings/conta_cliente.h"
#include "shell/postings/conta_corrente.h"
#include "shell/postings/venda_postings.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class Contas : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // Customer 2 and bank account 2 have null balances, to show that a missing balance counts
        // as zero.
        execSql(QStringLiteral(
            "insert into clientes (cli_001, emp_001, saldo_atual, limite_credito, b_limite_fiado) values "
            "  (1, 1, -80.00, 200.00, true), (2, 1, null, null, false), (3, 1, -80.10, 200.00, true),"
            "  (1, 2, 500.00, 0, true);"
            "insert into contacorrente (id_contacorrente, id_empresa, saldo) values (1, 1, 100.00), (2, 1, null);"));
    }

    // Uses user 9 so that the rows can be told apart from those of the logged user, 7. The type
    // code is passed on in the case given.
    static MovimentoContaCliente movimento(int cliente, const char* tipo, double valor)
    {
        MovimentoContaCliente m;
        m.id_empresa = 1;
        m.id_cliente = cliente;
        m.id_usuario = 9;
        m.valor = valor;
        m.tipo_movimento = QString::fromLatin1(tipo);
        m.observacao = QStringLiteral("Ajuste");
        return m;
    }
};

TEST_F(Contas, CreditLimitOfAStoreCreditSale)
{
    struct Case {
        int cliente;
        double valor;
        bool permitido;
    } cases[] = {
        {1, 150.00, false},  // -80 - 150 = -230 < -200
        {1, 120.00, true},   // -200 exactly
        {1, 120.01, false},
        {3, 119.90, true},   // -80.10 - 119.90 is -200.00 to the cent
        {2, 9999.00, true},  // no limit switch
    };
    // A sale passes when balance - value is not below -limit. The 119.90 case needs rounding to
    // the cent, because -80.10 - 119.90 in doubles need not be exactly -200.
    for (const Case& c : cases) {
        double saldo = 1, limite = 1;
        EXPECT_EQ(VerificaSaldoFiado(saldo, limite, c.cliente, 1, c.valor), c.permitido) << c.cliente << " " << c.valor;
    }
    double saldo = 1, limite = 1;
    // Both output arguments are filled even though this sale is refused, so the caller can show
    // the figures.
    VerificaSaldoFiado(saldo, limite, 1, 1, 150.00);
    EXPECT_DOUBLE_EQ(saldo, -80.0);
    EXPECT_DOUBLE_EQ(limite, 200.0);
    VerificaSaldoFiado(saldo, limite, 2, 1, 1);
    EXPECT_DOUBLE_EQ(saldo, 0.0);   // missing balance and limit read as 0.00
    EXPECT_DOUBLE_EQ(limite, 0.0);

    saldo = 7, limite = 8;
    EXPECT_FALSE(VerificaSaldoFiado(saldo, limite, 99, 1, 1));  // no such customer: untouched
    EXPECT_DOUBLE_EQ(saldo, 7.0);
    EXPECT_DOUBLE_EQ(limite, 8.0);
    // In company 2 the same customer number has 500 and a limit of 0: 500 - 400 = 100 passes. With
    // company 1's row it would be -80 - 400 = -480, far past the limit of 200.
    EXPECT_TRUE(VerificaSaldoFiado(saldo, limite, 1, 2, 400));  // the company is the one given
    EXPECT_DOUBLE_EQ(saldo, 500.0);
}

TEST_F(Contas, CustomerMovementsKeepTheBalance)
{
    // The lower-case "s" is stored as "S" and takes from the balance: -80 - 20 = -100.
    InserirMovimentoContaCliente(movimento(1, "s", 20.00));
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 1 and emp_001 = 1"), -100.0);
    // From a null balance: 0 + 35.50 = 35.50. Had null not been read as zero, the sum would be
    // null too.
    MovimentoContaCliente credito = movimento(2, "E", 35.50);
    credito.lancamento_manual = true;
    credito.data = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    InserirMovimentoContaCliente(credito);
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 2 and emp_001 = 1"), 35.5);
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 1 and emp_001 = 2"), 500.0);

    EXPECT_EQ(texto("select string_agg(concat_ws('|', id_cliente, tipo_movimento, valor, id_usuario, "
                    "coalesce(id_venda, 0), lancamento_manual, observacao), ';' order by id_movimento) "
                    "from movimentocontacliente"),
              "1|S|20.00|9|0|f|Ajuste;2|E|35.50|9|0|t|Ajuste");
    EXPECT_EQ(test::momento("select data from movimentocontacliente where id_cliente = 2"),
              QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
}

TEST_F(Contas, CreditOfACancelledSaleCancelsItsUnpaidReceivables)
{
    execSql(QStringLiteral("insert into creceber (id_creceber, id_empresa, id_venda, id_situacao) values "
                           "  (1, 1, 30, 4), (2, 1, 30, 7), (3, 1, 31, 4), (4, 2, 30, 4)"));
    // Only receivable 1 qualifies: 2 is in state 7, 3 belongs to sale 31, and 4 to company 2.
    // CancelaVenda differs here, as it cancels the paid ones as well.
    MovimentoContaCliente credito = movimento(1, "E", 50);
    credito.id_venda = 30;
    credito.gera_contas_receber = true;
    InserirMovimentoContaCliente(credito);
    // A boolean joined with || is spelled true or false, whereas concat_ws writes t or f; the
    // expected text depends on which one is used.
    EXPECT_EQ(texto("select string_agg(id_creceber || ':' || id_situacao || ':' || coalesce(id_usuario_cancelamento, 0) "
                    "|| ':' || (data_cancelamento is not null), ',' order by id_empresa, id_creceber) from creceber"),
              "1:2:9:true,2:7:0:false,3:4:0:false,4:4:0:false");
    EXPECT_EQ(inteiro("select id_venda from movimentocontacliente"), 30);
}

TEST_F(Contas, BankMovementsKeepTheBalance)
{
    MovimentoContaCorrente m;
    m.id_empresa = 1;
    m.id_contacorrente = 1;
    m.id_usuario = 9;
    m.valor = 30.00;
    m.tipo_movimento = QStringLiteral("s");
    m.observacao = QStringLiteral("Pagamento");
    m.id_cpagar = 12;
    // The lower-case "s" counts as an exit: 100 - 30 = 70.
    InserirMovimentoContaCorrente(m);
    EXPECT_DOUBLE_EQ(numero("select saldo from contacorrente where id_contacorrente = 1"), 70.0);

    m.id_contacorrente = 2;  // an empty balance counts as 0
    m.tipo_movimento = QStringLiteral("E");
    // The struct is reused, so the payable of the first movement has to be cleared before the
    // receivable is set.
    m.id_cpagar = 0;
    m.id_creceber = 5;
    InserirMovimentoContaCorrente(m);
    EXPECT_DOUBLE_EQ(numero("select saldo from contacorrente where id_contacorrente = 2"), 30.0);
    // concat_ws skips nulls, so coalesce holds the place of an empty reference and keeps the
    // columns aligned.
    EXPECT_EQ(texto("select string_agg(concat_ws('|', id_contacorrente, tipo_movimento, valor, "
                    "coalesce(id_cpagar, 0), coalesce(id_creceber, 0), id_usuario, observacao), ';' "
                    "order by id_movimento) from movimentocontacorrente"),
              "1|S|30.00|12|0|9|Pagamento;2|E|30.00|0|5|9|Pagamento");

    m.id_contacorrente = 99;  // no such account: refused, and no balance moved
    EXPECT_THROW(InserirMovimentoContaCorrente(m), db::DbError);
    EXPECT_EQ(inteiro("select count(*) from movimentocontacorrente"), 2);
}

TEST_F(Contas, SaleTotalsReceivablesAndPreClosing)
{
    // The sale number 1 exists in both companies. Adding company 2's item of 70 would turn the
    // expected 10 + 5.50 = 15.50 into 85.50.
    execSql(QStringLiteral(
        "insert into materiais (mat_001, emp_001) values (1, 1), (1, 2);"
        "insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'M', 8), (2, 1, 'M', 8), (1, 2, 'M', 8);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        "  (1, 1, 1, 1, 1, 10, 10.00, 4), (1, 1, 2, 1, 1, 5.5, 5.50, 4), (1, 1, 3, 1, 1, 99, 99.00, 2),"
        "  (2, 1, 1, 1, 1, 70, 70.00, 4);"
        "insert into creceber (id_empresa, id_venda, id_situacao) values (1, 2, 7)"));
    EXPECT_DOUBLE_EQ(TotalItensVenda(1), 15.5);  // the cancelled item is left out
    EXPECT_DOUBLE_EQ(TotalItensVenda(2), 0.0);   // no items
    EXPECT_DOUBLE_EQ(TotalItensVenda(99), 0.0);

    EXPECT_TRUE(VerificaContasReceber(2));  // in any state
    EXPECT_FALSE(VerificaContasReceber(1));

    // Takes no user and no company: both come from the session's settings, hence user 7 and an
    // untouched sale 1 in company 2.
    MudaStatusVendaImpresso(1);
    EXPECT_EQ(texto("select concat_ws('|', sit_001, usu_001_2, dat_001_2 is not null) from venda "
                    "where ven_001 = 1 and emp_001 = 1"),
              "21|7|t");
    EXPECT_EQ(inteiro("select sit_001 from venda where ven_001 = 1 and emp_001 = 2"), 8);
}

}  // namespace
}  // namespace qvx
