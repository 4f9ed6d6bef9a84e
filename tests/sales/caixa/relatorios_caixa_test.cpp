/*
 * Checks what is reported about one closed cash session, from the raw query rows to the printed
 * result. Each listing goes from ConsultaDoRelatorio to AbreConsultaCaixa, and its rows are
 * combined with the session's StatusCaixa into a document that a ReportJob writes as a PDF, whose
 * text is read back. The receipt-style summary and the detailed report are plain text instead,
 * compared whole with golden files. All tests start from the same loaded data, so a figure seen in
 * the query test returns as a line or a total in the report tests, and a change to that data
 * touches them all.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "caixa_fixture.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "sales/caixa/consultas_caixa.h"
#include "sales/caixa/relatorios_caixa.h"
#include "sales/caixa/texto_caixa_detalhado.h"
#include "sales/caixa/texto_resumo_caixa.h"
#include "shell/db/connection.h"
#include "shell/printing/locais_impressao.h"
#include "shell/settings/config_routines.h"
#include "support/temp_terminal.h"

namespace qvx::caixa {
namespace {

class RelatoriosCaixaTest : public ::testing::Test {
protected:
    // Reloaded for every test, since gtest builds a new fixture object for each one.
    void SetUp() override { test::carregaCaixaDeTeste(); }

    // Row 0 of the figures of session 1, company 1. They are queried again at every call, so a
    // test that needs one consistent set keeps the returned value.
    static StatusCaixa caixa1() { return StatusCaixa::daLinha(FigurasDoCaixa(1, 1), 0); }

    // The chosen columns of every row, "a|b|c" per row.
    static QStringList linhas(const db::Result& r, const QStringList& colunas)
    {
        // The row order of the result is kept, so comparing these lists also checks the sorting of
        // the query.
        QStringList saida;
        for (int l = 0; l < r.rowCount(); ++l) {
            QStringList valores;
            for (const QString& c : colunas) {
                const int indice = r.columnIndex(c);
                // A column the result lacks becomes "?name" in the output, so a renamed column
                // shows up by name in the failed comparison instead of being read at index -1.
                valores << (indice < 0 ? QStringLiteral("?") + c : r.text(l, indice));
            }
            saida << valores.join('|');
        }
        return saida;
    }

    // Builds hand-made results for the report data. The aliases in the statement must be the
    // column names the report reads; in a union the first select sets them.
    static db::Result sql(const QString& texto) { return db::mainConnection().exec(texto, {}); }

    static void confereGolden(const QString& nome, const QString& texto)
    {
        // The directory is a string macro set by the build and joined to the "/" literal at
        // compile time.
        QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/") + nome);
        // A golden file that cannot be opened fails with the full produced text in the message.
        // The assertion leaves only this helper, so the calling test goes on with its remaining
        // checks.
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << nome.toStdString() << ":\n" << texto.toStdString();
        // The file is opened without text mode, so its bytes are not translated and must hold the
        // same "\r\n" line ends as the report.
        EXPECT_EQ(texto, QString::fromUtf8(golden.readAll())) << texto.toStdString();
    }

    // Splits on the pair, so no stray "\r" is left to upset length or equality checks on a line.
    static QStringList linhasDoTexto(const QString& texto) { return texto.split(QStringLiteral("\r\n")); }

    qvx::test::TempTerminal terminal_;
};

TEST_F(RelatoriosCaixaTest, EachQueryRowsOnTheFixture)
{
    using C = ConsultaCaixa;
    // A case names only the columns it cares about; other columns of the query may change without
    // breaking it. An empty expected list, as for DetalheVendasRetirada, demands that the query
    // return no row.
    const struct {
        C consulta;
        QStringList colunas;
        // One "a|b|c" string per row, with numbers as the database writes them: quantities such as
        // "3.000" and amounts such as "15.00", with a point and not the comma of the printed
        // reports.
        QStringList esperado;
    } casos[] = {
        {C::Retiradas, {"valor", "observacao", "classif"}, {"30.00|SANGRIA|Retirada/Sangria", "7.00|GAS|Outro Débito"}},
        {C::Suprimentos, {"valor", "observacao", "classif"},
         {"50.00|REFORCO DE TROCO|Suprimento", "12.00|PAGAMENTO CONTA|Outro Crédito"}},
        {C::DescontoVendas, {"numero_venda", "local_venda", "valor_venda", "valor_desconto", "valor_sem_desconto", "nome_cliente"},
         {"1|MESA 01|30.00|3.00|33.00|MARIA SILVA"}},
        {C::DescontoItens, {"produto", "valor_unitario", "valor_desconto"}, {"002-X-BURGER|20.00|2.00"}},
        {C::ProdutosVendidos, {"descricao_categoria", "descricao_produto", "qtde_item", "valor_total_item"},
         {"BEBIDAS|REFRIGERANTE|3.000|15.00", "BEBIDAS|SUCO|1.000|8.00", "LANCHES|X-BURGER|2.000|39.00"}},
        {C::ProdutosVendidosPorFaturamento, {"descricao_produto", "valor_total_item"},
         {"X-BURGER|39.00", "REFRIGERANTE|15.00", "SUCO|8.00"}},
        {C::ProdutosVendidosLucro, {"descricao_produto", "total_lucro_item"},
         {"REFRIGERANTE|9.000", "SUCO|5.000", "X-BURGER|23.000"}},
        {C::ProdutosDevolvidos,
         {"numero_venda", "numero_cupom", "local_venda", "responsavel", "descricao_produto", "qtde_item", "valor_total_item"},
         {"2|55|BALCÃO|CAIXA|SUCO|1.000|8.00"}},
        // the cancelled sale with the reason its cancellation appended, then the cancelled item
        {C::ProdutosCancelados, {"id_venda", "local_venda", "descricao_produto", "qtde_item", "motivo", "tipo"},
         {"3|PDV|REFRIGERANTE|1.000|CLIENTE DESISTIU|V", "5|Comanda 12|SUCO|1.000|PEDIDO ERRADO|P"}},
        // the cancelled sale's entry stays out
        {C::MovimentoFormaPag, {"descricao_forma", "tipo_movimento", "tipo_venda", "valor_total"},
         {"CARTAO CREDITO|E|Mesa|10.00", "DINHEIRO|E|Balcão|8.00", "DINHEIRO|E|Comanda|10.00",
          "DINHEIRO|E|Mesa|20.00", "FIADO|E|Delivery|25.00", "VALE|E|Comanda|5.00"}},
        {C::AcrescimosVendas, {"tipo_venda", "valor_acrescimo", "valor_venda", "nro_pessoas", "valor_couvert"},
         {"Delivery|4.00|25.00|0|0", "Mesa|3.00|30.00|2|2.00"}},
        // the driver of the delivery; the table has none, so the waiter of its first item
        {C::AcrescimosVendasPorUsuario, {"entregador", "tipo_venda", "qtde_vendas", "valor_acrescimo", "valor_venda"},
         {"ANA GARCOM|Mesa|1|3.00|30.00", "JOAO ENTREGADOR|Delivery|1|4.00|25.00"}},
        {C::AcrescimosVendasCouvert, {"tipo_venda", "valor_couvert", "valor_venda"},
         {"Delivery|0|25.00", "Mesa|2.00|30.00"}},
        {C::VendasCFe, {"tipo_venda", "numero_cupom", "valor_venda"}, {"Balcão|55|8.00"}},
        {C::VendasFiado, {"nome_cliente", "venda", "valor"}, {"MARIA SILVA|4 - Delivery|25.00"}},
        {C::DetalheVendasDelivery,
         {"numero_venda", "nome_cliente", "telefone1", "cep_004", "retirada_balcao", "codigo", "qtde_item", "valor_total_item"},
         {"4|MARIA SILVA|11 1111-1111|RUA DAS FLORES|Não|002|1.000|21.00"}},
        {C::DetalheVendasRetirada, {"numero_venda"}, {}},
    };
    // The number streamed on failure is the enum value of the query, the only clue to which case
    // of the loop broke.
    for (const auto& c : casos)
        EXPECT_EQ(linhas(AbreConsultaCaixa(c.consulta, 1, 1), c.colunas), c.esperado) << int(c.consulta);
    // another session, another company: nothing of this one
    EXPECT_EQ(AbreConsultaCaixa(ConsultaCaixa::Retiradas, 1, 2).rowCount(), 0);
    // Each of the two calls changes one key and leaves the other at 1, so a query that ignored
    // either key would return rows here.
    EXPECT_EQ(AbreConsultaCaixa(ConsultaCaixa::MovimentoFormaPag, 2, 1).rowCount(), 0);
}

TEST_F(RelatoriosCaixaTest, EachReportToPdfWithItsTitleAndTotals)
{
    using R = RelatorioCaixa;
    // The totals follow from the rows of the query test: withdrawals 30.00 + 7.00 = 37,00, profit
    // 9 + 5 + 23 = 37,00, payment forms 10 + 8 + 10 + 20 + 25 + 5 = 78,00.
    const struct {
        R relatorio;
        // Fragments that must appear somewhere on the page, in any order; layout and position are
        // not checked.
        QStringList textos;
    } casos[] = {
        {R::Retiradas, {"RELATÓRIO DE RETIRADAS", "DESCRIÇÃO", "SANGRIA", "TOTAL", "37,00"}},
        {R::Suprimentos, {"RELATÓRIO DE SUPRIMENTOS", "REFORCO DE TROCO", "62,00"}},
        {R::DescontoVendasComCliente, {"DESCONTO EM VENDAS", "TIPO VENDA", "Cliente: 7 - MARIA SILVA", "3,00", "33,00"}},
        {R::DescontoItens, {"DESCONTO NOS ITENS", "002-X-BURGER", "VL. UNIT.", "2,00"}},
        {R::ProdutosVendidos, {"PRODUTOS VENDIDOS", "CATEGORIA: BEBIDAS", "23,00", "TOTAL GERAL", "62,00",
                               "não incluem os descontos"}},
        {R::LucroVenda, {"LUCRO DOS PRODUTOS VENDIDOS", "CATEGORIA: LANCHES", "LUCRO TOTAL", "37,00"}},
        {R::ProdutosDevolvidos, {"PRODUTOS DEVOLVIDOS", "VENDA: 2 - BALCÃO", "RESPONSÁVEL: CAIXA", "SUB TOTAL", "8,00"}},
        {R::ProdutosCancelados, {"PRODUTOS CANCELADOS", "VENDA: 3 - PDV", "Motivo: PEDIDO ERRADO", "SUB TOTAL", "13,00"}},
        {R::TotalizadorFormaPagamento, {"TOTALIZADOR FORMA DE PAGAMENTO", "T. VENDA", "CARTAO CREDITO", "78,00"}},
        {R::AcrescimosVendas, {"ACRÉSCIMOS E TAXAS EM VENDAS", "Delivery", "TAXA", "30,00"}},
        {R::AcrescimosVendasPorUsuario, {"ENTREGADOR: ANA GARCOM", "ENTREGADOR: JOAO ENTREGADOR", "Tot. VENDA", "55,00"}},
        {R::TaxaCouvert, {"TAXAS DE COUVERT", "COUVERT", "2,00"}},
        {R::VendasCFe, {"CFE EMITIDOS", "Nº CUPOM", "55", "TOTAL", "8,00"}},
        {R::VendasFiado, {"VENDAS FIADO / CREDIÁRIO", "MARIA SILVA", "4 - Delivery", "25,00"}},
        {R::DetalheVendasDelivery, {"DETALHAMENTO DE VENDAS", "Cliente: MARIA SILVA", "Retirada no Balcão: Não",
                                    "Valor Unitário", "Total Venda", "TOTAL DAS VENDAS", "21,00"}},
    };
    // Read once and reused, because every report prints the same session header.
    const StatusCaixa caixa = caixa1();
    // Removes the folder and the PDFs in it when the test ends.
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        // The report chooses its own query, so the pairing of the two is tested along with the
        // layout.
        const db::Result linhas = AbreConsultaCaixa(ConsultaDoRelatorio(c.relatorio), 1, 1);
        report::ReportJob job(TituloRelatorio(c.relatorio));
        job.add(DocumentoRelatorioCaixa(c.relatorio, caixa, linhas));
        // Named by the enum value, so each report gets a file of its own.
        const QString pdf = pasta.filePath(QString::number(int(c.relatorio)) + ".pdf");
        job.writePdf(pdf);
        // Only the first page is read, so every expected text, totals included, has to fit on it.
        const QString texto = report::testing::pdfPageText(pdf, 1);
        for (const QString& esperado : c.textos)
            EXPECT_TRUE(texto.contains(esperado)) << int(c.relatorio) << ": " << esperado.toStdString() << "\n"
                                                  << texto.toStdString();
        // every template carries the session's header
        for (const char* cabecalho : {"DATA DE ABERTURA: 10/03/2026 08:00", "DATA DE FECHAMENTO: 10/03/2026 23:00",
                                      "USUÁRIO: CAIXA", "STATUS: FECHADO", "TURNO DA NOITE"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(cabecalho))) << int(c.relatorio) << ": " << cabecalho;
    }
    // the discount report without the customer's line
    const db::Result descontos = AbreConsultaCaixa(ConsultaCaixa::DescontoVendas, 1, 1);
    // Fed with the same rows as the variant with the customer, so the missing "Cliente:" comes
    // from the document and not from the data.
    report::ReportJob semCliente;
    semCliente.add(DocumentoRelatorioCaixa(R::DescontoVendasSemCliente, caixa, descontos));
    semCliente.writePdf(pasta.filePath("sem_cliente.pdf"));
    EXPECT_FALSE(report::testing::pdfPageText(pasta.filePath("sem_cliente.pdf"), 1).contains("Cliente:"));
}

TEST_F(RelatoriosCaixaTest, CashReportToPdfWithEveryFigure)
{
    QTemporaryDir pasta;
    report::ReportJob job(QStringLiteral("Caixa"));
    // Needs no query result: every figure it prints comes from the session's status.
    job.add(RepCaixa(caixa1()));
    job.writePdf(pasta.filePath("caixa.pdf"));
    const QString texto = report::testing::pdfPageText(pasta.filePath("caixa.pdf"), 1);
    // The difference is the current balance less the amount informed at closing: 168,00 - 250,00 =
    // -82,00.
    for (const char* esperado : {"RESUMO DE CAIXA", "CAIXA INICIAL", "100,00", "VENDAS MESA", "30,00", "COUVERT ARTÍSTICO",
                                 "CREDIÁRIO", "25,00", "ESTORNO DE VENDAS", "15,00", "SALDO ATUAL", "168,00",
                                 "SALDO INFORMADO", "250,00", "DIFERENÇA", "-82,00", "QTD. VENDAS PDV", "TERMINAL",
                                 "CAIXA01", "TURNO DA NOITE"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(RelatoriosCaixaTest, SummaryFillsTheProfileColumns)
{
    // The width the profile yields before this test writes to it.
    EXPECT_EQ(ColunasPerfilImpressora("CAIXA"), 48);
    const QString a48 = TextoResumoCaixa(caixa1(), ColunasPerfilImpressora("CAIXA"));
    confereGolden("resumo_48.txt", a48);
    // Stores the narrower width in the profile of the "CAIXA" place; the next line proves that it
    // is read back from there and not remembered from the call above.
    GravaIntegerConfig("COLUNAS", 40, CaminhoPerfilImpressora("CAIXA"));
    ASSERT_EQ(ColunasPerfilImpressora("CAIXA"), 40);
    // The width is passed in and not looked up by the function, which is why the profile is
    // asserted separately.
    const QString a40 = TextoResumoCaixa(caixa1(), 40);
    confereGolden("resumo_40.txt", a40);
    // Lines starting with "</" hold printer tags, and the shift name is free text; neither is
    // padded. Every other non-empty line must be exactly 40 characters, or amounts would wrap or
    // lose their right alignment.
    for (const QString& linha : linhasDoTexto(a40))
        if (!linha.startsWith(QLatin1String("</")) && !linha.isEmpty() && linha != QLatin1String("TURNO DA NOITE")) {
            EXPECT_EQ(linha.size(), 40) << linha.toStdString();
        }
}

TEST_F(RelatoriosCaixaTest, DetailedReportOfTheSession)
{
    // Loading and formatting are separate steps: the first gathers the session's results into a
    // struct, the second turns that struct into text. The variants test relies on this to swap
    // results in between.
    const QString texto = TextoCaixaDetalhado(CarregaCaixaDetalhado(caixa1()));
    confereGolden("detalhado.txt", texto);
    // The golden file already fixes the whole text; the single lines below spell out the figures
    // that must survive if that file is ever regenerated.
    const QStringList l = linhasDoTexto(texto);
    // the drawer's own balance (fn_saldo_caixa), which the session's difference is taken from
    EXPECT_TRUE(l.contains("<n>SALDO DO CAIXA</n>:   <e>R$ 168,00 </e>"));
    // Same sum as in the cash report, 168,00 - 250,00, here with the sign after the currency
    // symbol.
    EXPECT_TRUE(l.contains("<n>DIFERENCA:        </n><e>R$ -82,00 </e>"));
    // cash sold on tables, at the counter and on a tab: one line, the counted cash once
    const QStringList conferencia = l.mid(l.indexOf("---------VALORES DE CONFERENCIA-----------"));
    // The space in the pattern ends the name, so a longer name starting with DINHEIRO is not
    // counted. The columns of that line are expected, counted and counted less expected: 180,00 -
    // 153,00 = 27,00.
    EXPECT_EQ(conferencia.filter(QRegularExpression("^DINHEIRO ")).size(), 1);
    // the drawer's cash (the opening, cash and refund forms) against the cash counted
    EXPECT_TRUE(conferencia.contains("DINHEIRO        153,00    180,00     27,00"));
    // left with staff on the closed sale only, shown and not subtracted
    EXPECT_TRUE(l.contains(QStringLiteral("Deixado Conta:").leftJustified(29) + QStringLiteral("R$ 4,00").rightJustified(13)));
}

TEST_F(RelatoriosCaixaTest, DetailedReportVariants)
{
    // One struct is altered step by step, so each later text also carries the earlier changes.
    DadosCaixaDetalhado d = CarregaCaixaDetalhado(caixa1());
    // An empty result stands for a session without such movements; its whole section must go,
    // heading and total line included.
    d.suprimentos = {};
    d.retiradas = {};
    d.cancelados = {};
    QString texto = TextoCaixaDetalhado(d);
    for (const char* ausente : {"ENTRADA DE CAIXA", "SAIDA DE CAIXA", "AUDITORIA", "TOTAL ENTRADAS", "TOTAL SAIDAS"})
        EXPECT_FALSE(texto.contains(QLatin1String(ausente))) << ausente;
    // Shows that the text was still produced, since the absences above would also hold for an
    // empty string.
    EXPECT_TRUE(texto.contains("INFORMACOES ATENDIMENTOS"));

    // products worth 0: every share is the whole
    d.produtosPorFaturamento = sql("select 'BRINDE' as descricao_produto, 2 as qtde_item, 0.00 as valor_total_item "
                                   "union all select 'AGUA', 1, 0.00");
    // The quantity is 3 here and 2 in the list by revenue, so the text reveals which result a line
    // was taken from.
    d.produtosPorCategoria = sql("select 'BRINDES' as descricao_categoria, 'BRINDE' as descricao_produto, "
                                 "  3 as qtde_item, 0.00 as valor_total_item");
    // payment totals that add up to 0: no share to divide
    d.formasPagamento = sql("select 'DINHEIRO' as descricao_forma, 5.00 as valor_total "
                            "union all select 'VALE', -5.00");
    // Formatted again only after all three results are replaced. The amounts and the payment
    // totals (5,00 and -5,00) both add up to 0, the divisor of the shares.
    const QStringList l = linhasDoTexto(TextoCaixaDetalhado(d));
    // The share takes its full width at 100,00 and so touches the amount: "0,00" followed directly
    // by "100,00".
    EXPECT_TRUE(l.contains("BRINDE                    2     0,00100,00"));
    EXPECT_TRUE(l.contains("AGUA                      1     0,00100,00"));
    // Payment forms go the other way from products: with a total of 0 each share is printed as
    // 0,00%, whatever the sign of the amount.
    EXPECT_TRUE(l.contains("DINHEIRO                    5,00     0,00%"));
    EXPECT_TRUE(l.contains("VALE                       -5,00     0,00%"));
    EXPECT_TRUE(l.contains("TOTAL VENDA LIQUIDA:     R$ 0,00"));
    // The category line sums its own products, hence the quantity 3.
    EXPECT_TRUE(l.contains("BRINDES                  3            0,00"));
}

}  // namespace
}  // namespace qvx::caixa
