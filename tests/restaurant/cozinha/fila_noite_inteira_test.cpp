// The print station through a whole evening: a modal screen left open over its timer holds
// no order back (the pass runs on its own thread, its end comes back as an event); a station
// stopped inside its claim holds back that order only; two stations on the same orders never
// deadlock; a printer that does not answer costs one wait a pass; and a phone's pre-bill to a
// printer that does not answer never freezes the window.
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <set>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fila_cozinha_fixture.h"
#include "platform/escpos/porta_tcp.h"
#include "passe_fila.h"
#include "platform/scope_guard.h"
#include "support/impressora_status.h"
#include "support/sessoes_servidor.h"

namespace qvx::teste {
namespace {

using namespace std::chrono_literals;
using Impressora = test::ImpressoraStatus;

std::string nomeDaThread()
{
    char nome[32] = {};
    pthread_getname_np(pthread_self(), nome, sizeof nome);
    return nome;
}

// Passes every message on to the test's prompt, noting whether the station's pass was over and
// its timer running again as each came up: a message box left open must hold no pass back.
class PromptDaEstacao final : public Prompt {
public:
    PromptDaEstacao(Prompt& seguinte, std::function<bool()> livre) : seguinte_(seguinte), livre_(std::move(livre)) {}
    void show(const QString& text, const QString& title, PromptIcon icon) override
    {
        livres.push_back(livre_());
        seguinte_.show(text, title, icon);
    }
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons, PromptAnswer padrao,
                     PromptIcon icon) override
    {
        return seguinte_.ask(text, title, buttons, padrao, icon);
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool secret) override
    {
        return seguinte_.input(title, label, initial, secret);
    }
    std::vector<bool> livres;

private:
    Prompt& seguinte_;
    std::function<bool()> livre_;
};

class FilaNoiteInteira : public FilaCozinhaTeste {
protected:
    void SetUp() override
    {
        FilaCozinhaTeste::SetUp();
        configura(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
        perfilEscPos(QStringLiteral("COZINHA"), impressora_.nomePorta());
    }

    // The sale's rows printed: "S" per item, in item order.
    static QString impressos(int venda)
    {
        return test::texto(QStringLiteral("select string_agg(ite_008, '' order by ite_001) from vendaitem "
                                          "where ven_001 = :v"),
                           {{QStringLiteral("v"), venda}});
    }
    static int naFila() { return test::inteiro(QStringLiteral("select count(*) from vendaitem where ite_008 = 'N'")); }

    Impressora impressora_;
};

TEST_F(FilaNoiteInteira, AModalScreenOpenAcrossThreeTicksHoldsNoOrderBack)
{
    for (int v = 1; v <= 3; ++v)
        venda(v, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);               // queued now; the next two while the screen is open
    impressora_.atrasoResposta(300ms);  // the printer takes a while: the screen opens mid-pass
    FilaCozinha fila(test::testConnection());
    QThread* const janela = QThread::currentThread();
    std::set<std::string> threadsDoPasse;
    bool passeNaJanela = false;
    fila.criaImpressora = [&] {
        threadsDoPasse.insert(nomeDaThread());
        passeNaJanela = passeNaJanela || QThread::currentThread() == janela;
        return std::make_unique<TQvxPosPrinter>();
    };
    QTimer estacao;  // the station's 15-second timer, its ticks given by hand
    estacao.setInterval(15000);

    QDialog tela;
    tela.setModal(true);
    bool abertaDuranteOPasse = false;
    int resultado = -1;
    bool fechada = false;
    int tique = 1;
    int reiniciosComATelaAberta = 0;
    int impressosComATelaAberta = 0;
    bool roteiroNaJanela = true;
    QTimer roteiro;  // what happens while the screen is open
    roteiro.setInterval(10);
    QObject::connect(&roteiro, &QTimer::timeout, [&] {
        roteiroNaJanela = roteiroNaJanela && QThread::currentThread() == janela;
        if (!tela.isVisible() || fila.passeEmCurso())
            return;
        reiniciosComATelaAberta += estacao.isActive();  // the pass ended: its timer runs again
        if (tique == 3) {
            impressosComATelaAberta = 3 - naFila();
            tela.done(0);
            return;
        }
        ++tique;
        item(tique, 1, 1, 2, 1);
        fila.TmImpMobileTimer(&estacao);
    });
    QTimer::singleShot(0, &tela, [&] {
        abertaDuranteOPasse = fila.passeEmCurso();
        roteiro.start();
        resultado = tela.exec();
        fechada = true;
    });
    QTimer limite;  // a screen the pass cannot get past is closed here, and the test fails
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] { tela.done(-1); });
    limite.start(20000);

    fila.TmImpMobileTimer(&estacao);  // the first tick; the pass starts beside the window
    EXPECT_TRUE(fila.passeEmCurso()) << "the tick returned at once";
    EXPECT_FALSE(estacao.isActive()) << "the timer stopped for the pass";
    while (!fechada)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(esperaFimDoPasse(fila));

    EXPECT_TRUE(abertaDuranteOPasse);
    EXPECT_EQ(resultado, 0) << "closed by the script, not by the time limit";
    EXPECT_EQ(impressosComATelaAberta, 3) << "every order printed while the screen stayed open";
    EXPECT_EQ(reiniciosComATelaAberta, 3) << "the timer started again at the end of each pass";
    for (int v = 1; v <= 3; ++v)
        EXPECT_EQ(estado(v), "1:NS:0") << v;
    EXPECT_EQ(impressora_.comBytes().size(), 3u);
    EXPECT_EQ(threadsDoPasse, std::set<std::string>{"fila_cozinha"}) << "the pass's own thread";
    EXPECT_FALSE(passeNaJanela);
    EXPECT_NE(nomeDaThread(), "fila_cozinha");
    EXPECT_TRUE(roteiroNaJanela) << "the screen and the ticks on the window's thread";
    EXPECT_EQ(mensagens(), QStringList{});
}

// Another station inside its claim: the rows of sale 1 locked by a transaction it left open,
// as a station frozen there (or a connection that went quiet) leaves them. Its claim lasts ten
// minutes, so that a pass that waited for it could not end within the test's limit.
constexpr const char* kTravaDaOutra =
    "update vendaitem set fila_reserva = gen_random_uuid(), fila_reserva_ate = clock_timestamp() + interval '10 min' "
    " where ven_001 = 1";

// The settings of a station whose sessions wait on a lock for as long as it is held (no lock
// time-out): a pass that waited on another's lock would then never end, where the usual
// time-out would end its wait within seconds and hide it.
db::ConnectionSettings semLimiteDeTrava()
{
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.lockTimeoutMs = 0;
    return s;
}

TEST_F(FilaNoiteInteira, AStationStoppedInsideItsClaimHoldsBackThatOrderOnly)
{
    for (const bool processoParado : {false, true}) {
        SCOPED_TRACE(processoParado ? "a station process stopped (SIGSTOP)" : "a connection left idle in its claim");
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        for (int v = 1; v <= 5; ++v) {
            venda(v, QStringLiteral("M"));
            item(v, 1, 1, 2, 1);
            item(v, 2, 2, 2, 1);
        }
        db::Connection parada;
        pid_t estacao = -1;
        int processoDaEstacao = 0;  // its session's backend
        const ScopeExit encerra([&] {  // a failed assertion leaves no stopped process behind
            if (estacao > 0) {
                ::kill(estacao, SIGKILL);
                ::waitpid(estacao, nullptr, 0);
            }
        });
        if (processoParado) {
            int pronto[2];
            ASSERT_EQ(::pipe(pronto), 0);
            estacao = ::fork();
            ASSERT_GE(estacao, 0);
            if (estacao == 0) {
                try {
                    db::Connection c;
                    c.open(test::testDatabaseSettings());
                    c.exec(QStringLiteral("begin"));
                    c.exec(QString::fromLatin1(kTravaDaOutra));
                    const int backend = c.serverProcess();
                    ::write(pronto[1], &backend, sizeof backend);
                    ::raise(SIGSTOP);
                } catch (...) {
                }
                ::_exit(0);
            }
            ASSERT_EQ(::read(pronto[0], &processoDaEstacao, sizeof processoDaEstacao), ssize_t(sizeof processoDaEstacao));
            ::close(pronto[0]);
            ::close(pronto[1]);
        } else {
            parada.open(test::testDatabaseSettings());
            parada.exec(QStringLiteral("begin"));
            parada.exec(QString::fromLatin1(kTravaDaOutra));
        }

        db::Connection daFila;
        daFila.open(semLimiteDeTrava());
        FilaCozinha fila(daFila);
        // the pass ends at all while the stopped station holds its rows and its claim: it did
        // not wait on them
        ASSERT_TRUE(passeAteOFim(fila, nullptr, 60000)) << "the other orders, no wait on the stopped one";
        EXPECT_EQ(impressos(1), "NN") << "held by the stopped station";
        for (int v = 2; v <= 5; ++v)
            EXPECT_EQ(impressos(v), "SS") << v;
        EXPECT_EQ(mensagens(), QStringList{}) << "no server text";

        // once it is gone, its order prints
        if (processoParado) {
            ::kill(estacao, SIGKILL);
            ::waitpid(estacao, nullptr, 0);
            estacao = -1;
            // its session ends when the server notices the connection closed
            ASSERT_TRUE(test::semSessao(processoDaEstacao));
        } else {
            parada.exec(QStringLiteral("rollback"));
        }
        ASSERT_TRUE(passeAteOFim(fila, nullptr, 15000));
        EXPECT_EQ(impressos(1), "SS");
        EXPECT_EQ(impressora_.comBytes().size(), 5u * (processoParado ? 2 : 1));
    }
}

TEST_F(FilaNoiteInteira, TwoStationsOnTheSameOrdersNeverDeadlockNorShowTheServersText)
{
    perfilEscPos(QStringLiteral("BAR"), impressora_.nomePorta());
    constexpr int kVendas = 6;
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        for (int v = 1; v <= kVendas; ++v) {
            venda(v, QStringLiteral("M"));
            for (int i = 1; i <= 4; ++i)
                item(v, i, i, i % 2 ? 2 : 3, 1);  // kitchen and bar rows interleaved
        }
        const ConfigFilaCozinha config = restaurante::LerConfigFilaCozinha();
        std::vector<std::string> erros(2);
        std::vector<std::thread> estacoes;
        for (int e = 0; e < 2; ++e)
            estacoes.emplace_back([&, e] {
                try {
                    db::Connection c;
                    c.open(test::testDatabaseSettings());
                    FilaCozinha fila(c);
                    for (int passe = 0; passe < 3; ++passe)
                        fila.ImprimePedidoProducao(config);
                } catch (const std::exception& ex) {
                    erros[size_t(e)] = ex.what();
                }
            });
        for (std::thread& t : estacoes)
            t.join();
        QCoreApplication::processEvents();  // the messages the stations posted
        EXPECT_EQ(erros, (std::vector<std::string>{"", ""}));
        EXPECT_EQ(mensagens(), QStringList{});
        EXPECT_EQ(naFila(), 0) << "every order printed by one of them";
        prompt_->clear();
    }
}

TEST_F(FilaNoiteInteira, AnOrderWhoseRowIsHeldElsewhereAtTheSendingWaitsSilentlyForALaterPass)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    item(1, 2, 2, 2, 1);
    db::Connection outra;
    outra.open(test::testDatabaseSettings());
    db::Connection daFila;
    daFila.open(semLimiteDeTrava());
    FilaCozinha fila(daFila);
    bool travada = false;
    fila.criaImpressora = [&] {  // claimed, not yet sent: another session takes a row's lock
        if (!travada) {
            outra.exec(QStringLiteral("begin"));
            outra.exec(QStringLiteral("select 1 from vendaitem where ven_001 = 1 and ite_001 = 2 for update"));
            travada = true;
        }
        return std::make_unique<TQvxPosPrinter>();
    };
    // held until the test lets go, with no lock time-out: a pass that waited would not end
    ASSERT_TRUE(passeAteOFim(fila)) << "a few short tries, no wait on the lock";
    EXPECT_EQ(mensagens(), QStringList{}) << "no server text, no message";
    EXPECT_EQ(impressora_.comBytes().size(), 0u) << "nothing sent of an order it could not take again";
    EXPECT_EQ(estado(1), "1:SN:1 2:SN:1");
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem where fila_reserva is not null")), 1)
        << "the claim given back but on the held row";

    outra.exec(QStringLiteral("rollback"));
    test::execSql(QStringLiteral("update vendaitem set fila_reserva_ate = clock_timestamp() - interval '1 second'"));
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(estado(1), "1:NS:0 2:NS:0");
    EXPECT_EQ(impressora_.comBytes().size(), 1u);
}

TEST_F(FilaNoiteInteira, APrinterThatNeitherAnswersNorClosesGetsEachTicketOnceAndTheQueueMoves)
{
    for (int v = 1; v <= 3; ++v) {
        venda(v, QStringLiteral("M"));
        item(v, 1, 1, 2, 1);
    }
    impressora_.modo(Impressora::Modo::Calada);
    FilaCozinha fila(test::testConnection());
    ASSERT_TRUE(passeAteOFim(fila, nullptr, 60000));
    // each ticket's bytes went out and its connection closed: none is sent again, none waits
    // for a later pass; the first one's answer was awaited, and once it did not come the pass's
    // next tickets went without asking
    EXPECT_TRUE(impressora_.esperaComBytes(3, 60000));
    impressora_.esperaSemNovidade(300ms, 10s);
    const auto trabalhos = impressora_.comBytes();
    ASSERT_EQ(trabalhos.size(), 3u);
    for (size_t i = 0; i < trabalhos.size(); ++i) {
        EXPECT_EQ(trabalhos[i].pedidoStatus.has_value(), i == 0) << i;
        EXPECT_TRUE(trabalhos[i].fechado.has_value());
    }
    EXPECT_EQ(naFila(), 0);
    EXPECT_EQ(fila.naoConfirmados().size(), 3);
}

TEST_F(FilaNoiteInteira, APhonesPreBillToAPrinterThatDoesNotAnswerNeverFreezesTheWindow)
{
    for (int v = 1; v <= 3; ++v)
        test::testConnection().exec(
            QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, "
                           "  imprimir_prefechamento_mobile) values (:v, 1, 'M', 21, 10 + :v, 4 + :v, true)"),
            {{QStringLiteral("v"), v}});
    perfilEscPos(QStringLiteral("CAIXA"), impressora_.nomePorta());
    impressora_.modo(Impressora::Modo::Calada);
    FilaCozinha fila(test::testConnection());
    QThread* const janela = QThread::currentThread();
    std::atomic<QThread*> threadDaImpressora{nullptr};
    fila.criaImpressora = [&] {
        threadDaImpressora = QThread::currentThread();
        return std::make_unique<TQvxPosPrinter>();
    };
    bool montadasNaJanela = true;
    fila.montaPreConta = [&](int venda) {
        montadasNaJanela = montadasNaJanela && QThread::currentThread() == janela;
        restaurante::PreContaMontada p;
        p.lugar = QStringLiteral("CAIXA");
        p.texto = QStringLiteral("PRE-CONTA %1\r\n").arg(venda);
        return p;
    };
    QTimer estacao;
    estacao.setInterval(15000);
    auto gravador = std::make_unique<PromptDaEstacao>(
        *prompt_, [&] { return estacao.isActive() && !fila.passeEmCurso(); });
    PromptDaEstacao* comoFicou = gravador.get();
    std::unique_ptr<Prompt> doTeste = setPrompt(std::move(gravador));
    const bool terminou = passeAteOFim(fila, &estacao);
    const std::vector<bool> livres = comoFicou->livres;
    setPrompt(std::move(doTeste));
    ASSERT_TRUE(terminou);

    EXPECT_EQ(livres, std::vector<bool>(3, true)) << "each message shown with the pass over and its timer running";
    EXPECT_TRUE(montadasNaJanela) << "the texts made where the window's forms are";
    ASSERT_NE(threadDaImpressora.load(), nullptr);
    EXPECT_NE(threadDaImpressora.load(), janela) << "the window never waits on the printer: the pass's thread does";
    // one connection, one wait for the three requests
    EXPECT_EQ(impressora_.comBytes().size(), 1u) << "a printer that just failed is not tried again in the same pass";
    // the first went out whole and is not sent again; the others wait, each with its reason
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(ven_001::text, ' ' order by ven_001) from venda "
                                         " where imprimir_prefechamento_mobile and prefechamento_mobile_falha like "
                                         "'%não respondeu%'")),
              "2 3");
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 3);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Impressão não confirmada da pré-conta pedida pelo celular para a venda 1")))
        << m[0].toStdString();

    impressora_.modo(Impressora::Modo::Responde);
    prompt_->clear();
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from venda where imprimir_prefechamento_mobile")), 0);
    EXPECT_EQ(impressora_.comBytes().size(), 3u) << "each pre-bill sent once";
}

}  // namespace
}  // namespace qvx::teste
