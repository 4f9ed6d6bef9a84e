#pragma once
// A printer reached through a device file (USB or parallel, /dev/usb/lp0, /dev/lp0), a FIFO a
// program reads, or a plain file that receives the bytes; a plain file is created when missing
// and appended to. A job ends once the device took it: a FIFO's reader read every byte, a
// terminal's output queue emptied, a printer device gave its room back; a USB printer or a
// terminal opened for reading too confirms an ESC/POS job by its status answer.

#include "platform/escpos/descritor.h"

namespace qvx::escpos {

class PortaArquivo final : public PortaDescritor {
public:
    PortaArquivo(QString nome, QString caminho);
    void abrir() override;
    void concluirTrabalho() override;
    bool bidirecional() const override { return bidirecional_; }

    const QString& caminho() const { return caminho_; }

    // What a new port takes as its write bound and its wait of the status answer; a test may
    // shorten them.
    static inline std::atomic<int> esperaEscritaPadraoMs{5000};
    static inline std::atomic<int> esperaStatusPadraoMs{2000};
    int esperaStatusMs = esperaStatusPadraoMs.load();

private:
    QString caminho_;
    int esperaEscritaMs_;
    bool fifo_ = false;
    bool terminal_ = false;
    bool dispositivo_ = false;
    bool bidirecional_ = false;
};

}  // namespace qvx::escpos
