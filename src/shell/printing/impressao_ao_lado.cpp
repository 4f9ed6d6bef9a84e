#include "shell/printing/impressao_ao_lado.h"

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"
#include "platform/mutacoes.h"
#include "platform/prompt.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"

namespace qvx {
namespace {

struct TrabalhoAoLado {
    QString texto;
    QString lugar;
    QString impressora;  // the printer its port reaches: the queue it goes through
    QString documento;
    int copias = 1;
    TQvxPosPrinter::FabricaPorta fabrica;
    std::function<void()> aoImprimir;  // on the window's thread, once printed
    // Instead of the text at the place's profile: what the worker does with the printer (the
    // drawer's kick); it throws as a print does.
    std::function<void()> acao;
    QString falha;  // the first words of its failure
};

// How a job ended: sent, not confirmed (it may be on paper: the job alone is named), or the
// printer stopped (it did not open or took no byte: the jobs waiting for it are named with it).
enum class Desfecho { Enviado, NaoConfirmado, Parou };

struct Envio {
    Desfecho desfecho = Desfecho::Enviado;
    QString erro;
};

Envio envia(const TrabalhoAoLado& t)
{
    if (t.acao) {
        try {
            t.acao();
            return {};
        } catch (const escpos::EImpressaoNaoConfirmada& e) {
            return {e.foraDeLinha() ? Desfecho::Parou : Desfecho::NaoConfirmado, t.falha + e.mensagem()};
        } catch (const std::exception& e) {
            return {Desfecho::Parou, t.falha + QString::fromUtf8(e.what())};
        }
    }
    TQvxPosPrinter impressora;
    if (t.fabrica)
        impressora.SetFabricaPorta(t.fabrica);
    const QString erro = CarregaImpressoraPOS(impressora, t.lugar);
    if (!erro.isEmpty())
        return {Desfecho::Parou, erro};
    try {
        impressora.Imprimir(t.texto, false, true, true, t.copias);
        return {};
    } catch (const escpos::EImpressaoNaoConfirmada& e) {
        return {e.foraDeLinha() ? Desfecho::Parou : Desfecho::NaoConfirmado,
                QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + e.mensagem()};
    } catch (const escpos::EPosPrinterErro& e) {
        return {Desfecho::Parou, QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + e.mensagem()};
    }
}

QString nomeDoDocumento(const TrabalhoAoLado& t)
{
    return t.documento.isEmpty() ? QStringLiteral("impressão para %1").arg(t.lugar) : t.documento;
}

// What follows a printed paper, as the window's thread runs it: its failure (the database
// gone when the table is marked "bill printed") is told with the document, never thrown into
// the window's event loop, which would end the program.
std::function<void()> aposImprimir(std::function<void()> aoImprimir, const QString& documento)
{
    return [aoImprimir = std::move(aoImprimir), documento] {
        try {
            aoImprimir();
        } catch (const std::exception& e) {
            mostrarErro(QStringLiteral("Impresso: %1. Não foi possível gravar o que segue a impressão. Detalhes do "
                                       "erro:\r\n%2")
                            .arg(documento, QString::fromUtf8(e.what())));
        }
    };
}

// The jobs of one printer, sent in turn by a thread of their own, whatever places they came
// from (a small shop's one printer serves the cash desk, delivery and the drawer): each
// document whole, one after the other, and a printer that stops holds only its own jobs.
class FilaDoLugar {
public:
    explicit FilaDoLugar(std::shared_ptr<std::atomic<int>> pendentes)
        : pendentes_(std::move(pendentes)), thread_([this] { executa(); })
    {
    }
    ~FilaDoLugar()
    {
        interrompe();
        if (thread_.joinable())
            thread_.join();
    }

    void acrescenta(TrabalhoAoLado t)
    {
        {
            std::lock_guard l(mutex_);
            fila_.push_back(std::move(t));
            ++*pendentes_;
        }
        acorda_.notify_all();
    }

    // No more jobs come: what is queued is sent, and the thread ends when done; what fails
    // from now on is kept for the end's one message instead of shown.
    void fecha()
    {
        {
            std::lock_guard l(mutex_);
            fechando_ = true;
        }
        acorda_.notify_all();
    }
    bool terminou()
    {
        std::lock_guard l(mutex_);
        return terminou_;
    }
    // The printer's waits end at once; the thread stops after the job under way.
    void interrompe()
    {
        paraEsperas_ = true;
        {
            std::lock_guard l(mutex_);
            parar_ = true;
        }
        acorda_.notify_all();
    }
    // Once the thread ended: every job that did not print, by name.
    QStringList naoImpressos()
    {
        if (thread_.joinable())
            thread_.join();
        std::lock_guard l(mutex_);
        QStringList nomes = naoImpressos_;
        for (const TrabalhoAoLado& t : fila_)
            nomes << nomeDoDocumento(t);
        *pendentes_ -= int(fila_.size());
        fila_.clear();
        return nomes;
    }
    // Once the thread ended: what follows the papers printed during the end, to run there.
    std::vector<std::function<void()>> aposOFim()
    {
        std::lock_guard l(mutex_);
        return std::exchange(aposOFim_, {});
    }

private:
    void executa()
    {
        pthread_setname_np(pthread_self(), "impressao_lado");
        const escpos::EsperasInterrompiveis interrompiveis(paraEsperas_);
        for (;;) {
            TrabalhoAoLado t;
            {
                std::unique_lock l(mutex_);
                acorda_.wait(l, [this] { return parar_ || fechando_ || !fila_.empty(); });
                if (parar_ || fila_.empty()) {
                    terminou_ = true;
                    return;
                }
                t = std::move(fila_.front());
                fila_.pop_front();
            }
            const Envio envio = envia(t);
            if (envio.desfecho == Desfecho::Enviado) {
                // at the program's end nothing more is written for it: it is left as it was
                bool acabando = paraEsperas_;
                {
                    std::lock_guard l(mutex_);
                    acabando = acabando || fechando_;
                }
                QCoreApplication* app = QCoreApplication::instance();
                if (t.aoImprimir && app && !acabando) {
                    QMetaObject::invokeMethod(app, aposImprimir(std::move(t.aoImprimir), nomeDoDocumento(t)),
                                              Qt::QueuedConnection);
                } else if (t.aoImprimir) {
                    // printed while the program ends: what follows it (the table marked "bill
                    // printed") runs at the end, on the ending thread, or is named there
                    std::lock_guard l(mutex_);
                    aposOFim_.push_back(aposImprimir(std::move(t.aoImprimir), nomeDoDocumento(t)));
                }
                --*pendentes_;
                continue;
            }
            QStringList junto;  // what waited for a printer that stopped is not sent to it
            {
                std::lock_guard l(mutex_);
                if (envio.desfecho == Desfecho::Parou) {
                    for (const TrabalhoAoLado& outro : fila_)
                        junto << nomeDoDocumento(outro);
                    *pendentes_ -= int(fila_.size());
                    fila_.clear();
                }
                if (fechando_ || paraEsperas_) {
                    naoImpressos_ << (envio.desfecho == Desfecho::NaoConfirmado
                                          ? nomeDoDocumento(t) + QStringLiteral(" (pode ter sido impresso)")
                                          : nomeDoDocumento(t))
                                  << junto;
                    --*pendentes_;
                    continue;
                }
            }
#ifdef QVX_MUTACOES
            // broken on purpose: the job that did not print is dropped unsaid
            if (mutacao_ativa("cupom_nao_impresso_calado")) {
                --*pendentes_;
                continue;
            }
#endif
            // a job the printer did not confirm may be on paper: said so, so a reprint is a
            // choice made knowing it
            const bool talvez = envio.desfecho == Desfecho::NaoConfirmado;
            QString mensagem = envio.erro + QStringLiteral("\r\n\r\n");
            if (t.acao && talvez)
                mensagem += QStringLiteral("Pode não ter sido feito na impressora %1: ").arg(t.lugar);
            else if (t.acao)
                mensagem += QStringLiteral("Não feito na impressora %1: ").arg(t.lugar);
            else if (talvez)
                mensagem += QStringLiteral("Pode não ter sido impresso na impressora %1 (confira se saiu antes de "
                                           "reimprimir): ")
                                .arg(t.lugar);
            else
                mensagem += QStringLiteral("Não impresso na impressora %1: ").arg(t.lugar);
            mensagem += nomeDoDocumento(t) + QLatin1Char('.');
            if (!junto.isEmpty())
                mensagem += QStringLiteral("\r\nTambém não impressos, pois aguardavam esta impressora: ") +
                            junto.join(QStringLiteral("; ")) + QLatin1Char('.');
            QCoreApplication* app = QCoreApplication::instance();
            if (!app) {
                --*pendentes_;
                continue;
            }
            QMetaObject::invokeMethod(
                app,
                [pendentes = pendentes_, mensagem] {
                    mostrarErro(mensagem);
                    --*pendentes;
                },
                Qt::QueuedConnection);
        }
    }

    std::shared_ptr<std::atomic<int>> pendentes_;
    std::atomic<bool> paraEsperas_{false};
    std::mutex mutex_;
    std::condition_variable acorda_;
    std::deque<TrabalhoAoLado> fila_;
    QStringList naoImpressos_;
    std::vector<std::function<void()>> aposOFim_;
    bool fechando_ = false;
    bool parar_ = false;
    bool terminou_ = false;
    std::thread thread_;
};

class ImpressaoAoLado {
public:
    void acrescenta(TrabalhoAoLado t)
    {
        std::unique_ptr<FilaDoLugar>& fila = filas_[t.impressora];
        if (!fila)
            fila = std::make_unique<FilaDoLugar>(pendentes_);
        fila->acrescenta(std::move(t));
    }
    int pendentes() const { return pendentes_->load(); }

    // The queues get `limite` to send what they hold, then their waits are cut short.
    QStringList encerra(std::chrono::milliseconds limite, const std::function<void()>& aoEsperar)
    {
        for (auto& [lugar, fila] : filas_)
            fila->fecha();
        const auto fim = std::chrono::steady_clock::now() + limite;
        for (auto& [lugar, fila] : filas_) {
            while (!fila->terminou() && std::chrono::steady_clock::now() < fim) {
                if (aoEsperar)
                    aoEsperar();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        QStringList naoImpressos;
        for (auto& [lugar, fila] : filas_)
            fila->interrompe();
        for (auto& [lugar, fila] : filas_)
            naoImpressos << fila->naoImpressos();
        // a pre-bill printed during the end marks its table here; a failure to is told
        for (auto& [lugar, fila] : filas_)
            for (const std::function<void()>& apos : fila->aposOFim())
                apos();
        filas_.clear();
        return naoImpressos;
    }

private:
    std::map<QString, std::unique_ptr<FilaDoLugar>> filas_;  // by printer, on the window's thread
    std::shared_ptr<std::atomic<int>> pendentes_ = std::make_shared<std::atomic<int>>(0);
};

ImpressaoAoLado* gImpressao = nullptr;
bool gEncerrada = false;

// At the program's end a closing receipt still queued is sent, or named: never dropped unsaid.
constexpr std::chrono::milliseconds kFimDasImpressoes{1000};

ImpressaoAoLado* impressaoAoLado()
{
    if (!gImpressao && !gEncerrada && QCoreApplication::instance()) {
        gImpressao = new ImpressaoAoLado();
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            const QStringList naoImpressos = EncerraImpressoesAoLado(kFimDasImpressoes);
            if (!naoImpressos.isEmpty())
                mostrarErro(QStringLiteral("O programa foi encerrado sem imprimir:\r\n") +
                            naoImpressos.join(QStringLiteral("\r\n")));
        });
    }
    return gImpressao;
}

// The printer a place's profile names (its port's identity); a profile that cannot be read
// is a queue of its own, where the job fails with the reason.
QString impressoraDoLugar(const QString& lugar)
{
    try {
        return escpos::identidadeDaPorta(LerPerfilImpressora(CaminhoPerfilImpressora(lugar), lugar).PORTA);
    } catch (const std::exception&) {
        return QStringLiteral("?lugar:") + lugar.toUpper();
    }
}

}  // namespace

bool EnviaTextoPOSAoLado(const QString& texto, const QString& lugar, int copias, const QString& documento,
                         std::function<void()> aoImprimir)
{
    if (texto.isEmpty() || copias <= 0)
        return false;
    ImpressaoAoLado* impressao = impressaoAoLado();
    if (!impressao)
        return false;
    TrabalhoAoLado t;
    t.texto = texto;
    t.lugar = lugar;
    t.documento = documento;
    t.copias = copias;
    t.impressora = impressoraDoLugar(lugar);
    t.fabrica = QvxPosPrinter1().FabricaDePorta();
    t.aoImprimir = std::move(aoImprimir);
    impressao->acrescenta(std::move(t));
    return true;
}

bool ImprimeCupomPOSAoLado(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& lugar, int copias,
                           const QString& documento, std::function<void()> aoImprimir)
{
    return EnviaTextoPOSAoLado(TextoCupomPOSDoLugar(cupom, opcoes, lugar), lugar, copias, documento,
                               std::move(aoImprimir));
}

bool ExecutaNaImpressoraAoLado(const QString& lugar, const QString& porta, const QString& documento,
                               const QString& falha, std::function<void()> acao)
{
    ImpressaoAoLado* impressao = impressaoAoLado();
    if (!impressao || !acao)
        return false;
    TrabalhoAoLado t;
    t.lugar = lugar;
    t.impressora = escpos::identidadeDaPorta(porta);
    t.documento = documento;
    t.acao = std::move(acao);
    t.falha = falha;
    impressao->acrescenta(std::move(t));
    return true;
}

int ImpressoesAoLadoPendentes() { return gImpressao ? gImpressao->pendentes() : 0; }

QStringList EncerraImpressoesAoLado(std::chrono::milliseconds limite, const std::function<void()>& aoEsperar)
{
    gEncerrada = true;
    if (!gImpressao)
        return {};
    const std::unique_ptr<ImpressaoAoLado> impressao(std::exchange(gImpressao, nullptr));
    return impressao->encerra(limite, aoEsperar);
}

}  // namespace qvx
