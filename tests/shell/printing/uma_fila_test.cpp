// One printer, one queue: places whose ports reach one printer (a device that takes one open at
// a time, a serial line read slowly, a network printer that takes one connection at a time)
// take turns on it, each document whole, nothing refused; a printer that takes the bytes and
// does not print them is named "pode não ter sido impresso"; a slow printer that keeps taking a
// long document gets it whole; and the program's end cuts every port's wait (a FIFO nobody
// reads, a spooler that never returns) and names each job left once.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/escpos/porta_arquivo.h"
#include "platform/escpos/porta_impressora.h"
#include "platform/escpos/porta_serial.h"
#include "platform/scope_guard.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "support/impressoes_ao_lado.h"
#include "support/porta_uma_abertura.h"
#include "support/pseudo_terminal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx {
namespace {

using namespace std::chrono_literals;

void perfilUmaFila(const QString& lugar, const QString& porta, int modelo = 1)
{
    PerfilImpressora p;
    p.MODELO = modelo;
    p.PORTA = porta;
    p.COLUNAS = 48;
    GravaPerfilImpressora(CaminhoPerfilImpressora(lugar), p);
}

// A long document whose every line names it: "<nome> 001" ... "<nome> 120".
QString documentoLongo(const QString& nome, int linhas = 120)
{
    QString t;
    for (int i = 1; i <= linhas; ++i)
        t += QStringLiteral("%1 %2 ........................................\r\n").arg(nome).arg(i, 3, 10, QLatin1Char('0'));
    return t;
}

// Whether each of the documents' lines came out whole and each document in one piece: from its
// first line to its last no line of another one.
::testing::AssertionResult inteirosUmAposOOutro(const QByteArray& saida, const QStringList& nomes, int linhas = 120)
{
    for (const QString& nome : nomes) {
        const QByteArray primeira = (nome + QStringLiteral(" 001 ")).toLatin1();
        const QByteArray ultima = (nome + QStringLiteral(" %1 ").arg(linhas, 3, 10, QLatin1Char('0'))).toLatin1();
        const qsizetype inicio = saida.indexOf(primeira);
        const qsizetype fim = saida.indexOf(ultima);
        if (inicio < 0 || fim < inicio)
            return ::testing::AssertionFailure() << nome.toStdString() << " did not come out whole";
        for (int i = 1; i <= linhas; ++i)
            if (!saida.mid(inicio, fim - inicio + ultima.size() + 4)
                     .contains((nome + QStringLiteral(" %1 ....").arg(i, 3, 10, QLatin1Char('0'))).toLatin1()))
                return ::testing::AssertionFailure() << nome.toStdString() << " line " << i << " cut";
        for (const QString& outro : nomes)
            if (outro != nome && saida.mid(inicio, fim - inicio).contains((outro + QStringLiteral(" 0")).toLatin1()))
                return ::testing::AssertionFailure() << outro.toStdString() << " inside " << nome.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// An ESC/POS serial printer behind a pseudo-terminal that reads slowly (a few bytes at a time)
// and answers each status request (DLE EOT 1) on line once it read everything before it.
class ImpressoraSerialLenta {
public:
    ImpressoraSerialLenta()
    {
        ::fcntl(pty_.mestre(), F_SETFL, ::fcntl(pty_.mestre(), F_GETFL) | O_NONBLOCK);
        thread_ = std::thread([this] {
              while (!parar_) {
                  char b[24];
                  const ssize_t n = ::read(pty_.mestre(), b, sizeof b);
                  if (n > 0) {
                      std::lock_guard l(mutex_);
                      lido_.append(b, n);
                      while (lido_.indexOf("\x10\x04\x01", respondidos_) >= 0) {
                          respondidos_ = lido_.indexOf("\x10\x04\x01", respondidos_) + 3;
                          pty_.escrever(std::string(1, '\x16'));
                      }
                  }
                  std::this_thread::sleep_for(1ms);
              }
          });
    }
    ~ImpressoraSerialLenta()
    {
        parar_ = true;
        thread_.join();
    }
    QString porta() const { return QString::fromStdString(pty_.porta()); }
    QByteArray lido() const
    {
        std::lock_guard l(mutex_);
        return lido_;
    }

private:
    test::PseudoTerminal pty_;
    mutable std::mutex mutex_;
    QByteArray lido_;
    qsizetype respondidos_ = 0;
    std::atomic<bool> parar_{false};
    std::thread thread_;
};

// A network ESC/POS printer that takes one connection at a time: one that comes while it serves
// another is reset at once (counted). It answers each status request on line and records, per
// connection, what it read.
class ImpressoraUmSocket {
public:
    ImpressoraUmSocket()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ImpressoraUmSocket()
    {
        parar_ = true;
        thread_.join();
        ::close(fd_);
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(porta_); }
    QByteArray lido() const
    {
        std::lock_guard l(mutex_);
        return lido_;
    }
    int recusadas() const { return recusadas_; }

private:
    void serve()
    {
        int cliente = -1;
        qsizetype respondidos = 0;
        while (!parar_) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {cliente, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            // the connection served is read to its end first: a client that closed it and
            // connects again is not taken for a second one
            if (cliente >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                char b[4096];
                const ssize_t n = ::recv(cliente, b, sizeof b, 0);
                if (n <= 0) {
                    ::close(cliente);
                    cliente = -1;
                } else {
                    std::lock_guard l(mutex_);
                    lido_.append(b, n);
                    while (lido_.indexOf("\x10\x04\x01", respondidos) >= 0) {
                        respondidos = lido_.indexOf("\x10\x04\x01", respondidos) + 3;
                        ::send(cliente, "\x16", 1, MSG_NOSIGNAL);
                    }
                }
            }
            if (p[0].revents & POLLIN) {
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0 && cliente >= 0) {
                    linger z{1, 0};
                    ::setsockopt(c, SOL_SOCKET, SO_LINGER, &z, sizeof z);
                    ::close(c);
                    ++recusadas_;
                } else if (c >= 0) {
                    cliente = c;
                }
            }
        }
        if (cliente >= 0)
            ::close(cliente);
    }

    int fd_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> recusadas_{0};
    mutable std::mutex mutex_;
    QByteArray lido_;
    std::thread thread_;
};

class UmaFila : public ::testing::Test {
protected:
    void TearDown() override
    {
        AguardaImpressoesAoLado();
        QvxPosPrinter1().SetFabricaPorta(escpos::criarPorta);
    }
    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    QTemporaryDir pasta_;
};

// A pre-bill at the cash desk, a delivery receipt and the drawer's kick handed together to a
// shop's one printer: each place names it its own way, and all three come out, one after the
// other, whole, nothing refused.
TEST_F(UmaFila, PlacesSharingAOneOpenDeviceTakeTurnsAndNothingIsRefused)
{
    const auto dispositivo = test::usaPortasUmaAbertura(QvxPosPrinter1());
    perfilUmaFila(QStringLiteral("CAIXA"), QStringLiteral("LPT1"));
    perfilUmaFila(QStringLiteral("DELIVERY"), QStringLiteral("/dev/lp0"));
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        ASSERT_TRUE(EnviaTextoPOSAoLado(documentoLongo(QStringLiteral("PRECONTA")), QStringLiteral("CAIXA"), 1,
                                        QStringLiteral("Pré-conta de MESA 5")));
        ASSERT_TRUE(EnviaTextoPOSAoLado(documentoLongo(QStringLiteral("ENTREGA")), QStringLiteral("DELIVERY"), 1,
                                        QStringLiteral("Cupom da entrega 12")));
        ASSERT_TRUE(AbrirGaveta(1, QStringLiteral("LPT1"), false));
    }
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(dispositivo->recusadas(), QStringList{});
    const auto trabalhos = dispositivo->copia();
    ASSERT_EQ(trabalhos.size(), 15u);
    for (size_t i = 0; i < trabalhos.size(); ++i) {
        EXPECT_EQ(trabalhos[i].dispositivo, trabalhos[0].dispositivo) << "LPT1 and /dev/lp0 are one device";
        EXPECT_EQ(trabalhos[i].thread, trabalhos[0].thread) << "one printer, one queue";
        const char* esperado = i % 3 == 0 ? "PRECONTA" : i % 3 == 1 ? "ENTREGA" : "\x1bp";
        EXPECT_TRUE(trabalhos[i].bytes.startsWith(esperado) || trabalhos[i].bytes.contains(esperado)) << i;
        if (i % 3 != 2) {
            EXPECT_TRUE(inteirosUmAposOOutro(trabalhos[i].bytes, {QString::fromLatin1(esperado)}));
        }
    }
}

// The same on a serial line read slowly and on a network printer that takes one connection at
// a time: both documents whole, one after the other, every one confirmed, none refused.
TEST_F(UmaFila, PlacesSharingASlowSerialLineOrAOneSocketPrinterPrintEachDocumentWhole)
{
    ImpressoraSerialLenta serial;
    ImpressoraUmSocket rede;
    const struct {
        const char* nome;
        QString porta;
        std::function<QByteArray()> lido;
    } casos[] = {
        {"serial line read slowly", serial.porta(), [&] { return serial.lido(); }},
        {"network printer with one socket", rede.porta(), [&] { return rede.lido(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompt_->clear();
        perfilUmaFila(QStringLiteral("CAIXA"), c.porta);
        perfilUmaFila(QStringLiteral("DELIVERY"), c.porta);
        ASSERT_TRUE(EnviaTextoPOSAoLado(documentoLongo(QStringLiteral("PRECONTA")), QStringLiteral("CAIXA"), 1,
                                        QStringLiteral("Pré-conta de MESA 5")));
        ASSERT_TRUE(EnviaTextoPOSAoLado(documentoLongo(QStringLiteral("ENTREGA")), QStringLiteral("DELIVERY"), 1,
                                        QStringLiteral("Cupom da entrega 12")));
        ASSERT_TRUE(EnviaTextoPOSAoLado(documentoLongo(QStringLiteral("RECIBO")), QStringLiteral("CAIXA"), 1,
                                        QStringLiteral("Cód. Venda 7")));
        ASSERT_TRUE(AguardaImpressoesAoLado(60000));
        EXPECT_EQ(prompt_->texts(), QStringList{});
        EXPECT_TRUE(inteirosUmAposOOutro(c.lido(), {QStringLiteral("PRECONTA"), QStringLiteral("ENTREGA"),
                                                    QStringLiteral("RECIBO")}));
    }
    EXPECT_EQ(rede.recusadas(), 0);
}

// A device that takes a receipt's bytes and does not print them: a FIFO its reader keeps open
// and never reads, a serial ESC/POS printer that takes the bytes and never answers. The job is
// not counted printed: it is named as one that may not have printed.
TEST_F(UmaFila, ADeviceThatTakesTheBytesAndNeverPrintsIsNamedAsMaybeNotPrinted)
{
    const int esperaAntiga = escpos::PortaArquivo::esperaEscritaPadraoMs.exchange(1000);
    const int statusAntigo = escpos::PortaSerial::esperaStatusPadraoMs.exchange(500);
    const ScopeExit volta([&] {
        escpos::PortaArquivo::esperaEscritaPadraoMs = esperaAntiga;
        escpos::PortaSerial::esperaStatusPadraoMs = statusAntigo;
    });
    const QString fifo = pasta_.filePath(QStringLiteral("usb_lp0"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const int leitor = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    const ScopeExit fecha([leitor] { ::close(leitor); });
    test::PseudoTerminal pty;  // nobody reads nor answers on its other side

    const struct {
        const char* nome;
        QString porta;
        int modelo;
    } casos[] = {{"a FIFO never read", fifo, 0}, {"a serial printer that never answers", QString::fromStdString(pty.porta()), 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompt_->clear();
        perfilUmaFila(QStringLiteral("CAIXA"), c.porta, c.modelo);
        ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("CUPOM 41\r\n"), QStringLiteral("CAIXA"), 1,
                                        QStringLiteral("Cód. Venda 41")));
        ASSERT_TRUE(AguardaImpressoesAoLado(60000));
        const QStringList m = prompt_->texts();
        ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m[0].contains(QStringLiteral("não confirmou a impressão"))) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QStringLiteral("Pode não ter sido impresso na impressora CAIXA")))
            << m[0].toStdString();
        EXPECT_TRUE(m[0].endsWith(QStringLiteral(": Cód. Venda 41."))) << m[0].toStdString();
    }
}

// A printer that takes a long report slowly (4 KB at a time, with a pause longer than the bound
// a printer that takes nothing gets) is waited for while it keeps taking it: the report comes
// out whole and nothing is named.
TEST_F(UmaFila, ASlowPrinterThatKeepsTakingALongDocumentGetsItWhole)
{
    const int esperaAntiga = escpos::PortaArquivo::esperaEscritaPadraoMs.exchange(1000);
    const ScopeExit volta([&] { escpos::PortaArquivo::esperaEscritaPadraoMs = esperaAntiga; });
    const QString fifo = pasta_.filePath(QStringLiteral("lp_lenta"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const int leitor = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ::fcntl(leitor, F_SETPIPE_SZ, 4096);
    std::atomic<bool> parar{false};
    QByteArray lido;
    std::mutex mutexLido;
    std::thread impressora([&] {
        while (!parar) {
            char b[4096];
            const ssize_t n = ::read(leitor, b, sizeof b);
            if (n > 0) {
                std::lock_guard l(mutexLido);
                lido.append(b, n);
            }
            // longer than the bound of a printer that takes nothing, shorter than the one it
            // earns by the 4 KB it took
            std::this_thread::sleep_for(1500ms);
        }
    });
    const ScopeExit fim([&] {
        parar = true;
        impressora.join();
        ::close(leitor);
    });
    perfilUmaFila(QStringLiteral("CAIXA"), fifo, 0);
    const QString relatorio = documentoLongo(QStringLiteral("RELATORIO"), 300);  // ~16 KB
    ASSERT_TRUE(EnviaTextoPOSAoLado(relatorio, QStringLiteral("CAIXA"), 1, QStringLiteral("Relatório do caixa")));
    ASSERT_TRUE(AguardaImpressoesAoLado(120000));
    EXPECT_EQ(prompt_->texts(), QStringList{});
    std::lock_guard l(mutexLido);
    EXPECT_TRUE(inteirosUmAposOOutro(lido, {QStringLiteral("RELATORIO")}, 300));
}

// Last in this file: after it the program takes no more print jobs. Behind a FIFO nobody
// opens, a spooler whose lp never returns, a full pseudo-terminal and a network printer whose
// connection never completes, the end returns within its bound (a second, and a tenth for the
// cut waits), each job named once; a pre-bill printed during the end marks its table there.
TEST_F(UmaFila, TheEndCutsEveryPortsWaitAndNamesEachJobLeftOnce)
{
    const QString fifo = pasta_.filePath(QStringLiteral("sem_leitor"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString lp = pasta_.filePath(QStringLiteral("lp"));
    {
        QFile f(lp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexec sleep 600\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray caminhoAntigo = qgetenv("PATH");
    qputenv("PATH", pasta_.path().toLocal8Bit() + ":" + caminhoAntigo);
    const ScopeExit volta([&] { qputenv("PATH", caminhoAntigo); });
    perfilUmaFila(QStringLiteral("CAIXA"), fifo, 0);
    perfilUmaFila(QStringLiteral("DELIVERY"), QStringLiteral("CUPS:balcao"), 0);
    // a pre-bill its printer takes only once the end began: what follows it (its table marked)
    // runs at the end, here
    const QString balcao = pasta_.filePath(QStringLiteral("balcao"));
    ASSERT_EQ(::mkfifo(balcao.toLocal8Bit().constData(), 0600), 0);
    const int leitor = ::open(balcao.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    const ScopeExit fecha([leitor] { ::close(leitor); });
    perfilUmaFila(QStringLiteral("BALCAO"), balcao, 0);
    int marcada = 0;
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("PRE-CONTA 9\r\n"), QStringLiteral("BALCAO"), 1,
                                    QStringLiteral("Pré-conta de MESA 9"), [&marcada] { ++marcada; }));
    // a pseudo-terminal nobody reads, filled by a long report; a network printer whose
    // connection never completes (its queue of connections full)
    test::PseudoTerminal cheio;
    perfilUmaFila(QStringLiteral("BAR"), QString::fromStdString(cheio.porta()), 0);
    const int escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    ::listen(escuta, 0);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    std::vector<int> enchem;
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        enchem.push_back(c);
    }
    const ScopeExit fechaRede([&] {
        for (int c : enchem)
            ::close(c);
        ::close(escuta);
    });
    perfilUmaFila(QStringLiteral("AMBIENTE"), QStringLiteral("TCP:127.0.0.1:%1").arg(ntohs(endereco.sin_port)), 1);
    ASSERT_TRUE(EnviaTextoPOSAoLado(documentoLongo(QStringLiteral("RELATORIO"), 2000), QStringLiteral("BAR"), 1,
                                    QStringLiteral("Relatório do bar")));
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("SALAO\r\n"), QStringLiteral("AMBIENTE"), 1,
                                    QStringLiteral("Pedido do ambiente 4")));
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("CONTA\r\n"), QStringLiteral("CAIXA"), 1,
                                    QStringLiteral("Pré-conta de MESA 2")));
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("ENTREGA\r\n"), QStringLiteral("DELIVERY"), 1,
                                    QStringLiteral("Cupom da entrega 3")));
    const auto inicio = std::chrono::steady_clock::now();
    QByteArray lidoNoFim;
    QStringList naoImpressos = EncerraImpressoesAoLado(1000ms, [&] {
        char b[512];
        const ssize_t n = ::read(leitor, b, sizeof b);
        if (n > 0)
            lidoNoFim.append(b, n);
    });
    const auto levou = std::chrono::steady_clock::now() - inicio;
    naoImpressos.sort();
    EXPECT_EQ(naoImpressos, (QStringList{QStringLiteral("Cupom da entrega 3"), QStringLiteral("Pedido do ambiente 4"),
                                         QStringLiteral("Pré-conta de MESA 2"), QStringLiteral("Relatório do bar")}));
    // the stated bound: the end's second and the cut waits' tenth, far below the spooler's 30 s
    // and the FIFO's own bound
    EXPECT_LT(levou, 10s);
    EXPECT_EQ(ImpressoesAoLadoPendentes(), 0);
    EXPECT_TRUE(lidoNoFim.contains("PRE-CONTA 9"));
    EXPECT_EQ(marcada, 1) << "the pre-bill printed during the end marked its table";
}

}  // namespace
}  // namespace qvx
