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

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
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

}  // namespace
}  // namespace qvx
