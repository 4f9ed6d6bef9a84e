// Report 1 over a year of sales (100,000 items, about 1,800 pages) through the real preview
// and its "print to file", as a user goes: the process's peak memory stays under its bound, the
// window's thread never pauses long, and a cancel at each stage returns at once and writes no
// file, the workers ending on their own.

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

// The preview opens on the first page, is paged to the middle and to the end, and its "print
// to file" writes every page; meanwhile the memory and the window's pauses are measured.
TEST_F(RelatorioAnoPrevia, AYearThroughThePreviewAndItsPrintToFileInBoundedMemoryAndShortPauses)
{
    PromptScope prompt;
    const QString arquivo = pasta.filePath(QStringLiteral("ano.pdf"));
    int paginas = 0, passo = 0;
    bool gravou = false;
    int maisDesenhadas = 0;
    report::ReportPreview* previa = nullptr;
    const Roteiro roteiro([&] {
        if (!previa) {
            previa = janelaVisivel<report::ReportPreview>();
            if (!previa)
                return false;
            paginas = previa->pageCount();
            QObject::connect(previa, &report::ReportPreview::printFinished, previa, [&](bool feito) {
                gravou = feito;
                previa->reject();
            });
        }
        auto* vista = previa->pagesView();
        if (vista->picturesHeld() <= report::PreviewPages::kAround)
            return false;  // still drawing what is in view
        maisDesenhadas = std::max(maisDesenhadas, vista->mostPicturesHeld());
        switch (passo++) {
        case 0: previa->setCurrentPage(paginas / 2); return false;
        case 1: previa->setCurrentPage(paginas); return false;
        default:
            previa->printer()->setOutputFileName(arquivo);
            previa->print();
            return true;
        }
    });
    ASSERT_TRUE(zeraPicoMemoria()) << "the peak memory cannot be started anew here";
    MedidorDePausas pausas;
    ASSERT_TRUE(ImprimeRelatorioVendas(1, ano(), false, {}, nullptr));
    const double pausa = pausas.maiorPausaMs();
    const double memoria = picoMemoriaMb();
    ASSERT_GT(paginas, 1500);
    EXPECT_TRUE(gravou);
    EXPECT_LE(maisDesenhadas, 2 * report::PreviewPages::kAround + 2);
    EXPECT_LT(memoria, kMemoriaMaximaMb);
    EXPECT_LT(pausa, kPausaMaximaMs);
    RecordProperty("memoria_pico_mb", int(memoria));
    RecordProperty("pausa_maior_ms", int(pausa));
    EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(report::testing::pdfInfo(arquivo)).captured(1),
              QString::number(paginas));
    EXPECT_TRUE(report::testing::pdfPageText(arquivo, paginas).contains(QStringLiteral("FL. %1/%1").arg(paginas)));
    EXPECT_EQ(prompt->texts(), QStringList{});
}

// A cancel while the rows are read, while the pages are laid out and while the preview's
// "print to file" is written: each returns within a moment, shows nothing and writes no file.
TEST_F(RelatorioAnoPrevia, ACancelAtEachStageReturnsAtOnceAndWritesNoFile)
{
    PromptScope prompt;
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
    const QString arquivo = pasta.filePath(QStringLiteral("cancelado.pdf"));
    QElapsedTimer relogio;

    // Clicks "Cancelar" once the stage shows `pagina` or more on the dialog.
    const auto cancelaNa = [&](EtapaRelatorio alvo, int pagina) {
        return [&, alvo, pagina] {
            TfrmProgressoRelatorio* d = janelaVisivel<TfrmProgressoRelatorio>();
            if (!d || etapa.load() != int(alvo) || paginaNoDialogo(*d) < pagina)
                return false;
            relogio.start();
            d->findChild<QPushButton*>(QStringLiteral("btCancelar"))->click();
            return true;
        };
    };
    for (const auto& [alvo, pagina] : {std::pair{EtapaRelatorio::Leitura, 0}, std::pair{EtapaRelatorio::Paginas, 3}}) {
        SCOPED_TRACE(int(alvo));
        bool previaAberta = false;
        const Roteiro procuraPrevia([&] { return previaAberta = janelaVisivel<report::ReportPreview>() != nullptr; });
        const Roteiro cancela(cancelaNa(alvo, pagina));
        EXPECT_FALSE(ImprimeRelatorioVendas(1, ano(), false, {}, nullptr));
        ASSERT_TRUE(relogio.isValid()) << "the stage was not seen";
        EXPECT_LE(relogio.elapsed(), kCancelamentoMaximoMs);
        EXPECT_FALSE(previaAberta);
        relogio.invalidate();
        EXPECT_TRUE(processaAte([] { return TrabalhosAoLadoEmCurso() == 0; }));
    }

    // the preview's print to file, cancelled: the preview stays, the file is never written
    qint64 retorno = -1;
    bool cancelouGravacao = false;
    report::ReportPreview* previa = nullptr;
    std::function<bool()> cancelaPdf = cancelaNa(EtapaRelatorio::Pdf, 3);
    const Roteiro roteiro([&] {
        if (!previa) {
            previa = janelaVisivel<report::ReportPreview>();
            if (!previa)
                return false;
            QObject::connect(previa, &report::ReportPreview::printFinished, previa, [&](bool feito) {
                retorno = relogio.isValid() ? relogio.elapsed() : -1;
                cancelouGravacao = !feito;
                previa->reject();
            });
            previa->printer()->setOutputFileName(arquivo);
            previa->print();
            return false;
        }
        return cancelaPdf();
    });
    EXPECT_TRUE(ImprimeRelatorioVendas(1, ano(), false, {}, nullptr));
    EXPECT_TRUE(cancelouGravacao);
    EXPECT_GE(retorno, 0);
    EXPECT_LE(retorno, kCancelamentoMaximoMs);
    EXPECT_TRUE(processaAte([] { return TrabalhosAoLadoEmCurso() == 0; }));
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(prompt->texts(), QStringList{});
}

}  // namespace
}  // namespace qvx::test
