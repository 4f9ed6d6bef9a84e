#include "shell/printing/impressao_ao_lado.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"
#include "platform/prompt.h"
#include "shell/printing/impressora_pos.h"

namespace qvx {
namespace {

struct TrabalhoAoLado {
    QString texto;
    QString lugar;
    int copias = 1;
    TQvxPosPrinter::FabricaPorta fabrica;
};

class ImpressaoAoLado {
public:
    ImpressaoAoLado() : thread_([this] { executa(); }) {}
    ~ImpressaoAoLado()
    {
        {
            std::lock_guard l(mutex_);
            parar_ = true;
        }
        acorda_.notify_all();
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
    // Jobs not yet sent, and messages posted but not yet shown.
    int pendentes() const { return pendentes_->load(); }

private:
    void executa()
    {
        pthread_setname_np(pthread_self(), "impressao_lado");
        const escpos::EsperasInterrompiveis interrompiveis(paraEsperas_);
        for (;;) {
            TrabalhoAoLado t;
            {
                std::unique_lock l(mutex_);
                acorda_.wait(l, [this] { return parar_ || !fila_.empty(); });
                if (parar_)
                    return;
                t = std::move(fila_.front());
                fila_.pop_front();
            }
            const QString erro = envia(t);
            QCoreApplication* app = QCoreApplication::instance();
            if (erro.isEmpty() || !app || paraEsperas_) {
                --*pendentes_;
                continue;
            }
            QMetaObject::invokeMethod(
                app,
                [pendentes = pendentes_, erro] {
                    mostrarErro(erro);
                    --*pendentes;
                },
                Qt::QueuedConnection);
        }
    }

    static QString envia(const TrabalhoAoLado& t)
    {
        TQvxPosPrinter impressora;
        if (t.fabrica)
            impressora.SetFabricaPorta(t.fabrica);
        const QString erro = CarregaImpressoraPOS(impressora, t.lugar);
        if (!erro.isEmpty())
            return erro;
        try {
            impressora.Imprimir(t.texto, false, true, true, t.copias);
            return {};
        } catch (const escpos::EPosPrinterErro& e) {
            return QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + e.mensagem();
        }
    }

public:
    std::atomic<bool> paraEsperas_{false};

private:
    std::mutex mutex_;
    std::condition_variable acorda_;
    std::deque<TrabalhoAoLado> fila_;
    bool parar_ = false;
    std::shared_ptr<std::atomic<int>> pendentes_ = std::make_shared<std::atomic<int>>(0);
    std::thread thread_;
};

ImpressaoAoLado* gImpressao = nullptr;
bool gEncerrada = false;

ImpressaoAoLado* impressaoAoLado()
{
    if (!gImpressao && !gEncerrada && QCoreApplication::instance()) {
        gImpressao = new ImpressaoAoLado();
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            gEncerrada = true;
            if (gImpressao)
                gImpressao->paraEsperas_ = true;
            delete std::exchange(gImpressao, nullptr);
        });
    }
    return gImpressao;
}

}  // namespace

bool EnviaTextoPOSAoLado(const QString& texto, const QString& lugar, int copias)
{
    if (texto.isEmpty() || copias <= 0)
        return false;
    ImpressaoAoLado* impressao = impressaoAoLado();
    if (!impressao)
        return false;
    impressao->acrescenta({texto, lugar, copias, QvxPosPrinter1().FabricaDePorta()});
    return true;
}

bool ImprimeCupomPOSAoLado(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& lugar, int copias)
{
    return EnviaTextoPOSAoLado(TextoCupomPOSDoLugar(cupom, opcoes, lugar), lugar, copias);
}

int ImpressoesAoLadoPendentes() { return gImpressao ? gImpressao->pendentes() : 0; }

}  // namespace qvx
