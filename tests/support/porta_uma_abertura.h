#pragma once
// A printer device that takes one open at a time, as the USB and parallel printer drivers do:
// while one open of it is held, another is refused "dispositivo ocupado", whichever name of it
// (LPT1 or /dev/lp0) is opened. Every port of a printer component given to it is such a
// device; what each job wrote reaches it whole, in the order the jobs ended, with the thread
// that ended it, and every refusal is counted.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/escpos/pos_erro.h"
#include "platform/escpos/qvx_pos_printer.h"

namespace qvx::test {

struct DispositivosUmaAbertura {
    struct Trabalho {
        QString dispositivo;  // the identity of the port it went to
        QByteArray bytes;
        std::thread::id thread;
    };

    mutable std::mutex mutex;
    std::vector<QString> abertos;  // devices held open now
    std::vector<Trabalho> trabalhos;
    QStringList recusas;  // the port names refused, one per refusal

    std::vector<Trabalho> copia() const
    {
        std::lock_guard l(mutex);
        return trabalhos;
    }
    QStringList recusadas() const
    {
        std::lock_guard l(mutex);
        return recusas;
    }
};

class PortaUmaAbertura final : public escpos::PortaImpressora {
public:
    PortaUmaAbertura(const QString& nome, std::shared_ptr<DispositivosUmaAbertura> dispositivos)
        : PortaImpressora(nome), dispositivo_(escpos::identidadeDaPorta(nome)), dispositivos_(std::move(dispositivos))
    {
    }
    ~PortaUmaAbertura() override { fechar(); }

    void abrir() override
    {
        if (aberta_)
            return;
        std::lock_guard l(dispositivos_->mutex);
        for (const QString& d : dispositivos_->abertos)
            if (d == dispositivo_) {
                dispositivos_->recusas << nome();
                throw escpos::EPosPrinterErro(
                    QStringLiteral("Não foi possível abrir a porta \"%1\": dispositivo ocupado").arg(nome()));
            }
        dispositivos_->abertos.push_back(dispositivo_);
        aberta_ = true;
    }
    void fechar() override
    {
        if (!aberta_)
            return;
        std::lock_guard l(dispositivos_->mutex);
        std::erase(dispositivos_->abertos, dispositivo_);
        aberta_ = false;
        pendente_.clear();
    }
    bool aberta() const override { return aberta_; }
    void escrever(const QByteArray& dados) override
    {
        if (!aberta_)
            throw escpos::EPosPrinterErro(QStringLiteral("A porta \"%1\" não está aberta").arg(nome()));
        pendente_ += dados;
    }
    void concluirTrabalho() override
    {
        std::lock_guard l(dispositivos_->mutex);
        dispositivos_->trabalhos.push_back({dispositivo_, std::exchange(pendente_, {}), std::this_thread::get_id()});
    }

private:
    QString dispositivo_;
    std::shared_ptr<DispositivosUmaAbertura> dispositivos_;
    bool aberta_ = false;
    QByteArray pendente_;
};

// Every port `impressora` makes from now on (and the printing queues beside the window take
// the shared component's maker) is a device that takes one open at a time.
inline std::shared_ptr<DispositivosUmaAbertura> usaPortasUmaAbertura(TQvxPosPrinter& impressora)
{
    auto dispositivos = std::make_shared<DispositivosUmaAbertura>();
    impressora.SetFabricaPorta([dispositivos](const QString& porta, const escpos::ParametrosSerial&) {
        return std::make_unique<PortaUmaAbertura>(porta, dispositivos);
    });
    return dispositivos;
}

}  // namespace qvx::test
