#pragma once
// A serial printer (termios): raw 8-bit line with the speed, framing and flow control of the
// device's parameters. Speeds outside the classic termios table (14400, 56000) are set as
// free speeds.

#include "platform/escpos/porta_impressora.h"

struct termios;

namespace qvx::escpos {

class PortaSerial final : public PortaImpressora {
public:
    PortaSerial(QString nome, QString dispositivo, ParametrosSerial parametros);
    ~PortaSerial() override { fechar(); }

    void abrir() override;
    void fechar() override;
    bool aberta() const override { return fd_ >= 0; }
    void escrever(const QByteArray& dados) override;
    bool bidirecional() const override { return true; }
    QByteArray ler(int maximo, int esperaMs) override;

    const QString& dispositivo() const { return dispositivo_; }

private:
    void aplicarParametros();

    QString dispositivo_;
    ParametrosSerial parametros_;
    int fd_ = -1;
};

// The line settings of the parameters written into `t` (raw mode, framing, flow control,
// speed when it has a B constant); false when the speed needs aplicarVelocidadeLivre.
bool preencherTermios(const ParametrosSerial& parametros, termios& t);

// Sets a speed that has no B constant; false when the device refuses it.
bool aplicarVelocidadeLivre(int fd, int velocidade);

}  // namespace qvx::escpos
