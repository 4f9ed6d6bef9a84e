// Long reports: laid out off the window's thread under "Gerando relatório… página N", a
// cancel that leaves no preview, no file and no transaction behind, the engine's own stop
// in the layout and in the PDF, and the ABC curve's rows against the statement it had when
// it grouped the joined sale items by their names.

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_estoque.h"
#include "platform/report/report_error.h"
#include "relatorios_fixture.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/eventos_ate.h"
#include "support/find_control.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

using testes::CapturaRelatorios;

constexpr int kProdutos = 6000;  // "Estoque resumido" of about 120 pages

// Events of the window's thread until `pronto` or 60 s.
template <class Pronto>
bool processaAte(Pronto pronto)
{
    return test::processaEventosAte(pronto, QDeadlineTimer(60000));
}

// The stock report's progress dialogs: the read's, when the read takes long enough to show one,
// is left to end, and the layout's goes to `responde`. The layout's answer is queued before the
// read's end is awaited: the layout's dialog opens as soon as the read ends.
void respondeAoLayout(test::ModalScope& modais, std::function<void(TfrmProgressoRelatorio&)> responde)
{
    modais.answerAs<TfrmProgressoRelatorio>([&modais, responde](TfrmProgressoRelatorio& d) {
        if (!d.lbProgresso->text().startsWith(QStringLiteral("Lendo os dados"))) {
            responde(d);
            return;
        }
        respondeAoLayout(modais, responde);
        processaAte([&] { return d.result() == QDialog::Accepted; });
    });
}

int paginaMostrada(TfrmProgressoRelatorio& d)
{
    const QString texto = d.lbProgresso->text();
    const QString prefixo = QStringLiteral("Gerando relatório… página ");
    return texto.startsWith(prefixo) ? texto.mid(prefixo.size()).toInt() : 0;
}

class RelatoriosLongos : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::empresasLimpas();
        RecProj.sEmp = QStringLiteral("Empresa Um");
        test::execSql(QStringLiteral(
                          "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
                          "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES');"
                          "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001,"
                          "  id_setor, sit_001)"
                          "  select n, 1, 'PRODUTO ' || n, lpad(n::text, 6, '0'), 5 + n % 40, 2 + n % 20, 1 + n % 2, 1, 1, 4"
                          "    from generate_series(1, %1) n;")
                          .arg(kProdutos));
    }

    // The dialog shown at once, however fast this machine lays the report out.
    void SetUp() override { EsperaSemDialogoRelatorio = std::chrono::milliseconds(0); }
    void TearDown() override { EsperaSemDialogoRelatorio = std::chrono::milliseconds(300); }

    static FiltroRelatorioEstoque semFiltro()
    {
        FiltroRelatorioEstoque f;
        f.inicio = f.fim = QDate(2024, 3, 1);
        return f;
    }
};

TEST_F(RelatoriosLongos, cancellingTheProgressDialogLeavesNoPreviewNoPromptAndNoTransaction)
{
    CapturaRelatorios captura;
    test::PromptScope prompt;
    test::ModalScope modais;
    int paginaNoCancelamento = 0;
    respondeAoLayout(modais, [&](TfrmProgressoRelatorio& d) {
        // The worker reports its pages while the window's thread stays free to show them.
        EXPECT_TRUE(processaAte([&] { return paginaMostrada(d) >= 3; })) << d.lbProgresso->text().toStdString();
        paginaNoCancelamento = paginaMostrada(d);
        test::controle<QPushButton>(d, "btCancelar")->click();
    });
    db::Connection& conexao = db::mainConnection();
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(5, semFiltro(), false, backoffice::testes::Janela(), fim); }));
    // only progress dialogs: the layout's, after the read's when the read took a moment
    EXPECT_FALSE(modais.opened().isEmpty());
    EXPECT_EQ(modais.opened().count(QStringLiteral("frmProgressoRelatorio")), modais.opened().size());
    EXPECT_GE(paginaNoCancelamento, 3);
    EXPECT_TRUE(captura.exibidos.empty());
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(conexao.transactionDepth(), 0);
    EXPECT_EQ(PQtransactionStatus(conexao.raw()), PQTRANS_IDLE);

    // The same report left to finish reaches its preview with every page.
    respondeAoLayout(modais, [&](TfrmProgressoRelatorio& d) {
        EXPECT_TRUE(processaAte([&] { return d.result() == QDialog::Accepted; }));
    });
    EXPECT_TRUE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(5, semFiltro(), false, backoffice::testes::Janela(), fim); }));
    ASSERT_EQ(captura.exibidos.size(), 1u);
    EXPECT_GT(captura.exibidos[0].job.pageCount(), paginaNoCancelamento);
    EXPECT_EQ(conexao.exec(QStringLiteral("select count(*) from materiais where emp_001 = 1")).text(0, 0),
              QString::number(kProdutos));
}

TEST_F(RelatoriosLongos, closingTheProgressDialogWithEscapeCancelsToo)
{
    CapturaRelatorios captura;
    test::ModalScope modais;
    respondeAoLayout(modais, [&](TfrmProgressoRelatorio& d) {
        processaAte([&] { return paginaMostrada(d) >= 2; });
        d.show();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &esc);
    });
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { ExecutaRelatorioEstoque(5, semFiltro(), false, backoffice::testes::Janela(), fim); }));
    EXPECT_TRUE(captura.exibidos.empty());
}

// A small document: a page per row, so that the pages can be counted.
report::Document paginas(int quantas)
{
    report::Document doc(report::PageFormat::a4());
    report::DetailBand& linha = doc.addDetail(250, quantas);
    linha.text(QRectF(0, 0, 100, 10), [](const report::Context& c) { return QString::number(c.row + 1); });
    return doc;
}

TEST(ParadaDoRelatorio, aStoppedLayoutAddsNoPageAndAStoppedPdfTouchesNoFile)
{
    QList<int> vistas;
    report::ReportJob job(QStringLiteral("parada"));
    EXPECT_THROW(job.add(paginas(6), [&](int p) { vistas << p; return p < 4; }), report::ReportCancelled);
    EXPECT_EQ(vistas, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(job.pageCount(), 0);

    vistas.clear();
    job.add(paginas(6), [&](int p) { vistas << p; return true; });
    EXPECT_EQ(vistas, QList<int>({1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(job.pageCount(), 6);

    QTemporaryDir pasta;
    const QString novo = pasta.filePath(QStringLiteral("novo.pdf"));
    EXPECT_THROW(job.writePdf(novo, [](int p) { return p < 5; }), report::ReportCancelled);
    EXPECT_FALSE(QFile::exists(novo));
    const QString anterior = pasta.filePath(QStringLiteral("anterior.pdf"));
    {
        QFile f(anterior);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    EXPECT_THROW(job.writePdf(anterior, [](int p) { return p < 2; }), report::ReportCancelled);
    QFile f(anterior);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("anterior.pdf")});
}

TEST(ParadaDoRelatorio, aShortReportIsBuiltWithoutTheDialogAndAnErrorIsShown)
{
    report::ReportJob(QStringLiteral("fontes carregadas")).add(paginas(1));
    test::ModalScope modais;
    test::PromptScope prompt;
    // the pages of the job handed over, -1 for none
    const auto gera = [](report::Document documento) {
        std::optional<int> geradas;
        GeraPaginasRelatorio(QStringLiteral("curto"), std::move(documento), backoffice::testes::Janela(),
                             [&geradas](report::ReportJob* job) { geradas = job ? job->pageCount() : -1; });
        testes::ProcessaAte([&geradas] { return geradas.has_value(); });
        return geradas.value_or(0);
    };
    EXPECT_EQ(gera(paginas(2)), 2);
    EXPECT_TRUE(modais.opened().isEmpty());
    EXPECT_TRUE(prompt->calls().isEmpty());

    report::Document ruim(report::PageFormat::a4());
    ruim.addDetail(10, 1).barcode(QRectF(0, 0, 50, 10), report::Symbology::Ean13, QStringLiteral("abc"));
    EXPECT_EQ(gera(std::move(ruim)), -1);
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
}

// ---- The ABC curve's rows --------------------------------------------------------------------

// The statement the curve had while it grouped the joined items by the product's names too.
QString abcComoEra(AnaliseABC analise, AgrupamentoABC grupo)
{
    const bool porCategoria = grupo == AgrupamentoABC::Categoria;
    const QString chave = porCategoria
                              ? QStringLiteral("cat.cat_001 as id_material, cat.cat_002 as descricao, cat.cat_001::text as cod_ref")
                              : QStringLiteral("mat.mat_001 as id_material, mat.mat_003 as descricao, mat.mat_004 as cod_ref");
    const QString agrupa = porCategoria ? QStringLiteral("cat.cat_001, cat.cat_002")
                                        : QStringLiteral("mat.mat_001, mat.mat_003, mat.mat_004, cat.cat_001, cat.cat_002");
    const QString medida = analise == AnaliseABC::Lucro        ? QStringLiteral("total_lucro")
                           : analise == AnaliseABC::ValorVenda ? QStringLiteral("total_valorvenda")
                                                               : QStringLiteral("total_quantidade");
    return QStringLiteral("with grupos as (\n  select ") + chave +
           QStringLiteral(
               ", cat.cat_001 as id_categoria, cat.cat_002 as descricao_categoria,\n"
               "         sum(vi.ite_002) as total_quantidade, sum(vi.ite_005) as total_valorvenda,\n"
               "         sum((coalesce(mat.mat_012, 0) + coalesce(mat.mat_006, 0)) * vi.ite_002) as total_custo,\n"
               "         sum(vi.ite_005 - (coalesce(mat.mat_012, 0) + coalesce(mat.mat_006, 0)) * vi.ite_002) as total_lucro\n"
               "    from vendaitem vi\n"
               "    join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001\n"
               "    join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n"
               "    left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001\n"
               "   where v.emp_001 = :id_empresa and v.sit_001 = 1 and vi.ite_003 > 0 and vi.sit_001 <> 2\n"
               "     and v.ven_004 >= :data_inicio and v.ven_004 < :data_fim\n"
               "   group by ") +
           agrupa +
           QStringLiteral(
               ")\n"
               "select g.*,\n"
               "       case when sum(g.%1) over () = 0 then 0 else g.%1 / sum(g.%1) over () * 100 end as percent,\n"
               "       case when sum(g.%1) over (partition by g.id_categoria) = 0 then 0\n"
               "            else g.%1 / sum(g.%1) over (partition by g.id_categoria) * 100 end as percent_cat\n"
               "  from grupos g\n"
               " order by g.id_categoria, g.descricao")
               .arg(medida);
}

// Company 3 in March 2024: products with and without a category, two of the same name in
// different categories, costs null, whole and fractional, a recipe cost; closed sales with
// many items, a cancelled item, a free item, an open sale, a sale of April 1st at midnight,
// and company 4 with the same keys.
TEST(CurvaABC, theRowsAreThoseTheStatementGroupedByNamesGave)
{
    test::execSql(QStringLiteral(
        "insert into empresas (emp_001, emp_002) values (3, 'ABC'), (4, 'OUTRA ABC') on conflict do nothing;"
        "insert into categoria (cat_001, emp_001, cat_002) values (1, 3, 'BEBIDAS'), (2, 3, 'LANCHES'), (3, 3, 'VAZIA'),"
        "  (1, 4, 'OUTRA');"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_012, mat_006, cat_001) values"
        "  (1, 3, 'AGUA', 'A1', 1.5, null, 1), (2, 3, 'SUCO', 'S2', null, 0.75, 1), (3, 3, 'X-TUDO', 'X3', 8, 2.125, 2),"
        "  (4, 3, 'AGUA', 'A4', 0.333, 0, 2), (5, 3, 'AVULSO', 'V5', 3, null, null), (6, 3, 'NUNCA VENDIDO', 'N6', 1, 1, 3),"
        "  (1, 4, 'OUTRA AGUA', 'O1', 9, 9, 1);"
        "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009) values"
        "  (1, 3, 1, 'B', 1, '2024-03-01 00:00', 0), (2, 3, 2, 'M', 1, '2024-03-15 21:30', 0),"
        "  (3, 3, 3, 'D', 8, '2024-03-16 12:00', 0), (4, 3, 4, 'B', 1, '2024-04-01 00:00', 0),"
        "  (5, 3, 5, 'B', 2, '2024-03-17 12:00', 0), (1, 4, 1, 'B', 1, '2024-03-10 12:00', 0);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
        "  select 3, 1 + n % 2, n, 1 + n % 5, (1 + n % 4) * 0.250, 2.50 + n % 7, (1 + n % 4) * 0.250 * (2.50 + n % 7), 4"
        "    from generate_series(1, 400) n;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values"
        "  (3, 2, 1001, 3, 1, 30, 30, 2), (3, 2, 1002, 2, 2, 0, 0, 4), (3, 3, 1, 1, 50, 1, 50, 4),"
        "  (3, 4, 1, 1, 70, 1, 70, 4), (3, 5, 1, 4, 90, 1, 90, 4), (4, 1, 1, 1, 5, 9, 45, 4);"));
    const qvx::db::Params periodo{{QStringLiteral("id_empresa"), 3},
                                  {QStringLiteral("data_inicio"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                                  {QStringLiteral("data_fim"), QDateTime(QDate(2024, 4, 1), QTime(0, 0))}};
    const int empresa = RecProj.iEmp;
    RecProj.iEmp = 3;
    for (AgrupamentoABC grupo : {AgrupamentoABC::Produto, AgrupamentoABC::Categoria})
        for (AnaliseABC analise : {AnaliseABC::Quantidade, AnaliseABC::Lucro, AnaliseABC::ValorVenda}) {
            SCOPED_TRACE(int(grupo) * 10 + int(analise));
            const db::Result era = db::mainConnection().exec(abcComoEra(analise, grupo), periodo);
            const db::Result agora = ConsultaABCProdutos(QDate(2024, 3, 1), QDate(2024, 3, 31), analise, grupo);
            ASSERT_EQ(agora.columnCount(), era.columnCount());
            ASSERT_EQ(agora.rowCount(), era.rowCount());
            EXPECT_EQ(era.rowCount(), grupo == AgrupamentoABC::Produto ? 5 : 3);
            for (int c = 0; c < era.columnCount(); ++c) {
                ASSERT_EQ(agora.columnName(c), era.columnName(c));
                for (int l = 0; l < era.rowCount(); ++l)
                    EXPECT_EQ(agora.text(l, c), era.text(l, c)) << era.columnName(c).toStdString() << " linha " << l;
            }
        }
    RecProj.iEmp = empresa;
}

}  // namespace
}  // namespace qvx::backoffice
