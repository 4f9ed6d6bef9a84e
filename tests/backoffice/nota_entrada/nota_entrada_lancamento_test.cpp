// The incoming invoice's launch, list and delete on the real database: stock entries with
// the supplier, cost and sale price; payables by instalment on the default account; one
// transaction that a failure leaves untouched and a second terminal cannot run twice; the
// list's filter with every value bound; the delete of an invoice still being typed.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "backoffice/nota_entrada/nota_entrada.h"
#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Each test writes an invoice with nota(), calls the launch, list or delete on the test
// connection, and reads the tables back with plain SQL. SetUp gives company 1 the supplier,
// default account, products and raw material that these invoices refer to, so the ids and starting
// prices in the expected texts come from there. The counts run over whole tables, not over one
// invoice, so a row left by another test would change them. Invoices are typed by user 7 and
// launched by user 9, which shows whose id ends up in the posted rows.
class NotaEntradaLancamento : public ::testing::Test {
protected:
    // The prices seeded here are the "before" values of the price test: product 1 at sale 10 and
    // cost 4, product 2 at 20 and 8, raw material 5 at cost 2. The account must be inserted before
    // the company is pointed at it.
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA'), (9, 'COMPRAS') on conflict do nothing;"
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social) values"
            "  (3, 1, 'DISTRIBUIDORA', 'DISTRIBUIDORA SUL LTDA');"
            "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"
            "update empresas set id_conta_padrao_cpagar_nfe = 1 where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, id_setor,"
            "  mat_008, mat_012) values"
            "  (1, 1, 'PRODUTO UM', 'P1', 1, '21069090', 0, 1, 10, 4),"
            "  (2, 1, 'PRODUTO DOIS', 'P2', 1, '22021000', 0, 1, 20, 8);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade)"
            "  values (5, 1, 'FARINHA', 2, 1);"));
        RecProj.iEmp = 1;
    }

    // An invoice being typed with its items "M:id:qty:cost[:sale]" or "C:id:qty:cost".
    static int nota(int numero, const QStringList& itens, const QList<double>& duplicatas = {},
                    const QString& entrada = QStringLiteral("2026-01-15"))
    {
        // The header names no state, so the column's default applies, which the tests read back as
        // 0. The total is fixed at 300 whatever the items add up to, so a payable's valor_nota of
        // 300.00 can only come from the header.
        const int id = inteiro(QStringLiteral(
                                   "insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero,"
                                   "  data_emissao, data_entrada, cfop, valor_total)"
                                   " values (1, 3, 7, :numero, '2026-01-10', :entrada, '5102', 300)"
                                   " returning id_nota_entrada"),
                               {{QStringLiteral("numero"), numero}, {QStringLiteral("entrada"), entrada}});
        int n = 0;
        for (const QString& i : itens) {
            // "M:1:2:6:15" splits into product 1, quantity 2, cost 6 and sale price 15; with four
            // parts the sale price is stored as null, as for an item typed by hand.
            const QStringList c = i.split(QLatin1Char(':'));
            const bool produto = c[0] == QLatin1String("M");
            // The id goes either to id_material or to id_composicao, and the other column gets
            // null. The last arg call fills %3 to %8 in one pass, so its texts must stay in that
            // order.
            execSql(QStringLiteral("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, tipo_item,"
                                   "  id_material, id_composicao, unidade, quantidade, valor_unitario, valor_venda)"
                                   " values (%1, 1, %2, '%3', %4, %5, 'UN', %6, %7, %8)")
                        .arg(id)
                        .arg(++n)
                        .arg(c[0], produto ? c[1] : QStringLiteral("null"), produto ? QStringLiteral("null") : c[1],
                             c[2], c[3], c.size() > 4 ? c[4] : QStringLiteral("null")));
        }
        n = 0;
        for (double v : duplicatas) {
            ++n;
            // The instalment number gives both the document and the due date, 30 days apart: D1
            // falls due on 2026-02-01 + 30 = 2026-03-03, D2 on 2026-04-02 and D3 on 2026-05-02.
            execSql(QStringLiteral("insert into nota_entrada_duplicata (id_nota_entrada, id_empresa, item,"
                                   "  numero_duplicata, data_vencimento, valor)"
                                   " values (%1, 1, %2, 'D%2', date '2026-02-01' + %2 * 30, %3)")
                        .arg(id)
                        .arg(n)
                        .arg(v));
        }
        return id;
    }
    // One "product:quantity:type:user:sector:supplier:note" group per movement in posting order,
    // or an empty text when there is none. A null in any of these columns makes its whole group
    // null and string_agg skips it, so a movement posted without a supplier or sector shows up as
    // a missing group.
    static QString movimentos()
    {
        return texto(QStringLiteral(
            "select coalesce(string_agg(id_material || ':' || quantidade::numeric(15,0) || ':' || tipo_movimento"
            " || ':' || id_usuario || ':' || id_setor || ':' || id_fornecedor || ':' || observacao, ' '"
            " order by id_movimento), '') from movimentoestoque"));
    }
    // Reads 0 while the invoice is being typed and 1 once it is launched.
    static int situacao(int id)
    {
        return inteiro(QStringLiteral("select id_situacao from nota_entrada where id_nota_entrada = :id"),
                       {{QStringLiteral("id"), id}});
    }
};

TEST_F(NotaEntradaLancamento, InstalmentsBecomePayablesOnTheDefaultAccountWithTheInvoicesNumberAndTotal)
{
    db::Connection& c = testConnection();
    // The items come to 2 x 5 + 3 x 6 = 28 while the instalments come to 300, so stock figures and
    // payable figures cannot be mistaken for each other.
    const int id = nota(1234, {QStringLiteral("M:1:2:5"), QStringLiteral("M:2:3:6")}, {100, 100, 100});
    const LancamentoNotaEntrada l = LancarNota(c, id, 1, 9);
    EXPECT_TRUE(l.lancada);
    EXPECT_FALSE(l.sem_conta_padrao);
    EXPECT_EQ(l.contas_pagar, 3);
    // Each group reads document, instalment, invoice, invoice total, instalment value, account,
    // supplier, user, state, description and due date. The document is the invoice number with the
    // instalment number, as in 1234/2, and the user is 9, who launched, not 7, who typed.
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(documento || ';' || parcela_nota || ';' || nota || ';' || valor_nota || ';'"
                  " || valor || ';' || id_conta || ';' || id_fornecedor || ';' || id_usuario || ';' || id_situacao"
                  " || ';' || descricao || ';' || data_vencimento, ' | ' order by parcela_nota) from cpagar")),
              QStringLiteral("1234/1;1;1234;300.00;100.00;1;3;9;4;Fatura do fornecedor: D1;2026-03-03 | "
                             "1234/2;2;1234;300.00;100.00;1;3;9;4;Fatura do fornecedor: D2;2026-04-02 | "
                             "1234/3;3;1234;300.00;100.00;1;3;9;4;Fatura do fornecedor: D3;2026-05-02"));
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:E:9:1:3:Nota: %1 2:3:E:9:1:3:Nota: %1").arg(id))
        << "one entry per item into sector 1, noted with the invoice's key";
    EXPECT_EQ(situacao(id), 1);

    // launched: a second launch is refused and posts nothing
    try {
        LancarNota(c, id, 1, 9);
        ADD_FAILURE() << "launched twice";
    } catch (const ErroNotaEntrada& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Esta nota já foi lançada!"));
    }
    // The same counts as after the first launch: two items and three instalments.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 2);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cpagar")), 3);
}

TEST_F(NotaEntradaLancamento, WithoutInstalmentsOrWithoutAnAccountTheStockIsPostedAndNoPayable)
{
    db::Connection& c = testConnection();
    // The default account is still set here, so the missing payable comes from the missing
    // instalments alone.
    const int sem = nota(10, {QStringLiteral("M:1:1:5")});
    const LancamentoNotaEntrada a = LancarNota(c, sem, 1, 9);
    EXPECT_TRUE(a.lancada);
    EXPECT_FALSE(a.sem_conta_padrao) << "no instalments: no account message";
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cpagar")), 0);

    // Now the invoice has an instalment but the company has no account: the launch must still go
    // through, post the stock and report the missing account through sem_conta_padrao instead of
    // throwing.
    execSql(QStringLiteral("update empresas set id_conta_padrao_cpagar_nfe = null where emp_001 = 1"));
    const int semConta = nota(11, {QStringLiteral("M:2:4:5")}, {300});
    const LancamentoNotaEntrada b = LancarNota(c, semConta, 1, 9);
    EXPECT_TRUE(b.lancada);
    EXPECT_TRUE(b.sem_conta_padrao);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cpagar")), 0);
    EXPECT_EQ(situacao(semConta), 1);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque where id_material = 2")), 1);

    // no active item: refused, nothing written; no such invoice: nothing, no message
    const int vazia = nota(12, {QStringLiteral("M:1:1:5")});
    // The launch takes items in state 4 only, so moving the single item to state 2 leaves it with
    // nothing to post.
    execSql(QStringLiteral("update nota_entrada_item set id_situacao = 2 where id_nota_entrada = %1").arg(vazia));
    try {
        LancarNota(c, vazia, 1, 9);
        ADD_FAILURE() << "launched without items";
    } catch (const ErroNotaEntrada& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Esta nota não possui itens!"));
    }
    EXPECT_EQ(situacao(vazia), 0);
    // An unknown key comes back as lancada = false, unlike the refusals above, which throw
    // ErroNotaEntrada.
    EXPECT_FALSE(LancarNota(c, 99999, 1, 9).lancada);
    EXPECT_FALSE(LancarNota(c, sem, 2, 9).lancada) << "another company's invoice is not found";
}

TEST_F(NotaEntradaLancamento, PricesCostsAndRawMaterialsFollowTheItems)
{
    db::Connection& c = testConnection();
    // product 1 imported with a sale price; product 2 typed (no sale price) at cost 0
    const int id = nota(20, {QStringLiteral("M:1:2:6:15"), QStringLiteral("M:2:1:0"), QStringLiteral("C:5:10:3")});
    ASSERT_TRUE(LancarNota(c, id, 1, 9).lancada);
    // Sale price 15 over cost 6 gives a margin of (15 - 6) / 6 x 100 = 150. The seeded values were
    // 10 and 4, so all three columns show the launch's work.
    EXPECT_EQ(texto(QStringLiteral("select mat_008::numeric(15,2) || ';' || mat_012::numeric(15,2) || ';' ||"
                                   " mat_018::numeric(15,2) from materiais where mat_001 = 1")),
              QStringLiteral("15.00;6.00;150.00"))
        << "the imported sale price and the cost, the margin recomputed";
    EXPECT_EQ(texto(QStringLiteral("select mat_008::numeric(15,2) || ';' || mat_012::numeric(15,2)"
                                   " from materiais where mat_001 = 2")),
              QStringLiteral("20.00;8.00"))
        << "no sale price and cost 0 leave them";
    // The cost goes from the seeded 2 to the item's 3, and the 10 units land in the raw material's
    // own balance table.
    EXPECT_EQ(numero(QStringLiteral("select valor_custo from composicao where id_composicao = 5")), 3.0);
    EXPECT_EQ(numero(QStringLiteral("select quantidade from setor_estoque_composicao where id_composicao = 5"
                                    " and id_setor = 1")),
              10.0)
        << "the raw material's own stock";
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque where id_material = 5")), 0)
        << "not a product's";
}

TEST_F(NotaEntradaLancamento, AFailureHalfWayPostsNothingAndTheNextLaunchPostsEachItemOnce)
{
    db::Connection& c = testConnection();
    const int id = nota(30, {QStringLiteral("M:1:1:5"), QStringLiteral("M:2:2:5")}, {50, 50});
    // the second item's movement fails
    execSql(QStringLiteral("alter table movimentoestoque add constraint falha_teste check (id_material <> 2) not valid"));
    // DbError, not ErroNotaEntrada: the database refuses the row after the first item has been
    // posted, so what is checked below is the rollback and not an early refusal. The constraint is
    // dropped again before the next attempts.
    EXPECT_THROW(LancarNota(c, id, 1, 9), db::DbError);
    execSql(QStringLiteral("alter table movimentoestoque drop constraint falha_teste"));
    EXPECT_EQ(situacao(id), 0);
    EXPECT_EQ(movimentos(), QString());
    // SetUp creates no balance rows, so a single row here would be left over from the failed
    // launch.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from setor_estoque_material")), 0);
    // Still the seeded 4; the item's cost of 5 was undone along with its movement.
    EXPECT_EQ(numero(QStringLiteral("select mat_012 from materiais where mat_001 = 1")), 4.0);

    // a payable that cannot be stored undoes the stock too
    execSql(QStringLiteral("update nota_entrada_duplicata set valor = 0 where item = 2"));
    // The payables fail on the zero instalment, and the movements must be gone as well, which
    // holds only if stock and payables share one transaction.
    EXPECT_THROW(LancarNota(c, id, 1, 9), db::DbError);
    EXPECT_EQ(movimentos(), QString());
    execSql(QStringLiteral("update nota_entrada_duplicata set valor = 50 where item = 2"));

    // The third attempt on the same invoice. Exactly one movement per item shows that the two
    // failures left neither rows nor a state that blocks the launch.
    ASSERT_TRUE(LancarNota(c, id, 1, 9).lancada);
    EXPECT_EQ(movimentos(), QStringLiteral("1:1:E:9:1:3:Nota: %1 2:2:E:9:1:3:Nota: %1").arg(id));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cpagar")), 2);
}

TEST_F(NotaEntradaLancamento, TwoTerminalsLaunchingOneInvoiceLaunchItOnce)
{
    const int id = nota(40, {QStringLiteral("M:1:1:5"), QStringLiteral("M:2:1:5")}, {300});
    std::atomic<int> lancadas{0}, recusadas{0};
    // Each thread opens its own connection, because two transactions can only compete from
    // separate database sessions.
    auto terminal = [&] {
        db::Connection outra;
        outra.open(testDatabaseSettings());
        try {
            if (LancarNota(outra, id, 1, 9).lancada)
                ++lancadas;
        } catch (const ErroNotaEntrada& e) {
            // Only the "already launched" refusal is counted. Any other ErroNotaEntrada leaves
            // recusadas at 0 and fails the test.
            if (e.mensagem() == kMsgNotaEntradaLancada)
                ++recusadas;
        }
    };
    std::thread a(terminal), b(terminal);
    // Both threads must end before the counters and tables are read, since the lambda works on
    // this test's locals by reference.
    a.join();
    b.join();
    EXPECT_EQ(lancadas.load(), 1);
    EXPECT_EQ(recusadas.load(), 1) << "the other one is told";
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 2);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cpagar")), 1);
}

TEST_F(NotaEntradaLancamento, TheListFiltersByBoundValuesAndTheWholeLastDay)
{
    db::Connection& c = testConnection();
    nota(50, {}, {}, QStringLiteral("2026-01-31"));
    nota(51, {}, {}, QStringLiteral("2026-02-01"));
    // This one needs an item because a launch without items is refused; the other two are never
    // launched and go without.
    const int lancada = nota(52, {QStringLiteral("M:1:1:1")}, {}, QStringLiteral("2026-01-02"));
    LancarNota(c, lancada, 1, 9);

    // Turns the result into "number:status" pairs in the order of the rows, so one comparison
    // checks filter, order and status text.
    const auto numeros = [&c](const FiltroNotaEntrada& f) {
        const db::Result r = ConsultaNotasEntrada(c, 1, f);
        QStringList s;
        for (int i = 0; i < r.rowCount(); ++i)
            s << r.value(i, r.columnIndex(QStringLiteral("numero"))).toString() + QLatin1Char(':')
                     + r.value(i, r.columnIndex(QStringLiteral("status"))).toString();
        return s.join(QLatin1Char(' '));
    };
    FiltroNotaEntrada f;
    f.de = QDate(2026, 1, 1);
    f.ate = QDate(2026, 1, 31);
    // 52 entered on the 2nd and 50 on the 31st, in that order; 51 entered on February 1st and
    // falls outside.
    EXPECT_EQ(numeros(f), QStringLiteral("52:LANÇADA 50:EM DIGITAÇÃO")) << "by entry date, the 31st included";
    f.situacao = 0;
    EXPECT_EQ(numeros(f), QStringLiteral("50:EM DIGITAÇÃO"));
    // -1 lifts the state filter again.
    f.situacao = -1;
    f.por_emissao = true;
    EXPECT_EQ(numeros(f), QStringLiteral("52:LANÇADA 50:EM DIGITAÇÃO 51:EM DIGITAÇÃO"))
        << "all issued on the 10th, in order of entry";
    f.por_emissao = false;
    f.id_fornecedor = 4;
    EXPECT_EQ(numeros(f), QString());
    f.id_fornecedor = 3;
    // Pasted between quotes, this would read cfop = '5102' or '1'='1' and let every state and
    // supplier through; bound, it is one odd code that no invoice has.
    f.cfop = QStringLiteral("5102' or '1'='1");
    EXPECT_EQ(numeros(f), QString()) << "a quote is a value, not SQL";
    EXPECT_EQ(DescricaoCfopNotaEntrada(c, f.cfop), QString()) << "not found: the filter is cleared";
    EXPECT_EQ(DescricaoCfopNotaEntrada(c, QStringLiteral(" 5102 ")).isEmpty(), false);
    // A code with a letter in it gives 0 and is not read as its leading 3, while blanks around the
    // number are ignored.
    EXPECT_EQ(CodigoFornecedorDigitado(QStringLiteral("3x")), 0);
    EXPECT_EQ(CodigoFornecedorDigitado(QStringLiteral(" 3 ")), 3);
    // The name comes from razao_social, not from nome_fantasia, which SetUp filled with a
    // different text.
    EXPECT_EQ(NomeFornecedorNotaEntrada(c, 1, 3), QStringLiteral("DISTRIBUIDORA SUL LTDA"));
    EXPECT_EQ(NomeFornecedorNotaEntrada(c, 2, 3), QString()) << "another company's supplier";
}

TEST_F(NotaEntradaLancamento, TheDeleteRemovesTheChildrenBeforeTheHeaderOnlyWhileTyped)
{
    db::Connection& c = testConnection();
    const int id = nota(60, {QStringLiteral("M:1:1:1"), QStringLiteral("M:2:1:1")}, {100, 200});
    // nota() writes no referenced document, so one is added by hand to give all three child tables
    // a row to delete.
    execSql(QStringLiteral("insert into nota_entrada_doc_referenciado (id_nota_entrada, id_empresa, item, tipo_doc,"
                           " chave_nfe) values (%1, 1, 1, 'NFE', repeat('1', 44))")
                .arg(id));
    ExcluiNotaEntrada(c, id, 1);
    // This is the only invoice so far, so each table must be completely empty.
    for (const char* t : {"nota_entrada", "nota_entrada_item", "nota_entrada_duplicata",
                          "nota_entrada_doc_referenciado"})
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;

    const int lancada = nota(61, {QStringLiteral("M:1:1:1")});
    LancarNota(c, lancada, 1, 9);
    try {
        ExcluiNotaEntrada(c, lancada, 1);
        ADD_FAILURE() << "a launched invoice deleted";
    } catch (const ErroNotaEntrada& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Esta nota já foi lançada, não será possível sua exclusão!"));
    }
    // The item of invoice 61 is still there, so the refusal came without any child being deleted.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada_item")), 1);
}

}  // namespace
}  // namespace qvx::test
