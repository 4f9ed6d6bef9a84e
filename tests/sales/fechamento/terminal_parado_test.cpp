// A till hung while it holds a sale's closing: a real process, another till on its own
// connection, writes the closing for an NFC-e and is stopped (SIGSTOP) with the lock held,
// outside a transaction, its session alive on the server. Another terminal's try is answered
// at once with the name of the till that holds the sale (one round trip for the try, one for
// the question: no wait is ever entered); once the holder's session has shown no progress for
// the lease's bound, the next try ends that session and the recovery undoes the closing, and
// the sale is closed once here. The till, resumed, finds its session gone and writes nothing
// more on the sale. A holder working on a statement is never taken, however long it works.
//
// The server also watches each till's connection with the program's short keepalive, so a till
// whose machine or cable is gone loses its session, and the lock, within about 9 s; on one
// machine a stopped process's kernel still answers keepalives, which is why the lease exists.

#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/environment.h"
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/db/connection.h"
#include "support/emissor_falso.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::texto;

// The lease's bound for these tests, short so the test need not wait the program's minute;
// while the test looks at a holder within the bound, the bound is an hour, so that a slow
// machine cannot carry the holder past it.
constexpr std::chrono::milliseconds kPrazo{1500};
constexpr std::chrono::milliseconds kPrazoLongo{3600 * 1000};

// What the stopped till's process ended with.
constexpr int kNadaMaisGravado = 70;  // its next statement refused: VendaTomada
constexpr int kConcluiu = 0;           // it went on and closed the sale: the fault

DadosFechamento fechamentoEmDinheiro(int venda, const QString& rota)
{
    DadosFechamento d;
    d.id_venda = venda;
    d.id_caixa = 1;
    d.rota = rota;
    d.valor_venda = 100;
    d.linhas[0] = LinhaPagamento{kDinheiro, 100, true, false};
    d.formasConferidas = {FormaConferida{kDinheiro, false, true}};
    return d;
}

// Another till, a process of its own on its own TCP connection, named CAIXA02: it takes the
// sale's closing, writes it for an NFC-e and tells `pronto`; then, once `segue` says so (after
// it was stopped and resumed), it goes on as the closing would after its document.
pid_t tilQueFecha(int venda, int pronto, int segue)
{
    const db::ConnectionSettings s = qvx::test::testDatabaseSettings();
    const pid_t filho = ::fork();
    if (filho != 0)
        return filho;
    int codigo = 90;
    try {
        environment::setComputerName(QStringLiteral("CAIXA02"));
        db::ConnectionSettings tcp = s;
        tcp.host = QStringLiteral("127.0.0.1");
        static db::Connection propria;
        propria.open(tcp);
        db::setMainConnection(&propria);
        const TravaVenda trava(venda, 1);
        GravaFechamento(fechamentoEmDinheiro(venda, kRotaNfce));
        (void)!::write(pronto, "1", 1);
        char c = 0;
        (void)!::read(segue, &c, 1);
        ConcluiFechamento(venda, 100, 0, 0);
        codigo = kConcluiu;
    } catch (const VendaTomada& e) {
        codigo = e.terminal() == QStringLiteral("CAIXA01") ? kNadaMaisGravado : 71;
    } catch (const VendaJaEncerrada&) {
        codigo = 81;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "til: %s\n", e.what());
        codigo = 91;
    }
    ::_exit(codigo);
}

// The time left on the server's keepalive timer of its socket towards `portaCliente`, in
// seconds (negative when it has none).
double keepaliveDoServidor(int portaServidor, int portaCliente)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-tnoH"), QStringLiteral("state"), QStringLiteral("established"),
                                    QStringLiteral("( sport = :%1 and dport = :%2 )").arg(portaServidor).arg(portaCliente)});
    if (!ss.waitForFinished(10000))
        return -1;
    static const QRegularExpression timer(QStringLiteral("timer:\\(keepalive,([0-9.]+)(ms|sec|min)"));
    const QByteArray saida = ss.readAllStandardOutput();
    const QRegularExpressionMatch m = timer.match(QString::fromLatin1(saida));
    if (!m.hasMatch())
        return -1;
    const double valor = m.captured(1).toDouble();
    return m.captured(2) == QStringLiteral("ms") ? valor / 1000 : m.captured(2) == QStringLiteral("min") ? valor * 60 : valor;
}

// Waits (give-up a minute) until the server says of session `pid` that `condicao` holds
// (an SQL condition on pg_stat_activity `a`).
bool servidorDiz(int pid, const QString& condicao)
{
    for (int i = 0; i < 1200; ++i) {
        if (qvx::test::testConnection()
                .exec(QStringLiteral("select count(*) from pg_stat_activity a where a.pid = :p and (%1)").arg(condicao),
                      {{QStringLiteral("p"), pid}})
                .value(0, 0)
                .toInt() > 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString semProgressoHa(std::chrono::milliseconds prazo)
{
    return QStringLiteral("a.state <> 'active' and clock_timestamp() - a.state_change > %1 * interval '1 millisecond'")
        .arg(prazo.count());
}

// A child process killed and reaped however the test ends, so none is left stopped.
class FilhoDoTeste {
public:
    explicit FilhoDoTeste(pid_t pid) : pid_(pid) {}
    ~FilhoDoTeste()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    FilhoDoTeste(const FilhoDoTeste&) = delete;
    FilhoDoTeste& operator=(const FilhoDoTeste&) = delete;
    void colhido() { pid_ = -1; }

private:
    pid_t pid_;
};

int donoDaTrava(int venda)
{
    const db::Result r = qvx::test::testConnection().exec(
        QStringLiteral("select l.pid from pg_locks l where l.locktype = 'advisory' and l.granted "
                       "and l.database = (select oid from pg_database where datname = current_database()) "
                       "and l.objid = :venda::oid and l.pid <> pg_backend_pid()"),
        {{QStringLiteral("venda"), venda}});
    return r.rowCount() == 1 ? r.value(0, 0).toInt() : 0;
}

class TerminalParado : public FechamentoFixture {
protected:
    void SetUp() override
    {
        FechamentoFixture::SetUp();
        environment::setComputerName(QStringLiteral("CAIXA01"));
        TravaVenda::definePrazoSemProgresso(kPrazo);
    }
    void TearDown() override { TravaVenda::definePrazoSemProgresso(TravaVenda::kSemProgresso); }

    static QString rastro(int venda)
    {
        return texto("select concat_ws('|', (select count(*) from encerravenda where ven_001 = :v),"
                     " (select count(*) from caixaitem where id_venda = :v), (select sit_001 from venda where ven_001 = :v),"
                     " (select count(*) from movimentoestoque where id_venda = :v))",
                     {{"v", venda}});
    }

    RegistroEmissor emissor_;
    EmissorRegistrado registrado_{kRotaNfce, emissor_};
};

// The routes that want a sale a hung till holds: the PDV's closing window, and the recovery
// every other closing begins with (the table's, tab's, counter's and delivery's
// GravaFechamentoMesa, under the same lock), then a closing of its own.
enum class Rota { TelaDoPdv, Recuperacao };

TEST_F(TerminalParado, aHungTillIsNamedAtOnceLosesTheSaleAfterTheBoundAndWritesNothingMoreOnIt)
{
    for (const Rota rota : {Rota::TelaDoPdv, Rota::Recuperacao}) {
        SCOPED_TRACE(rota == Rota::TelaDoPdv ? "the PDV's closing window" : "the recovery");
        prompt_->clear();
        TravaVenda::definePrazoSemProgresso(kPrazoLongo);
        const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
        int pronto[2], segue[2];
        ASSERT_EQ(::pipe(pronto), 0);
        ASSERT_EQ(::pipe(segue), 0);
        const pid_t til = tilQueFecha(venda, pronto[1], segue[0]);
        ASSERT_GT(til, 0);
        FilhoDoTeste filho(til);
        char c = 0;
        ASSERT_EQ(::read(pronto[0], &c, 1), 1) << "the other till wrote the closing under the lock";
        ASSERT_EQ(::kill(til, SIGSTOP), 0);
        int estado = 0;
        ASSERT_EQ(::waitpid(til, &estado, WUNTRACED), til);
        ASSERT_TRUE(WIFSTOPPED(estado));
        const int sessaoDoTil = donoDaTrava(venda);
        ASSERT_GT(sessaoDoTil, 0);

        if (rota == Rota::TelaDoPdv) {
            // the server watches the till's connection from its side (the last answer's
            // acknowledgement may still be on its way: its retransmission timer shows until it
            // lands, then the keepalive's)
            const db::Result porta = qvx::test::testConnection().exec(
                QStringLiteral("select client_port from pg_stat_activity where pid = :p"),
                {{QStringLiteral("p"), sessaoDoTil}});
            double resta = -1;
            for (int i = 0; i < 600 && resta < 0; ++i) {
                resta = keepaliveDoServidor(qvx::test::testDatabaseSettings().port, porta.value(0, 0).toInt());
                if (resta < 0)
                    QThread::msleep(100);
            }
            EXPECT_GE(resta, 0) << "the server watches the till's connection";
            EXPECT_LE(resta, 3.5) << "with the program's 3-s idle, not the system's two hours";
        }

        // Within the bound: refused at once, named; the try and the question, nothing more.
        db::Connection& aqui = db::mainConnection();
        QList<QByteArray> enviados;
        aqui.recordStatements(&enviados);
        try {
            const TravaVenda tentativa(venda, 1);
            ADD_FAILURE() << "the sale was taken while the stopped till holds it within the bound";
        } catch (const VendaEmFinalizacao& e) {
            EXPECT_EQ(e.terminal(), QStringLiteral("CAIXA02"));
            EXPECT_STREQ(e.what(), "Esta venda está sendo finalizada no terminal CAIXA02.");
        }
        aqui.recordStatements(nullptr);
        enviados.removeIf([](const QByteArray& e) { return e.startsWith("prepare: "); });
        EXPECT_EQ(enviados.size(), 2) << "no wait entered: one try and one question";

        const auto emite = [&](EmissorFiscal& emissor, const QString&) { return emissor.Autorizar(venda, 1, false); };
        std::unique_ptr<TfrmPDVFechamento> tela;
        if (rota == Rota::TelaDoPdv) {
            tela = abre(venda);
            pagamento(*tela, 0, kDinheiro, 100);
            tela->Confirma();
            EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Esta venda está sendo finalizada no terminal CAIXA02.")});
            EXPECT_EQ(tela->Tag(), 0);
            EXPECT_TRUE(tela->btConfirma->isEnabled());
        } else {
            EXPECT_THROW(retomaFechamentoPendente(venda, emite), VendaEmFinalizacao);
        }
        EXPECT_EQ(rastro(venda), "1|1|0|0") << "the till's closing stands as it left it";

        // Past the bound (the server's own word that the session did nothing for it), the next
        // try takes the sale: the till's session is ended and the closing, whose document was
        // never sent, undone by the recovery; then the sale closes here once.
        TravaVenda::definePrazoSemProgresso(kPrazo);
        ASSERT_TRUE(servidorDiz(sessaoDoTil, semProgressoHa(kPrazo)));
        if (rota == Rota::TelaDoPdv) {
            prompt_->clear();
            tela->Confirma();
            EXPECT_EQ(prompt_->texts(), QStringList{});
            EXPECT_EQ(tela->Tag(), 1);
        } else {
            const RetomadaFechamento r = retomaFechamentoPendente(venda, emite);
            EXPECT_EQ(r.desfecho, DesfechoRetomada::Desfeita);
            EXPECT_EQ(rastro(venda), "0|0|0|0");
            const TravaVenda trava(venda, 1);
            db::Transaction t(aqui);
            GravaFechamento(fechamentoEmDinheiro(venda, kRotaNaoFiscal));
            ConcluiFechamento(venda, 100, 0, 0);
            t.commit();
        }
        EXPECT_EQ(donoDaTrava(venda), 0);
        EXPECT_EQ(texto("select count(*) from pg_stat_activity where pid = :p", {{"p", sessaoDoTil}}), "0")
            << "the till's session was ended";
        EXPECT_EQ(rastro(venda), "1|1|1|1");

        // The till resumed: it would complete its closing, and writes nothing.
        ASSERT_EQ(::kill(til, SIGCONT), 0);
        (void)!::write(segue[1], "1", 1);
        ASSERT_EQ(::waitpid(til, &estado, 0), til);
        filho.colhido();
        ASSERT_TRUE(WIFEXITED(estado));
        EXPECT_EQ(WEXITSTATUS(estado), kNadaMaisGravado);
        EXPECT_EQ(rastro(venda), "1|1|1|1") << "nothing doubled";
        EXPECT_EQ(emissor_.documentos, 0);
        EXPECT_EQ(texto("select count(*) from trava_venda_tomada"), "0") << "the mark was read and removed";
        for (int fd : {pronto[0], pronto[1], segue[0], segue[1]})
            ::close(fd);
    }
}

TEST_F(TerminalParado, aHolderWorkingOnAStatementPastTheBoundKeepsTheSale)
{
    const int venda = novaVenda(TipoVenda::Pdv, {{4, 1, 100}});
    db::Connection outro;
    outro.open(qvx::test::testDatabaseSettings());
    ASSERT_TRUE(outro.exec(QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:1'), :v)"),
                           {{QStringLiteral("v"), venda}})
                    .value(0, 0)
                    .toBool());
    const int sessao = outro.serverProcess();
    std::thread longa([&] { outro.exec(QStringLiteral("select pg_sleep(%1)").arg(3 * kPrazo.count() / 1000.0)); });
    const bool trabalhando = servidorDiz(
        sessao, QStringLiteral("a.state = 'active' and clock_timestamp() - a.state_change > %1 * interval '1 millisecond'")
                    .arg(kPrazo.count()));
    EXPECT_TRUE(trabalhando);
    if (trabalhando) {
        EXPECT_THROW(TravaVenda(venda, 1), VendaEmFinalizacao);
    }
    longa.join();
    EXPECT_EQ(texto("select count(*) from pg_stat_activity where pid = :p", {{"p", sessao}}), "1")
        << "its session was kept";
    EXPECT_EQ(texto("select count(*) from trava_venda_tomada"), "0") << "and no mark left for it";
}

}  // namespace
}  // namespace qvx::fechamento::test
