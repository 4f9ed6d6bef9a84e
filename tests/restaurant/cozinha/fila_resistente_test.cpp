// The print station against printers and stations that misbehave: a network printer that
// keeps its connection open and answers the status request (each job ends at its answer, the
// pass off the window's thread), one that resets instead of answering; a claim whose holder was killed or froze;
// a claim taken by another station between the claim and the bytes or between the bytes and
// the marking; and a mobile pre-bill request with no printer to print it.
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/escpos/porta_tcp.h"

#include "fila_cozinha_fixture.h"
#include "passe_fila.h"
#include "support/impressora_status.h"
#include "support/sessoes_servidor.h"

namespace qvx::teste {
namespace {

using namespace std::chrono_literals;
using Impressora = test::ImpressoraStatus;

class FilaResistente : public FilaCozinhaTeste {
protected:
    void SetUp() override
    {
        FilaCozinhaTeste::SetUp();
        configura(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
        perfilEscPos(QStringLiteral("COZINHA"), impressora_.nomePorta());
    }

    // Another station's claim on a sale's rows, on its own session.
    static void reservaDeOutra(db::Connection& outra, int venda, const QString& dura)
    {
        outra.exec(QStringLiteral("update vendaitem set fila_reserva = gen_random_uuid(), "
                                  "  fila_reserva_ate = clock_timestamp() + :dura::interval, "
                                  "  fila_reserva_pid = pg_backend_pid(), fila_reserva_sessao = "
                                  "  (select backend_start from pg_stat_activity where pid = pg_backend_pid()) "
                                  "where ven_001 = :v"),
                   {{QStringLiteral("v"), venda}, {QStringLiteral("dura"), dura}});
    }

    Impressora impressora_;
};

TEST_F(FilaResistente, EachJobEndsAtThePrintersAnswerAndThePassRunsBesideTheWindow)
{
    GravaIntegerConfig(QStringLiteral("edQtdeViasProducao"), 2, settings::caminhoConfiguracaoTerminal());
    for (int v = 1; v <= 2; ++v) {
        venda(v, QStringLiteral("M"));
        item(v, 1, 1, 2, 1);
    }
    impressora_.atrasoResposta(150ms);  // a printer printing: the pass lasts a while
    const EsperasDaPortaLongas longas;  // a job that waited for a close would wait a minute
    FilaCozinha fila(test::testConnection());
    QThread* threadDoPasse = nullptr;
    fila.criaImpressora = [&] {
        threadDoPasse = QThread::currentThread();
        return std::make_unique<TQvxPosPrinter>();
    };
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    relogio.start(5);
    QElapsedTimer passe;
    passe.start();
    ASSERT_TRUE(passeAteOFim(fila));
    const qint64 ms = passe.elapsed();

    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(estado(1), "1:NS:0");
    EXPECT_EQ(estado(2), "1:NS:0");
    ASSERT_NE(threadDoPasse, nullptr);
    EXPECT_NE(threadDoPasse, QThread::currentThread()) << "the pass ran off the window's thread";
    EXPECT_GT(batidas, 10) << "the window's thread served its events meanwhile";
    // 2 orders of 2 copies: each job ended at the answer, the connection closed at once by
    // the station (the printer never closes first), not a minute later
    ASSERT_TRUE(impressora_.esperaFechados(5, int(kSemEsperaDaPortaMs)));
    const auto trabalhos = impressora_.comBytes();
    ASSERT_EQ(trabalhos.size(), 4u);
    for (const auto& t : trabalhos) {
        ASSERT_TRUE(t.pedidoStatus && t.fechado);
        EXPECT_LT(*t.fechado - *t.pedidoStatus, std::chrono::milliseconds(kSemEsperaDaPortaMs));
        EXPECT_NE(t.bytes.find("PEDIDO: 12"), std::string::npos);
    }
    EXPECT_LT(ms, kSemEsperaDaPortaMs) << "four jobs of 150 ms, not four waits for a close";
}

TEST_F(FilaResistente, APrinterThatResetsInsteadOfAnsweringIsNamedAndItsTicketNotSentAgain)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 2);
    FilaCozinha fila(test::testConnection());
    impressora_.modo(Impressora::Modo::Reinicia);
    ASSERT_TRUE(passeAteOFim(fila));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Impressão não confirmada na impressora COZINHA"))) << m[0].toStdString();
    EXPECT_EQ(estado(1), "1:NS:0") << "its bytes went out: printed, as far as the station can tell";

    prompt_->clear();
    impressora_.modo(Impressora::Modo::Responde);
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(impressora_.comBytes().size(), 1u) << "not sent again by itself";
}

TEST_F(FilaResistente, AKilledStationsClaimIsFreeAtOnceAFrozenOnesWhenItLapses)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    FilaCozinha fila(test::testConnection());
    int processoMorto = 0;
    {
        db::Connection morta;
        morta.open(test::testDatabaseSettings());
        reservaDeOutra(morta, 1, QStringLiteral("30 seconds"));
        processoMorto = morta.serverProcess();
    }  // its session ends with it, on the server a moment later
    ASSERT_TRUE(test::semSessao(processoMorto));
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(estado(1), "1:NS:0") << "printed at once, without waiting 30 s";
    EXPECT_EQ(impressora_.comBytes().size(), 1u);

    item(1, 2, 2, 2, 1);
    db::Connection congelada;  // its session lives on
    congelada.open(test::testDatabaseSettings());
    reservaDeOutra(congelada, 1, QStringLiteral("1 second"));
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(estado(1), "1:NS:0 2:SN:1") << "a living claim is left alone";
    QThread::msleep(1100);
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(estado(1), "1:NS:0 2:NS:0") << "and taken once it lapsed";
    EXPECT_EQ(mensagens(), QStringList{});
}

// A network port that runs `depois` once a job's bytes were written, before anything else of
// the job (the station's marking comes right after them).
class PortaQueTomaDepoisDosBytes final : public escpos::PortaImpressora {
public:
    PortaQueTomaDepoisDosBytes(const QString& nome, int porta, std::function<void()> depois)
        : PortaImpressora(nome), tcp_(nome, QStringLiteral("127.0.0.1"), porta), depois_(std::move(depois))
    {
    }
    void abrir() override { tcp_.abrir(); }
    void fechar() override { tcp_.fechar(); }
    bool aberta() const override { return tcp_.aberta(); }
    void escrever(const QByteArray& dados) override
    {
        tcp_.escrever(dados);
        if (depois_)
            std::exchange(depois_, nullptr)();
    }
    void concluirTrabalho() override
    {
        tcp_.confirmaPorStatus = confirmaPorStatus;
        tcp_.aguardaConfirmacao = aguardaConfirmacao;
        tcp_.concluirTrabalho();
    }

private:
    escpos::PortaTcp tcp_;
    std::function<void()> depois_;
};

TEST_F(FilaResistente, AStationWhoseClaimWasTakenSaysSoOnceAndPrintsNothingMoreOfIt)
{
    const QString aviso =
        QStringLiteral("O pedido da venda 1 passou a ser impresso por outra estação; esta estação não imprime mais dele.");
    const QString avisoDepoisDosBytes = QStringLiteral(
        "O pedido da venda 1 passou a ser impresso por outra estação quando esta já o tinha enviado: ele pode ter saído "
        "duas vezes. Esta estação não imprime mais dele.");
    db::Connection outra;
    outra.open(test::testDatabaseSettings());
    enum class Quando { AntesDosBytes, DepoisDosBytes, NaResposta };
    struct Caso {
        const char* quando;
        Quando momento;
        int copias;
        size_t trabalhos;  // what this station sent
        bool dita;         // told (the first, plain words; the second may have printed twice)
        const char* estado;
    };
    for (const Caso& c : {Caso{"between the claim and the bytes", Quando::AntesDosBytes, 2, 0, true, "1:SN:1"},
                          Caso{"between the bytes and the marking", Quando::DepoisDosBytes, 1, 1, true, "1:SN:1"},
                          Caso{"between two copies", Quando::NaResposta, 2, 1, true, "1:SN:1"},
                          // marked as its bytes went out: the claim another takes later finds nothing
                          Caso{"while the printer answers", Quando::NaResposta, 1, 1, false, "1:NS:0"}}) {
        SCOPED_TRACE(c.quando);
        GravaIntegerConfig(QStringLiteral("edQtdeViasProducao"), c.copias, settings::caminhoConfiguracaoTerminal());
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        prompt_->clear();
        Impressora impressora;
        perfilEscPos(QStringLiteral("COZINHA"), impressora.nomePorta());
        venda(1, QStringLiteral("M"));
        item(1, 1, 1, 2, 1);
        FilaCozinha fila(test::testConnection());
        const auto toma = [&] { reservaDeOutra(outra, 1, QStringLiteral("30 seconds")); };
        if (c.momento == Quando::AntesDosBytes) {
            fila.criaImpressora = [&] {  // the claim is made; the ticket not sent yet
                toma();
                return std::make_unique<TQvxPosPrinter>();
            };
        } else if (c.momento == Quando::DepoisDosBytes) {
            const int porta = impressora.porta();
            fila.criaImpressora = [&toma, porta] {
                auto p = std::make_unique<TQvxPosPrinter>();
                p->SetFabricaPorta([&toma, porta](const QString& nome, const escpos::ParametrosSerial&) {
                    return std::make_unique<PortaQueTomaDepoisDosBytes>(nome, porta, toma);
                });
                return p;
            };
        } else {
            impressora.aoPedirStatus(toma);  // the first copy's bytes are at the printer
        }
        ASSERT_TRUE(passeAteOFim(fila));
        const QStringList esperadas =
            !c.dita ? QStringList{} : QStringList{c.momento == Quando::DepoisDosBytes ? avisoDepoisDosBytes : aviso};
        EXPECT_EQ(mensagens(), esperadas);
        impressora.esperaFechados(c.trabalhos + 1, 1000);
        EXPECT_EQ(impressora.comBytes().size(), c.trabalhos) << "no further copy of an order it lost";
        EXPECT_EQ(estado(1), c.estado);
    }
}

TEST_F(FilaResistente, AMobilePreBillWithNoPrinterIsMarkedFailedAndToldOnce)
{
    test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, "
                                 "  imprimir_prefechamento_mobile) values (1, 1, 'M', 21, 12, 5, true)"));
    FilaCozinha fila(test::testConnection());
    fila.montaPreConta = [](int venda) {
        restaurante::PreContaMontada p;
        p.lugar = QStringLiteral("CAIXA");
        p.texto = QStringLiteral("PRE-CONTA %1\r\n").arg(venda);
        return p;
    };
    for (int passe = 0; passe < 3; ++passe)
        ASSERT_TRUE(passeAteOFim(fila));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1) << m.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("A pré-conta pedida pelo celular para a venda 1 não foi impressa")));
    EXPECT_TRUE(m[0].contains(QStringLiteral("impressora CAIXA não encontrada!")));
    EXPECT_EQ(test::texto(QStringLiteral("select imprimir_prefechamento_mobile || ':' || "
                                         "  (prefechamento_mobile_falha like '%CAIXA não encontrada!%') from venda")),
              "true:true");

    perfilEscPos(QStringLiteral("CAIXA"), impressora_.nomePorta());  // the printer is back
    ASSERT_TRUE(passeAteOFim(fila));
    ASSERT_TRUE(passeAteOFim(fila));
    const auto trabalhos = impressora_.comBytes();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_NE(trabalhos[0].bytes.find("PRE-CONTA 1"), std::string::npos);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(test::texto(QStringLiteral("select imprimir_prefechamento_mobile || ':' || "
                                         "  (prefechamento_mobile_falha is null) from venda")),
              "false:true");
}

// The sales whose ticket reached a printer (each sale numbered as its id).
std::set<int> vendasImpressas(const Impressora& impressora, int vendas, size_t desde = 0)
{
    std::set<int> r;
    const auto trabalhos = impressora.trabalhos();
    for (size_t i = desde; i < trabalhos.size(); ++i)
        for (int v = 1; v <= vendas; ++v)
            if (trabalhos[i].bytes.find("PEDIDO: " + std::to_string(100 + v) + " ") != std::string::npos)
                r.insert(v);
    return r;
}

TEST_F(FilaResistente, AFrozenStationsOrdersArePrintedByAnotherAndOnlyATicketInFlightAtTheFreezePrintsTwice)
{
    constexpr int kVendas = 5;
    constexpr int kReserva = 2;
    std::mt19937 sorteio(20260217);
    int duasVezes = 0;
    int congeladasComTicketSemMarca = 0;
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        for (int v = 1; v <= kVendas; ++v) {
            test::testConnection().exec(
                QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029) "
                               "values (:v, 1, 'B', 8, 100 + :v)"),
                {{QStringLiteral("v"), v}});
            item(v, 1, 1, 2, 1);
        }
        const size_t jaNaSegunda = impressora_.trabalhos().size();
        Impressora primeira;  // the frozen station's printer
        primeira.atrasoResposta(150ms);
        const ConfigFilaCozinha config = restaurante::LerConfigFilaCozinha();
        const int portaPrimeira = primeira.porta();

        const pid_t estacao = ::fork();
        ASSERT_GE(estacao, 0);
        if (estacao == 0) {
            try {
                db::Connection c;
                c.open(test::testDatabaseSettings());
                FilaCozinha fila(c);
                fila.segundosReserva = kReserva;
                fila.segundosRenovacao = 1;
                fila.criaImpressora = [portaPrimeira] {
                    auto impressora = std::make_unique<TQvxPosPrinter>();
                    impressora->SetFabricaPorta([portaPrimeira](const QString& nome, const escpos::ParametrosSerial&) {
                        return std::make_unique<escpos::PortaTcp>(nome, QStringLiteral("127.0.0.1"), portaPrimeira);
                    });
                    return impressora;
                };
                fila.ImprimePedidoProducao(config);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        // frozen at a random moment of its pass (a suspended machine)
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + sorteio() % 700));
        ::kill(estacao, SIGSTOP);
        // the rows as the frozen station left them: it cannot mark anything while stopped
        std::set<int> naoMarcadas;
        for (int v = 1; v <= kVendas; ++v)
            if (test::texto(QStringLiteral("select ite_008 from vendaitem where ven_001 = :v"),
                            {{QStringLiteral("v"), v}}) == QLatin1String("N"))
                naoMarcadas.insert(v);

        // the other station prints the frozen one's orders once its claims lapse, within a minute;
        // an order whose rows the frozen one holds locked (stopped inside a statement) waits for
        // it, and holds nothing else back
        FilaCozinha fila(test::testConnection());
        fila.segundosReserva = kReserva;
        fila.segundosRenovacao = 1;
        const QString livresNaFila = QStringLiteral(
            "select count(*) from (select 1 from vendaitem where ite_008 = 'N' for update skip locked) l");
        const auto inicio = std::chrono::steady_clock::now();
        while (test::inteiro(livresNaFila) > 0 && std::chrono::steady_clock::now() - inicio < 60s) {
            std::this_thread::sleep_for(300ms);
            fila.ImprimePedidoProducao(config);
        }
        EXPECT_EQ(test::inteiro(livresNaFila), 0);
        EXPECT_LE(test::inteiro(QStringLiteral("select count(distinct ven_001) from vendaitem where ite_008 = 'N'")),
                  1)
            << "at most the order of the frozen claim";
        const std::set<int> pelaSegunda = vendasImpressas(impressora_, kVendas, jaNaSegunda);
        // what it had sent before it froze: read only now, after the other station's whole pass,
        // so a ticket's bytes late on a busy machine are counted as sent, not taken for a reprint
        std::set<int> semMarca;
        for (int v : vendasImpressas(primeira, kVendas))
            if (naoMarcadas.count(v))
                semMarca.insert(v);
        congeladasComTicketSemMarca += int(!semMarca.empty());

        // resumed, the frozen one prints nothing the other printed, but a ticket it had sent
        // and not yet marked
        ::kill(estacao, SIGCONT);
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(estacao, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(50ms);
        if (::waitpid(estacao, &status, WNOHANG) == 0) {
            ::kill(estacao, SIGKILL);
            ::waitpid(estacao, &status, 0);
            ADD_FAILURE() << "the resumed station did not end its pass";
        }
        EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem where ite_008 = 'N'")), 0);
        std::set<int> pelaPrimeira;
        primeira.esperaFechados(primeira.trabalhos().size(), 2000);
        pelaPrimeira = vendasImpressas(primeira, kVendas);
        // What the product allows: a ticket in flight at the freeze (claimed and checked, its bytes
        // not yet marked) may print twice, the resumed station naming it when its marking finds
        // the order taken; a ticket marked when the station froze never prints again.
        for (int v : pelaSegunda)
            if (pelaPrimeira.count(v)) {
                ++duasVezes;
                EXPECT_TRUE(naoMarcadas.count(v)) << "sale " << v << " printed twice though marked when its station froze";
            }
        for (int v = 1; v <= kVendas; ++v)
            EXPECT_TRUE(pelaPrimeira.count(v) || pelaSegunda.count(v)) << "sale " << v << " never printed";
    }
    std::cout << "[ nota ] frozen station: " << duasVezes << " ticket(s) printed twice over 3 freezes; "
              << congeladasComTicketSemMarca << " freeze(s) caught a sent, unmarked ticket\n";
    RecordProperty("impressos_duas_vezes", duasVezes);
}

}  // namespace
}  // namespace qvx::teste
