// The server's name resolved within the open's and the reopen's bound, beside the caller: a
// resolver that is slow or stops answering holds no statement beyond that bound, the last
// addresses found keep the terminal working, the silence check resolves nothing (it uses its
// connection's own address), and a name that cannot be found is told as such.
//
// The resolver here is the program's own seam (setNameResolver): the system's reads the
// machine's resolver configuration, which a test may not rewrite on a shared machine, so a
// local stand-in could not be put in its way. This one answers as the system's does (numeric
// addresses, EAI_NONAME for an unknown name), at once, or only when the test lets it go.

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <thread>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
#include "support/escuta_local.h"
#include "support/test_database.h"

namespace qvx {
namespace {

// A resolver that knows one name as 127.0.0.1; while held it answers nobody until let go.
class ResolvedorDeTeste {
public:
    explicit ResolvedorDeTeste(std::string nome) : nome_(std::move(nome))
    {
        db::setNameResolver([this](const std::string& n, std::vector<std::string>* enderecos) {
            ++perguntas_;
            std::unique_lock espera(m_);
            ++esperando_;
            livre_.wait(espera, [&] { return !preso_; });
            --esperando_;
            if (n != nome_)
                return EAI_NONAME;
            enderecos->push_back("127.0.0.1");
            return 0;
        });
    }
    ~ResolvedorDeTeste()
    {
        solta();
        // the resolutions still under way end before this goes (they call into it)
        for (int i = 0; i < 6000 && esperandoAgora() > 0; ++i)
            QThread::msleep(10);
        db::setNameResolver({});
    }
    void prende()
    {
        const std::lock_guard g(m_);
        preso_ = true;
    }
    void solta()
    {
        {
            const std::lock_guard g(m_);
            preso_ = false;
        }
        livre_.notify_all();
    }
    int perguntas() const { return perguntas_; }
    int esperandoAgora()
    {
        const std::lock_guard g(m_);
        return esperando_;
    }

private:
    std::string nome_;
    std::mutex m_;
    std::condition_variable livre_;
    bool preso_ = false;
    int esperando_ = 0;
    std::atomic<int> perguntas_{0};
};

QString erroDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        return TextoDoErro(e);
    }
    return {};
}

db::ConnectionSettings pelo(const QString& nome)
{
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.host = nome;
    s.reopenTimeoutSeconds = 1;
    s.connectTimeoutSeconds = 1;
    s.reopenPauseMs = 300;
    return s;
}

// Ends the session of `c` from outside, as a server restart or an administrator does, and
// waits until the server says it is gone.
void encerraSessao(db::Connection& c)
{
    const int p = c.serverProcess();
    test::testConnection().exec(QStringLiteral("select pg_terminate_backend(:p, 5000)"), {{QStringLiteral("p"), p}});
}

TEST(ResolvedorDoServidor, aStoppedResolverHoldsNoReopenAndTheLastAddressKeepsTheTerminalWorking)
{
    ResolvedorDeTeste resolvedor("servidor-da-loja");
    db::Connection terminal;
    terminal.open(pelo(QStringLiteral("servidor-da-loja")));
    EXPECT_EQ(resolvedor.perguntas(), 1);

    // the resolver stops answering; the session ends, and the next statement opens a new one
    resolvedor.prende();
    encerraSessao(terminal);
    EXPECT_EQ(erroDe([&] { EXPECT_EQ(terminal.exec(QStringLiteral("select 7")).value(0, 0).toInt(), 7); }), QString());
    EXPECT_EQ(resolvedor.perguntas(), 2) << "the name was asked again";
    EXPECT_EQ(resolvedor.esperandoAgora(), 1)
        << "and the statement ran on the last address without the resolver's answer";
    EXPECT_GE(terminal.reopenings(), 1u);

    // a statement that outlasts the quiet bound is asked about at its own address: no name asked
    terminal.setSilenceBounds(300, 5000);
    const int antes = resolvedor.perguntas();
    EXPECT_EQ(erroDe([&] { terminal.exec(QStringLiteral("select pg_sleep(1)")); }), QString());
    EXPECT_GE(terminal.silenceChecks(), 1u);
    EXPECT_EQ(resolvedor.perguntas(), antes) << "the silence check resolved nothing";
}

TEST(ResolvedorDoServidor, aNameNotFoundOrNotAnsweredIsToldAsTheName)
{
    ResolvedorDeTeste resolvedor("outro-servidor");
    struct Caso {
        const char* nome;
        bool preso;
        QString mensagem;
    } casos[] = {
        {"caixa-central", false,
         QStringLiteral("O nome do servidor \"caixa-central\" não foi encontrado na rede; nada desta operação foi "
                        "gravado. Confira o nome do servidor ou use o seu endereço IP.")},
        {"caixa-do-fundo", true,
         QStringLiteral("O serviço de nomes da rede não respondeu ao procurar o servidor \"caixa-do-fundo\"; nada "
                        "desta operação foi gravado. Tente novamente ou use o endereço IP do servidor.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.preso)
            resolvedor.prende();
        db::Connection terminal;
        EXPECT_EQ(erroDe([&] { terminal.open(pelo(QString::fromLatin1(c.nome))); }), c.mensagem);
        EXPECT_FALSE(terminal.isOpen());
        if (c.preso) {
            EXPECT_EQ(resolvedor.esperandoAgora(), 1) << "told within the bound, the resolver still not answering";
            resolvedor.solta();
        }
    }
}

// One terminal's connection forwarded to the test server; then, told to, it stops forwarding
// (the server silent to it, the kernel still acknowledging) and takes no new connection: its
// listening queue is full, so a new connect's TCP handshake never completes, as towards a
// machine that is gone.
class PonteQueCala {
public:
    explicit PonteQueCala(std::string socketServidor) : destino_(std::move(socketServidor))
    {
        escuta_ = test::escutaLocal(porta_);
        ::listen(escuta_, 0);  // one connection waiting fills the queue
        ponte_ = std::thread([this] { serve(); });
    }
    ~PonteQueCala()
    {
        fim_ = true;
        ponte_.join();
        for (int fd : {escuta_, cheia_})
            if (fd >= 0)
                ::close(fd);
    }
    int porta() const { return porta_; }
    void cala()
    {
        calada_ = true;
        // a connection the bridge never accepts: the queue is full from now on
        cheia_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(porta_);
        ::connect(cheia_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

private:
    void serve()
    {
        int cliente = -1;
        while (!fim_ && cliente < 0) {
            pollfd p{escuta_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                cliente = ::accept(escuta_, nullptr, nullptr);
        }
        const int servidor = cliente >= 0 ? test::conectaSocketUnix(destino_) : -1;
        char buf[8192];
        while (!fim_ && servidor >= 0) {
            if (calada_) {
                ::usleep(20000);
                continue;
            }
            pollfd p[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    fim_ = true;
                    break;
                }
                (void)!::write(i == 0 ? servidor : cliente, buf, size_t(n));
            }
        }
        for (int fd : {cliente, servidor})
            if (fd >= 0)
                ::close(fd);
    }

    std::string destino_;
    int porta_ = 0;
    int escuta_ = -1;
    int cheia_ = -1;
    std::atomic<bool> fim_{false};
    std::atomic<bool> calada_{false};
    std::thread ponte_;
};

// The silence check's own connect whose handshake never completes is evidence of a machine
// gone: it ends at the reopen's bound. The check's own bound here is ten minutes, so a check
// that waited it out would be plain.
TEST(ChecagemDeSilencio, aCheckWhoseConnectNeverCompletesEndsAtTheReopensBound)
{
    const db::ConnectionSettings base = test::testDatabaseSettings();
    PonteQueCala ponte(QStringLiteral("%1/.s.PGSQL.%2").arg(base.host).arg(base.port).toStdString());
    db::ConnectionSettings s = base;
    s.host = QStringLiteral("127.0.0.1");
    s.port = ponte.porta();
    s.silentAfterMs = 300;
    s.silenceCheckMs = 600000;
    s.reopenTimeoutSeconds = 1;
    db::Connection terminal;
    terminal.open(s);
    ponte.cala();
    EXPECT_EQ(erroDe([&] { terminal.exec(QStringLiteral("select 1")); }), db::ServidorInacessivel(false).message());
    EXPECT_EQ(terminal.silenceChecks(), 1u);
}

}  // namespace
}  // namespace qvx
