#include "platform/escpos/descritor.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/escpos/pos_erro.h"
#include "platform/scope_guard.h"

namespace qvx::escpos {
namespace {
thread_local const std::atomic<bool>* tInterrupcao = nullptr;
}  // namespace

EsperasInterrompiveis::EsperasInterrompiveis(const std::atomic<bool>& pedido) : anterior_(tInterrupcao)
{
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
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(esperaMs, 0));
    for (;;) {
        if (tInterrupcao->load())
            return 0;
        const auto falta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
        const int pronto = ::poll(fds, n, int(std::clamp<long long>(falta, 0, kFatiaMs)));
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

void escreverTudo(int fd, const QByteArray& dados, int esperaMs, const QString& porta, bool socket)
{
    // A write on a blocking descriptor (a USB or parallel printer out of paper, or switched
    // off, stops taking bytes) would wait for ever: for the write the descriptor does not
    // block, so every wait below is the bounded poll, and its flags are put back after.
    const int flags = ::fcntl(fd, F_GETFL);
    const bool bloqueava = flags >= 0 && !(flags & O_NONBLOCK);
    if (bloqueava)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const ScopeExit repoe([&] {
        if (bloqueava)
            ::fcntl(fd, F_SETFL, flags);
    });
    qsizetype enviados = 0;
    while (enviados < dados.size()) {
        const char* inicio = dados.constData() + enviados;
        const size_t falta = size_t(dados.size() - enviados);
        const ssize_t n = socket ? ::send(fd, inicio, falta, MSG_NOSIGNAL) : ::write(fd, inicio, falta);
        if (n > 0) {
            enviados += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw EPosPrinterErro(
                QStringLiteral("Erro ao enviar dados para a porta \"%1\": %2").arg(porta, textoDoErro(errno)));
        pollfd p{fd, POLLOUT, 0};
        const int pronto = aguardar(&p, 1, esperaMs);
        if (pronto == 0)
            throw EPosPrinterErro(
                QStringLiteral("A impressora da porta \"%1\" não recebeu os dados: tempo esgotado").arg(porta));
        if (pronto < 0 && errno != EINTR)
            throw EPosPrinterErro(
                QStringLiteral("Erro ao enviar dados para a porta \"%1\": %2").arg(porta, textoDoErro(errno)));
    }
}

QByteArray ler(int fd, int maximo, int esperaMs)
{
    QByteArray out;
    pollfd p{fd, POLLIN, 0};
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
    fd = -1;
}

}  // namespace qvx::escpos::descritor

namespace qvx::escpos {

void PortaDescritor::escrever(const QByteArray& dados)
{
    if (!aberta())
        throw EPosPrinterErro(QStringLiteral("A porta \"%1\" não está aberta").arg(nome()));
    descritor::escreverTudo(fd_, dados, esperaEscritaMs_, nome(), socket_);
}

QByteArray PortaDescritor::ler(int maximo, int esperaMs)
{
    return aberta() ? descritor::ler(fd_, maximo, esperaMs) : QByteArray();
}

}  // namespace qvx::escpos
