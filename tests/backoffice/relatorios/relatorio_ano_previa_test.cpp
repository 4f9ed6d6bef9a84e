// Report 1 over a year of sales (100,000 items, about 1,800 pages) through the real preview
// and its "print to file", as a user goes: the process's peak memory stays under its bound, the
// window's thread never pauses long, and a cancel at each stage (reading, laying out, writing the
// PDF) returns at once and writes no file, the workers ending on their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>

#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "platform/ao_lado.h"
#include "platform/report/report_preview.h"
#include "relatorios_fixture.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/medida_janela.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

constexpr double kMemoriaMaximaMb = 250;
constexpr double kPausaMaximaMs = 300;
constexpr qint64 kCancelamentoMaximoMs = 100;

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
    QElapsedTimer limite;
    limite.start();
    while (!pronto() && limite.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return pronto();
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
        setObservadorEtapaRelatorio([this](EtapaRelatorio e) { etapa = int(e); });
    }
    void TearDown() override
    {
        setObservadorEtapaRelatorio({});
        EsperaSemDialogoRelatorio = std::chrono::milliseconds(300);
        // what was cancelled ends on its own, and soon
        EXPECT_TRUE(processaAte([] { return TrabalhosAoLadoEmCurso() == 0; }));
    }

    std::atomic<int> etapa{-1};
    QTemporaryDir pasta;
};

// Clicks "Cancelar" on the progress dialog once `etapa` is at `alvo` and the dialog shows
// `pagina` or more; starts `relogio` then.
bool cancelaNa(const std::atomic<int>& etapa, EtapaRelatorio alvo, int pagina, QElapsedTimer& relogio)
{
    TfrmProgressoRelatorio* d = janelaVisivel<TfrmProgressoRelatorio>();
    if (!d || etapa.load() != int(alvo) || paginaNoDialogo(*d) < pagina)
        return false;
    relogio.start();
    d->findChild<QPushButton*>(QStringLiteral("btCancelar"))->click();
    return true;
}

// The preview opens on the first page and is paged to the middle and to the end; its "print to
// file" is cancelled once under way (at once, no file), then written whole. Meanwhile the
// memory and the window's pauses are measured.
TEST_F(RelatorioAnoPrevia, AYearThroughThePreviewAndItsPrintToFileInBoundedMemoryAndShortPauses)
{
    PromptScope prompt;
    const QString arquivo = pasta.filePath(QStringLiteral("ano.pdf"));
    int paginas = 0, passo = 0;
    int maisDesenhadas = 0;
    QList<bool> gravacoes;
    qint64 cancelamento = -1;
    bool arquivoAposCancelar = true;
    QElapsedTimer relogio;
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
                    cancelamento = relogio.elapsed();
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
            if (!cancelaNa(etapa, EtapaRelatorio::Pdf, 3, relogio))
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
    MedidorDePausas pausas;
    ASSERT_TRUE(backoffice::testes::Exibiu([&](auto fim) {
        ImprimeRelatorioVendas(1, ano(), false, {}, backoffice::testes::Janela(), fim);
    }));
    const double pausa = pausas.maiorPausaMs();
    const double memoria = picoMemoriaMb();
    ASSERT_GT(paginas, 1500);
    EXPECT_EQ(gravacoes, (QList<bool>{false, true}));
    EXPECT_GE(cancelamento, 0);
    EXPECT_LE(cancelamento, kCancelamentoMaximoMs);
    EXPECT_FALSE(arquivoAposCancelar);
    EXPECT_LE(maisDesenhadas, 2 * report::PreviewPages::kAround + 2);
    EXPECT_LT(memoria, kMemoriaMaximaMb);
    EXPECT_LT(pausa, kPausaMaximaMs);
    RecordProperty("memoria_pico_mb", int(memoria));
    RecordProperty("pausa_maior_ms", int(pausa));
    EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(report::testing::pdfInfo(arquivo)).captured(1),
              QString::number(paginas));
    EXPECT_TRUE(report::testing::pdfPageText(arquivo, paginas).contains(QStringLiteral("FL. %1/%1").arg(paginas)));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("ano.pdf")});
    EXPECT_EQ(prompt->texts(), QStringList{});
}

// A cancel while the rows are read and while the pages are laid out returns at once, shows
// no preview and leaves the worker to end on its own.
TEST_F(RelatorioAnoPrevia, ACancelWhileReadingOrLayingOutReturnsAtOnce)
{
    PromptScope prompt;
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
    QElapsedTimer relogio;
    for (const auto& [alvo, pagina] : {std::pair{EtapaRelatorio::Leitura, 0}, std::pair{EtapaRelatorio::Paginas, 3}}) {
        SCOPED_TRACE(int(alvo));
        bool previaAberta = false;
        const Roteiro procuraPrevia([&] { return previaAberta = janelaVisivel<report::ReportPreview>() != nullptr; });
        const Roteiro cancela([&, alvo = alvo, pagina = pagina] { return cancelaNa(etapa, alvo, pagina, relogio); });
        EXPECT_FALSE(backoffice::testes::Exibiu([&](auto fim) {
            ImprimeRelatorioVendas(1, ano(), false, {}, backoffice::testes::Janela(), fim);
        }));
        ASSERT_TRUE(relogio.isValid()) << "the stage was not seen";
        EXPECT_LE(relogio.elapsed(), kCancelamentoMaximoMs);
        EXPECT_FALSE(previaAberta);
        relogio.invalidate();
        EXPECT_TRUE(processaAte([] { return TrabalhosAoLadoEmCurso() == 0; }));
    }
    EXPECT_EQ(prompt->texts(), QStringList{});
}

}  // namespace
}  // namespace qvx::test
