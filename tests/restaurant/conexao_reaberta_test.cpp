// A terminal's connection outlives its server: this binary's own PostgreSQL is stopped and
// started under it (fast shutdown, as a server restart does), and the terminal's next read,
// closing and kitchen pass run on a new connection in the same process; a unit of work cut
// by the restart writes nothing and says so; a server kept down gives the message on every
// action while the event loop goes on.
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>

#include "cozinha/fila_cozinha_fixture.h"
#include "cozinha/passe_fila.h"
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/trava_venda.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
#include "support/cluster_privado.h"
#include "support/fim_da_conexao.h"

namespace qvx::teste {
namespace {

using db::ConexaoPerdida;
using test::texto;

qvx::test::ClusterPrivado& cluster()
{
    static auto* c = new qvx::test::ClusterPrivado;  // gtest owns it once registered
    return *c;
}
// Before the first connection of the binary is made.
[[maybe_unused]] const bool kClusterPronto = (cluster(), true);

const QString kNadaGravado =
    QStringLiteral("A conexão com o banco de dados foi perdida; nada desta operação foi gravado. Tente novamente.");

db::Connection& principal() { return test::testConnection(); }

// The message of what `acao` threw, empty when it ran through.
QString erroDe(const std::function<void()>& acao)
{
    try {
        acao();
        return {};
    } catch (const std::exception& e) {
        return TextoDoErro(e);
    }
}

// While the backend `pid` waits on the lock this helper holds on `tabela` (in `modo`:
// "exclusive" stops the writes, "access exclusive" the reads too), `aoEsperar` runs on
// another connection; then the lock goes.
class AoEsperar {
public:
    AoEsperar(const QString& tabela, int pid, std::function<void(db::Connection&)> aoEsperar,
              const QString& modo = QStringLiteral("access exclusive"))
        : thread_([this, tabela, pid, aoEsperar, modo] {
              db::Connection bloqueio;
              bloqueio.open(test::testDatabaseSettings());
              auto tx = std::make_unique<db::Transaction>(bloqueio);
              bloqueio.exec(QStringLiteral("lock table %1 in %2 mode").arg(tabela, modo));
              pronto_ = true;
              db::Connection observa;
              observa.open(test::testDatabaseSettings());
              for (int i = 0; i < 1500; ++i) {
                  if (test::esperando(observa, {pid}) > 0) {
                      aconteceu_ = true;
                      try {
                          aoEsperar(observa);
                      } catch (const std::exception&) {
                          // the server went down under the helpers as well
                      }
                      break;
                  }
                  QThread::msleep(10);
              }
              try {
                  tx->commit();
              } catch (const std::exception&) {
              }
          })
    {
        while (!pronto_)
            QThread::msleep(5);
    }
    ~AoEsperar() { fim(); }
    bool fim()
    {
        if (thread_.joinable())
            thread_.join();
        return aconteceu_;
    }

private:
    std::atomic<bool> pronto_{false};
    std::atomic<bool> aconteceu_{false};
    std::thread thread_;
};

int pid() { return principal().serverProcess(); }

class ConexaoReaberta : public fechamento::test::FechamentoFixture {
protected:
    static QString rastro(int venda)
    {
        return texto(QStringLiteral("select concat_ws('|', (select count(*) from encerravenda where ven_001 = :v), "
                                    " (select count(*) from caixaitem where id_venda = :v), "
                                    " (select sit_001 from venda where ven_001 = :v))"),
                     {{QStringLiteral("v"), venda}});
    }
    // A cash sale of one product closed on the closing screen; its prompts.
    QStringList fecha(int venda)
    {
        prompt_->clear();
        tag_ = -1;
        // as the program's event delivery shows what escapes a screen
        const bool correu = ExecutaProtegido([&] {
            auto f = abre(venda);
            if (!f)
                throw std::runtime_error("não abriu");
            fechamento::test::pagamento(*f, 0, fechamento::test::kDinheiro, 100);
            f->Confirma();
            tag_ = f->Tag();
        });
        if (!correu)
            tag_ = 0;
        return prompt_->texts();
    }
    int tag_ = -1;
};

TEST_F(ConexaoReaberta, ReadsClosingsPreparedStatementsAndTheSaleLockOnTheNewSession)
{
    using fechamento::test::novaVenda;
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    const QString sql = QStringLiteral("select count(*) from vendaitem where ven_001 = :v");
    EXPECT_EQ(principal().execPrepared(sql, {{QStringLiteral("v"), venda}}).value(0, 0).toInt(), 1);
    const int antes = pid();
    const quint64 reaberturas = principal().reopenings();
    auto trava = std::make_unique<fechamento::TravaVenda>(venda, 1);

    cluster().reinicia();

    // the next read, a prepared one, runs on a new session without a new process
    EXPECT_EQ(principal().execPrepared(sql, {{QStringLiteral("v"), venda}}).value(0, 0).toInt(), 1);
    EXPECT_NE(pid(), antes);
    EXPECT_EQ(principal().reopenings(), reaberturas + 1);
    // the sale's closing lock was taken again on the new session: another terminal is kept out
    {
        db::Connection outro;
        outro.open(test::testDatabaseSettings());
        EXPECT_FALSE(outro.exec(QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:1'), :v)"),
                                {{QStringLiteral("v"), venda}})
                         .value(0, 0)
                         .toBool());
        trava.reset();
        EXPECT_TRUE(outro.exec(QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:1'), :v)"),
                               {{QStringLiteral("v"), venda}})
                        .value(0, 0)
                        .toBool());
    }
    EXPECT_EQ(fecha(venda), QStringList{});
    EXPECT_EQ(tag_, 1);
    EXPECT_EQ(rastro(venda), "1|1|1");
}

TEST_F(ConexaoReaberta, AClosingCutByTheRestartWritesNothingAndTheNextOneCloses)
{
    using fechamento::test::novaVenda;
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    principal().exec(QStringLiteral("select 1"));
    {
        // the closing's transaction is under way (it waits on the cash lines) when the server restarts
        AoEsperar corte(
            QStringLiteral("caixaitem"), pid(), [](db::Connection&) { cluster().reinicia(); },
            QStringLiteral("exclusive"));
        const QStringList m = fecha(venda);
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].endsWith(kNadaGravado)) << m[0].toStdString();
        EXPECT_TRUE(corte.fim());
    }
    EXPECT_EQ(tag_, 0);
    EXPECT_EQ(rastro(venda), "0|0|0");
    EXPECT_EQ(fecha(venda), QStringList{});
    EXPECT_EQ(tag_, 1);
    EXPECT_EQ(rastro(venda), "1|1|1");
}

TEST_F(ConexaoReaberta, AReadWhoseAnswerWasLostRunsAgainAndAWriteIsNeverRunTwice)
{
    test::execSql(QStringLiteral("drop table if exists contagem; create table contagem (n integer); "
                           "insert into contagem values (0)"));
    {
        AoEsperar corte(QStringLiteral("contagem"), pid(), [p = pid()](db::Connection& c) {
            c.exec(QStringLiteral("select pg_terminate_backend(:p)"), {{QStringLiteral("p"), p}});
        });
        EXPECT_EQ(principal().exec(QStringLiteral("select n from contagem")).value(0, 0).toInt(), 0);
        EXPECT_TRUE(corte.fim());
    }
    {
        AoEsperar corte(QStringLiteral("contagem"), pid(), [p = pid()](db::Connection& c) {
            c.exec(QStringLiteral("select pg_terminate_backend(:p)"), {{QStringLiteral("p"), p}});
        });
        bool talvez = false;
        try {
            principal().exec(QStringLiteral("update contagem set n = n + 1"));
        } catch (const ConexaoPerdida& e) {
            talvez = e.talvezGravada();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Confira"))) << e.message().toStdString();
        }
        EXPECT_TRUE(talvez);
        EXPECT_TRUE(corte.fim());
    }
    // never run again: the write the server never finished is not there, and not twice either
    EXPECT_EQ(principal().exec(QStringLiteral("select n from contagem")).value(0, 0).toInt(), 0);
}

TEST_F(ConexaoReaberta, AServerKeptDownGivesTheMessageOnEveryActionAndTheLoopGoesOn)
{
    using fechamento::test::novaVenda;
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    cluster().para();
    int voltas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++voltas; });
    relogio.start(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(erroDe([] { principal().exec(QStringLiteral("select 1")); }), kNadaGravado);
        EXPECT_EQ(erroDe([] { db::Transaction tx(principal()); }), kNadaGravado);
        EXPECT_EQ(fecha(venda), QStringList{kNadaGravado});
        QCoreApplication::processEvents();
        QThread::msleep(2);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(voltas, 0);
    cluster().inicia();
    EXPECT_EQ(fecha(venda), QStringList{});
    EXPECT_EQ(tag_, 1);
}

class FilaReaberta : public FilaCozinhaTeste {};

TEST_F(FilaReaberta, TheKitchenPassPrintsTheQueuedOrdersAfterTheRestart)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 2);
    configura(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
    FilaCozinha fila(principal());
    cluster().reinicia();
    prompt_->clear();
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(tickets(cozinha()), 1);
    EXPECT_EQ(estado(1), "1:NS:0");

    // and again, after a restart that came while the pass was idle
    item(1, 2, 2, 2, 1);
    cluster().reinicia();
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(tickets(cozinha()), 2);
    EXPECT_EQ(estado(1), "1:NS:0 2:NS:0");
}

}  // namespace
}  // namespace qvx::teste
