#pragma once
// File-descriptor plumbing shared by the serial, device-file and socket ports.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <utility>
#include <poll.h>

#include "platform/escpos/porta_impressora.h"

namespace qvx::escpos::descritor {

// errno in Portuguese, for messages that the user reads.
QString textoDoErro(int erro);
// Writes everything, waiting for room while the other side takes data: a wait that follows
// bytes taken may last two milliseconds a byte taken since the last wait (a slow line of 500
// bytes a second) above `esperaMs`, up to three times it, so a printer that keeps taking a long
// document is waited for, and one that takes nothing for its bound has stopped. Throws
// EPosPrinterErro naming `porta`. On a socket a peer that went away is an error like any
// other, never a signal that ends the program.
// `maiorPausaMs`, when given, keeps the longest wait for room that ended with room (the
// printer's own pace), for the wait of the job's end.
void escreverTudo(int fd, const QByteArray& dados, int esperaMs, const QString& porta, bool socket = false,
                  int* maiorPausaMs = nullptr);
// The bound of the next wait for room once the printer took `tomados` bytes since the last.
int esperaComProgresso(int esperaMs, qsizetype tomados);
// After a job's last byte, until what the driver holds for the printer (the count the ioctl
// `pedido` gives: TIOCOUTQ of a tty, FIONREAD of a FIFO) is taken: the wait lasts while the
// count goes down, and ends at `esperaMs` without progress, or when the thread's waits are
// interrupted, with EImpressaoNaoConfirmada (the bytes left in the buffer may never print).
// Without `aguardar` (a printer late before) what is still held ends the job at once, not
// confirmed.
void aguardarEsvaziar(int fd, unsigned long pedido, int esperaMs, const QString& porta, bool aguardar = true);
// After a job's last byte on a port that carries the printer's answers: the real-time status
// asked (DLE EOT 1), which an ESC/POS printer answers only once it read every byte before
// it. An on-line answer within `esperaMs` confirms the job; an off-line one, none, or (without
// `aguardar`) no wait at all raise EImpressaoNaoConfirmada naming `porta`.
void confirmarPorStatus(int fd, int esperaMs, const QString& porta, bool aguardar);
// What arrives within `esperaMs`, up to `maximo` bytes.
QByteArray ler(int fd, int maximo, int esperaMs);
void fechar(int& fd);

// poll(2) that ends early, as if the time were up, once the calling thread's waits were
// interrupted (below).
int aguardar(pollfd* fds, nfds_t n, int esperaMs);

}  // namespace qvx::escpos::descritor

namespace qvx::escpos {

// While it lives, every wait of a port on the calling thread ends within a tenth of a second
// once `pedido` is set: a program that ends does not wait for a printer that is silent.
class EsperasInterrompiveis {
public:
    explicit EsperasInterrompiveis(const std::atomic<bool>& pedido);
    ~EsperasInterrompiveis();
    EsperasInterrompiveis(const EsperasInterrompiveis&) = delete;
    EsperasInterrompiveis& operator=(const EsperasInterrompiveis&) = delete;

private:
    const std::atomic<bool>* anterior_;
};
// Whether the calling thread's waits were interrupted.
bool esperasInterrompidas();

}  // namespace qvx::escpos

namespace qvx::escpos {

// A port on a file descriptor: what is common to the serial line, the device file and the
// socket once opened.
class PortaDescritor : public PortaImpressora {
public:
    PortaDescritor(QString nome, int esperaEscritaMs) : PortaImpressora(std::move(nome)), esperaEscritaMs_(esperaEscritaMs) {}
    ~PortaDescritor() override { descritor::fechar(fd_); }

    void fechar() override { descritor::fechar(fd_); }
    bool aberta() const override { return fd_ >= 0; }
    void escrever(const QByteArray& dados) override;
    QByteArray ler(int maximo, int esperaMs) override;

protected:
    // The bound of the wait for the job's end: the port's, or twice the longest pause the
    // printer took between the bytes of this job, when longer (a slow printer keeps its pace
    // to the end); the job's pace starts again.
    int esperaDoFim(int esperaMs) { return std::max(esperaMs, 2 * std::exchange(maiorPausaMs_, 0)); }

    int fd_ = -1;
    bool socket_ = false;
    int maiorPausaMs_ = 0;

private:
    int esperaEscritaMs_;
};

}  // namespace qvx::escpos
