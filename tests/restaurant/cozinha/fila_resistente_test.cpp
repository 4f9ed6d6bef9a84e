// The print station against printers and stations that misbehave: a network printer that
// keeps its connection open and answers the status request (each job ends at its answer, the
// pass off the window's thread), one that resets; a claim whose holder was killed or froze;
// a claim taken by another station between the claim and the bytes or between the bytes and
// the marking; and a mobile pre-bill request with no printer to print it.
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "fila_cozinha_fixture.h"
#include "support/impressora_status.h"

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
        PerfilImpressora p;
        p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
        p.PORTA = QString::fromStdString(impressora_.nomePorta());
        p.COLUNAS = 48;
        p.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), p);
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
    fila.TmImpMobileTimer(nullptr);
    const qint64 ms = passe.elapsed();

    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(estado(1), "1:NS:0");
    EXPECT_EQ(estado(2), "1:NS:0");
    ASSERT_NE(threadDoPasse, nullptr);
    EXPECT_NE(threadDoPasse, QThread::currentThread()) << "the pass ran off the window's thread";
    EXPECT_GT(batidas, 10) << "the window's thread served its events meanwhile";
    // 2 orders of 2 copies: each job ended at the answer, the connection closed at once by
    // the station (the printer never closes first), not 2 s later
    ASSERT_TRUE(impressora_.esperaFechados(4, 2000));
    const auto trabalhos = impressora_.trabalhos();
    ASSERT_EQ(trabalhos.size(), 4u);
    for (const auto& t : trabalhos) {
        ASSERT_TRUE(t.pedidoStatus && t.fechado);
        EXPECT_LT(*t.fechado - *t.pedidoStatus, 600ms);
        EXPECT_NE(t.bytes.find("PEDIDO: 12"), std::string::npos);
    }
    EXPECT_LT(ms, 3000) << "four jobs of 150 ms, not four waits for a close";
}

TEST_F(FilaResistente, APrinterThatResetsOrCannotTellStillLeavesNothingLost)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 2);
    FilaCozinha fila(test::testConnection());
    impressora_.modo(Impressora::Modo::Reinicia);
    fila.TmImpMobileTimer(nullptr);
    EXPECT_EQ(mensagens().size(), 1);
    EXPECT_EQ(estado(1), "1:SN:2") << "still queued, as it was";

    // a printer that never answers the status: the job ends by the wait for the close
    prompt_->clear();
    impressora_.modo(Impressora::Modo::Calada);
    fila.TmImpMobileTimer(nullptr);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(estado(1), "1:NS:0");
}

TEST_F(FilaResistente, AKilledStationsClaimIsFreeAtOnceAFrozenOnesWhenItLapses)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    FilaCozinha fila(test::testConnection());
    {
        db::Connection morta;
        morta.open(test::testDatabaseSettings());
        reservaDeOutra(morta, 1, QStringLiteral("30 seconds"));
    }  // its session ends with it
    fila.TmImpMobileTimer(nullptr);
    EXPECT_EQ(estado(1), "1:NS:0") << "printed at once, without waiting 30 s";
    EXPECT_EQ(impressora_.trabalhos().size(), 1u);

    item(1, 2, 2, 2, 1);
    db::Connection congelada;  // its session lives on
    congelada.open(test::testDatabaseSettings());
    reservaDeOutra(congelada, 1, QStringLiteral("1 second"));
    fila.TmImpMobileTimer(nullptr);
    EXPECT_EQ(estado(1), "1:NS:0 2:SN:1") << "a living claim is left alone";
    QThread::msleep(1100);
    fila.TmImpMobileTimer(nullptr);
    EXPECT_EQ(estado(1), "1:NS:0 2:NS:0") << "and taken once it lapsed";
    EXPECT_EQ(mensagens(), QStringList{});
}

TEST_F(FilaResistente, AStationWhoseClaimWasTakenSaysSoOnceAndPrintsNothingMoreOfIt)
{
    const QString aviso =
        QStringLiteral("O pedido da venda 1 passou a ser impresso por outra estação; esta estação não imprime mais dele.");
    db::Connection outra;
    outra.open(test::testDatabaseSettings());
    struct Caso {
        const char* quando;
        int copias;
        size_t trabalhos;  // what this station sent
    };
    for (const Caso& c : {Caso{"between the claim and the bytes", 2, 0}, Caso{"between the bytes and the marking", 1, 1},
                          Caso{"between two copies", 2, 1}}) {
        SCOPED_TRACE(c.quando);
        GravaIntegerConfig(QStringLiteral("edQtdeViasProducao"), c.copias, settings::caminhoConfiguracaoTerminal());
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        prompt_->clear();
        Impressora impressora;
        PerfilImpressora p;
        p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
        p.PORTA = QString::fromStdString(impressora.nomePorta());
        p.COLUNAS = 48;
        p.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), p);
        venda(1, QStringLiteral("M"));
        item(1, 1, 1, 2, 1);
        FilaCozinha fila(test::testConnection());
        const auto toma = [&] { reservaDeOutra(outra, 1, QStringLiteral("30 seconds")); };
        if (c.trabalhos == 0) {
            fila.criaImpressora = [&] {  // the claim is made; the ticket not sent yet
                toma();
                return std::make_unique<TQvxPosPrinter>();
            };
        } else {
            impressora.aoPedirStatus(toma);  // the first copy's bytes are at the printer
        }
        fila.TmImpMobileTimer(nullptr);
        EXPECT_EQ(mensagens(), QStringList{aviso});
        impressora.esperaFechados(c.trabalhos, 1000);
        EXPECT_EQ(impressora.trabalhos().size(), c.trabalhos) << "no further copy of an order it lost";
        EXPECT_EQ(estado(1), "1:SN:1") << "left to the station that holds it";
    }
}

TEST_F(FilaResistente, AMobilePreBillWithNoPrinterIsMarkedFailedAndToldOnce)
{
    test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, "
                                 "  imprimir_prefechamento_mobile) values (1, 1, 'M', 21, 12, 5, true)"));
    FilaCozinha fila(test::testConnection());
    bool impressoraVoltou = false;
    int impressas = 0;
    fila.imprimePreConta = [&](int) {
        if (!impressoraVoltou) {
            mostrarErro(QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\nConfiguração do modo ESC/POS da "
                                       "impressora CAIXA não encontrada!"));
            return false;
        }
        ++impressas;
        return true;
    };
    for (int passe = 0; passe < 3; ++passe)
        fila.TmImpMobileTimer(nullptr);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1) << m.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("A pré-conta pedida pelo celular para a venda 1 não foi impressa")));
    EXPECT_TRUE(m[0].contains(QStringLiteral("impressora CAIXA não encontrada!")));
    EXPECT_EQ(test::texto(QStringLiteral("select imprimir_prefechamento_mobile || ':' || "
                                         "  (prefechamento_mobile_falha like '%CAIXA não encontrada!%') from venda")),
              "true:true");

    impressoraVoltou = true;
    fila.TmImpMobileTimer(nullptr);
    fila.TmImpMobileTimer(nullptr);
    EXPECT_EQ(impressas, 1);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(test::texto(QStringLiteral("select imprimir_prefechamento_mobile || ':' || "
                                         "  (prefechamento_mobile_falha is null) from venda")),
              "false:true");
}

}  // namespace
}  // namespace qvx::teste
