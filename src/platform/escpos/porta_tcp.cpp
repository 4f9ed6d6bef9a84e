#include "platform/escpos/porta_tcp.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/brformat.h"
#include "platform/escpos/descritor.h"
#include "platform/escpos/escpos_codificador.h"
#include "platform/escpos/pos_erro.h"

namespace qvx::escpos {
namespace {

constexpr int kEsperaConexaoMs = 5000;
constexpr int kEsperaEscritaTcpMs = 15000;

// Connects without blocking longer than the wait; the errno of the failure, 0 on success.
int conectar(int fd, const sockaddr* endereco, socklen_t tamanho)
{
    if (::connect(fd, endereco, tamanho) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    pollfd p{fd, POLLOUT, 0};
    const int pronto = descritor::aguardar(&p, 1, kEsperaConexaoMs);
    if (pronto == 0)
        return ETIMEDOUT;
    if (pronto < 0)
        return errno;
    int erro = 0;
    socklen_t len = sizeof erro;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &len);
    return erro;
}

using Relogio = std::chrono::steady_clock;

enum class Leitura { Dados, Fechou, Calada, Falha };

// Waits for the printer until `limite` and reads what it sent into `lidos` (dropped when
// null): Dados, Fechou when it closed its side, Calada when it said nothing in time, Falha
// with the errno in `erro`.
Leitura leAte(int fd, Relogio::time_point limite, int& erro, QByteArray* lidos = nullptr)
{
    char buffer[512];
    for (;;) {
        const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
        if (falta <= 0)
            return Leitura::Calada;
        pollfd p{fd, POLLIN, 0};
        const int pronto = descritor::aguardar(&p, 1, int(falta));
        if (pronto == 0)
            return Leitura::Calada;
        if (pronto < 0) {
            if (errno == EINTR)
                continue;
            erro = errno;
            return Leitura::Falha;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (lidos)
                lidos->append(buffer, n);
            return Leitura::Dados;
        }
        if (n == 0)
            return Leitura::Fechou;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            erro = errno;
            return Leitura::Falha;
        }
    }
}

// After our side was shut: what the printer does within `esperaMs`. 0 when it closed its
// side or said nothing; the errno of a reset or a failure otherwise. What it sends before
// closing (status bytes) is read and dropped.
int esperarFimDaImpressora(int fd, int esperaMs)
{
    const auto limite = Relogio::now() + std::chrono::milliseconds(esperaMs);
    for (;;) {
        int erro = 0;
        switch (leAte(fd, limite, erro)) {
        case Leitura::Dados: continue;
        case Leitura::Fechou:
        case Leitura::Calada: return 0;
        case Leitura::Falha: return erro;
        }
    }
}

// What the printer sent on its own before the status request (a greeting on connecting, an
// automatic status) is no answer to it: dropped without waiting.
void descartarPendente(int fd)
{
    char descarte[512];
    while (::recv(fd, descarte, sizeof descarte, MSG_DONTWAIT) > 0) {
    }
}

// Bit 3 of the answer to DLE EOT 1: the printer is off line (cover open, paper out, an error).
constexpr unsigned char kForaDeLinha = 0x08;

enum class Status { EmLinha, ForaDeLinha, Calada, Fechou, Falha };

// After the status request, until `esperaMs`: the first byte that is a printer status tells;
// any other byte is skipped. Falha carries the errno in `erro`.
Status esperarStatus(int fd, int esperaMs, int& erro)
{
    const auto limite = Relogio::now() + std::chrono::milliseconds(esperaMs);
    for (;;) {
        QByteArray lidos;
        switch (leAte(fd, limite, erro, &lidos)) {
        case Leitura::Dados:
            for (const char c : std::as_const(lidos)) {
                const auto byte = static_cast<unsigned char>(c);
                if (EscPosCodificador::ehRespostaDeStatus(byte))
                    return byte & kForaDeLinha ? Status::ForaDeLinha : Status::EmLinha;
            }
            continue;
        case Leitura::Fechou: return Status::Fechou;
        case Leitura::Calada: return Status::Calada;
        case Leitura::Falha: return Status::Falha;
        }
    }
}

// Why a job the status did not confirm failed, in the user's words.
QString motivoSemConfirmacao(Status status, int erro, int esperaMs)
{
    switch (status) {
    case Status::ForaDeLinha:
        return QStringLiteral("a impressora está fora de linha (sem papel, tampa aberta ou em erro)");
    case Status::Calada:
        return QStringLiteral("a impressora não respondeu ao pedido de situação em %1 s")
            .arg(br::number(esperaMs / 1000.0, esperaMs % 1000 ? 1 : 0));
    case Status::Fechou: return QStringLiteral("a impressora encerrou a conexão sem informar sua situação");
    case Status::EmLinha:
    case Status::Falha: break;
    }
    return descritor::textoDoErro(erro);
}

}  // namespace

PortaTcp::PortaTcp(QString nome, QString host, int porta)
    : PortaDescritor(std::move(nome), kEsperaEscritaTcpMs), host_(std::move(host)), porta_(porta)
{
    socket_ = true;
}

void PortaTcp::abrir()
{
    if (aberta())
        return;
    escreveu_ = false;
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    const QByteArray servico = QByteArray::number(porta_);
    if (::getaddrinfo(host_.toUtf8().constData(), servico.constData(), &dicas, &enderecos) != 0 || !enderecos)
        throw EPosPrinterErro(QStringLiteral("Não foi possível abrir a porta \"%1\": endereço \"%2\" não encontrado")
                                  .arg(nome(), host_));
    int erro = 0;
    for (addrinfo* a = enderecos; a; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) {
            erro = errno;
            continue;
        }
        erro = conectar(fd_, a->ai_addr, a->ai_addrlen);
        if (erro == 0)
            break;
        descritor::fechar(fd_);
    }
    ::freeaddrinfo(enderecos);
    if (fd_ < 0)
        throw EPosPrinterErro(QStringLiteral("Não foi possível abrir a porta \"%1\" (%2:%3): %4")
                                  .arg(nome(), host_)
                                  .arg(porta_)
                                  .arg(descritor::textoDoErro(erro)));
}

void PortaTcp::escrever(const QByteArray& dados)
{
    escreveu_ = true;
    try {
        PortaDescritor::escrever(dados);
    } catch (const EPosPrinterErro&) {
        PortaDescritor::fechar();
        throw;
    }
}

void PortaTcp::concluirTrabalho()
{
    if (confirmaPorStatus && fd_ >= 0) {
        descartarPendente(fd_);
        // every byte of the job went out: from here on a failure leaves it maybe printed
        int erro = 0;
        Status status = Status::Falha;
        if (!aguardaConfirmacao) {
            // a printer late before in this run of jobs: its answer is not waited for again,
            // and nothing asks it, so its lateness is not paid once a job
            escreveu_ = false;
            PortaDescritor::fechar();
            throw EImpressaoNaoConfirmada(
                naoConfirmou(QStringLiteral("a confirmação não foi aguardada, pois a impressora atrasou a resposta antes"))
                    .mensagem(),
                false, true);
        }
        try {
            escrever(QByteArray("\x10\x04\x01", 3));  // DLE EOT 1: printer status
            status = esperarStatus(fd_, esperaStatusMs, erro);
        } catch (const EPosPrinterErro& e) {
            escreveu_ = false;
            PortaDescritor::fechar();
            throw EImpressaoNaoConfirmada(e.mensagem(), false, true);
        }
        escreveu_ = false;
        PortaDescritor::fechar();  // answered or not, nothing more to wait for
        if (status != Status::EmLinha)
            throw EImpressaoNaoConfirmada(naoConfirmou(motivoSemConfirmacao(status, erro, esperaStatusMs)).mensagem(),
                                          status == Status::ForaDeLinha, status == Status::Calada);
        return;
    }
    fechar();
}

std::optional<bool> PortaTcp::perguntaForaDeLinha()
{
    if (aberta())
        PortaDescritor::fechar();
    abrir();
    descartarPendente(fd_);
    int erro = 0;
    Status status = Status::Falha;
    try {
        PortaDescritor::escrever(QByteArray("\x10\x04\x01", 3));
        status = esperarStatus(fd_, esperaStatusMs, erro);
    } catch (const EPosPrinterErro&) {
    }
    escreveu_ = false;
    PortaDescritor::fechar();
    if (status == Status::ForaDeLinha)
        return true;
    if (status == Status::EmLinha)
        return false;
    return std::nullopt;
}

EPosPrinterErro PortaTcp::naoConfirmou(const QString& motivo) const
{
    return EPosPrinterErro(QStringLiteral("A impressora da porta \"%1\" (%2:%3) não confirmou a impressão: %4")
                               .arg(nome(), host_)
                               .arg(porta_)
                               .arg(motivo));
}

void PortaTcp::fechar()
{
    if (fd_ < 0)
        return;
    if (!escreveu_) {
        PortaDescritor::fechar();  // a connection that only tried the printer: nothing to confirm
        return;
    }
    escreveu_ = false;
    // Tells the printer the job is complete, and hears whether it took it.
    int erro = ::shutdown(fd_, SHUT_WR) == 0 ? 0 : errno;
    if (erro == 0)
        erro = esperarFimDaImpressora(fd_, esperaFechamentoMs);
    PortaDescritor::fechar();
    if (erro != 0)
        throw naoConfirmou(descritor::textoDoErro(erro));
}

}  // namespace qvx::escpos
