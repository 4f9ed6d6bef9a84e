// The stock reports on a real database with two companies: the rows of each report, the
// period and filters of the movements, the company's own rows only, the CSV export read
// back, the refusals and the form's enabling rules.

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "backoffice/relatorios/frm_relatorio_estoque.h"
#include "backoffice/relatorios/relatorios_estoque.h"
#include "platform/text/win1252.h"
#include "relatorios_fixture.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/exportacao/dialogo_salvar.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

using testes::CapturaRelatorios;

// Company 1: REFRIGERANTE (BEBIDAS) kept in two sectors, X-BURGUER (LANCHES), an inactive
// product, a product whose name holds ";" and quotes, a composition; movements of March 2024
// (an entry with no cost or price of its own from supplier 1, an exit) and one of April 1st
// at midnight. Company 2 holds the same keys named "OUTRA".
class RelatoriosEstoque : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the suite's first test, so the tests share these rows and
    // none reloads them. A row added here changes the exact lists the tests compare.
    static void SetUpTestSuite()
    {
        // Sector 1 is not inserted below, though products use it and a test expects its name as
        // ESTOQUE PRINCIPAL: it has to be in the database by the time the reports read it.
        test::empresasLimpas();
        RecProj.sEmp = QStringLiteral("Empresa Um");
        // The values are picked to tell cases apart. The exit's cost of 7.50 differs from its
        // product's 8.00, so overwriting it would show; the April entry sits on the first instant
        // after March; company 2 repeats the keys with 99 and OUTRA, so a join that forgets the
        // company shows at once.
        test::execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (101, 'ESTOQUISTA') on conflict (usu_001) do nothing;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES'), (1, 2, 'OUTRA CAT');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (2, 1, 'BAR'), (2, 2, 'OUTRO BAR');"
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social) values"
            "  (1, 1, 'DISTRIB', 'DISTRIBUIDORA LTDA'), (2, 1, 'OUTRO FORN', 'OUTRO LTDA'), (1, 2, 'OUTRA DISTRIB', 'OUTRA LTDA');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, mat_014, cat_001, uni_001, id_setor,"
            "  sit_001, ncm, cso_codigo, cfop_consumidor) values"
            "  (1, 1, 'REFRIGERANTE', '001', 5.00, 2.00, 3, 1, 1, 1, 4, '22021000', 500, '5405'),"
            "  (2, 1, 'X-BURGUER', '002', 20.00, 8.00, null, 2, 1, 1, 4, '21069090', 102, '5102'),"
            "  (3, 1, 'ANTIGO', '003', 1.00, 1.00, null, 2, 1, 1, 3, null, null, null),"
            "  (4, 1, 'COPO; \"GRANDE\"', '004', 2.50, null, null, 1, 1, 2, 4, null, null, null),"
            "  (1, 2, 'OUTRA EMPRESA PRODUTO', '001', 9.00, 9.00, 1, 1, 1, 1, 4, null, null, null),"
            "  (2, 2, 'OUTRA EMPRESA LANCHE', '002', 9.00, 9.00, 1, 1, 1, 1, 4, null, null, null);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values"
            "  (1, 1, 1, 10), (1, 2, 1, 4), (2, 1, 1, 3), (4, 2, 1, 7), (1, 1, 2, 99);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_setor, id_unidade, estoque_minimo) values"
            "  (1, 1, 'PAO', 0.50, 1, 1, 5), (2, 1, 'QUEIJO', 1.50, 2, 1, 1), (1, 2, 'OUTRA COMPOSICAO', 9.00, 1, 1, 1);"
            "insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) values"
            "  (1, 1, 1, 30), (1, 1, 2, 99);"
            "insert into movimentoestoque (id_empresa, id_material, quantidade, id_usuario, observacao, tipo_movimento, data,"
            "  id_fornecedor, valor_custo, valor_venda) values"
            "  (1, 1, 5, 101, 'COMPRA', 'E', '2024-03-05 10:00', 1, 0, 0),"
            "  (1, 2, 1, 101, 'PERDA', 'S', '2024-03-06 10:00', null, 7.50, 20.00),"
            "  (1, 1, 2, 101, 'ABRIL', 'E', '2024-04-01 00:00', 1, 0, 0),"
            "  (2, 1, 9, 101, 'OUTRA', 'E', '2024-03-05 10:00', 1, 0, 0);"));
    }

    // Both ends are days inside the period. Type, supplier and category stay at their defaults,
    // which filter nothing; each call returns a fresh object, so a test can alter its own copy.
    static FiltroRelatorioEstoque marco()
    {
        FiltroRelatorioEstoque f;
        f.inicio = QDate(2024, 3, 1);
        f.fim = QDate(2024, 3, 31);
        return f;
    }

    // Runs the report's query alone, with no preview or file, so tests compare values as the
    // database gives them, such as "10.000", before any formatting.
    static db::Result abre(int indice, const FiltroRelatorioEstoque& f)
    {
        db::Query q;
        PreparaRelatorioEstoque(indice, f, q);
        q.open();
        return q.result();
    }

    // Values come in row order, so comparing the list checks order and number of rows too. Qt
    // holds a null and an empty string equal, so a null column compares equal to QString().
    static QStringList coluna(const db::Result& r, const char* nome)
    {
        QStringList valores;
        for (int l = 0; l < r.rowCount(); ++l)
            valores << r.text(l, r.columnIndex(QLatin1String(nome)));
        return valores;
    }
};

TEST_F(RelatoriosEstoque, currentStockGivesOneRowPerProductAndSectorOfTheCompany)
{
    // Product, sector and quantity are joined into one text per row, so a value attached to the
    // wrong sector fails even when each column alone would look right.
    const db::Result r = abre(0, marco());
    QStringList linhas;
    for (int l = 0; l < r.rowCount(); ++l)
        linhas << r.text(l, r.columnIndex(QStringLiteral("descricao"))) + QLatin1Char('/') +
                      r.text(l, r.columnIndex(QStringLiteral("descricao_setor"))) + QLatin1Char('/') +
                      r.text(l, r.columnIndex(QStringLiteral("quantidade")));
    // REFRIGERANTE has stock in two sectors, hence two rows. ANTIGO is inactive and has no stock
    // row, yet it is listed, with an empty sector and 0.00. Company 2's 99 for the same product
    // and sector keys must not appear.
    EXPECT_EQ(linhas, QStringList({QStringLiteral("REFRIGERANTE/BAR/4.000"),
                                   QStringLiteral("REFRIGERANTE/ESTOQUE PRINCIPAL/10.000"),
                                   QStringLiteral("X-BURGUER/ESTOQUE PRINCIPAL/3.000"),
                                   QStringLiteral("ANTIGO//0.00"), QStringLiteral("COPO; \"GRANDE\"/BAR/7.000")}));
    // Category 1 leaves out X-BURGUER and ANTIGO, both in category 2. REFRIGERANTE still comes
    // twice, once per sector.
    FiltroRelatorioEstoque bebidas = marco();
    bebidas.categoria = 1;
    EXPECT_EQ(coluna(abre(0, bebidas), "descricao"),
              QStringList({QStringLiteral("REFRIGERANTE"), QStringLiteral("REFRIGERANTE"), QStringLiteral("COPO; \"GRANDE\"")}));
}

TEST_F(RelatoriosEstoque, movementsKeepToThePeriodTypeAndSupplierAndFillAMissingCostFromTheProduct)
{
    const db::Result detalhado = abre(2, marco());
    // Of the four movements stored, two remain: April 1st at 00:00 lies just past the last day,
    // and the other belongs to company 2.
    ASSERT_EQ(detalhado.rowCount(), 2);
    EXPECT_EQ(coluna(detalhado, "observacao"), QStringList({QStringLiteral("COMPRA"), QStringLiteral("PERDA")}));
    // COMPRA was stored with cost 0 and takes the product's 2.00; PERDA has its own 7.50 and keeps
    // it, although its product costs 8.00.
    EXPECT_EQ(coluna(detalhado, "valor_custo"), QStringList({QStringLiteral("2.00"), QStringLiteral("7.50")}));
    // Here the first value proves the fallback, 0 becoming the product's 5.00. PERDA's 20.00
    // equals its product's price, so it would read the same either way.
    EXPECT_EQ(coluna(detalhado, "valor_venda"), QStringList({QStringLiteral("5.00"), QStringLiteral("20.00")}));
    // The exit has no supplier. Its row must stay, with an empty name, so the supplier can't be a
    // condition for a movement to be listed.
    EXPECT_EQ(coluna(detalhado, "nome_fantasia"), QStringList({QStringLiteral("DISTRIB"), QString()}));
    EXPECT_EQ(coluna(detalhado, "tipo"), QStringList({QStringLiteral("Entrada"), QStringLiteral("Saída")}));

    // An empty type and supplier 0 mean no filter. Supplier 1 also has the April entry, which the
    // period removes; supplier 2 exists in company 1 but has no movement, so an empty list is
    // right.
    const struct {
        const char* tipo;
        int fornecedor;
        QStringList esperado;
    } casos[] = {{"E", 0, {QStringLiteral("COMPRA")}},
                 {"S", 0, {QStringLiteral("PERDA")}},
                 {"", 1, {QStringLiteral("COMPRA")}},
                 {"", 2, {}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.tipo) + std::to_string(caso.fornecedor));
        FiltroRelatorioEstoque f = marco();
        f.tipoMovimento = QString::fromLatin1(caso.tipo);
        f.fornecedor = caso.fornecedor;
        EXPECT_EQ(coluna(abre(1, f), "observacao"), caso.esperado);
    }
    // A period of one day must catch a movement at exactly 00:00 of that day. With the March check
    // above, this pins both edges: the same instant is outside March and inside April 1st.
    FiltroRelatorioEstoque abril = marco();
    abril.inicio = abril.fim = QDate(2024, 4, 1);
    EXPECT_EQ(coluna(abre(1, abril), "observacao"), QStringList{QStringLiteral("ABRIL")});
}

TEST_F(RelatoriosEstoque, summaryAndMinimumStockShowEachActiveProductWithItsOwnCategory)
{
    for (int indice : {5, 6}) {
        SCOPED_TRACE(indice);
        const db::Result r = abre(indice, marco());
        // ANTIGO is missing because these reports leave out inactive products, unlike the current
        // stock report, which lists it.
        EXPECT_EQ(coluna(r, "descricao"), QStringList({QStringLiteral("REFRIGERANTE"), QStringLiteral("X-BURGUER"),
                                                       QStringLiteral("COPO; \"GRANDE\"")}));
        EXPECT_EQ(coluna(r, "categoria"),
                  QStringList({QStringLiteral("BEBIDAS"), QStringLiteral("LANCHES"), QStringLiteral("BEBIDAS")}));
    }
    // The stock of the product's own sector; no minimum reads 0.
    EXPECT_EQ(coluna(abre(5, marco()), "quantidade"),
              QStringList({QStringLiteral("10.000"), QStringLiteral("3.000"), QStringLiteral("7.000")}));
    // Only REFRIGERANTE has a minimum stored, the 3 in mat_014; the other two hold null there.
    EXPECT_EQ(coluna(abre(6, marco()), "estoque_minimo"),
              QStringList({QStringLiteral("3.000"), QStringLiteral("0"), QStringLiteral("0")}));
    // Report 3 lists compositions: PAO has 30 in stock, and QUEIJO, with no stock row, still
    // appears with 0. Company 2's 99 under PAO's key is neither added nor listed.
    EXPECT_EQ(coluna(abre(3, marco()), "quantidade"), QStringList({QStringLiteral("30.000000"), QStringLiteral("0")}));
}

TEST_F(RelatoriosEstoque, noReportShowsTheOtherCompanysProductsCompositionsOrMovements)
{
    // These go the whole way to a PDF. Report 7 is left to the invoice test, whose tables may not
    // exist, and 8 refuses printing, so its query is checked after the loop.
    for (int indice : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(indice);
        test::PromptScope prompt;
        CapturaRelatorios captura;
        ASSERT_TRUE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(indice, marco(), false, backoffice::testes::Janela(), fim); }));
        // Stops the test before exibidos[0] is read from an empty vector, and shows that one run
        // gives one preview.
        ASSERT_EQ(captura.exibidos.size(), 1u);
        const QString texto = captura.textoPdf(captura.exibidos[0].job);
        // The title has to be found first: on an empty text the two absence checks below would
        // pass without proving anything.
        EXPECT_TRUE(texto.contains(NomeRelatorioEstoque(indice).toUpper())) << texto.toStdString();
        // Company 1's second supplier is called OUTRO, not OUTRA, so its name can't set this off.
        EXPECT_FALSE(texto.contains(QStringLiteral("OUTRA"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("99"))) << texto.toStdString();
    }
    const db::Result contagem = abre(8, marco());
    // Three active products give three rows: REFRIGERANTE counts once here despite its two
    // sectors.
    EXPECT_EQ(contagem.rowCount(), 3);
    EXPECT_FALSE(coluna(contagem, "produto").join(QLatin1Char(' ')).contains(QStringLiteral("OUTRA")));
}

TEST_F(RelatoriosEstoque, theCsvKeepsAValueWithASemicolonAndQuotesInItsColumn)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("contagem.csv"));
    // The replacement stands in for the save dialog and holds a reference to arquivo, so it must
    // be removed before this test's locals go. The run below is checked with EXPECT, not ASSERT,
    // so that a failure still reaches the reset.
    exportacao::setDialogoSalvar([&](const exportacao::PedidoSalvar&) { return std::optional<QString>(arquivo); });
    test::PromptScope prompt;
    EXPECT_TRUE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(8, marco(), true, backoffice::testes::Janela(), fim); }));
    exportacao::resetDialogoSalvar();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read as Windows-1252 with CRLF line ends; if it ends in a line break, the split
    // adds an empty last element, so the size is checked as a minimum: heading plus three
    // products.
    const QStringList linhas = QString::fromStdString(win1252::toUtf8(f.readAll().toStdString())).split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 4);
    EXPECT_EQ(linhas[0], QStringLiteral("id_produto;codigo;produto;quantidade;preco_venda;preco_custo"));
    // Read back as a spreadsheet reads it: a quoted field may hold ";" and doubled quotes.
    const auto campos = [](const QString& linha) {
        QStringList saida;
        QString atual;
        bool aspas = false;
        for (int i = 0; i < linha.size(); ++i) {
            const QChar c = linha[i];
            // A doubled quote must be tried before a single one, or it would close and reopen the
            // field and lose the character. In "COPO; ""GRANDE""" the first two of the last three
            // quotes give one quote and the third closes the field.
            if (aspas && c == QLatin1Char('"') && i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"')) {
                atual += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                aspas = !aspas;
            } else if (c == QLatin1Char(';') && !aspas) {
                saida << atual;
                atual.clear();
            } else {
                atual += c;
            }
        }
        // No semicolon follows the last field, so it is added here; an empty line gives one empty
        // field.
        return saida << atual;
    };
    // The sheet is ordered by name, so COPO comes before REFRIGERANTE, though its key is higher.
    const QStringList copo = campos(linhas[1]);
    // Unquoted, the semicolon in the name would make seven fields and shift the quantity and
    // prices. The check also guards the indexes below.
    ASSERT_EQ(copo.size(), 6) << linhas[1].toStdString();
    EXPECT_EQ(copo[2], QStringLiteral("COPO; \"GRANDE\""));
    EXPECT_EQ(copo[3], QStringLiteral("7"));
    // The stored 2.50 is written with a decimal comma and without its trailing zero, as the
    // quantity 7.000 is written 7.
    EXPECT_EQ(copo[4], QStringLiteral("2,5"));
    EXPECT_EQ(campos(linhas[2])[2], QStringLiteral("REFRIGERANTE"));
}

TEST_F(RelatoriosEstoque, theCountSheetRefusesPrintingAndAnEmptyReportSaysSo)
{
    test::PromptScope prompt;
    CapturaRelatorios captura;
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(8, marco(), false, backoffice::testes::Janela(), fim); }));
    // No movement falls in February 2024, so the refusal for lack of data is tried both ways:
    // report 1 on the preview path, report 2 on the spreadsheet path.
    FiltroRelatorioEstoque fevereiro = marco();
    fevereiro.inicio = QDate(2024, 2, 1);
    fevereiro.fim = QDate(2024, 2, 29);
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(1, fevereiro, false, backoffice::testes::Janela(), fim); }));
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(2, fevereiro, true, backoffice::testes::Janela(), fim); }));
    // The texts come in the order of the three calls, one message each, so a refusal that warned
    // twice or kept silent would fail.
    EXPECT_EQ(prompt->texts(), QStringList({QStringLiteral("Selecione a opção \"Arquivo Excel\"."),
                                            QStringLiteral("Sem dados para os critérios selecionados!"),
                                            QStringLiteral("Sem dados para os critérios selecionados!")}));
    EXPECT_TRUE(captura.exibidos.empty());
}

TEST_F(RelatoriosEstoque, theFormEnablesTheBoxesEachReportUsesAndTheCountSheetChoosesTheSpreadsheet)
{
    test::PromptScope prompt;
    TfrmRelatorioEstoque form(nullptr, 6);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatórios de estoque"));
    EXPECT_EQ(form.cbRelatorio->currentIndex(), 6);
    EXPECT_EQ(form.cod_fornecedor_filtro, 0);
    EXPECT_EQ(form.cbCategoria->currentText(), QStringLiteral("BEBIDAS"));
    // Report 3 must stay last: the check of report 4 after the loop relies on the boxes it leaves,
    // category on and movement off.
    const struct {
        int indice;
        bool categoria, movimento, tipoMovimento, periodo;
    } casos[] = {{0, true, false, true, false}, {1, false, true, true, true}, {5, false, false, true, false},
                 {7, false, true, false, true},  {3, true, false, false, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.indice);
        form.cbRelatorio->setCurrentIndex(c.indice);
        EXPECT_EQ(form.gbCategoria->isEnabled(), c.categoria);
        EXPECT_EQ(form.gbMovimento->isEnabled(), c.movimento);
        EXPECT_EQ(form.dtpDataInicial->isEnabled(), c.periodo);
        // The type choice is compared for reports 1 and 7 alone; in the rows with movement off,
        // the table's tipoMovimento is not looked at.
        if (c.movimento) {
            EXPECT_EQ(form.rgTipoMovimento->isEnabled(), c.tipoMovimento);
        }
    }
    // 4 leaves the boxes as 3 left them.
    form.cbRelatorio->setCurrentIndex(4);
    EXPECT_TRUE(form.gbCategoria->isEnabled());
    EXPECT_FALSE(form.gbMovimento->isEnabled());
    form.cbRelatorio->setCurrentIndex(8);
    EXPECT_EQ(form.rgTipoGeracaoRelatorio->itemIndex(), 1);

    // The supplier edit: a number is kept, the label shows the company's supplier.
    form.edCodFornecedor->setText(QStringLiteral("1"));
    // Called by hand because setText moves no focus, so no leaving of the edit would take the
    // number into the filter.
    form.edCodFornecedorExit();
    EXPECT_EQ(form.cod_fornecedor_filtro, 1);
    // An emptied edit has to bring the filter back to 0, not keep the supplier typed before.
    form.edCodFornecedor->clear();
    form.edCodFornecedorExit();
    EXPECT_EQ(form.cod_fornecedor_filtro, 0);
    form.ckCategoria->setChecked(true);
    form.cbCategoria->setCurrentIndex(1);
    // Position 1 in the list is LANCHES, whose key is 2: the filter carries the category's key,
    // not its place in the list.
    EXPECT_EQ(form.filtro().categoria.toInt(), 2);
}

// The purchase-invoice items run once the incoming invoices' tables are in the schema.
TEST_F(RelatoriosEstoque, purchaseInvoiceItemsKeepToTheCompanyPeriodAndSupplier)
{
    // PostgreSQL's to_regclass gives null for a table that does not exist instead of raising an
    // error, so the test can skip itself.
    if (test::nulo(QStringLiteral("select to_regclass('nota_entrada_item')")))
        GTEST_SKIP() << "as tabelas de notas de entrada ainda não existem neste esquema";
    test::execSql(QStringLiteral(
        "insert into nota_entrada (id_nota_entrada, id_empresa, id_fornecedor, id_usuario, id_situacao, numero, serie,"
        "  data_emissao, data_entrada, cfop, valor_total) values"
        "  (1, 1, 1, 101, 1, 500, 1, '2024-03-05', '2024-03-06', '1102', 50.00),"
        "  (2, 1, 2, 101, 1, 501, 1, '2024-03-20', '2024-03-20', '1102', 30.00),"
        "  (3, 1, 1, 101, 1, 502, 1, '2024-04-01', '2024-04-01', '1102', 10.00),"
        "  (4, 2, 1, 101, 1, 900, 1, '2024-03-05', '2024-03-05', '1102', 99.00);"
        "insert into nota_entrada_item (id_nota_entrada, id_empresa, item, tipo_item, id_material, descricao_fornecedor,"
        "  unidade, quantidade, valor_unitario, valor_base_pis_cofins, id_situacao) values"
        "  (1, 1, 1, 'M', 1, 'REFRI LATA', 'UN', 10, 2.00, 20.00, 4), (1, 1, 2, 'M', 2, 'PAO HAMBURGUER', 'UN', 10, 3.00, 30.00, 4),"
        "  (2, 1, 1, 'M', 1, 'REFRI PET', 'UN', 10, 3.00, 30.00, 4), (3, 1, 1, 'M', 1, 'ABRIL', 'UN', 1, 10.00, 10.00, 4),"
        "  (4, 2, 1, 'M', 1, 'OUTRA', 'UN', 1, 99.00, 99.00, 4);"));
    FiltroRelatorioEstoque f = marco();
    // The names are the supplier's descriptions from the items, not the products' own: REFRI LATA
    // and REFRI PET are both product 1, REFRIGERANTE. The April invoice and company 2's are left
    // out.
    EXPECT_EQ(coluna(abre(7, f), "nome_produto"),
              QStringList({QStringLiteral("REFRI LATA"), QStringLiteral("PAO HAMBURGUER"), QStringLiteral("REFRI PET")}));
    // Supplier 1 leaves invoice 500, which has two items and so appears twice; 501 is from
    // supplier 2.
    f.fornecedor = 1;
    EXPECT_EQ(coluna(abre(7, f), "numero_da_nota"), QStringList({QStringLiteral("500"), QStringLiteral("500")}));
}

}  // namespace
}  // namespace qvx::backoffice
