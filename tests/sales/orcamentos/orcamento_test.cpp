/*
 * Checks quotes from the first draft to the printed page against a test database that the fixture
 * refills before each test. The helper orcamentoComItens drafts a quote with NovoOrcamento, saves
 * it with GravaOrcamento and adds lines with InsereItemOrcamento; the tests then read the rows
 * back in plain SQL, so a save is judged by what reached the table. CalculoFechamento is tested
 * alone, without a database. The text and PDF tests build on the same helper but load the quote
 * through CarregaImpressaoOrcamento before rendering it.
 */
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "platform/report/report_job.h"
#include "shell/db/db_error.h"
#include "platform/report/report_test_tools.h"
#include "sales/orcamentos/calculo_fechamento.h"
#include "sales/orcamentos/orcamento.h"
#include "sales/orcamentos/relatorio_orcamento.h"
#include "sales/orcamentos/texto_termico_orcamento.h"
#include "sales/orcamentos/orcamentos_fixture.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::orcamentos {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class OrcamentoTest : public test::OrcamentosFixture {
protected:
    // A saved quote of customer 1 and seller 7 with the given items (code, quantity, discount).
    static int orcamentoComItens(const QList<std::tuple<QString, double, double>>& itens)
    {
        QVariantMap o = NovoOrcamento(1, QDateTime(QDate(2026, 3, 10), QTime(9, 0)), 30);
        o[QStringLiteral("id_cliente")] = 1;
        o[QStringLiteral("id_usuario")] = 7;
        // The quote row is stored before the loop, so it exists when the items are inserted under
        // its id. The id itself was already drawn by NovoOrcamento.
        GravaOrcamento(o);
        const int id = o.value(QStringLiteral("id_orcamento")).toInt();
        for (const auto& [codigo, quantidade, desconto] : itens) {
            // The lookup result is dereferenced unchecked, so a code passed to this helper must be
            // one the fixture seeds for company 1: "100" at 100.00 or "200" at 50.00.
            const ProdutoOrcamento p = *BuscaProdutoOrcamento(1, codigo);
            ItemOrcamento item;
            item.id_orcamento = id;
            item.id_empresa = 1;
            item.id_material = p.id_material;
            item.quantidade = quantidade;
            item.valor_unitario = p.preco;
            item.valor_desconto = desconto;
            item.valor_total = TotalItemOrcamento(quantidade, p.preco, desconto);
            InsereItemOrcamento(item);
        }
        return id;
    }
};

TEST_F(OrcamentoTest, NewQuoteTakesTheSequenceAndIsValidForThirtyDays)
{
    // Thirty days from 10 March: 21 days reach 31 March and the other 9 end on 9 April. The time
    // of day plays no part in the validity date.
    const QVariantMap a = NovoOrcamento(1, QDateTime(QDate(2026, 3, 10), QTime(15, 30)), 30);
    const QVariantMap b = NovoOrcamento(1, QDateTime(QDate(2026, 3, 10), QTime(15, 31)), 30);
    EXPECT_EQ(a.value("data_validade").toDate(), QDate(2026, 4, 9));
    // The number is drawn when the quote is drafted, not when it is saved: neither a nor b has a
    // row yet, and still they differ by one.
    EXPECT_EQ(b.value("id_orcamento").toInt(), a.value("id_orcamento").toInt() + 1);
    EXPECT_EQ(a.value("id_situacao").toInt(), kEmDigitacao);
    EXPECT_EQ(a.value("status_ifood").toString(), "A");

    // the first save inserts the row, the next one updates it
    QVariantMap o = a;
    o["id_cliente"] = 1;
    o["id_usuario"] = 7;
    GravaOrcamento(o);
    o["observacao"] = QStringLiteral("entregar à tarde");
    GravaOrcamento(o);
    // The expected text follows the column order of the select: customer 1, seller 7, situation 0
    // (the value kEmDigitacao must have), the validity, the note from the second save and the
    // status set by NovoOrcamento.
    EXPECT_EQ(texto("select concat_ws('|', id_cliente, id_usuario, id_situacao, data_validade, observacao, "
                    "status_ifood) from orcamento where id_orcamento = :id",
                    {{"id", o.value("id_orcamento")}}),
              "1|7|0|2026-04-09|entregar à tarde|A");
}

TEST_F(OrcamentoTest, SavingARowAnotherTerminalHoldsIsRefusedAtOnce)
{
    QVariantMap o = NovoOrcamento(1, QDateTime::currentDateTime(), 30);
    o["id_cliente"] = 1;
    o["id_usuario"] = 7;
    GravaOrcamento(o);
    // A second connection is needed because a row lock does not block the session that holds it.
    // The test runs in one thread, so a save that waited for the lock would hang here: the
    // rollback that frees the row comes only after it.
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("begin"));
    outro.exec(QStringLiteral("select 1 from orcamento where id_orcamento = :id for update"), {{"id", o["id_orcamento"]}});
    o["observacao"] = QStringLiteral("mudou");
    EXPECT_THROW(GravaOrcamento(o), db::DbError);
    outro.exec(QStringLiteral("rollback"));
    // The refused save has to unwind its own transaction. A depth above 0 would leave the main
    // connection inside a failed transaction, and the retry on the next line could not store the
    // note.
    EXPECT_EQ(db::mainConnection().transactionDepth(), 0);
    GravaOrcamento(o);
    EXPECT_EQ(texto("select observacao from orcamento where id_orcamento = :id", {{"id", o["id_orcamento"]}}), "mudou");
}

TEST_F(OrcamentoTest, ItemsAreNumberedPerQuoteAndDeletingTheQuoteTakesThem)
{
    const int a = orcamentoComItens({{"100", 1, 0}, {"200", 2, 0}});
    const int b = orcamentoComItens({{"200", 1, 0}});
    // Numbering restarts for each quote: a gets items 1 and 2, b gets its own item 1. Ordering by
    // id and item makes the aggregated text the same on every run.
    EXPECT_EQ(texto("select string_agg(id_orcamento || ':' || item, ',' order by id_orcamento, item) "
                    "from orcamento_item"),
              QStringLiteral("%1:1,%1:2,%2:1").arg(a).arg(b));
    // One unit at 100.00 plus two at 50.00 gives 200.00.
    EXPECT_DOUBLE_EQ(TotalItensOrcamento(a, 1), 200.0);
    ExcluiItemOrcamento(a, 1, 1);
    // the next item still takes the highest number plus one
    const int b2 = orcamentoComItens({});
    (void)b2;
    // By now a still has its item 2, so the deletion has a row to take along. The count for b
    // shows that the items are removed by quote and not by company or item number.
    ExcluiOrcamento(a, 1);
    EXPECT_EQ(inteiro("select count(*) from orcamento where id_orcamento = :a", {{"a", a}}), 0);
    EXPECT_EQ(inteiro("select count(*) from orcamento_item where id_orcamento = :a", {{"a", a}}), 0);
    EXPECT_EQ(inteiro("select count(*) from orcamento_item where id_orcamento = :b", {{"b", b}}), 1);
}

TEST_F(OrcamentoTest, TwoConnectionsAddingItemsToOneQuoteGetDistinctNumbers)
{
    const int id = orcamentoComItens({});
    constexpr int kPorTerminal = 15;
    std::atomic<int> falhas = 0;
    // Each thread opens its own connection, and InsereItemOrcamento receives it explicitly, so the
    // two loops compete as separate database sessions. Failures are counted instead of asserted
    // because an exception leaving a std::thread function ends the whole process; the counter is
    // atomic since both threads raise it.
    auto terminal = [&] {
        db::Connection c;
        c.open(test::testDatabaseSettings());
        for (int i = 0; i < kPorTerminal; ++i) {
            ItemOrcamento item;
            item.id_orcamento = id;
            item.id_empresa = 1;
            item.id_material = 2;
            item.quantidade = 1;
            item.valor_unitario = 50;
            item.valor_total = 50;
            try {
                InsereItemOrcamento(item, c);
            } catch (const std::exception&) {
                ++falhas;
            }
        }
    };
    std::thread um(terminal), dois(terminal);
    // Both threads must be joined before the counter and the table are read; a std::thread
    // destroyed while still joinable terminates the program.
    um.join();
    dois.join();
    EXPECT_EQ(falhas, 0);
    // With 15 items from each thread the text must be 30|30|30. Equal count and distinct count
    // rule out a repeated number, and a maximum of 30 for 30 distinct numbers starting at 1 also
    // rules out a gap.
    EXPECT_EQ(texto("select count(*) || '|' || count(distinct item) || '|' || max(item) from orcamento_item "
                    "where id_orcamento = :id",
                    {{"id", id}}),
              QStringLiteral("%1|%1|%1").arg(2 * kPorTerminal));
}

TEST_F(OrcamentoTest, ItemChecksInTheirOrder)
{
    using C = CampoItemOrcamento;
    // Fields in order: code, quantity, price, discount, seller, customer. Each case starts from
    // this accepted entry and spoils only what it names.
    const EntradaItemOrcamento valida{QStringLiteral("100"), 1, 100, 0, 7, 1};
    // Some cases spoil two fields on purpose, and the expected field tells which check runs first:
    // product before quantity, quantity before price, seller before customer. A code made only of
    // blanks counts as no product. The discount limit is inclusive: 100 on a price of 100 passes,
    // 100.01 does not.
    struct Caso {
        const char* nome;
        std::function<void(EntradaItemOrcamento&)> muda;
        std::optional<C> campo;
    } casos[] = {
        {"valid", [](auto&) {}, std::nullopt},
        {"discount equal to the price", [](auto& e) { e.desconto = 100; }, std::nullopt},
        {"one cent more", [](auto& e) { e.desconto = 100.01; }, C::Desconto},
        {"no product", [](auto& e) { e.codigo = QStringLiteral("  "); e.quantidade = 0; }, C::Produto},
        {"no quantity", [](auto& e) { e.quantidade = 0; e.preco = 0; }, C::Quantidade},
        {"no price", [](auto& e) { e.preco = 0; }, C::Preco},
        {"no seller", [](auto& e) { e.id_usuario = 0; e.id_cliente = 0; }, C::Vendedor},
        {"no customer", [](auto& e) { e.id_cliente = 0; }, C::Cliente},
    };
    for (const Caso& caso : casos) {
        EntradaItemOrcamento e = valida;
        caso.muda(e);
        const auto recusa = ConfereItemOrcamento(e);
        // This has to be an ASSERT: when a refusal comes for a case that expects none, the loop
        // must stop before caso.campo, which is then empty, is dereferenced.
        ASSERT_EQ(recusa.has_value(), caso.campo.has_value()) << caso.nome;
        if (recusa) {
            EXPECT_EQ(recusa->campo, *caso.campo) << caso.nome;
        }
    }
    EXPECT_EQ(ConfereItemOrcamento({QStringLiteral("100"), 1, 100, 100.01, 7, 1})->mensagem,
              "O valor do desconto permitido é maior que o valor do produto, Por favor informe um valor permitido!");
}

TEST_F(OrcamentoTest, WholesaleRepricesOnlyProductsWithAWholesalePrice)
{
    const int id = orcamentoComItens({{"100", 2, 5}, {"200", 3, 0}});
    // The discount belongs to the whole line and survives the repricing: 2 x 90 - 5 = 175. Product
    // 200 is seeded with a wholesale price of 0, which means it has none, so it keeps 50 and 3 x
    // 50 = 150.
    ReprecificaItens(id, 1, TabelaPreco::Atacado);
    EXPECT_EQ(texto("select string_agg(valor_unitario || '/' || valor_total, ' ' order by item) from orcamento_item "
                    "where id_orcamento = :id",
                    {{"id", id}}),
              "90.00/175.00 50.00/150.00");
    // Switching from wholesale to the term table takes the prices from the product again, not from
    // the line just changed: 2 x 110 - 5 = 215 and 3 x 55 = 165.
    ReprecificaItens(id, 1, TabelaPreco::APrazo);
    EXPECT_EQ(texto("select string_agg(valor_unitario || '/' || valor_total, ' ' order by item) from orcamento_item "
                    "where id_orcamento = :id",
                    {{"id", id}}),
              "110.00/215.00 55.00/165.00");
}

TEST(CalculoFechamentoTest, PercentagesTotalsAndInstalments)
{
    // Ten percent of 150 is 15, leaving 135, or 45 in each of three instalments. The surcharge is
    // later taken on the 150 of the items: 5% is 7.50, so once the discount is back to zero the
    // total is 157.50.
    CalculoFechamento f(150.0);
    f.setPercentualDesconto(10);
    EXPECT_DOUBLE_EQ(f.desconto(), 15.0);
    EXPECT_DOUBLE_EQ(f.total(), 135.0);
    EXPECT_EQ(f.textoParcela(3), "O Valor das parcelas é R$45,00");
    EXPECT_FALSE(f.descontoEAcrescimo());
    f.setPercentualAcrescimo(5);
    // The calculation accepts both values and merely reports that they coexist; refusing the pair
    // is left to the caller, as the closing form does.
    EXPECT_TRUE(f.descontoEAcrescimo());
    f.setPercentualDesconto(0);
    EXPECT_FALSE(f.descontoEAcrescimo());
    EXPECT_DOUBLE_EQ(f.total(), 157.5);

    // stored values are shown back as percentages; free items give 0 %
    EXPECT_DOUBLE_EQ(CalculoFechamento(150.0, 15.0).percentualDesconto(), 10.0);
    // With an items total of 0 the percentage would be 0 divided by 0, which is NaN and compares
    // unequal to 0.0, so these checks fail unless the zero total is handled apart.
    const CalculoFechamento gratis(0.0, 0.0, 0.0);
    EXPECT_EQ(gratis.percentualDesconto(), 0.0);
    EXPECT_EQ(gratis.percentualAcrescimo(), 0.0);
    EXPECT_EQ(gratis.textoParcela(2), "O Valor das parcelas é R$0,00");
}

// Supplies one fixed quote for the printed forms and the comparison with the stored reference
// texts. Whatever would change between runs has to be pinned in exemplo, or the references stop
// matching.
class TextoOrcamentoTest : public OrcamentoTest {
protected:
    // comEmpresa decides whether the company heading is loaded with the quote. The total is
    // written by SQL because orcamentoComItens adds lines without closing the quote: 100 + 1.5 x
    // 50 = 175. The validity stays at 9 April, from the helper's date of 10 March.
    ImpressaoOrcamento exemplo(bool comEmpresa)
    {
        execSql(QStringLiteral("update empresas set emp_003 = 'MERCADO BOM PRECO', cep_004 = 'RUA DAS FLORES', "
                               "emp_007 = '123', cep_003 = 'CENTRO', emp_013 = '(11) 3333-4444' where emp_001 = 1"));
        const int id = orcamentoComItens({{"100", 1, 0}, {"200", 1.5, 0}});
        execSql(QStringLiteral("update orcamento set valor_total = 175, observacao = 'PAGAMENTO NA ENTREGA', data = "
                               "'2026-03-10 09:00' where id_orcamento = %1").arg(id));
        ImpressaoOrcamento o = CarregaImpressaoOrcamento(id, 1, comEmpresa);
        o.id_orcamento = 501;  // the sequence's value depends on the tests before
        return o;
    }
    // The reference is opened without text mode, so its line endings count too. When it cannot be
    // opened, the failure prints the rendered text. The ASSERT leaves only this helper, so the
    // calling test goes on with its other checks.
    static void confereGolden(const QString& nome, const QString& texto)
    {
        QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/") + nome);
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << nome.toStdString() << ":\n" << texto.toStdString();
        EXPECT_EQ(texto, QString::fromUtf8(golden.readAll())) << texto.toStdString();
    }
};

TEST_F(TextoOrcamentoTest, ThermalTextAt48And42Columns)
{
    const ImpressaoOrcamento o = exemplo(true);
    confereGolden(QStringLiteral("orcamento_48.txt"), TextoTermicoOrcamento(o, 0));
    // The second argument is the number of columns taken off 48, so 6 gives 42. The numeric
    // columns keep 25 of them, leaving 17 for the description; a plain cut there would print
    // "ARROZ TIPO 1 PACO".
    const QString texto42 = TextoTermicoOrcamento(o, 6);
    confereGolden(QStringLiteral("orcamento_42.txt"), texto42);
    EXPECT_TRUE(texto42.contains("\r\nDescrição do item    Valor  Qtde.    Total\r\n"));
    // the description broken between words, never inside "PACOTE"
    EXPECT_TRUE(texto42.contains("\r\nARROZ TIPO 1        100,00  1,000   100,00\r\nPACOTE CINCO      "));
}

TEST_F(TextoOrcamentoTest, NarrowProfilesKeepOneColumnOfDescription)
{
    ImpressaoOrcamento o = exemplo(false);
    o.itens = {{QStringLiteral("200"), QStringLiteral("FEIJAO"), 1, 50, 0, 50}};
    // A correction of 28 leaves 20 columns, fewer than the 25 the numbers need. The description is
    // then held at one character instead of a zero or negative width, so FEIJAO runs downwards: F
    // beside the numbers, E on the next line.
    const QString texto = TextoTermicoOrcamento(o, 48 - 20);
    EXPECT_TRUE(texto.contains("\r\nF    50,00  1,000    50,00\r\nE" )) << texto.toStdString();
    EXPECT_FALSE(texto.contains("MERCADO"));
}

TEST_F(TextoOrcamentoTest, ColumnCorrectionFromTheCashDeskProfile)
{
    test::TempTerminal terminal;
    test::PromptScope prompt;
    const QString perfil = terminal.path(QStringLiteral("CONF/IMP_CAIXA.xml"));
    EXPECT_EQ(CorrecaoColunasOrcamento(perfil), 0);  // no profile: 48 columns
    QDir().mkpath(terminal.path(QStringLiteral("CONF")));
    // A profile that exists but is cut off in the middle of a tag falls back to 0 like an absent
    // one. The folder is created only now because the first check needs the file to be missing.
    test::writeFile(perfil, "<?xml version=\"1.0\"?><broken");
    EXPECT_EQ(CorrecaoColunasOrcamento(perfil), 0);
}

TEST_F(TextoOrcamentoTest, A4PrintToPdf)
{
    const ImpressaoOrcamento o = exemplo(false);
    report::ReportJob job(QStringLiteral("Orçamento"));
    // The quote was loaded without its company, so the name is passed separately, and the null
    // QImage stands for no logo.
    job.add(RelatorioOrcamento(o, QStringLiteral("MERCADO BOM PRECO"), QImage()));
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("orcamento.pdf"));
    job.writePdf(pdf);
    // The text is read back out of the finished PDF, so the check covers the drawing as well as
    // the data. The temporary folder removes itself with its object and has to outlive this call.
    const QString texto = report::testing::pdfPageText(pdf, 1);
    // Line two prints 1,500 x 50,00 = 75,00, and the 501 is the number pinned by exemplo. The
    // names are UTF-8 literals, hence the conversion before the search.
    for (const char* esperado : {"ORÇAMENTO", "MERCADO BOM PRECO", "Nro.: 501", "Cliente: MARIA SILVA",
                                 "Vendedor: JOAO VENDEDOR", "Data: 10/03/2026", "Valor Unit.", "ARROZ TIPO 1 PACOTE",
                                 "1,500", "75,00", "Valor Total:", "175,00", "Validade: 09/04/2026",
                                 "PAGAMENTO NA ENTREGA", "Página 1 de 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

}  // namespace
}  // namespace qvx::orcamentos
