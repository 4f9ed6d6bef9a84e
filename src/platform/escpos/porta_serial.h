#pragma once
// A serial printer (termios): raw 8-bit line with the speed, framing and flow control of the
// device's parameters. Speeds outside the classic termios table (14400, 56000) are set as
// free speeds.

#include "platform/escpos/descritor.h"

struct termios;

namespace qvx::escpos {

class PortaSerial final : public PortaDescritor {
public:
    PortaSerial(QString nome, QString dispositivo, ParametrosSerial parametros);
    void abrir() override;
    bool bidirecional() const override { return true; }
    // Waits until the line's output queue is empty, then (confirmaPorStatus) asks the status.
    void concluirTrabalho() override;

    // What a new port takes for the wait of the printer's status answer; a test may change it.
    static inline std::atomic<int> esperaStatusPadraoMs{2000};
    int esperaStatusMs = esperaStatusPadraoMs.load();

    const QString& dispositivo() const { return dispositivo_; }

private:
    void aplicarParametros();

    QString dispositivo_;
    ParametrosSerial parametros_;
};

// The line settings of the parameters written into `t` (raw mode, framing, flow control,
// speed when it has a B constant); false when the speed needs aplicarVelocidadeLivre.
bool preencherTermios(const ParametrosSerial& parametros, termios& t);

// Sets a speed that has no B constant; false when the device refuses it.
bool aplicarVelocidadeLivre(int fd, int velocidade);

}  // namespace qvx::escpos
