#include "backoffice/relatorios/geracao_relatorio.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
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
    lbProgresso->setText(QStringLiteral("Gerando relatório… página %1").arg(pagina));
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

    bool pronto = false;
    {
        std::unique_lock<std::mutex> fim(trava);
        pronto = avisa.wait_for(fim, EsperaSemDialogoRelatorio, [&] { return terminou; });
    }
    aceito = pronto || executarModal(dialogo) == QDialog::Accepted;
    if (!aceito)
        return false;
    worker.join();
    if (erro)
        std::rethrow_exception(erro);
    return true;
}

bool GeraPaginasRelatorio(report::ReportJob& job, const report::Document& documento, QWidget* owner)
{
    TfrmProgressoRelatorio dialogo(owner);
    std::atomic<bool> cancelado{false};
    std::vector<report::Page> paginas;
    // The worker reports each page to the dialog through its event queue.
    const bool feito = ExecutaAoLadoDaJanela(dialogo, cancelado, [&] {
        paginas = report::layoutDocument(documento, [&](int pagina) {
            if (cancelado.load())
                return false;
            QMetaObject::invokeMethod(
                &dialogo, [&dialogo, pagina] { dialogo.mostraPagina(pagina); }, Qt::QueuedConnection);
            return true;
        });
    });
    if (!feito)
        return false;
    job.add(std::move(paginas));
    return true;
}

}  // namespace qvx::backoffice
