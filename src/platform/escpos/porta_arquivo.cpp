#include "platform/escpos/porta_arquivo.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"

namespace qvx::escpos {

// A device that takes no byte for its bound (out of paper, switched off, its cable out) has
// stopped: the job is given up with the printer named, and what follows goes on.
PortaArquivo::PortaArquivo(QString nome, QString caminho)
    : PortaDescritor(nome, esperaEscritaPadraoMs.load()), caminho_(std::move(caminho)),
      esperaEscritaMs_(esperaEscritaPadraoMs.load())
{
}

void PortaArquivo::abrir()
{
    if (aberta())
        return;
    const QByteArray caminho = caminho_.toLocal8Bit();
    struct stat st{};
    const bool existe = ::stat(caminho.constData(), &st) == 0;
    fifo_ = existe && S_ISFIFO(st.st_mode);
    // Devices are never created: a missing /dev entry means the printer is not there. Nor is
    // any opening waited on (a device that does not answer, a FIFO nobody reads, would hold it).
    dispositivo_ = caminho_.startsWith(QLatin1String("/dev/")) || (existe && S_ISCHR(st.st_mode));
    const int base = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const auto falhou = [this](int erro, const QString& motivo = {}) {
        const QString lugar = caminho_ == nome() ? QString() : QStringLiteral(" (%1)").arg(caminho_);
        return EPosPrinterErro(QStringLiteral("Não foi possível abrir a porta \"%1\"%2: %3")
                                   .arg(nome(), lugar, motivo.isEmpty() ? descritor::textoDoErro(erro) : motivo));
    };
    if (fifo_) {
        // a FIFO with no reader refuses a writer that does not wait: tried again until the
        // reader comes, the write's bound or the program's end
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaEscritaMs_);
        for (;;) {
            fd_ = ::open(caminho.constData(), O_WRONLY | base);
            if (fd_ >= 0)
                break;
            if (errno != ENXIO)
                throw falhou(errno);
            if (esperasInterrompidas() || std::chrono::steady_clock::now() >= limite)
                throw falhou(0, QStringLiteral("nenhum programa lê a impressora (tempo esgotado)"));
            pollfd nada{-1, 0, 0};
            descritor::aguardar(&nada, 1, 50);
        }
        return;
    }
    if (dispositivo_) {
        // read too where the device allows it, so a USB printer or a terminal can answer
        fd_ = ::open(caminho.constData(), O_RDWR | base);
        if (fd_ < 0)
            fd_ = ::open(caminho.constData(), O_WRONLY | base);
        if (fd_ < 0)
            throw falhou(errno);
        const int modo = ::fcntl(fd_, F_GETFL);
        terminal_ = ::isatty(fd_) == 1;
        bidirecional_ = (modo & O_ACCMODE) == O_RDWR && (terminal_ || caminho_.startsWith(QLatin1String("/dev/usb/")));
        return;
    }
    fd_ = ::open(caminho.constData(), O_WRONLY | O_CREAT | O_APPEND | base, 0644);
    if (fd_ < 0)
        throw falhou(errno);
}

void PortaArquivo::concluirTrabalho()
{
    if (!aberta())
        return;
    const int espera = esperaDoFim(esperaEscritaMs_);
    if (fifo_) {
        descritor::aguardarEsvaziar(fd_, FIONREAD, espera, nome(), aguardaConfirmacao);
        return;
    }
    if (!dispositivo_)
        return;
    if (terminal_) {
        descritor::aguardarEsvaziar(fd_, TIOCOUTQ, espera, nome(), aguardaConfirmacao);
    } else {
        // a printer device gives its room back once it took what was written
        pollfd p{fd_, POLLOUT, 0};
        if (descritor::aguardar(&p, 1, aguardaConfirmacao ? espera : 0) == 0)
            throw EImpressaoNaoConfirmada(
                QStringLiteral("A impressora da porta \"%1\" não confirmou a impressão: ela não recebeu os últimos dados")
                    .arg(nome()),
                false, true);
    }
    if (confirmaPorStatus && bidirecional_)
        descritor::confirmarPorStatus(fd_, esperaStatusMs, nome(), aguardaConfirmacao);
}

}  // namespace qvx::escpos
