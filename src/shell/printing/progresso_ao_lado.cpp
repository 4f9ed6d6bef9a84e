/*
 * Runs report work on a worker while its window stays alive, and brings the progress and the end
 * back to the window's thread. IniciaComProgresso is the core: it registers the window, holds back
 * the user's input, starts the worker and opens the dialog if the work takes long. Worker, dialog
 * and timers share one TrabalhoComProgresso; the worker touches its atomic flags directly and
 * posts the rest as events. The worker's end, a cancel, the window's closing and its destruction
 * all lead to encerra, where the first to arrive decides the result. Database work and the
 * preview's printing are built on top of this.
 */
#include "shell/printing/progresso_ao_lado.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

#include "platform/ao_lado.h"
#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "platform/scope_guard.h"
#include "shell/db/db_error.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"

namespace qvx {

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
    // Esc reaches reject() as well, so key and button end alike in the finished signal, to which
    // IniciaComProgresso ties the cancel.
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbProgresso);
    layout->addWidget(barra);
    layout->addWidget(btCancelar, 0, Qt::AlignRight);
    // Fills the label at once, so that a dialog opened before the first progress event is not
    // blank.
    mostraPagina(1);
}

void TfrmProgressoRelatorio::mostraPagina(int pagina)
{
    // arg() is called only when the text has a %1, since Qt warns about an argument without a
    // place for it. "Imprimindo… página %1" with page 3 gives "Imprimindo… página 3"; "Lendo os
    // dados do relatório…" is shown as it is.
    const QString texto = textoEtapa_.isEmpty() ? QStringLiteral("Gerando relatório… página %1") : textoEtapa_;
    lbProgresso->setText(texto.contains(QLatin1String("%1")) ? texto.arg(pagina) : texto);
}

void TfrmProgressoRelatorio::mostraEtapa(const QString& texto)
{
    textoEtapa_ = texto;
    // A new step counts its pages from 1 again. An empty text brings back the default one.
    mostraPagina(1);
}

namespace {

std::function<void(EtapaRelatorio)>& observadorEtapa()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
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

namespace {

// Runs `f` on the window's thread as an event, from any thread.
void naJanela(std::function<void()> f)
{
    // Queued, so the worker goes on without waiting for the window. The receiver is the
    // application object, which does not go away with a dialog; `f` must therefore check by itself
    // that its dialog still exists.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

// What the user types or clicks is left out while it lives; painting and timers go on.
class SemEntradaDoUsuario : public QObject {
public:
    // On the application object the filter sees the input of all windows, not just the owner's.
    // Destroying this object removes the filter, so resetting its pointer gives the input back.
    SemEntradaDoUsuario() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: return true;
        default: return false;
        }
    }
};

// One piece of work under its dialog, shared by the worker and the window's thread.
struct TrabalhoComProgresso {
    // Set on the window's thread by a cancel and read by the worker at each page.
    std::atomic<bool> cancelado{false};
    // Cleared by the worker as it leaves, even by an exception; it ends the repeated interruption.
    std::atomic<bool> workerAtivo{true};
    // the window's thread only
    bool terminou = false;
    bool emAbertura = false;  // a test's scripted answer holds the dialog: it goes after it
    // The owner widget, null once it is destroyed or abandoned; without it no end is reported.
    QPointer<QWidget> janela;
    QPointer<TfrmProgressoRelatorio> dialogo;
    std::unique_ptr<SemEntradaDoUsuario> semEntrada;
    std::unique_ptr<QObject> vigia;  // the window's closing
    std::function<void()> interrompe;
    FimDoTrabalho aoTerminar;

    void encerra(bool concluido, std::exception_ptr erro);
    // The window is being destroyed: nothing more is told to it.
    void abandona();
};

// The windows whose work is running, by their top-level window.
QHash<const QWidget*, std::weak_ptr<TrabalhoComProgresso>>& trabalhosPorJanela()
{
    // Weak pointers, so that the table keeps no work alive.
    static QHash<const QWidget*, std::weak_ptr<TrabalhoComProgresso>> emCurso;
    return emCurso;
}

void liberaJanela(TrabalhoComProgresso& t, const QWidget* janela)
{
    auto& emCurso = trabalhosPorJanela();
    const auto it = emCurso.find(janela);
    // After a cancel the old worker may still be running while the same window has already started
    // new work. The entry is therefore removed only when it is expired or belongs to `t`; a newer
    // run keeps its place.
    if (it != emCurso.end() && (it->expired() || it->lock().get() == &t))
        emCurso.erase(it);
}

void TrabalhoComProgresso::encerra(bool concluido, std::exception_ptr erro)
{
    if (terminou)
        return;
    // Set before the steps below, which can run code that comes back here. A worker that ends
    // after a cancel also arrives later and finds it set, so the window hears of one end only.
    terminou = true;
    // The window is released before the callback runs, so that the callback can start the next
    // work on it, such as printing after reading.
    if (janela)
        liberaJanela(*this, janela->window());
    semEntrada.reset();
    vigia.reset();
    if (TfrmProgressoRelatorio* d = dialogo.data()) {
        // Cuts the finished and destroyed signals, which would otherwise treat this end as a
        // cancel. It also drops the connection that holds the shared state, letting that state go.
        QObject::disconnect(d, nullptr, nullptr, nullptr);
        d->setResult(concluido ? QDialog::Accepted : QDialog::Rejected);
        d->hide();
        // While abrirModal is still running with the dialog, the timer that called it does the
        // deleting after it returns.
        if (!emAbertura)
            d->deleteLater();
    }
    // Taken out of the shared state first: the worker may keep that state alive for long after a
    // cancel, and what the callback captured should not wait for it.
    const FimDoTrabalho fim = std::move(aoTerminar);
    if (fim && janela)
        fim(concluido, erro);
}

void TrabalhoComProgresso::abandona()
{
    aoTerminar = nullptr;
    janela.clear();
}

constexpr int kIntervaloInterrupcaoMs = 50;

// The worker is asked to stop every moment until it has (a statement may not have reached the
// server the first time).
void interrompeAteParar(const std::shared_ptr<TrabalhoComProgresso>& t)
{
    // Work without an interruption, such as printing, stops by itself when its next page is
    // refused.
    if (!t->interrompe || !t->workerAtivo.load())
        return;
    t->interrompe();
    // Each timer holds `t`, so the state lives until the worker has left and the chain ends.
    QTimer::singleShot(kIntervaloInterrupcaoMs, QCoreApplication::instance(), [t] { interrompeAteParar(t); });
}

// Cancels the work when its window is closed (hidden; a minimised window stays visible).
class VigiaFechamento : public QObject {
public:
    VigiaFechamento(QWidget* janela, std::function<void()> aoFechar)
        : janela_(janela), aoFechar_(std::move(aoFechar))
    {
        janela->installEventFilter(this);
    }
    ~VigiaFechamento() override
    {
        if (janela_)
            janela_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == janela_ && evento->type() == QEvent::Hide && !janela_->isVisible() && aoFechar_) {
            // the cancel's end may delete this filter
            const auto aoFechar = aoFechar_;
            // Left to the event loop, so that this filter is not destroyed in the middle of its
            // own eventFilter.
            QTimer::singleShot(0, QCoreApplication::instance(), aoFechar);
        }
        return false;
    }

private:
    QPointer<QWidget> janela_;
    std::function<void()> aoFechar_;
};

}  // namespace

bool TrabalhoEmCursoNaJanela(const QWidget& janela)
{
    // An absent entry and an expired one both give null here. Cancelled work counts as not running
    // even if its worker has yet to end.
    const auto t = trabalhosPorJanela().value(janela.window()).lock();
    return t && !t->terminou;
}

bool IniciaComProgresso(QWidget& owner, const QString& etapa, TrabalhoComPaginas trabalho,
                        std::function<void()> interrompe, FimDoTrabalho aoTerminar)
{
    // The limit of one run goes by top-level window, so two widgets of the same form share it.
    QWidget* janela = owner.window();
    if (TrabalhoEmCursoNaJanela(owner))
        return false;
    auto t = std::make_shared<TrabalhoComProgresso>();
    trabalhosPorJanela().insert(janela, t);
    t->janela = &owner;
    t->interrompe = std::move(interrompe);
    t->aoTerminar = std::move(aoTerminar);
    t->semEntrada = std::make_unique<SemEntradaDoUsuario>();
    auto* dialogo = new TfrmProgressoRelatorio(&owner);
    if (!etapa.isEmpty())
        dialogo->mostraEtapa(etapa);
    t->dialogo = dialogo;

    // The dialog closes by the user only (its end by the work is disconnected first).
    const auto cancela = [w = std::weak_ptr<TrabalhoComProgresso>(t)] {
        // The reference is weak because the shared state owns the watcher that holds this
        // function; a strong one would close a cycle and neither would be freed.
        const auto t = w.lock();
        if (!t || t->terminou)
            return;
        // The flag goes first, so the worker stops at its next page whatever happens to the
        // interruption. The end is then reported without waiting for the worker.
        t->cancelado = true;
        interrompeAteParar(t);
        t->encerra(false, nullptr);
    };
    QObject::connect(dialogo, &QDialog::finished, dialogo, cancela);
    t->vigia = std::make_unique<VigiaFechamento>(janela, cancela);
    // The dialog goes only with its window (or after the end): the window is being destroyed.
    QObject::connect(dialogo, &QObject::destroyed, QCoreApplication::instance(), [t, janela] {
        if (t->terminou)
            return;
        // The saved pointer serves as a key only and is never dereferenced, as the window may be
        // half destroyed by now.
        liberaJanela(*t, janela);
        // Before encerra, which then finds no callback and just tidies up.
        t->abandona();
        t->cancelado = true;
        interrompeAteParar(t);
        t->encerra(false, nullptr);
    });

    AvisosDoTrabalho avisos;
    avisos.progresso = [t](int pagina) {
        // Runs on the worker; false makes the engine stop, and no event is posted for that page.
        if (t->cancelado.load())
            return false;
        naJanela([t, pagina] {
            if (TfrmProgressoRelatorio* d = t->dialogo.data())
                d->mostraPagina(pagina);
        });
        return true;
    };
    avisos.cancelado = [t] { return t->cancelado.load(); };
    avisos.etapa = [t](const QString& texto) {
        naJanela([t, texto] {
            if (TfrmProgressoRelatorio* d = t->dialogo.data())
                d->mostraEtapa(texto);
        });
    };
    ExecutaAoLado(
        dialogo,
        [t, avisos, trabalho = std::move(trabalho)] {
            // Also runs when the work throws; if the flag stayed set, interrompeAteParar would
            // re-arm its timer for ever.
            const ScopeExit fim([&] { t->workerAtivo = false; });
            trabalho(avisos);
        },
        [t](std::exception_ptr erro) {
            bool parou = false;
            try {
                if (erro)
                    std::rethrow_exception(erro);
            } catch (const report::ReportCancelled&) {
                // A cancel noticed by the engine is an end without error, so no message is shown
                // for it.
                parou = true;
            } catch (...) {
            }
            // The flag is tested too, so that an error caused by the interruption itself counts as
            // a cancel.
            if (parou || t->cancelado.load())
                t->encerra(false, nullptr);
            else
                t->encerra(!erro, erro);
        });
    QTimer::singleShot(EsperaSemDialogoRelatorio, dialogo, [t] {
        if (t->terminou || !t->dialogo)
            return;
        // From here the modal dialog keeps the user off the window. The filter has to go first, or
        // it would swallow the clicks on "Cancelar" and the Esc key as well.
        t->semEntrada.reset();
        t->emAbertura = true;
        abrirModal(*t->dialogo);
        t->emAbertura = false;
        // The work ended while abrirModal was running, and encerra left the deletion to this
        // point.
        if (t->terminou && t->dialogo)
            t->dialogo->deleteLater();
    });
    return true;
}

namespace {

// What the worker and the cancel share, as the worker may outlive a cancel.
struct ConexaoAoLado {
    db::ConnectionSettings ajustes;
    // The server process of the worker's session; 0 until it is known, and then there is nothing
    // to cancel.
    std::atomic<int> processo{0};
    std::atomic<bool> cancelada{false};
};

}  // namespace

bool ExecutaNaConexaoAoLado(QWidget& owner, const QString& etapa, TrabalhoNaConexao trabalho,
                            FimDoTrabalho aoTerminar)
{
    auto lado = std::make_shared<ConexaoAoLado>();
    // Copied on the window's thread before the worker starts, so the worker never touches the main
    // connection.
    lado->ajustes = db::mainConnection().settings();
    return IniciaComProgresso(
        owner, etapa,
        [lado, trabalho = std::move(trabalho)](const AvisosDoTrabalho& avisos) {
            // cancelled before it began: no session is opened for nothing
            if (lado->cancelada.load() || avisos.cancelado())
                throw report::ReportCancelled();
            db::Connection conexao;
            conexao.open(lado->ajustes);
            // The process number is stored before the flag is read, while the cancel sets the flag
            // before reading the number. Whichever comes first, either the cancel finds a number
            // to use or the worker sees the flag and stops here.
            lado->processo = conexao.exec(QStringLiteral("select pg_backend_pid()")).value(0, 0).toInt();
            if (lado->cancelada.load())
                throw report::ReportCancelled();
            trabalho(conexao, avisos);
        },
        [lado] {
            lado->cancelada = true;
            const int pid = lado->processo.load();
            if (pid == 0)
                return;
            try {
                // Goes through the main connection, as the worker's own is busy with its
                // statement. It cancels the running statement and not the session; between two
                // statements it has no effect, hence the repetition.
                db::mainConnection().exec(QStringLiteral("select pg_cancel_backend(:pid)"), {{QStringLiteral("pid"), pid}});
            } catch (const db::DbError&) {
                // the worker still ends with its statement; nothing is kept of it
            }
        },
        std::move(aoTerminar));
}

FimDoTrabalho ContinuacaoProtegida(std::function<void(bool concluido)> continua)
{
    return [continua = std::move(continua)](bool concluido, std::exception_ptr erro) {
        // Thrown again inside ExecutaProtegido so that it is shown there. The continuation still
        // runs afterwards, with false, and under a protection of its own.
        if (erro && !ExecutaProtegido([&] { std::rethrow_exception(erro); }))
            concluido = false;
        ExecutaProtegido([&] { continua(concluido); });
    };
}

void ImprimeAoLadoDaJanela(QWidget* sobre, report::PrintPurpose finalidade, report::PrintTask tarefa,
                           report::PrintDone feito)
{
    // the preview asks from itself; a print belongs to some window
    if (!sobre) {
        if (feito)
            feito(false);
        return;
    }
    const bool pdf = finalidade == report::PrintPurpose::PdfFile;
    const EtapaRelatorio etapa = pdf ? EtapaRelatorio::Pdf : EtapaRelatorio::Impressao;
    // Shared by the callback and by the refused start at the bottom. When the start is refused the
    // callback is never called, so `feito` is not told twice.
    const auto avisa = std::make_shared<report::PrintDone>(std::move(feito));
    const bool iniciado = IniciaComProgresso(
        *sobre, pdf ? QStringLiteral("Gravando o PDF… página %1") : QStringLiteral("Imprimindo… página %1"),
        [etapa, tarefa = std::move(tarefa)](const AvisosDoTrabalho& avisos) {
            avisaEtapaRelatorio(etapa);
            tarefa(avisos.progresso);
        },
        {},
        [avisa](bool concluido, std::exception_ptr erro) {
            try {
                if (erro)
                    std::rethrow_exception(erro);
            } catch (const report::ReportError& e) {
                mostrarErro(e.message());
            } catch (const std::exception& e) {
                mostrarErro(QStringLiteral("Não foi possível imprimir: %1").arg(QString::fromLocal8Bit(e.what())));
            }
            if (*avisa)
                (*avisa)(concluido);
        });
    if (!iniciado && *avisa)
        (*avisa)(false);
}

}  // namespace qvx
