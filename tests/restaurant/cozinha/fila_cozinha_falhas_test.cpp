// The print station when things go wrong underneath it: the database ends the pass (the
// connection lost, the marking refused) while the main window's timer runs it, a network
// printer that takes the connection and resets it, and a station killed while printing whose
// claim another station takes over. The real main window's timer, the real server, real
// sockets and a real child process.
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "fila_cozinha_fixture.h"
#include "passe_fila.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"

namespace qvx::teste {
namespace {

class FalhasFilaCozinha : public FilaCozinhaTeste {
protected:
    void SetUp() override
    {
        FilaCozinhaTeste::SetUp();
        configura(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
    }
    void TearDown() override
    {
        servicosMenu().filaImpressao = nullptr;
        FilaCozinhaTeste::TearDown();
    }

    // The main window's print timer ticking every few milliseconds for a while, each tick a
    // pass of `fila`; how many passes ran.
    static int rodaTimer(FilaCozinha& fila, int ms)
    {
        TfrmMenu menu;
        int passes = 0;
        servicosMenu().filaImpressao = [&](TfrmMenu& m) {
            ++passes;
            fila.TmImpMobileTimer(m.TmImpMobile);
        };
        menu.TmImpMobile->setInterval(10);
        menu.TmImpMobile->start();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(esperaFimDoPasse(fila));  // the pass that was running when the time ran out
        EXPECT_TRUE(menu.TmImpMobile->isActive()) << "the timer was started again";
        return passes;
    }
};

TEST_F(FalhasFilaCozinha, APassTheDatabaseStopsIsToldOnceAndLeavesTheOrdersQueued)
{
    struct Caso {
        const char* nome;
        QString mensagem;
        std::function<void(db::Connection&)> prepara;
    };
    const QList<Caso> casos = {
        // a connection ended while idle simply opens again; one ended under the marking has
        // lost the marking's answer, which is never sent twice
        {"the server ends the station's connection under the marking",
         QStringLiteral("A conexão com o banco de dados foi perdida antes da resposta do servidor"),
         [](db::Connection&) {
             test::execSql(QStringLiteral(
                 "create function teste_recusa_marca() returns trigger language plpgsql as $$ begin "
                 "  if new.ite_008 = 'S' and old.ite_008 = 'N' then perform pg_terminate_backend(pg_backend_pid()); "
                 "  end if; return new; end $$;"
                 "create trigger teste_recusa_marca before update on vendaitem for each row "
                 "  execute function teste_recusa_marca();"));
         }},
        {"the marking statement is refused", QStringLiteral("O banco de dados recusou a operação."),
         [](db::Connection&) {
             test::execSql(QStringLiteral(
                 "create function teste_recusa_marca() returns trigger language plpgsql as $$ begin "
                 "  if new.ite_008 = 'S' and old.ite_008 = 'N' then raise exception 'marcação recusada'; end if; "
                 "  return new; end $$;"
                 "create trigger teste_recusa_marca before update on vendaitem for each row "
                 "  execute function teste_recusa_marca();"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        QFile::remove(arquivoCozinha_);
        venda(1, QStringLiteral("M"));
        item(1, 1, 1, 2, 1);
        db::Connection estacao;
        estacao.open(test::testDatabaseSettings());
        c.prepara(estacao);
        FilaCozinha fila(estacao);
        EXPECT_GE(rodaTimer(fila, 2000), 3) << "the event loop went on, pass after pass";
        const QStringList m = mensagens();
        ASSERT_EQ(m.size(), 1) << m.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(m[0].startsWith(QStringLiteral("A impressão dos pedidos foi interrompida; os pedidos continuam "
                                                   "na fila.\r\n") + c.mensagem))
            << m[0].toStdString();
        EXPECT_EQ(estado(1), QStringLiteral("1:SN:1"));
        test::execSql(QStringLiteral("drop trigger if exists teste_recusa_marca on vendaitem;"
                                     "drop function if exists teste_recusa_marca();"));
    }
    // The printed but unmarked ticket is printed again once its claim lapses, and marked.
    EXPECT_EQ(tickets(cozinha()), 1);
    test::execSql(QStringLiteral("update vendaitem set fila_reserva_ate = clock_timestamp() - interval '1 second'"));
    FilaCozinha fila(test::testConnection());
    passa(fila);
    EXPECT_EQ(tickets(cozinha()), 2);
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0"));
}

TEST_F(FalhasFilaCozinha, ANetworkPrinterThatResetsTheConnectionKeepsTheOrderQueued)
{
    for (bool controlePorta : {false, true}) {
        SCOPED_TRACE(controlePorta);
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        bar_.limpa();
        PerfilImpressora p;
        p.MODELO = 1;
        p.PORTA = QString::fromStdString(bar_.nomePorta());
        p.COLUNAS = 48;
        p.CONTROLEPORTA = controlePorta;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("BAR")), p);
        venda(1, QStringLiteral("M"));
        item(1, 1, 3, 3, 2);
        FilaCozinha fila(test::testConnection());

        // the reset answers the opening: nothing of the ticket went out
        bar_.reiniciando(true);
        passa(fila);
        EXPECT_EQ(estado(1), QStringLiteral("1:SN:2"));
        const QStringList m = mensagens();
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].startsWith(QStringLiteral("Não foi possível imprimir os pedidos na impressora BAR-TERRACO")))
            << m[0].toStdString();

        bar_.reiniciando(false);
        esperadosBar_ = 1;
        passa(fila);
        passa(fila);
        ASSERT_EQ(bar().size(), 1) << "printed once the printer answers, and only once";
        EXPECT_TRUE(bar().at(0).contains(QStringLiteral("ESFIHA DE CARNE")));
        EXPECT_EQ(estado(1), QStringLiteral("1:NS:0"));
        EXPECT_TRUE(mensagens().isEmpty());
    }
}

// A port whose writing never ends: the station hangs at its printer.
class PortaParada final : public escpos::PortaImpressora {
public:
    PortaParada() : PortaImpressora(QStringLiteral("parada")) {}
    void abrir() override { aberta_ = true; }
    void fechar() override { aberta_ = false; }
    bool aberta() const override { return aberta_; }
    void escrever(const QByteArray&) override
    {
        for (;;)
            ::pause();
    }

private:
    bool aberta_ = false;
};

TEST_F(FalhasFilaCozinha, AKilledStationsOrderIsPrintedByAnotherStationWhenItsClaimLapses)
{
    // Renewed every second, a claim of four: a station starved of the processor for up to three
    // seconds on a busy machine still keeps it.
    constexpr int kReserva = 4;
    constexpr int kRenovacao = 1;
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    const ConfigFilaCozinha config = restaurante::LerConfigFilaCozinha();

    const pid_t estacao = ::fork();
    ASSERT_GE(estacao, 0);
    if (estacao == 0) {
        // The other station: its own process and connection, stuck printing the order.
        try {
            db::Connection c;
            c.open(test::testDatabaseSettings());
            FilaCozinha fila(c);
            fila.segundosReserva = kReserva;
            fila.segundosRenovacao = kRenovacao;
            fila.criaImpressora = [] {
                auto impressora = std::make_unique<TQvxPosPrinter>();
                impressora->SetFabricaPorta(
                    [](const QString&, const escpos::ParametrosSerial&) { return std::make_unique<PortaParada>(); });
                return impressora;
            };
            fila.ImprimePedidoProducao(config);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    const auto reservado = [] {
        return test::inteiro(QStringLiteral("select count(*) from vendaitem where fila_reserva is not null")) > 0;
    };
    for (int i = 0; i < 500 && !reservado(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(reservado());

    // Alive, it keeps its claim well past the claim's own time.
    FilaCozinha fila(test::testConnection());
    fila.segundosReserva = kReserva;
    fila.segundosRenovacao = kRenovacao;
    std::this_thread::sleep_for(std::chrono::seconds(kReserva + 2));
    passa(fila);
    EXPECT_FALSE(QFile::exists(arquivoCozinha_));
    EXPECT_EQ(estado(1), QStringLiteral("1:SN:1"));

    // Killed, its claim lapses and this station prints the order once. A minute is only the
    // give-up point: a claim that never lapsed would reach it, one that lapses takes seconds.
    ::kill(estacao, SIGKILL);
    ::waitpid(estacao, nullptr, 0);
    const auto morte = std::chrono::steady_clock::now();
    while (!QFile::exists(arquivoCozinha_) && std::chrono::steady_clock::now() - morte < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        passa(fila);
    }
    EXPECT_EQ(tickets(cozinha()), 1);
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0"));
    EXPECT_TRUE(mensagens().isEmpty());
}

}  // namespace
}  // namespace qvx::teste
