#include "backoffice/relatorios/geracao_relatorio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/report/document_layout.h"
#include "platform/report/report_error.h"
#include "platform/scope_guard.h"
#include "shell/modal_dialog.h"

namespace qvx::backoffice {

std::chrono::milliseconds EsperaSemDialogoRelatorio{300};
TfrmProgressoRelatorio::TfrmProgressoRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmProgressoRelatorio"));
    setWindowTitle(QStringLiteral("Relatório"));
    setModal(true);
    lbProgresso = new QLabel(this);
    lbProgresso->setObjectName(QStringLiteral("lbProgresso"));
    lbProgresso->setMinimumWidth(320);
    auto* barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("pbProgresso"));
    barra->setRange(0, 0);  // the page count is known only at the end
    barra->setTextVisible(false);
    auto* btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbProgresso);
    layout->addWidget(barra);
    layout->addWidget(btCancelar, 0, Qt::AlignRight);
    mostraPagina(1);
}

void TfrmProgressoRelatorio::mostraPagina(int pagina)
{
    lbProgresso->setText(
        (textoEtapa_.isEmpty() ? QStringLiteral("Gerando relatório… página %1") : textoEtapa_).arg(pagina));
}

void TfrmProgressoRelatorio::mostraEtapa(const QString& texto)
{
    textoEtapa_ = texto;
    mostraPagina(1);
}

namespace {

std::function<void(EtapaRelatorio)>& observadorEtapa()
{
    static std::function<void(EtapaRelatorio)> observador;
    return observador;
}

}  // namespace

void setObservadorEtapaRelatorio(std::function<void(EtapaRelatorio etapa)> observador)
{
    observadorEtapa() = std::move(observador);
}

void avisaEtapaRelatorio(EtapaRelatorio etapa)
{
    if (observadorEtapa())
        observadorEtapa()(etapa);
}

bool ExecutaAoLadoDaJanela(TfrmProgressoRelatorio& dialogo, std::atomic<bool>& cancelado,
                           const std::function<void()>& trabalho, const std::function<void()>& interrompe)
{
    std::mutex trava;
    std::condition_variable avisa;
    bool terminou = false;
    std::exception_ptr erro;

    // What the worker posts to the dialog after it is gone is dropped with it.
    std::thread worker([&] {
        try {
            trabalho();
        } catch (...) {
            erro = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> fim(trava);
            terminou = true;
        }
        avisa.notify_all();
        QMetaObject::invokeMethod(&dialogo, [&dialogo] { dialogo.accept(); }, Qt::QueuedConnection);
    });
    bool aceito = false;
    // However this ends, the worker is stopped and waited for before the dialog goes.
    const ScopeExit espera([&] {
        if (!aceito) {
            cancelado = true;
            std::unique_lock<std::mutex> fim(trava);
            while (!terminou) {
                if (interrompe) {
                    fim.unlock();
                    interrompe();
                    fim.lock();
                }
                avisa.wait_for(fim, std::chrono::milliseconds(50), [&] { return terminou; });
            }
        }
        if (worker.joinable())
            worker.join();
    });

    const auto acabou = [&] {
        const std::lock_guard<std::mutex> fim(trava);
        return terminou;
    };
    // Until the dialog shows, the window keeps painting and its timers running; what the user
    // types or clicks meanwhile is left out, as the dialog would.
    if (EsperaSemDialogoRelatorio.count() > 0) {
        QEventLoop espera;
        QElapsedTimer relogio;
        relogio.start();
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, &espera, [&] {
            if (acabou() || relogio.elapsed() >= EsperaSemDialogoRelatorio.count())
                espera.quit();
        });
        vigia.start();
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
    aceito = acabou() || executarModal(dialogo) == QDialog::Accepted;
    if (!aceito)
        return false;
    worker.join();
    if (erro)
        std::rethrow_exception(erro);
    return true;
}

namespace {

// Runs `trabalho` beside the window under the progress dialog; the progress it is given shows
// each page and stops the work once the user cancelled.
bool ExecutaComPaginas(QWidget* owner, const std::function<void(TfrmProgressoRelatorio&, const report::PageProgress&)>& trabalho)
{
    TfrmProgressoRelatorio dialogo(owner);
    std::atomic<bool> cancelado{false};
    // The worker reports each page to the dialog through its event queue.
    const report::PageProgress progresso = [&](int pagina) {
        if (cancelado.load())
            return false;
        QMetaObject::invokeMethod(&dialogo, [&dialogo, pagina] { dialogo.mostraPagina(pagina); }, Qt::QueuedConnection);
        return true;
    };
    try {
        return ExecutaAoLadoDaJanela(dialogo, cancelado, [&] { trabalho(dialogo, progresso); });
    } catch (const report::ReportCancelled&) {
        return false;
    }
}

// A text the worker shows from its own thread.
void mostraEtapaDoWorker(TfrmProgressoRelatorio& dialogo, const QString& texto)
{
    QMetaObject::invokeMethod(&dialogo, [&dialogo, texto] { dialogo.mostraEtapa(texto); }, Qt::QueuedConnection);
}

}  // namespace

bool GeraPaginasRelatorio(report::ReportJob& job, const report::Document& documento, QWidget* owner)
{
    std::vector<report::Page> paginas;
    const bool feito = ExecutaComPaginas(owner, [&](TfrmProgressoRelatorio&, const report::PageProgress& progresso) {
        avisaEtapaRelatorio(EtapaRelatorio::Paginas);
        paginas = report::layoutDocument(documento, progresso);
    });
    if (!feito)
        return false;
    job.add(std::move(paginas));
    return true;
}

bool GravaPdfRelatorio(const QString& titulo, const report::Document& documento, const QString& caminho,
                       QWidget* owner)
{
    return ExecutaComPaginas(owner, [&](TfrmProgressoRelatorio& dialogo, const report::PageProgress& progresso) {
        avisaEtapaRelatorio(EtapaRelatorio::Paginas);
        report::ReportJob job(titulo);
        job.add(documento, progresso);
        avisaEtapaRelatorio(EtapaRelatorio::Pdf);
        mostraEtapaDoWorker(dialogo, QStringLiteral("Gravando o PDF… página %1"));
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        job.writePdf(caminho, progresso);
    });
}

bool ImprimeAoLadoDaJanela(QWidget* sobre, report::PrintPurpose finalidade, const report::PrintTask& tarefa)
{
    struct Passo {
        EtapaRelatorio etapa;
        QString texto;
    };
    const Passo passo = finalidade == report::PrintPurpose::Preview
                            ? Passo{EtapaRelatorio::Visualizacao, QStringLiteral("Preparando a visualização… página %1")}
                        : finalidade == report::PrintPurpose::PdfFile
                            ? Passo{EtapaRelatorio::Pdf, QStringLiteral("Gravando o PDF… página %1")}
                            : Passo{EtapaRelatorio::Impressao, QStringLiteral("Imprimindo… página %1")};
    return ExecutaComPaginas(sobre, [&](TfrmProgressoRelatorio& dialogo, const report::PageProgress& progresso) {
        avisaEtapaRelatorio(passo.etapa);
        mostraEtapaDoWorker(dialogo, passo.texto);
        tarefa(progresso);
    });
}

}  // namespace qvx::backoffice
