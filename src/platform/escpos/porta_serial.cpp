/*
 * Drives a printer on a serial line through termios. abrir opens the device without blocking and
 * calls aplicarParametros, which reads the current settings, has preencherTermios rewrite them and
 * applies the result; a speed with no B constant is set in a second step. concluirTrabalho ends a
 * job by waiting for the output queue to empty and then, if so configured, asking the printer's
 * status. Failures to open or configure the line are thrown as EPosPrinterErro.
 */
#include "platform/escpos/porta_serial.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"
#include "platform/scope_guard.h"

namespace qvx::escpos {
namespace {

constexpr int kEsperaEscritaSerialMs = 10000;

std::optional<speed_t> velocidadeTermios(int velocidade)
{
    switch (velocidade) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return std::nullopt;
    }
}

tcflag_t bitsDeDados(int bits)
{
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

}  // namespace

bool preencherTermios(const ParametrosSerial& parametros, termios& t)
{
    ::cfmakeraw(&t);
    // The size bits must be cleared before new ones are ORed in: cfmakeraw leaves CS8, whose bits
    // include those of CS7, so 7 data bits would otherwise stay 8.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | bitsDeDados(parametros.bitsDados);
    switch (parametros.paridade) {
    case Paridade::Nenhuma: break;
    case Paridade::Impar: t.c_cflag |= PARENB | PARODD; break;
    case Paridade::Par: t.c_cflag |= PARENB; break;
    case Paridade::Marca: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Paridade::Espaco: t.c_cflag |= PARENB | CMSPAR; break;
    }
    // 1.5 stop bits is what a UART sends for "two" with five data bits.
    if (parametros.bitsParada != BitsParada::Um)
        t.c_cflag |= CSTOPB;
    if (parametros.hardFlow())
        t.c_cflag |= CRTSCTS;
    // cfmakeraw clears only IXON of these three, so IXOFF or IXANY left by an earlier user of the
    // line would survive without this.
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    if (parametros.softFlow())
        t.c_iflag |= IXON | IXOFF;
    // With both at 0 a read returns at once with whatever has arrived, possibly nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const auto velocidade = velocidadeTermios(parametros.velocidade);
    if (velocidade) {
        ::cfsetispeed(&t, *velocidade);
        ::cfsetospeed(&t, *velocidade);
    }
    return velocidade.has_value();
}

PortaSerial::PortaSerial(QString nome, QString dispositivo, ParametrosSerial parametros)
    : PortaDescritor(std::move(nome), kEsperaEscritaSerialMs), dispositivo_(std::move(dispositivo)), parametros_(parametros)
{
}

void PortaSerial::abrir()
{
    if (aberta())
        return;
    parametros_.exigirSuportado(nome());
    // O_NONBLOCK keeps open from waiting for carrier, as CLOCAL may not be set yet; O_NOCTTY keeps
    // the line from becoming the process's controlling terminal.
    fd_ = ::open(dispositivo_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw EPosPrinterErro(QStringLiteral("Não foi possível abrir a porta \"%1\" (%2): %3")
                                  .arg(nome(), dispositivo_, descritor::textoDoErro(errno)));
    // Set up only once fd_ is valid, so a throw from aplicarParametros closes the descriptor just
    // opened.
    const ScopeFail fecha([this] { descritor::fechar(fd_); });
    aplicarParametros();
}

void PortaSerial::concluirTrabalho()
{
    if (!aberta())
        return;
    // the line's driver holds what the printer has not read yet: a printer that stopped
    // reading (switched off, its flow control held) has not printed it
    descritor::aguardarEsvaziar(fd_, TIOCOUTQ, esperaDoFim(kEsperaEscritaSerialMs), nome(),
                                 aguardaConfirmacao);
    if (confirmaPorStatus)
        descritor::confirmarPorStatus(fd_, esperaStatusMs, nome(), aguardaConfirmacao);
}

void PortaSerial::aplicarParametros()
{
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        throw EPosPrinterErro(QStringLiteral("A porta \"%1\" (%2) não é uma porta serial: %3")
                                  .arg(nome(), dispositivo_, descritor::textoDoErro(errno)));
    // For a speed such as 14400 this is false and t keeps the speed read from the device. The free
    // speed therefore has to come after tcsetattr, which would otherwise put the old speed back.
    const bool velocidadeTabelada = preencherTermios(parametros_, t);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        throw EPosPrinterErro(QStringLiteral("A porta \"%1\" (%2) recusou os parâmetros seriais: %3")
                                  .arg(nome(), dispositivo_, descritor::textoDoErro(errno)));
    if (!velocidadeTabelada && !aplicarVelocidadeLivre(fd_, parametros_.velocidade))
        throw EPosPrinterErro(QStringLiteral("A porta \"%1\" (%2) não aceita a velocidade %3")
                                  .arg(nome(), dispositivo_)
                                  .arg(parametros_.velocidade));
}

}  // namespace qvx::escpos
