// The production print queue on a real database: what it selects, the tickets per place,
// copies, the page ticket, a printer that refuses and comes back, a missing profile, items
// queued while a ticket prints, two print stations at once and a claim left by a dead one,
// and the mobile pre-bill requests. Printers are a file and the loopback TCP printer.
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "fila_cozinha_fixture.h"
#include "sales/fila_producao.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "support/impressora_loopback.h"

namespace qvx::teste {
namespace {

using restaurante::ConfigFilaCozinha;
using restaurante::FilaCozinha;

// The item exists but is not flagged for printing, so the pass has to find the queue empty and
// stop there. The cost of this case matters because a station's timer runs a pass again and again,
// mostly with nothing to do.
TEST_F(FilaCozinhaTeste, NothingQueuedIsOneQueryAndNothingElse)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1, false);
    FilaCozinha fila(test::testConnection());
    // The count is taken after the queue object is built but before the settings are read, so a
    // settings read through this connection would also show up in the difference and break the
    // expected 1.
    const quint64 antes = test::testConnection().roundTrips();
    fila.ImprimePedidoProducao(restaurante::LerConfigFilaCozinha());
    EXPECT_EQ(test::testConnection().roundTrips() - antes, 1u);
    EXPECT_FALSE(QFile::exists(arquivoCozinha_));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(FilaCozinhaTeste, RowsOutsideTheQueueAreNeverSelected)
{
    // Each case spoils one condition of the selection and keeps the other two valid, so a row that
    // gets printed points at the condition that was lost.
    struct Caso {
        const char* nome;
        QString tipo;
        QString ven_023;
        int setor;
    };
    const QList<Caso> casos = {{"sector 0", "M", "N", 0}, {"point of sale", "P", "N", 2}, {"ven_023 S", "M", "S", 2}};
    int id = 1;
    for (const Caso& c : casos) {
        venda(id, c.tipo);
        test::testConnection().exec(QStringLiteral("update venda set ven_023 = :f where ven_001 = :v"),
                                    {{QStringLiteral("f"), c.ven_023}, {QStringLiteral("v"), id}});
        item(id, 1, 1, c.setor, 1);
        ++id;
    }
    FilaCozinha fila(test::testConnection());
    passa(fila);
    EXPECT_FALSE(QFile::exists(arquivoCozinha_));
    // The loop above leaves id one past the last sale, and sale v belongs to casos[v - 1]. In the
    // state text, "1:SN:1" reads as item 1, ite_011 'S' (queued), ite_008 'N' (not printed),
    // quantity 1 still to print. A printed row reads "1:NS:0".
    for (int v = 1; v < id; ++v)
        EXPECT_EQ(estado(v), QStringLiteral("1:SN:1")) << casos[v - 1].nome;
}

TEST_F(FilaCozinhaTeste, KitchenAndBarPrintTheirOwnItemsOrAllWhenReplicating)
{
    for (bool replicar : {false, true}) {
        SCOPED_TRACE(replicar);
        configura(QStringLiteral("CKREPLICAIMPRESSAOCOZINHA"), replicar);
        // Both rounds use sale 1 and the same printers, so rows, file and captured jobs from the
        // first round must go, or the second would count them as its own.
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        QFile::remove(arquivoCozinha_);
        bar_.limpa();
        venda(1, QStringLiteral("M"));
        item(1, 1, 1, 2, 1);  // CALABRESA, kitchen
        item(1, 2, 3, 3, 2);  // ESFIHA DE CARNE, bar
        item(1, 3, 2, 2, 1, false);  // MUSSARELA, kitchen, not queued but not printed either
        FilaCozinha fila(test::testConnection());
        // The bar is reached over TCP and its jobs arrive on their own time, so the test says how
        // many to expect before it looks at them.
        esperadosBar_ = 1;
        passa(fila);
        const QString k = cozinha();
        ASSERT_EQ(bar().size(), 1);
        const QString b = bar().at(0);
        EXPECT_EQ(tickets(k), 1);
        // One queued item is enough to bring the sale's other unprinted item of that sector onto
        // the ticket, which is why MUSSARELA appears without having been queued.
        EXPECT_TRUE(k.contains(QStringLiteral("CALABRESA")) && k.contains(QStringLiteral("MUSSARELA")));
        EXPECT_EQ(k.contains(QStringLiteral("ESFIHA")), replicar);
        EXPECT_TRUE(b.contains(QStringLiteral("2,000  ESFIHA DE CARNE")));
        EXPECT_EQ(b.contains(QStringLiteral("CALABRESA")), replicar);
        EXPECT_TRUE(b.contains(QStringLiteral("<n>MESA 05 NOME : </n>")));
        // Item 3 was never queued, yet it went out on the ticket and so must be marked as printed
        // too. Otherwise a later ticket of this sale would carry it again.
        EXPECT_EQ(estado(1), QStringLiteral("1:NS:0 2:NS:0 3:NS:0"));
    }
}

TEST_F(FilaCozinhaTeste, AQueuedItemNoLongerLiveIsMarkedNotPrinted)
{
    venda(1, QStringLiteral("C"));
    item(1, 1, 1, 2, 1);
    item(1, 2, 9, 2, 1, true, 2);  // QUATRO QUEIJOS, cancelled after it was queued
    venda(2, QStringLiteral("M"));
    // Sale 1 mixes a live item with a cancelled one, while sale 2 has nothing but a cancelled one.
    // Both cancelled rows must still leave the queue, or every later pass would select them again.
    item(2, 1, 9, 2, 1, true, 2);  // nothing live: no ticket at all
    FilaCozinha fila(test::testConnection());
    passa(fila);
    const QString k = cozinha();
    EXPECT_EQ(tickets(k), 1);
    EXPECT_TRUE(k.contains(QStringLiteral("<n>COMANDA 40 NOME : </n>")));
    EXPECT_FALSE(k.contains(QStringLiteral("QUATRO")));
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0 2:NS:0"));
    EXPECT_EQ(estado(2), QStringLiteral("1:NS:0"));
}

TEST_F(FilaCozinhaTeste, CopiesOnTheReceiptPrinterAndThePageTicketPreparedOnce)
{
    struct Caso {
        int vias;
        int esperadas;
    };
    int venda_id = 1;
    // Zero copies in the settings still gives one ticket, and three gives three. Each case has its
    // own sale because the items of the previous one are already marked as printed.
    for (const Caso& c : {Caso{0, 1}, Caso{3, 3}}) {
        SCOPED_TRACE(c.vias);
        GravaIntegerConfig(QStringLiteral("edQtdeViasProducao"), c.vias, settings::caminhoConfiguracaoTerminal());
        bar_.limpa();
        venda(venda_id, QStringLiteral("M"));
        item(venda_id, 1, 3, 3, 1);
        FilaCozinha fila(test::testConnection());
        esperadosBar_ = size_t(c.esperadas);
        passa(fila);
        EXPECT_EQ(bar().size(), c.esperadas);
        ++venda_id;
    }

    // The kitchen on pages: the job is laid out once and handed over three times.
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCOZINHA"), 0, settings::caminhoConfiguracaoTerminal());
    // The copies setting is still 3 from the last case of the loop, and that is where the three
    // hand-overs expected below come from.
    GravaStringConfig(QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("COZINHA-A4"), settings::caminhoConfiguracaoTerminal());
    venda(venda_id, QStringLiteral("D"));
    item(venda_id, 1, 1, 2, 1);
    FilaCozinha fila(test::testConnection());
    // These addresses are kept to be compared with one another and must not be followed after the
    // pass, when the job may be gone. Anything needed from the job is taken inside the callback.
    QList<const report::ReportJob*> entregues;
    QStringList impressoras;
    QTemporaryDir pasta;
    fila.imprimeRelatorio = [&](const report::ReportJob& job, const report::PrintSettings& s) {
        entregues << &job;
        impressoras << s.printerName;
        job.writePdf(pasta.filePath(QStringLiteral("ticket%1.pdf").arg(entregues.size())));
    };
    passa(fila);
    ASSERT_EQ(entregues.size(), 3);
    // The same address three times shows one prepared job reused for the copies, not three layouts
    // of the same ticket.
    EXPECT_TRUE(entregues[0] == entregues[1] && entregues[1] == entregues[2]);
    EXPECT_EQ(impressoras, QStringList(3, QStringLiteral("COZINHA-A4")));
    EXPECT_GT(QFile(pasta.filePath(QStringLiteral("ticket1.pdf"))).size(), 0);
    EXPECT_EQ(estado(venda_id), QStringLiteral("1:NS:0"));
}

// Sale 1 needs both printers and sale 2 needs the bar alone, so the test sees that a failed place
// holds back its own items and not the kitchen's.
TEST_F(FilaCozinhaTeste, ABarThatRefusesKeepsItsItemsQueuedAndPrintsThemWhenBack)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    item(1, 2, 3, 3, 2);
    venda(2, QStringLiteral("M"));
    item(2, 1, 3, 3, 1);
    FilaCozinha fila(test::testConnection());
    bar_.recusar();
    passa(fila);
    EXPECT_EQ(tickets(cozinha()), 1);
    // The failed item keeps its quantity of 2 as well as its flag, so the later ticket can print
    // the full amount.
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0 2:SN:2"));
    EXPECT_EQ(estado(2), QStringLiteral("1:SN:1"));
    passa(fila);
    const QStringList avisos = mensagens();
    ASSERT_EQ(avisos.size(), 1);  // once for the outage, over both passes and both orders
    EXPECT_TRUE(avisos[0].startsWith(
        QStringLiteral("Não foi possível imprimir os pedidos na impressora BAR-TERRACO\r\nDetalhes do erro: ")));
    // The failed passes must give their claims back. A claim left in place would keep the orders
    // out of reach until it expired, even with the printer working again.
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem where fila_reserva is not null")), 0);

    bar_.aceitar();
    esperadosBar_ = 2;
    passa(fila);
    EXPECT_EQ(bar().size(), 2);
    // Still one kitchen ticket after three passes: the retry for the bar does not send CALABRESA
    // again.
    EXPECT_EQ(tickets(cozinha()), 1);
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0 2:NS:0"));
    EXPECT_EQ(estado(2), QStringLiteral("1:NS:0"));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(FilaCozinhaTeste, AProfileThatCannotBeLoadedKeepsItsOrderQueued)
{
    // The settings still name the printer, but its profile file is gone, so the failure comes
    // while the printer is being prepared and before any byte is sent.
    QFile::remove(CaminhoPerfilImpressora(QStringLiteral("BAR")));
    venda(1, QStringLiteral("M"));
    item(1, 1, 3, 3, 1);
    FilaCozinha fila(test::testConnection());
    passa(fila);
    EXPECT_EQ(estado(1), QStringLiteral("1:SN:1"));
    const QStringList avisos = mensagens();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("Erro ao iniciar a impressora! Detalhes:")));
}

// A port that lets the test act while the ticket's bytes go out.
class PortaDuranteImpressao final : public escpos::PortaImpressora {
public:
    explicit PortaDuranteImpressao(std::function<void()> acao) : PortaImpressora(QStringLiteral("teste")), acao_(acao) {}
    void abrir() override { aberta_ = true; }
    void fechar() override { aberta_ = false; }
    bool aberta() const override { return aberta_; }
    void escrever(const QByteArray& dados) override
    {
        if (acao_)
            acao_();
        // A ticket may go out in several writes. Clearing the action makes it run at the first one
        // only, since a second run would try to insert item 3 again.
        acao_ = nullptr;
        escrito += dados;
    }
    QByteArray escrito;

private:
    std::function<void()> acao_;
    bool aberta_ = false;
};

TEST_F(FilaCozinhaTeste, ItemsQueuedWhileTheTicketPrintsStayQueued)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    item(1, 2, 2, 2, 1);
    db::Connection garcom;
    garcom.open(test::testDatabaseSettings());
    // If the pass kept its rows locked while printing, the waiter would wait for the pass and the
    // pass for this callback, with no end. The two-second limit turns that into an error the test
    // can report.
    garcom.exec(QStringLiteral("set statement_timeout = 2000"));
    FilaCozinha fila(test::testConnection());
    fila.criaImpressora = [&] {
        auto impressora = std::make_unique<TQvxPosPrinter>();
        impressora->SetFabricaPorta([&](const QString&, const escpos::ParametrosSerial&) {
            return std::make_unique<PortaDuranteImpressao>([&] {
                // the waiter adds a pizza and one more MUSSARELA on the line being printed,
                // on rows this pass holds: nothing waits for the printer
                db::Transaction tx(garcom);
                garcom.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, "
                                           "  ite_013, quantidade_impressao) values (1, 1, 3, 9, 1, 2, 1)"));
                garcom.exec(QStringLiteral("update vendaitem set ite_002 = ite_002 + 1, "
                                           "  quantidade_impressao = quantidade_impressao + 1, ite_008 = 'N' "
                                           "where ven_001 = 1 and ite_001 = 2"));
                // The flags are set on the waiter's own connection, inside the same transaction,
                // so the new quantities and their place in the queue become visible together at
                // the commit.
                EnfileiraItensProducao(1, {2, 3}, garcom);
                tx.commit();
            });
        });
        return impressora;
    };
    passa(fila);
    // Item 2 began with 1 to print and the waiter raised it to 2 during the printing. The pass
    // takes off the 1 it printed, not the whole amount, so 1 remains and the row stays queued.
    // Setting the quantity to zero here would lose the added MUSSARELA.
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0 2:SN:1 3:SN:1"));
    // From here the tickets go to the printer of the profile again. The first one went to the
    // test's port, which is why the kitchen file holds a single ticket below.
    fila.criaImpressora = [] { return std::make_unique<TQvxPosPrinter>(); };
    passa(fila);
    const QString k = cozinha();
    EXPECT_EQ(tickets(k), 1);
    // The second ticket asks for 1,000 MUSSARELA, the unit added later, and does not repeat the
    // one already sent to the kitchen.
    EXPECT_TRUE(k.contains(QStringLiteral("1,000  MUSSARELA")) && k.contains(QStringLiteral("QUATRO QUEIJOS")));
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0 2:NS:0 3:NS:0"));
}

TEST_F(FilaCozinhaTeste, TwoStationsAtOncePrintEveryTicketOnce)
{
    constexpr int kPedidos = 60;
    // Kitchen and bar now share the loopback printer, so 60 orders with one item for each place
    // make 120 jobs that can be counted together.
    perfil(QStringLiteral("COZINHA"), QString::fromStdString(bar_.nomePorta()));
    for (int v = 1; v <= kPedidos; ++v) {
        test::testConnection().exec(
            QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029) values (:v, 1, 'C', 8, :v)"),
            {{QStringLiteral("v"), v}});
        item(v, 1, 1, 2, 1);
        item(v, 2, 3, 3, 1);
    }
    const ConfigFilaCozinha config = restaurante::LerConfigFilaCozinha();
    db::Connection outra;
    // Each station needs a connection of its own: the claims are settled between database
    // sessions, and two threads must not share one connection.
    outra.open(test::testDatabaseSettings());
    std::atomic<int> erros = 0;
    const auto estacao = [&](db::Connection& c) {
        // An exception leaving a thread's function would end the whole test program, so it is
        // caught and counted here.
        try {
            FilaCozinha fila(c);
            fila.ImprimePedidoProducao(config);
        } catch (...) {
            ++erros;
        }
    };
    std::thread a([&] { estacao(test::testConnection()); });
    std::thread b([&] { estacao(outra); });
    a.join();
    b.join();
    EXPECT_EQ(erros, 0);
    // what one station skipped because the other held it is printed at the next pass
    FilaCozinha fila(test::testConnection());
    fila.ImprimePedidoProducao(config);
    ASSERT_TRUE(bar_.esperaTrabalhos(2 * kPedidos, 5000));
    QMap<QString, int> vezes;
    for (const QString& t : bar()) {
        const auto m = QRegularExpression(QStringLiteral("PEDIDO: (\\d+) ")).match(t);
        // The key joins the order number and the place, such as "7bar" or "7coz"; ESFIHA is sold
        // from the bar alone in this test. 120 different keys show that no ticket is missing, and
        // a count of 1 under each shows that none came out twice.
        vezes[m.captured(1) + (t.contains(QStringLiteral("ESFIHA")) ? QStringLiteral("bar") : QStringLiteral("coz"))]++;
    }
    EXPECT_EQ(vezes.size(), 2 * kPedidos);
    for (auto it = vezes.cbegin(); it != vezes.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem where ite_008 <> 'S' or ite_011 <> 'N'")), 0);
}

TEST_F(FilaCozinhaTeste, AClaimOfADeadStationIsTakenOverAfterItsTime)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1);
    item(1, 2, 2, 2, 1);
    // another station claimed one of the two rows and died before printing
    test::execSql(QStringLiteral("update vendaitem set fila_reserva = gen_random_uuid(), "
                                 "  fila_reserva_ate = clock_timestamp() + interval '1 hour' where ite_001 = 2"));
    FilaCozinha fila(test::testConnection());
    passa(fila);
    // Item 1 is free, but the order waits whole: printing it now would split one order over two
    // tickets.
    EXPECT_FALSE(QFile::exists(arquivoCozinha_));
    EXPECT_EQ(estado(1), QStringLiteral("1:SN:1 2:SN:1"));
    // The claim's time is moved into the past instead of waiting the hour. The claim itself stays
    // in the row, so it is the expired time that lets this station take it over.
    test::execSql(QStringLiteral("update vendaitem set fila_reserva_ate = clock_timestamp() - interval '1 second' "
                                 " where ite_001 = 2"));
    passa(fila);
    EXPECT_EQ(tickets(cozinha()), 1);
    EXPECT_EQ(estado(1), QStringLiteral("1:NS:0 2:NS:0"));
}

TEST_F(FilaCozinhaTeste, MobilePreBillRequests)
{
    venda(1, QStringLiteral("M"));
    venda(2, QStringLiteral("C"));
    venda(3, QStringLiteral("C"));
    // All three sales carry the request, but sale 1 keeps its earlier situation and must be passed
    // over without its text even being asked for.
    test::execSql(QStringLiteral("update venda set imprimir_prefechamento_mobile = true;"
                                 "update venda set sit_001 = 21 where ven_001 in (2, 3)"));
    perfil(QStringLiteral("CAIXA"), QString::fromStdString(bar_.nomePorta()));
    FilaCozinha fila(test::testConnection());
    QList<int> pedidas;
    bool falha = true;
    fila.montaPreConta = [&](int venda) -> std::optional<restaurante::PreContaMontada> {
        pedidas << venda;
        // Sale 3 has no text the first time, so its request must survive the pass. With falha
        // turned off later, the same request goes through.
        if (falha && venda == 3)
            return std::nullopt;  // nothing to print
        restaurante::PreContaMontada p;
        p.lugar = QStringLiteral("CAIXA");
        p.texto = QStringLiteral("PRE-CONTA %1").arg(venda);
        return p;
    };
    fila.ImprimePrefechamentoMobile();
    EXPECT_EQ(pedidas, (QList<int>{2, 3}));
    ASSERT_TRUE(bar_.esperaTrabalhos(1, 2000));
    ASSERT_EQ(bar().size(), 1);
    EXPECT_TRUE(bar()[0].contains(QStringLiteral("PRE-CONTA 2"))) << bar()[0].toStdString();
    const QString pendentes = QStringLiteral(
        "select string_agg(ven_001::text, ' ' order by ven_001) from venda where imprimir_prefechamento_mobile");
    EXPECT_EQ(test::texto(pendentes), QStringLiteral("1 3"));  // not pre-closed; a print that failed
    falha = false;
    // Sale 3 now prints and loses its request. Sale 1 stays pending, because its situation never
    // changed.
    fila.ImprimePrefechamentoMobile();
    EXPECT_EQ(test::texto(pendentes), QStringLiteral("1"));
}

TEST_F(FilaCozinhaTeste, TheQueueRoutinesFlagTheRowsTheyName)
{
    venda(1, QStringLiteral("M"));
    item(1, 1, 1, 2, 1, false);
    item(1, 2, 2, 2, 1, false);
    item(1, 3, 3, 3, 1, false);
    test::execSql(QStringLiteral("update vendaitem set ite_008 = 'S' where ite_001 = 3"));
    // The routines return how many rows they flagged: here item 2 alone.
    EXPECT_EQ(EnfileiraItensProducao(1, {2}), 1);
    EXPECT_EQ(estado(1), QStringLiteral("1:NN:1 2:SN:1 3:NS:1"));
    // Queuing the whole sale gives 2: item 1 and item 2, which counts again although it was
    // already queued. Item 3 is left alone because it is marked as printed.
    EXPECT_EQ(EnfileiraVendaProducao(1), 2);
    EXPECT_EQ(estado(1), QStringLiteral("1:SN:1 2:SN:1 3:NS:1"));
    // An empty list means no items, and must not be taken as the whole sale.
    EXPECT_EQ(EnfileiraItensProducao(1, {}), 0);
}

}  // namespace
}  // namespace qvx::teste
