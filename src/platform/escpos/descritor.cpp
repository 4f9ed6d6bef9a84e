/*
 * Moves bytes to and from a printer's descriptor with waits that have a bound, and finds out
 * whether a finished job was taken. A port writes through escreverTudo, then a job's end is
 * checked either by the driver's count of held bytes or by a status request. These waits go
 * through aguardar, which watches a flag set for the calling thread, so that a stop request cuts
 * them short. A failed send raises EPosPrinterErro, and a job whose end stays in doubt raises
 * EImpressaoNaoConfirmada.
 */
#include "platform/escpos/descritor.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/brformat.h"
#include "platform/escpos/escpos_codificador.h"

#include "platform/escpos/pos_erro.h"
#include "platform/scope_guard.h"

namespace qvx::escpos {
namespace {
// Null means that the thread's waits cannot be interrupted. The flag is only pointed to, so it
// must outlive the guard that set it.
thread_local const std::atomic<bool>* tInterrupcao = nullptr;
}  // namespace

EsperasInterrompiveis::EsperasInterrompiveis(const std::atomic<bool>& pedido) : anterior_(tInterrupcao)
{
    // The pointer found before is put back by the destructor, so guards may nest, provided they
    // end in reverse order on the thread that made them.
    tInterrupcao = &pedido;
}

EsperasInterrompiveis::~EsperasInterrompiveis() { tInterrupcao = anterior_; }

bool esperasInterrompidas() { return tInterrupcao && tInterrupcao->load(); }

}  // namespace qvx::escpos

namespace qvx::escpos::descritor {

int aguardar(pollfd* fds, nfds_t n, int esperaMs)
{
    if (!tInterrupcao)
        return ::poll(fds, n, esperaMs);
    constexpr int kFatiaMs = 50;
    // A negative time, which poll takes as endless, counts as zero here, though not in the plain
    // call above.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(esperaMs, 0));
    for (;;) {
        if (tInterrupcao->load())
            return 0;
        const auto falta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
        // The wait is cut into slices so that the flag is seen at least every 50 ms: 120 ms are
        // waited as about 50, 50 and 20.
        const int pronto = ::poll(fds, n, int(std::clamp<long long>(falta, 0, kFatiaMs)));
        // An event or an error ends the wait at once; a silent slice ends it only when it was the
        // last one, and the 0 then means time up.
        if (pronto != 0 || falta <= kFatiaMs)
            return pronto;
    }
}

QString textoDoErro(int erro)
{
    switch (erro) {
    case ENOENT: return QStringLiteral("arquivo ou dispositivo não encontrado");
    case ENXIO:
    case ENODEV: return QStringLiteral("dispositivo não disponível");
    case EACCES:
    case EPERM: return QStringLiteral("permissão negada");
    case EBUSY: return QStringLiteral("dispositivo ocupado");
    case EISDIR: return QStringLiteral("o caminho é uma pasta");
    case ENOTDIR: return QStringLiteral("pasta inexistente no caminho");
    case ECONNREFUSED: return QStringLiteral("conexão recusada");
    case ETIMEDOUT: return QStringLiteral("tempo esgotado");
    case EHOSTUNREACH:
    case ENETUNREACH: return QStringLiteral("endereço inalcançável");
    case EPIPE:
    case ECONNRESET: return QStringLiteral("conexão encerrada pela impressora");
    case EIO: return QStringLiteral("erro de entrada e saída");
    case ENOSPC: return QStringLiteral("sem espaço no dispositivo");
    case EINVAL: return QStringLiteral("parâmetro não aceito pelo dispositivo");
    default: return QStringLiteral("erro %1 do sistema").arg(erro);
    }
}

void escreverTudo(int fd, const QByteArray& dados, int esperaMs, const QString& porta, bool socket, int* maiorPausaMs)
{
    // A write on a blocking descriptor (a USB or parallel printer out of paper, or switched
    // off, stops taking bytes) would wait for ever: for the write the descriptor does not
    // block, so every wait below is the bounded poll, and its flags are put back after.
    const int flags = ::fcntl(fd, F_GETFL);
    // If the flags cannot be read, nothing is changed and nothing is put back. The guard below
    // also restores them when a throw leaves the function.
    const bool bloqueava = flags >= 0 && !(flags & O_NONBLOCK);
    if (bloqueava)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const ScopeExit repoe([&] {
        if (bloqueava)
            ::fcntl(fd, F_SETFL, flags);
    });
    qsizetype enviados = 0;
    qsizetype desdeAEspera = 0;  // taken since the last wait for room
    while (enviados < dados.size()) {
        const char* inicio = dados.constData() + enviados;
        const size_t falta = size_t(dados.size() - enviados);
        // Writing to a socket whose peer is gone raises SIGPIPE, which by default ends the
        // process; only send can be told not to, hence the separate call.
        const ssize_t n = socket ? ::send(fd, inicio, falta, MSG_NOSIGNAL) : ::write(fd, inicio, falta);
        if (n > 0) {
            enviados += n;
            desdeAEspera += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full buffer, or a write that took nothing, goes on to the wait below; other errors end
        // the job.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw EPosPrinterErro(
                QStringLiteral("Erro ao enviar dados para a porta \"%1\": %2").arg(porta, textoDoErro(errno)));
        pollfd p{fd, POLLOUT, 0};
        const auto antes = std::chrono::steady_clock::now();
        // The count is emptied as it is used, so each wait is lengthened only by the bytes taken
        // since the wait before it.
        const int pronto = aguardar(&p, 1, esperaComProgresso(esperaMs, std::exchange(desdeAEspera, 0)));
        // Ready can also mean an error or a hang-up; the next write then reports which.
        if (pronto > 0 && maiorPausaMs)
            *maiorPausaMs = std::max(*maiorPausaMs, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now() - antes)
                                                            .count()));
        // An interrupted wait also returns 0 and ends here with the time-out text.
        if (pronto == 0)
            throw EPosPrinterErro(
                QStringLiteral("A impressora da porta \"%1\" não recebeu os dados: tempo esgotado").arg(porta));
        if (pronto < 0 && errno != EINTR)
            throw EPosPrinterErro(
                QStringLiteral("Erro ao enviar dados para a porta \"%1\": %2").arg(porta, textoDoErro(errno)));
    }
}

int esperaComProgresso(int esperaMs, qsizetype tomados)
{
    // With 5000 ms, 1000 bytes taken give 7000 ms; 20000 bytes would give 45000 and are held to
    // 15000.
    return int(std::min<qsizetype>(qsizetype(esperaMs) + tomados * 2, qsizetype(esperaMs) * 3));
}

void aguardarEsvaziar(int fd, unsigned long pedido, int esperaMs, const QString& porta, bool aguardarFim)
{
    using Relogio = std::chrono::steady_clock;
    int ultimo = -1;
    auto limite = Relogio::now() + std::chrono::milliseconds(esperaMs);
    for (;;) {
        int pendentes = 0;
        // A count that the driver does not give ends the wait quietly, just as an empty buffer
        // does.
        if (::ioctl(fd, pedido, &pendentes) != 0 || pendentes <= 0)
            return;
        // Only a falling count moves the limit: from 3000 to 2600 bytes with 5000 ms, the next
        // 5800 ms are allowed. The first count has nothing to be compared with, hence the -1.
        if (ultimo >= 0 && pendentes < ultimo)
            limite = Relogio::now() + std::chrono::milliseconds(esperaComProgresso(esperaMs, ultimo - pendentes));
        ultimo = pendentes;
        // Tested after the count is read, so a job already taken passes even when no wait is
        // wanted.
        if (!aguardarFim || esperasInterrompidas() || Relogio::now() >= limite)
            throw EImpressaoNaoConfirmada(
                QStringLiteral("A impressora da porta \"%1\" não confirmou a impressão: %2 bytes ficaram sem ser lidos "
                               "pela impressora")
                    .arg(porta)
                    .arg(pendentes),
                false, true);
        // poll ignores a negative descriptor, which makes this a 50 ms pause that the thread's
        // flag can still cut short.
        pollfd nada{-1, 0, 0};
        aguardar(&nada, 1, 50);
    }
}

void confirmarPorStatus(int fd, int esperaMs, const QString& porta, bool aguardarResposta)
{
    const auto falha = [&porta](const QString& motivo, bool foraDeLinha, bool semResposta) {
        return EImpressaoNaoConfirmada(
            QStringLiteral("A impressora da porta \"%1\" não confirmou a impressão: %2").arg(porta, motivo), foraDeLinha,
            semResposta);
    };
    // what the printer sent by itself before the request is no answer to it
    char descarte[256];
    // This expects a descriptor whose read returns at once when nothing has arrived; a blocking
    // one would hold the thread here.
    while (::read(fd, descarte, sizeof descarte) > 0) {
    }
    try {
        escreverTudo(fd, QByteArray("\x10\x04\x01", 3), esperaMs, porta);
    } catch (const EPosPrinterErro& e) {
        // The job itself has already gone out, so failing to send the question leaves it
        // unconfirmed rather than unsent.
        throw EImpressaoNaoConfirmada(e.mensagem(), false, true);
    }
    if (!aguardarResposta)
        throw falha(QStringLiteral("a confirmação não foi aguardada, pois a impressora atrasou a resposta antes"),
                    false, true);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    for (;;) {
        const auto falta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
        // The time left must be above zero, as poll would take a negative one as endless.
        const QByteArray lidos = falta > 0 && !esperasInterrompidas() ? ler(fd, 16, int(falta)) : QByteArray();
        if (lidos.isEmpty())
            throw falha(QStringLiteral("a impressora não respondeu ao pedido de situação em %1 s")
                            .arg(br::number(esperaMs / 1000.0, esperaMs % 1000 ? 1 : 0)),
                        false, true);
        for (const char c : lidos) {
            const auto byte = static_cast<unsigned char>(c);
            // Other bytes are passed over and the reading goes on within the same limit, which
            // they do not extend.
            if (!EscPosCodificador::ehRespostaDeStatus(byte))
                continue;
            // Bit 3 of this answer tells off-line: 0x1A has it and throws, 0x12 does not and
            // confirms the job.
            if (byte & 0x08)
                throw falha(QStringLiteral("a impressora está fora de linha (sem papel, tampa aberta ou em erro)"), true,
                            false);
            return;
        }
    }
}

QByteArray ler(int fd, int maximo, int esperaMs)
{
    QByteArray out;
    pollfd p{fd, POLLIN, 0};
    // The first bytes may take the whole wait; after them a silence of 50 ms ends the answer. An
    // empty result can mean silence, a closed peer or a read error alike.
    while (out.size() < maximo && aguardar(&p, 1, out.isEmpty() ? esperaMs : 50) > 0) {
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, std::min<size_t>(sizeof buffer, size_t(maximo - out.size())));
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

void fechar(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // The -1 makes a second call harmless, as when the destructor follows an explicit close.
    fd = -1;
}

}  // namespace qvx::escpos::descritor

namespace qvx::escpos {

void PortaDescritor::escrever(const QByteArray& dados)
{
    if (!aberta())
        throw EPosPrinterErro(QStringLiteral("A porta \"%1\" não está aberta").arg(nome()));
    // The longest pause builds up over the writes of a job until esperaDoFim uses and clears it.
    descritor::escreverTudo(fd_, dados, esperaEscritaMs_, nome(), socket_, &maiorPausaMs_);
}

QByteArray PortaDescritor::ler(int maximo, int esperaMs)
{
    return aberta() ? descritor::ler(fd_, maximo, esperaMs) : QByteArray();
}

}  // namespace qvx::escpos
