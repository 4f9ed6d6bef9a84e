// Report 1 over a year of sales (100,000 items, about 1,800 pages) through the real preview
// and its "print to file", as a user goes: the process's peak memory stays under its bound, every
// stage of the work (reading, laying out, writing the PDF) runs off the window's thread, and a
// cancel at each stage ends the work within the click itself (no wait for the worker) and writes
// no file, the workers ending on their own. How long the window pauses and how soon a cancel
// returns are figures of bench_relatorios_ano, not bounds here: a busy machine stretches both.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "platform/ao_lado.h"
#include "platform/report/report_preview.h"
#include "relatorios_fixture.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/eventos_ate.h"
#include "support/medida_janela.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

constexpr double kMemoriaMaximaMb = 250;

FiltroRelatorioVendas ano()
{
    FiltroRelatorioVendas f;
    f.inicio = QDate(2025, 1, 1);
    f.fim = QDate(2025, 12, 31);
    return f;
}

// Events of the window's thread until `pronto` or 60 s.
bool processaAte(const std::function<bool()>& pronto)
{
    return test::processaEventosAte(pronto, QDeadlineTimer(60000));
}

template <class W>
W* janelaVisivel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* tipada = qobject_cast<W*>(w); tipada && tipada->isVisible())
            return tipada;
    return nullptr;
}

int paginaNoDialogo(TfrmProgressoRelatorio& d)
{
    const QString texto = d.lbProgresso->text();
    const int em = texto.lastIndexOf(QStringLiteral("página "));
    return em < 0 ? 0 : texto.mid(em + 7).toInt();
}

// Runs `passo` every 5 ms on the window's thread while it returns false.
class Roteiro {
public:
    explicit Roteiro(std::function<bool()> passo) : passo_(std::move(passo))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (passo_())
                timer_.stop();
        });
        timer_.start();
    }

private:
    std::function<bool()> passo_;
    QTimer timer_;
};

class RelatorioAnoPrevia : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testConnection();
        empresasLimpas();
        testes::PreencheAnoDeVendas();
    }
    void SetUp() override
    {
        RecProj.iEmp = 1;
    }
    void TearDown() override
    {
        EsperaSemDialogoRelatorio = std::chrono::milliseconds(300);
        // what was cancelled ends on its own, and soon
        EXPECT_TRUE(processaAte([] { return TrabalhosAoLadoEmCurso() == 0; }));
    }

    std::atomic<int> etapa{-1};
    backoffice::testes::EtapasVistas etapas{[this](EtapaRelatorio e) { etapa = int(e); }};
    QTemporaryDir pasta;
};

// A click on "Cancelar", and whether the work's end came while the click was being handled:
// a cancel that waited for the worker would end later, from the worker's event.
struct Clique {
    bool dado = false;
    bool dentro = false;
    std::optional<bool> fimNoClique;  // set by the end, if it came at all

    void fim() { fimNoClique = dentro; }
};

// Clicks "Cancelar" on the progress dialog once `etapa` is at `alvo` and the dialog shows
// `pagina` or more.
bool cancelaNa(const std::atomic<int>& etapa, EtapaRelatorio alvo, int pagina, Clique& clique)
{
    TfrmProgressoRelatorio* d = janelaVisivel<TfrmProgressoRelatorio>();
    if (!d || etapa.load() != int(alvo) || paginaNoDialogo(*d) < pagina)
        return false;
    clique.dado = clique.dentro = true;
    d->findChild<QPushButton*>(QStringLiteral("btCancelar"))->click();
    clique.dentro = false;
    return true;
}

// The preview opens on the first page and is paged to the middle and to the end; its "print to
// file" is cancelled once under way (within the click, no file), then written whole. Meanwhile
// the memory is measured and every stage's thread noted.
TEST_F(RelatorioAnoPrevia, AYearThroughThePreviewAndItsPrintToFileInBoundedMemoryOffTheWindowsThread)
{
    PromptScope prompt;
    const QString arquivo = pasta.filePath(QStringLiteral("ano.pdf"));
    int paginas = 0, passo = 0;
    int maisDesenhadas = 0;
    QList<bool> gravacoes;
    Clique clique;
    bool arquivoAposCancelar = true;
    report::ReportPreview* previa = nullptr;
    const Roteiro roteiro([&] {
        if (!previa) {
            previa = janelaVisivel<report::ReportPreview>();
            if (!previa)
                return false;
            paginas = previa->pageCount();
            QObject::connect(previa, &report::ReportPreview::printFinished, previa, [&](bool feito) {
                gravacoes << feito;
                if (!feito) {
                    clique.fim();
                    arquivoAposCancelar = QFile::exists(arquivo);
                }
            });
        }
        auto* vista = previa->pagesView();
        if (vista->picturesHeld() <= report::PreviewPages::kAround)
            return false;  // still drawing what is in view
        maisDesenhadas = std::max(maisDesenhadas, vista->mostPicturesHeld());
        switch (passo) {
        case 0: previa->setCurrentPage(paginas / 2); break;
        case 1: previa->setCurrentPage(paginas); break;
        case 2:
            // the progress dialog shown at once, so that the cancel finds it
            EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
            previa->printer()->setOutputFileName(arquivo);
            previa->print();
            break;
        case 3:
            if (!cancelaNa(etapa, EtapaRelatorio::Pdf, 3, clique))
                return false;
            break;
        case 4:
            if (gravacoes.isEmpty() || TrabalhosAoLadoEmCurso() > 0)
                return false;  // the cancelled worker ends on its own
            EsperaSemDialogoRelatorio = std::chrono::milliseconds(300);
            previa->print();
            break;
        default:
            if (gravacoes.size() < 2)
                return false;
            previa->reject();
            return true;
        }
        ++passo;
        return false;
    });
    ASSERT_TRUE(zeraPicoMemoria()) << "the peak memory cannot be started anew here";
    ASSERT_TRUE(backoffice::testes::Exibiu([&](auto fim) {
        ImprimeRelatorioVendas(1, ano(), false, {}, backoffice::testes::Janela(), fim);
    }));
    const double memoria = picoMemoriaMb();
    ASSERT_GT(paginas, 1500);
    EXPECT_EQ(gravacoes, (QList<bool>{false, true}));
    ASSERT_TRUE(clique.dado) << "the PDF's stage was not seen";
    EXPECT_EQ(clique.fimNoClique, std::optional<bool>(true)) << "the cancel ended the work within its click";
    EXPECT_FALSE(arquivoAposCancelar);
    // the rows read, the pages laid out, the PDF written twice: each begun off the window's thread
    EXPECT_GE(etapas.vistas(), 4);
    EXPECT_EQ(etapas.naJanela(), 0);
    EXPECT_LE(maisDesenhadas, 2 * report::PreviewPages::kAround + 2);
    EXPECT_LT(memoria, kMemoriaMaximaMb);
    RecordProperty("memoria_pico_mb", int(memoria));
    EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(report::testing::pdfInfo(arquivo)).captured(1),
              QString::number(paginas));
    EXPECT_TRUE(report::testing::pdfPageText(arquivo, paginas).contains(QStringLiteral("FL. %1/%1").arg(paginas)));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("ano.pdf")});
    EXPECT_EQ(prompt->texts(), QStringList{});
}

// A cancel while the rows are read and while the pages are laid out ends the work within its
// click, shows no preview and leaves the worker to end on its own, off the window's thread.
TEST_F(RelatorioAnoPrevia, ACancelWhileReadingOrLayingOutEndsTheWorkWithinItsClick)
{
    PromptScope prompt;
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
    for (const auto& [alvo, pagina] : {std::pair{EtapaRelatorio::Leitura, 0}, std::pair{EtapaRelatorio::Paginas, 3}}) {
        SCOPED_TRACE(int(alvo));
        bool previaAberta = false;
        Clique clique;
        const Roteiro procuraPrevia([&] { return previaAberta = janelaVisivel<report::ReportPreview>() != nullptr; });
        const Roteiro cancela([&, alvo = alvo, pagina = pagina] { return cancelaNa(etapa, alvo, pagina, clique); });
        EXPECT_FALSE(backoffice::testes::Exibiu([&](auto fim) {
            ImprimeRelatorioVendas(1, ano(), false, {}, backoffice::testes::Janela(), [&clique, fim](bool exibido) {
                clique.fim();
                fim(exibido);
            });
        }));
        ASSERT_TRUE(clique.dado) << "the stage was not seen";
        EXPECT_EQ(clique.fimNoClique, std::optional<bool>(true)) << "the cancel ended the work within its click";
        EXPECT_FALSE(previaAberta);
        EXPECT_GE(etapas.vistas(), 1);
        EXPECT_EQ(etapas.naJanela(), 0);
        EXPECT_TRUE(processaAte([] { return TrabalhosAoLadoEmCurso() == 0; }));
    }
    EXPECT_EQ(prompt->texts(), QStringList{});
}

}  // namespace
}  // namespace qvx::test
