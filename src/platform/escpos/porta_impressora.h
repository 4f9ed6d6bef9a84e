#pragma once
// Where a receipt printer's bytes go. The port name of a profile chooses the kind:
//
// | port name                                   | kind                                    |
// |---------------------------------------------|-----------------------------------------|
// | "COM1".."COMn", "/dev/tty...", "/dev/pts/n" | serial line (COMn is /dev/ttyS(n-1)),   |
// |                                             | with the device's serial parameters     |
// | "LPT1".."LPTn", "/dev/usb/lp0", any path    | device file (LPTn is /dev/lp(n-1)); a   |
// |                                             | path outside /dev is a file, appended   |
// | "TCP:host[:port]", "a.b.c.d[:port]"         | raw TCP socket, port 9100 by default    |
// | "CUPS:queue", "\\host\queue", "//host/queue"| CUPS queue, one "lp -o raw" job a print |
//
// Every failure throws EPosPrinterErro with a Portuguese text that names the port.

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/serial/parametros_serial.h"

namespace qvx::escpos {

// Serial printers take the line settings of every serial device.
using serial::BitsParada;
using serial::Handshake;
using serial::Paridade;
using serial::ParametrosSerial;

class PortaImpressora {
public:
    explicit PortaImpressora(QString nome) : nome_(std::move(nome)) {}
    virtual ~PortaImpressora() = default;
    PortaImpressora(const PortaImpressora&) = delete;
    PortaImpressora& operator=(const PortaImpressora&) = delete;

    virtual void abrir() = 0;
    virtual void fechar() = 0;
    virtual bool aberta() const = 0;
    virtual void escrever(const QByteArray& dados) = 0;
    // The end of one print job: what a port holds back goes out now, and a port that can tell
    // waits until the printer took it (EImpressaoNaoConfirmada when it cannot say so).
    virtual void concluirTrabalho() {}
    // Ports that carry the printer's answers back (status, information).
    virtual bool bidirecional() const { return false; }
    // Up to `maximo` bytes that arrive within `esperaMs`; empty when none came.
    virtual QByteArray ler(int maximo, int esperaMs);

    // The name as the profile gives it.
    const QString& nome() const { return nome_; }

    // Set by the printer component for each job: an ESC/POS printer on a port that carries its
    // answers confirms the job by its status answer (asked once every byte went out); without
    // `aguardaConfirmacao` the job ends at its last byte, not confirmed.
    bool confirmaPorStatus = false;
    bool aguardaConfirmacao = true;

private:
    QString nome_;
};

// The port for a profile's port name. Throws EPosPrinterErro for an empty or malformed name.
std::unique_ptr<PortaImpressora> criarPorta(const QString& nome, const ParametrosSerial& parametros);

// The printer a port name reaches, the same text for every name of it: the device's real path
// (links followed; COMn and LPTn as the devices they stand for), "tcp:<host>:<port>" with the
// default port made explicit, "cups:<server>/<queue>". Places whose names give one identity
// print on one printer and take turns on it. A malformed name is its own identity.
QString identidadeDaPorta(const QString& nome);

// While it lives, the calling thread has the printer of `identidade` to itself: every job of a
// printer component (open, bytes, answer, close) runs inside one, so two components of this
// program never have one printer open at once (a USB or parallel device takes one open at a
// time, and two documents on a serial line would mix). The wait for the turn ends early when
// the thread's waits are interrupted, and at `esperaMs`; either throws EPosPrinterErro.
class VezDaPorta {
public:
    explicit VezDaPorta(const QString& identidade, int esperaMs = 60000);
    ~VezDaPorta();
    VezDaPorta(const VezDaPorta&) = delete;
    VezDaPorta& operator=(const VezDaPorta&) = delete;

    struct Estado;

private:
    std::shared_ptr<Estado> estado_;
};

// Serial devices present on this machine, as the profile editor lists them (at most 64).
QStringList portasSeriaisDaMaquina();

}  // namespace qvx::escpos
