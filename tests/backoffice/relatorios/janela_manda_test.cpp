// Work beside the window belongs to its window: every caller of IniciaComProgresso pressed twice
// runs once, and its window closed or destroyed while the work runs hears nothing more; a PDF
// cancelled at its last page leaves no file; the preview opens at the top of page 1 and holds a
// bounded number of bytes; the long reads and the supplier import run beside the window (the
// call returns with the work still running, each stage begun off the window's thread; how long
// the window paused is printed, a figure, not a bound); a read the server stops is told in
// Portuguese.

#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_estoque.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "platform/ao_lado.h"
#include "platform/report/page_output.h"
#include "platform/report/report_error.h"
#include "platform/report/report_preview.h"
#include "relatorios_fixture.h"
#include "shell/exportacao/dialogo_salvar.h"
#include "shell/printing/progresso_ao_lado.h"
#include "shell/rec_proj.h"
#include "support/carga_na_tela.h"
#include "support/dados_negocio.h"
#include "support/eventos_ate.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

using testes::CapturaRelatorios;
using testes::ProcessaAte;

// Lets events run for `ms` (the work's end, or what should not come).
void Espera(int ms)
{
    test::processaEventosAte([] { return false; }, QDeadlineTimer(ms));
}

// The longest gap between the ticks of a 1 ms timer on the window while it lives.
class PausaDaJanela {
public:
    PausaDaJanela()
    {
        relogio_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            maior_ = std::max(maior_, relogio_.restart());
        });
        timer_.start(1);
    }
    qint64 maiorMs() const { return maior_; }

private:
    QTimer timer_;
    QElapsedTimer relogio_;
    qint64 maior_ = 0;
};

// A year of sales (20.000 products) and 80.000 more products: 100.000 in "Estoque atual".
class JanelaManda : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::empresasLimpas();
        RecProj.iEmp = 1;
        RecProj.sEmp = QStringLiteral("Empresa Um");
        testes::PreencheAnoDeVendas();
        test::execSql(QStringLiteral(
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001, sit_001)"
            "  select n, 1, 'PRODUTO ' || n, lpad(n::text, 6, '0'), 5, 2, 1, 1, 4 from generate_series(20001, 100000) n;"
            "analyze materiais;"));
    }
    void SetUp() override
    {
        // the work's own reads and steps, as each begins
        leituras = std::make_shared<std::atomic<int>>(0);
        paginas = std::make_shared<std::atomic<int>>(0);
        naJanela = std::make_shared<std::atomic<int>>(0);
        setObservadorEtapaRelatorio([l = leituras, p = paginas, j = naJanela,
                                     daJanela = QThread::currentThread()](EtapaRelatorio etapa) {
            if (QThread::currentThread() == daJanela)
                ++*j;  // a stage begun on the window's thread freezes it for its whole length
            if (etapa == EtapaRelatorio::Leitura)
                ++*l;
            else if (etapa != EtapaRelatorio::Pdf)  // a PDF's pages are laid out first
                ++*p;
        });
    }
    void TearDown() override
    {
        setObservadorEtapaRelatorio({});
        exportacao::resetDialogoSalvar();
    }

    std::shared_ptr<std::atomic<int>> leituras, paginas, naJanela;
};

// A connection of the test that holds the tables the reads need until released.
class TabelasPresas {
public:
    explicit TabelasPresas(const QString& tabelas)
    {
        conexao_.open(db::mainConnection().settings());
        conexao_.exec(QStringLiteral("begin"));
        conexao_.exec(QStringLiteral("lock table %1 in access exclusive mode").arg(tabelas));
    }
    ~TabelasPresas() { solta(); }
    void solta()
    {
        if (presas_)
            conexao_.exec(QStringLiteral("rollback"));
        presas_ = false;
    }
    // The server process of the read that waits for them (0 while none).
    int leituraEsperando()
    {
        // inside its transaction the server keeps one picture of the activity unless told
        conexao_.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
        return conexao_
            .exec(QStringLiteral("select coalesce(max(pid), 0) from pg_stat_activity"
                                 " where wait_event_type = 'Lock' and pid <> pg_backend_pid()"
                                 " and datname = current_database()"))
            .value(0, 0)
            .toInt();
    }
    db::Connection& conexao() { return conexao_; }

private:
    db::Connection conexao_;
    bool presas_ = true;
};

// A document whose layout waits for `solto` (a page's text read beside the window).
report::Document DocumentoPreso(std::shared_ptr<std::atomic<bool>> solto)
{
    report::Document doc(report::PageFormat::a4());
    doc.addDetail(5, 200).text(QRectF(0, 0, 50, 5), [solto](const report::Context& c) {
        while (!solto->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return QString::number(c.row);
    });
    return doc;
}

// How a caller's work is held while the test presses and closes: by the tables it reads, or by
// its document.
struct Caso {
    const char* nome;
    bool leBanco;  // held by the tables; otherwise by the document
    std::function<void(QWidget& janela, std::shared_ptr<std::atomic<bool>> solto, std::function<void(bool)> fim)> acao;
};

FiltroRelatorioVendas Ano()
{
    FiltroRelatorioVendas f;
    f.inicio = QDate(2025, 1, 1);
    f.fim = QDate(2025, 12, 31);
    return f;
}

std::vector<Caso> Casos(const QString& csv)
{
    return {
        {"relatório 1 do centro de relatórios", true,
         [](QWidget& j, auto, auto fim) { ImprimeRelatorioVendas(1, Ano(), false, {}, j, fim); }},
        {"lista de cupons 6 do centro de relatórios", true,
         [](QWidget& j, auto, auto fim) { ImprimeRelatorioVendas(6, Ano(), false, {}, j, fim); }},
        {"Estoque atual", true,
         [](QWidget& j, auto, auto fim) { ExecutaRelatorioEstoque(0, {}, false, j, fim); }},
        {"Estoque atual em Arquivo Excel", true,
         [csv](QWidget& j, auto, auto fim) {
             exportacao::setDialogoSalvar([csv](const exportacao::PedidoSalvar&) { return std::optional<QString>(csv); });
             ExecutaRelatorioEstoque(0, {}, true, j, fim);
         }},
        {"páginas de um relatório", false,
         [](QWidget& j, auto solto, auto fim) {
             if (!GeraPaginasRelatorio(QStringLiteral("preso"), DocumentoPreso(solto), j, [fim](report::ReportJob* job) {
                     if (job)
                         ExibeRelatorio(*job);
                     fim(job != nullptr);
                 }))
                 fim(false);
         }},
        {"PDF de um relatório", false,
         [csv](QWidget& j, auto solto, auto fim) {
             if (!GravaPdfRelatorio(QStringLiteral("preso"), DocumentoPreso(solto), csv + QStringLiteral(".pdf"), j, fim))
                 fim(false);
         }},
        {"impressão da prévia", false,
         [](QWidget& j, auto solto, auto fim) {
             ImprimeAoLadoDaJanela(&j, report::PrintPurpose::Printer,
                                   [solto](const report::PageProgress& progresso) {
                                       while (!solto->load())
                                           std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                       progresso(1);
                                   },
                                   fim);
         }},
    };
}

constexpr const char* kTabelasLidas = "venda, vendaitem, materiais";

TEST_F(JanelaManda, eachCallerPressedTwiceRunsOnceAndItsWindowGoneHearsNothing)
{
    QTemporaryDir pasta;
    const QString csv = pasta.filePath(QStringLiteral("estoque.csv"));
    for (const Caso& caso : Casos(csv)) {
        SCOPED_TRACE(caso.nome);
        enum class Fim { Concluida, Fechada, Destruida };
        for (Fim comoTermina : {Fim::Concluida, Fim::Fechada, Fim::Destruida}) {
            SCOPED_TRACE(int(comoTermina));
            CapturaRelatorios captura;
            test::PromptScope prompt;
            QFile::remove(csv);
            QFile::remove(csv + QStringLiteral(".pdf"));
            *leituras = 0;
            *paginas = 0;
            auto janela = std::make_unique<QWidget>();
            janela->show();
            auto solto = std::make_shared<std::atomic<bool>>(false);
            std::optional<TabelasPresas> presas;
            if (caso.leBanco)
                presas.emplace(QString::fromLatin1(kTabelasLidas));
            QList<bool> fins;
            caso.acao(*janela, solto, [&fins](bool feito) { fins << feito; });
            ASSERT_TRUE(ProcessaAte([&] { return caso.leBanco ? presas->leituraEsperando() != 0 : paginas->load() > 0; }));
            EXPECT_TRUE(TrabalhoEmCursoNaJanela(*janela));
            // pressed again while it runs: nothing starts, told at once as not shown
            caso.acao(*janela, solto, [&fins](bool feito) { fins << feito; });
            EXPECT_EQ(fins, QList<bool>{false});
            if (comoTermina == Fim::Fechada)
                janela->close();
            if (comoTermina == Fim::Destruida)
                janela.reset();
            Espera(50);
            *solto = true;
            if (presas)
                presas->solta();
            if (comoTermina == Fim::Concluida) {
                EXPECT_TRUE(ProcessaAte([&] { return fins.size() == 2; }));
            }
            Espera(caso.leBanco ? 300 : 150);
            EXPECT_EQ(caso.leBanco ? leituras->load() : paginas->load(), 1);
            switch (comoTermina) {
            case Fim::Concluida:
                // shown or written once (a list without rows in the year says so instead)
                ASSERT_EQ(fins.size(), 2);
                EXPECT_FALSE(fins[0]);
                EXPECT_LE(captura.exibidos.size() + QFile::exists(csv) + QFile::exists(csv + QStringLiteral(".pdf")), 1u);
                EXPECT_EQ(fins[1], captura.exibidos.size() + QFile::exists(csv) + QFile::exists(csv + QStringLiteral(".pdf")) +
                                           (caso.nome == std::string("impressão da prévia")) ==
                                       1u);
                EXPECT_FALSE(TrabalhoEmCursoNaJanela(*janela));
                break;
            case Fim::Fechada:
                // cancelled: told as not shown, and nothing shown, written or asked
                EXPECT_EQ(fins, (QList<bool>{false, false}));
                EXPECT_FALSE(TrabalhoEmCursoNaJanela(*janela));
                [[fallthrough]];
            case Fim::Destruida:
                if (comoTermina == Fim::Destruida) {
                    EXPECT_EQ(fins, QList<bool>{false});
                }
                EXPECT_TRUE(captura.exibidos.empty());
                EXPECT_FALSE(QFile::exists(csv));
                EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".pdf")));
                EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('|')).toStdString();
                break;
            }
        }
    }
}

TEST_F(JanelaManda, aReadTheServerStopsIsToldInPortugueseWithWhatToDo)
{
    CapturaRelatorios captura;
    test::PromptScope prompt;
    QWidget janela;
    janela.show();
    TabelasPresas presas(QString::fromLatin1(kTabelasLidas));
    std::optional<bool> fim;
    ImprimeRelatorioVendas(1, Ano(), false, {}, janela, [&fim](bool exibido) { fim = exibido; });
    int leitura = 0;
    ASSERT_TRUE(ProcessaAte([&] { return (leitura = presas.leituraEsperando()) != 0; }));
    // stopped on the server, not by the user
    presas.conexao().exec(QStringLiteral("select pg_cancel_backend(:pid)"), {{QStringLiteral("pid"), leitura}});
    ASSERT_TRUE(ProcessaAte([&] { return fim.has_value(); }));
    EXPECT_FALSE(*fim);
    EXPECT_TRUE(captura.exibidos.empty());
    ASSERT_EQ(prompt->texts().size(), 1);
    const QString texto = prompt->texts().front();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("O servidor do banco de dados interrompeu a operação"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Tente novamente")));
    EXPECT_FALSE(texto.contains(QStringLiteral("canceling statement")));
}

TEST_F(JanelaManda, estoqueAtualOfAHundredThousandProductsLeavesTheWindowRunning)
{
    QTemporaryDir pasta;
    for (bool excel : {false, true}) {
        SCOPED_TRACE(excel);
        CapturaRelatorios captura;
        QWidget janela;
        janela.show();
        const QString csv = pasta.filePath(QStringLiteral("estoque.csv"));
        exportacao::setDialogoSalvar([csv](const exportacao::PedidoSalvar&) { return std::optional<QString>(csv); });
        PausaDaJanela pausa;
        *leituras = 0;
        int emCursoAoVoltar = 0;
        ASSERT_TRUE(testes::Exibiu([&](auto fim) {
            ExecutaRelatorioEstoque(0, {}, excel, janela, fim);
            emCursoAoVoltar = TrabalhosAoLadoEmCurso();
        }));
        EXPECT_GT(emCursoAoVoltar, 0) << "the call returned with the read still running beside the window";
        EXPECT_GE(leituras->load(), 1);
        EXPECT_EQ(naJanela->load(), 0) << "no stage of it began on the window's thread";
        if (excel) {
            EXPECT_GT(QFileInfo(csv).size(), 100000 * 10);
        } else {
            ASSERT_EQ(captura.exibidos.size(), 1u);
        }
        std::printf("Estoque atual%s: a maior pausa da janela, %lld ms\n", excel ? " (Arquivo Excel)" : "",
                    static_cast<long long>(pausa.maiorMs()));
    }
}

// An invoice of `itens` products the company never bought, from a supplier it does not have.
NotaImportacao NotaDeCompra(int itens)
{
    NotaImportacao n;
    n.carregada = true;
    n.cadeia_confirmada = true;  // as a file signed under a root the shop trusts
    n.cabecalho.numero = 4242;
    n.cabecalho.serie = 1;
    n.cabecalho.data_emissao = QDateTime(QDate(2025, 12, 10), QTime(10, 0));
    n.cabecalho.cfop = QStringLiteral("5102");
    n.cabecalho.fornecedor_cnpj = QStringLiteral("11222333000181");
    n.cabecalho.fornecedor_razao = QStringLiteral("DISTRIBUIDORA SUL LTDA");
    n.cabecalho.cnpj_destinatario =
        test::testConnection().exec(QStringLiteral("select coalesce(emp_004, '') from empresas where emp_001 = 1")).text(0, 0);
    for (int k = 1; k <= itens; ++k) {
        ItemImportacao i;
        i.item = k;
        i.codigo = QStringLiteral("D-%1").arg(k);
        i.codigo_ean = QStringLiteral("SEM GTIN");
        i.descricao = QStringLiteral("PRODUTO DO DISTRIBUIDOR %1").arg(k);
        i.unidade = QStringLiteral("CX");
        i.cfop = QStringLiteral("5102");
        i.ncm = QStringLiteral("21069090");
        i.quantidade = 12;
        i.valor_unitario = 3.25;
        i.valor_produto = i.valor_total = 39;
        i.margem = 30;
        i.valor_venda = i.valor_unitario * 1.3;
        i.id_categoria = 1;
        n.itens.push_back(i);
        n.cabecalho.valor_produtos += 39;
    }
    n.cabecalho.valor_total = n.cabecalho.valor_produtos;
    return n;
}

TEST_F(JanelaManda, importarCadastrosOfAThousandItemsLeavesTheWindowRunningAndRunsOncePerWindow)
{
    test::PromptScope prompt;
    for (int i = 0; i < 6; ++i)
        prompt->answer(PromptAnswer::Sim);
    auto tela = std::make_unique<TfrmControleNotaFiscalEntradaImportacao>(nullptr, 1, 1);
    tela->show();
    tela->nota = NotaDeCompra(1000);
    tela->mostraNota();
    PausaDaJanela pausa;
    bool terminou = false;
    tela->VerificarImportarCadastros([&terminou] { terminou = true; });
    EXPECT_FALSE(terminou);
    EXPECT_GT(TrabalhosAoLadoEmCurso(), 0) << "the call returned with the import still running beside the window";
    // pressed again while it runs: nothing more is asked or created
    tela->VerificarImportarCadastros([] { ADD_FAILURE() << "a second run"; });
    ASSERT_TRUE(ProcessaAte([&] { return terminou; }));
    std::printf("Importar cadastros, 1.000 itens: a maior pausa da janela, %lld ms\n",
                static_cast<long long>(pausa.maiorMs()));
    const auto perguntasDeCadastro = [&] {
        const QStringList textos = prompt->texts();
        return std::count_if(textos.begin(), textos.end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("Confirma a importação dos dados de fornecedor e produtos desta nota?"));
        });
    };
    EXPECT_EQ(perguntasDeCadastro(), 1) << prompt->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(test::testConnection()
                  .exec(QStringLiteral("select count(*) from materiais_fornecedor where id_empresa = 1"))
                  .value(0, 0)
                  .toInt(),
              1000);
    int encontrados = 0;
    for (const ItemImportacao& i : tela->nota.itens)
        encontrados += i.flag_encontrado;
    EXPECT_EQ(encontrados, 1000);

    // The match by the supplier's code as the import's prepared statement runs it (the server's
    // generic plan from the sixth call on): its time at the first call and the thousandth.
    db::Connection& c = test::testConnection();
    const int fornecedor = tela->nota.cabecalho.id_fornecedor_interno.toInt();
    c.exec(QStringLiteral("prepare casa_codigo(int, int, text) as select m.mat_004, m.mat_018 from materiais m"
                          " where m.emp_001 = $1 and m.mat_001 = (select mf.id_material from materiais_fornecedor mf"
                          " where mf.id_empresa = $1 and mf.id_fornecedor = $2 and mf.codigo_fornecedor = $3)"));
    const auto tempo = [&](int k) {
        const QString plano = c.exec(QStringLiteral("explain (analyze, format json) execute casa_codigo(1, %1, 'D-%2')")
                                         .arg(fornecedor)
                                         .arg(k))
                                  .text(0, 0);
        const auto m = QRegularExpression(QStringLiteral("\"Execution Time\": ([0-9.]+)")).match(plano);
        return m.captured(1).toDouble();
    };
    const double primeira = tempo(1);
    for (int k = 2; k < 1000; ++k)
        c.exec(QStringLiteral("execute casa_codigo(1, %1, 'D-%2')").arg(fornecedor).arg(k));
    const double milesima = tempo(1000);
    c.exec(QStringLiteral("deallocate casa_codigo"));
    std::printf("Busca pelo código do fornecedor: %.3f ms na 1ª chamada, %.3f ms na 1.000ª\n", primeira, milesima);

    // closed while it verifies: the window asks nothing more (held at the supplier's lookup,
    // which every verification reads; items matched already are not looked up again)
    TabelasPresas presas(QStringLiteral("fornecedor"));
    prompt->clear();
    tela->VerificarImportarCadastros();
    ASSERT_TRUE(ProcessaAte([&] { return presas.leituraEsperando() != 0; }));
    tela->close();
    presas.solta();
    Espera(300);
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(TrabalhoEmCursoNaJanela(*tela));
}

// ---- the printout base ------------------------------------------------------------------------

report::ReportJob Paginas(int quantas)
{
    report::Document doc(report::PageFormat::a4());
    doc.addPageHeader(10).text(QRectF(0, 0, 100, 8), QStringLiteral("TÍTULO DA PÁGINA {pagina}"));
    doc.addDetail(5, quantas * 50).text(QRectF(0, 0, 50, 5), [](const report::Context& c) { return QString::number(c.row); });
    report::ReportJob job(QStringLiteral("Vendas / março"));
    job.add(doc);
    return job;
}

TEST(JanelaMandaImpressao, aPdfCancelledAtItsLastPageLeavesNoFile)
{
    const report::ReportJob job = Paginas(3);
    ASSERT_GE(job.pageCount(), 3);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
    const QString antigo = pasta.filePath(QStringLiteral("antigo.pdf"));
    test::writeFile(antigo, "%PDF antigo");
    for (const QString& alvo : {pdf, antigo}) {
        const QByteArray antes = QFile::exists(alvo) ? test::readFile(alvo) : QByteArray();
        QList<int> contadas;
        EXPECT_THROW(job.writePdf(alvo,
                                  [&](int pagina) {
                                      contadas << pagina;
                                      return pagina < job.pageCount();  // the cancel comes while the last is painted
                                  }),
                     report::ReportCancelled);
        EXPECT_EQ(contadas.size(), job.pageCount());
        EXPECT_EQ(QFile::exists(alvo) ? test::readFile(alvo) : QByteArray(), antes);
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 1) << "a temporary file was left";
    }
}

TEST(JanelaMandaImpressao, thePreviewOpensWithPageOnesTitleInViewAndBoundsItsPictures)
{
    const report::ReportJob job = Paginas(12);
    const auto previa = job.createPreview();
    previa->show();
    QCoreApplication::processEvents();
    Espera(100);
    report::PreviewPages* vista = previa->pagesView();
    EXPECT_EQ(vista->verticalScrollBar()->value(), 0);
    EXPECT_EQ(previa->currentPage(), 1);
    // at the largest zoom, paged through: the pictures around the view stay within their bytes
    vista->setZoom(100);
    for (int p = 1; p <= 6; ++p) {
        vista->setCurrentPage(p);
        Espera(150);
    }
    const qint64 umaPagina = qint64(210 * 12) * (297 * 12) * 4;
    EXPECT_LE(vista->mostBytesHeld(), report::PreviewPages::kBytesAround + 2 * umaPagina);
    std::printf("Prévia na maior ampliação: no máximo %.1f MB de páginas desenhadas\n",
                double(vista->mostBytesHeld()) / (1024 * 1024));

    // "print to file" as proposed: a file named after the report, never the folder itself
    EXPECT_EQ(previa->pdfFileIn(QDir::homePath()), QDir::homePath() + QStringLiteral("/Vendas _ março.pdf"));
    QTemporaryDir pasta;
    const auto direta = job.createPreview(nullptr, {}, {});
    direta->printer()->setOutputFormat(QPrinter::PdfFormat);
    direta->printer()->setOutputFileName(pasta.path());
    direta->print();
    EXPECT_TRUE(ProcessaAte([&] { return QFile::exists(pasta.filePath(QStringLiteral("Vendas _ março.pdf"))); }));
}

}  // namespace
}  // namespace qvx::backoffice
