#pragma once
// A receipt-printer port that holds the thread using it until the test lets it go, as a
// printer that stopped holds it up to its bound: either it takes no byte (the write waits) or
// it takes the bytes and never answers (the job's end waits). Let go, it fails as the real
// ports do at their bound; a late one (Atrasada) takes the bytes, holds the job's end and,
// let go, confirms it, as a printer that answers late but within its bound. It records where it was held, so a test asserts which thread did
// the printer's work without timing anything.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/escpos/pos_erro.h"
#include "platform/escpos/porta_impressora.h"
#include "platform/escpos/qvx_pos_printer.h"

namespace qvx::test {

class PortaCalada final : public escpos::PortaImpressora {
public:
    enum class Onde { NaoRecebe, NaoResponde, Atrasada };

    struct Estado {
        explicit Estado(Onde o) : onde(o) {}
        const Onde onde;
        std::mutex mutex;
        std::condition_variable muda;
        bool liberada = false;
        bool segurando = false;                 // a thread is held in the port now
        std::optional<std::thread::id> thread;  // the thread that was held
        QByteArray bytes;                       // what the port took

        // True once a thread is held in the port (false when none came within `limite`,
        // a bound that only ends a test whose work never reached the printer).
        bool aguardaSegurar(std::chrono::seconds limite = std::chrono::seconds(60))
        {
            std::unique_lock l(mutex);
            return muda.wait_for(l, limite, [this] { return segurando; });
        }
        void libera()
        {
            {
                std::lock_guard l(mutex);
                liberada = true;
            }
            muda.notify_all();
        }
    };

    PortaCalada(QString nome, std::shared_ptr<Estado> estado)
        : escpos::PortaImpressora(std::move(nome)), estado_(std::move(estado))
    {
    }
    void abrir() override { aberta_ = true; }
    void fechar() override { aberta_ = false; }
    bool aberta() const override { return aberta_; }
    void escrever(const QByteArray& dados) override
    {
        if (estado_->onde == Onde::NaoRecebe) {
            segura();
            throw escpos::EPosPrinterErro(
                QStringLiteral("A impressora da porta \"%1\" não recebeu os dados: tempo esgotado").arg(nome()));
        }
        std::lock_guard l(estado_->mutex);
        estado_->thread = std::this_thread::get_id();
        estado_->bytes += dados;
    }
    void concluirTrabalho() override
    {
        segura();
        if (estado_->onde == Onde::Atrasada)
            return;
        throw escpos::EImpressaoNaoConfirmada(QStringLiteral("a impressora não respondeu"), false);
    }

private:
    void segura()
    {
        std::unique_lock l(estado_->mutex);
        estado_->thread = std::this_thread::get_id();
        estado_->segurando = true;
        estado_->muda.notify_all();
        estado_->muda.wait(l, [this] { return estado_->liberada; });
        estado_->segurando = false;
    }

    std::shared_ptr<Estado> estado_;
    bool aberta_ = false;
};

// Every port `impressora` makes from now on is a held one sharing the returned state.
inline std::shared_ptr<PortaCalada::Estado> usaPortaCalada(TQvxPosPrinter& impressora, PortaCalada::Onde onde)
{
    auto estado = std::make_shared<PortaCalada::Estado>(onde);
    impressora.SetFabricaPorta([estado](const QString& porta, const escpos::ParametrosSerial&) {
        return std::make_unique<PortaCalada>(porta, estado);
    });
    return estado;
}

}  // namespace qvx::test
