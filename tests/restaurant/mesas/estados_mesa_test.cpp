// The state operations of a table or tab sale on a real database, also with two terminals
// at once.

#include <gtest/gtest.h>

#include <thread>

#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/restaurante_fixture.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Calls the state operations directly, without a screen, and reads the sale back as
// "sit_001|ven_015". In these tests 8 is an open sale, 21 pre-closed, 1 closed and 2 cancelled,
// and ven_015 = 1 on a closed sale means it awaits cleaning. A test usually forces the state by
// SQL, queues the answers, runs one operation, then checks its return, the texts shown and the
// stored state. Printing and the password guard are passed in as callbacks, so each test decides
// whether they succeed. mensagens() empties the list it returns.
class EstadosMesa : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // Every reservation field gets a value, so that the opening test can tell clearing them
        // all from changing only the table's state.
        execSql(QStringLiteral("update mesa set sit_001 = 19, nome_reserva = 'JOAO', telefone_reserva = '1199', "
                               "  data_reserva = current_date, hora_reserva = '20:00' where mes_001 = 5"));
    }

    static QString estado(int venda)
    {
        return texto(QStringLiteral("select concat_ws('|', sit_001, ven_015) from venda where ven_001 = %1 "
                                    "and emp_001 = 1").arg(venda));
    }
    // One unit at 30, so a single live item makes a sale of 30. State 4 counts as live and 2 as
    // cancelled, which lets a test build a sale that has rows but nothing to charge.
    static void item(int venda, int numero, int situacao)
    {
        execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "  sit_001) values (1, %1, %2, 1, 1, 30, 30, %3)")
                    .arg(venda)
                    .arg(numero)
                    .arg(situacao));
    }
};

TEST_F(EstadosMesa, AReservedTableAsksAndIsClearedWithTheOpening)
{
    prompt_->answer(PromptAnswer::Nao);
    // The arguments are sale type, tab, table and the table's state; 19 is the reserved state set
    // up by the fixture. Answering Não returns 0, creates no sale and keeps the reservation.
    EXPECT_EQ(AbreVendaMesa(QStringLiteral("M"), 0, 5, 19), 0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda")), 0);
    EXPECT_EQ(texto(QStringLiteral("select nome_reserva from mesa where mes_001 = 5")), QStringLiteral("JOAO"));

    prompt_->answer(PromptAnswer::Sim);
    const int id = AbreVendaMesa(QStringLiteral("M"), 77, 5, 19);  // a table carries no tab number
    ASSERT_GT(id, 0);
    // The tab number 77 passed in is dropped, so ven_026 reads as 0. ven_029 holds the sale's own
    // id, and the last part is user 7.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', ven_024, sit_001, ven_025, coalesce(ven_026, 0), ven_029, "
                                   "ven_023, usu_001_1) from venda where ven_001 = %1").arg(id)),
              QStringLiteral("M|8|5|0|%1|N|7").arg(id));
    // concat_ws skips nulls, so cleared names are shown as "-" and the date and time as "t" for
    // null; otherwise a missing part would go unnoticed.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, coalesce(nome_reserva, '-'), "
                                   "coalesce(telefone_reserva, '-'), data_reserva is null, hora_reserva is null) "
                                   "from mesa where mes_001 = 5")),
              QStringLiteral("4|-|-|t|t"));
    EXPECT_EQ(prompt_->calls().first().text, QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?"));
}

TEST_F(EstadosMesa, OpeningIsRefusedWhileASaleIsLive)
{
    venda(10, QStringLiteral("C"));  // tab 40 open
    EXPECT_EQ(AbreVendaMesa(QStringLiteral("C"), 40, 0, 0), 0);
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 10"));
    // A pre-closed sale still occupies its tab, just as an open one does.
    EXPECT_EQ(AbreVendaMesa(QStringLiteral("C"), 40, 0, 0), 0);
    EXPECT_EQ(mensagens(), (QStringList{kVendaJaAtiva, kVendaJaAtiva}));
    EXPECT_GT(AbreVendaMesa(QStringLiteral("C"), 41, 0, 0), 0);  // another tab
    execSql(QStringLiteral("update venda set sit_001 = 1, ven_015 = 1 where ven_001 = 10"));
    // Awaiting cleaning does not hold the tab: a new sale may start while the old row keeps
    // ven_015 = 1.
    EXPECT_GT(AbreVendaMesa(QStringLiteral("C"), 40, 0, 0), 0);  // closed, awaiting cleaning
    // The closed sale and the new one. The sale on tab 41 is not counted.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_026 = 40")), 2);
}

TEST_F(EstadosMesa, OfTwoTerminalsOpeningOneTabAtOnceOneWins)
{
    // Several rounds give the two threads more chances to overlap. Each round takes a fresh tab,
    // 100 to 104, so an earlier winner cannot be what refuses a later opening.
    for (int rodada = 0; rodada < 5; ++rodada) {
        const int comanda = 100 + rodada;
        int a = 0, b = 0;
        // Each terminal has its own connection, as the rivalry must be settled in the database and
        // not within a shared session.
        const auto abre = [&](int& id) {
            db::Connection c;
            c.open(test::testDatabaseSettings());
            id = AbreVendaMesa(QStringLiteral("C"), comanda, 0, 0, c);
        };
        std::thread t1(abre, std::ref(a));
        std::thread t2(abre, std::ref(b));
        t1.join();
        t2.join();
        // Exactly one side must get an id: both winning would put two live sales on the tab, both
        // losing would leave it unopened.
        EXPECT_TRUE((a > 0) != (b > 0)) << a << " " << b;
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_026 = %1").arg(comanda)), 1);
    }
    // One refusal for each round, with the same text and nothing else shown.
    EXPECT_EQ(prompt_->texts(), QStringList(5, kVendaJaAtiva));
}

TEST_F(EstadosMesa, ClosingAPreClosedSalePrintsNoSecondPreBill)
{
    venda(10, QStringLiteral("M"));
    item(10, 1, 4);
    int impressas = 0;
    // Stands in for a printer that works. Returning true says the pre-bill was handed over;
    // calling aoImprimir says it was printed, and that call is what moves the sale on.
    const ImprimePreConta imprime = [&](int, std::function<void()> aoImprimir) {
        ++impressas;
        aoImprimir();
        return true;
    };
    // the required pre-bill first: the closing opens once it printed, not when it was handed
    int aberturas = 0;
    // Returns false although all went well: the closing is started by the callback once printing
    // is done, so the caller must not open it too.
    EXPECT_FALSE(PreparaFechamentoMesa(10, true, imprime, [&] { ++aberturas; }));
    EXPECT_EQ(impressas, 1);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(estado(10), QStringLiteral("21|0"));
    // The sale is now in state 21, so the closing may go ahead at once and the print count stays
    // at 1.
    ASSERT_TRUE(PreparaFechamentoMesa(10, true, imprime));
    EXPECT_EQ(impressas, 1);
    // a pre-bill handed that did not print opens no closing
    test::execSql(QStringLiteral("update venda set sit_001 = 8 where ven_001 = 10"));
    // Accepts the pre-bill but never reports it printed. The sale must then stay open in state 8,
    // with no closing started.
    const ImprimePreConta falha = [&](int, std::function<void()>) { return true; };
    EXPECT_FALSE(PreparaFechamentoMesa(10, true, falha, [&] { ++aberturas; }));
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(estado(10), QStringLiteral("8|0"));
    test::execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 10"));
    // The total was stored on the sale on the way: one live item of 30.
    EXPECT_DOUBLE_EQ(test::numero(QStringLiteral("select ven_009 from venda where ven_001 = 10")), 30);

    venda(11, QStringLiteral("C"));
    item(11, 1, 2);  // only a cancelled item
    // The sale has a row, but a cancelled one, so it counts as having no items and nothing is
    // printed.
    EXPECT_FALSE(PreparaFechamentoMesa(11, true, imprime));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Esta venda não possui itens!")});
}

TEST_F(EstadosMesa, APreCloseOfASaleClosedElsewhereLeavesItClosed)
{
    venda(10, QStringLiteral("M"));
    int impressas = 0;
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 10"));
    // The lambda counts and returns true at once, so a count of zero proves the state is checked
    // before anything goes to the printer.
    EXPECT_FALSE(PreFechaVendaMesa(10, [&](int, std::function<void()>) { return ++impressas > 0; }));
    EXPECT_EQ(impressas, 0);
    EXPECT_EQ(estado(10), QStringLiteral("1|0"));
    EXPECT_EQ(mensagens(), QStringList{kSituacaoVendaMudou});
    // Closed between the pre-bill and the state change: the state stays the closing's.
    execSql(QStringLiteral("update venda set sit_001 = 8 where ven_001 = 10"));
    // Here the sale is closed by another hand just before printing is reported. The call still
    // returns true because the pre-bill went out, but the change to 21 must only apply to a sale
    // that is still open.
    EXPECT_TRUE(PreFechaVendaMesa(10, [&](int, std::function<void()> aoImprimir) {
        execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 10"));
        aoImprimir();
        return true;
    }));
    EXPECT_EQ(estado(10), QStringLiteral("1|0"));
}

TEST_F(EstadosMesa, ReopenOnlyFromPreClosedAndReleaseOnlyAwaitingCleaning)
{
    venda(10, QStringLiteral("M"));
    // The five states with the operations each one allows: reopening needs 21, and release needs
    // state 1 together with ven_015 = 1.
    const struct {
        int sit, ven015;
        bool reabre, libera;
    } casos[] = {{21, 0, true, false}, {8, 0, false, false}, {1, 1, false, true}, {1, 0, false, false},
                 {2, 0, false, false}};
    for (const auto& c : casos) {
        execSql(QStringLiteral("update venda set sit_001 = %1, ven_015 = %2 where ven_001 = 10").arg(c.sit).arg(c.ven015));
        prompt_->answer(PromptAnswer::Sim);
        EXPECT_EQ(ReabreVendaMesa(10, QStringLiteral("M")), c.reabre) << c.sit;
        // Reopening touches sit_001 only; ven_015 must come back as it was. A refused call leaves
        // both values alone.
        EXPECT_EQ(estado(10), c.reabre ? QStringLiteral("8|%1").arg(c.ven015)
                                       : QStringLiteral("%1|%2").arg(c.sit).arg(c.ven015));
        // Set again because the reopening above may have changed the state; otherwise the release
        // would be tested on the wrong one.
        execSql(QStringLiteral("update venda set sit_001 = %1, ven_015 = %2 where ven_001 = 10").arg(c.sit).arg(c.ven015));
        prompt_->answer(PromptAnswer::Sim);
        // 'C' is passed though sale 10 was created as 'M', and the question then speaks of a
        // comanda: the wording follows the argument, not the stored type.
        EXPECT_EQ(LiberaVendaMesa(10, QStringLiteral("C")), c.libera) << c.sit;
        EXPECT_EQ(estado(10), c.libera ? QStringLiteral("1|0") : QStringLiteral("%1|%2").arg(c.sit).arg(c.ven015));
    }
    const QStringList t = mensagens();
    EXPECT_EQ(t.first(), QStringLiteral("A mesa encontra-se fechada, deseja reabrir a mesa selecionada?"));
    // This comes from the first case, state 21, where the release is refused. The question is
    // therefore asked before the state is found unsuitable.
    EXPECT_EQ(t.at(1), QStringLiteral("Deseja liberar esta comanda?"));
    prompt_->answer(PromptAnswer::Nao);
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 10"));
    EXPECT_FALSE(ReabreVendaMesa(10, QStringLiteral("M")));
    EXPECT_EQ(estado(10), QStringLiteral("21|0"));
}

TEST_F(EstadosMesa, CancelDeletesANeverUsedSaleAndCancelsAnyOther)
{
    // Stands in for the password guard: it approves and reports user 8, who must end up recorded
    // as the one who cancelled.
    const auto confirma = [](int& usuario) {
        usuario = 8;
        return true;
    };
    venda(10, QStringLiteral("M"));
    prompt_->answer(PromptAnswer::Sim);
    ASSERT_TRUE(CancelaVendaMesa(10, confirma));
    // No item was ever added, so the row is deleted rather than kept as cancelled, and no
    // justification is asked.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 = 10")), 0);
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Deseja cancelar esta mesa?"),
                                        QStringLiteral("Venda cancelada com sucesso!")}));

    venda(11, QStringLiteral("C"));
    // A cancelled item is still a trace of use, which is enough to keep the sale.
    item(11, 1, 2);  // every item cancelled: the sale keeps its row, with a justification
    prompt_->answer(PromptAnswer::Sim);
    prompt_->type(QStringLiteral("CLIENTE DESISTIU"));
    ASSERT_TRUE(CancelaVendaMesa(11, confirma));
    // State 2, user 8 from the guard, and the typed text found inside ven_027, which may hold more
    // than that text.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, usu_001_3, ven_027 like '%CLIENTE DESISTIU%') "
                                   "from venda where ven_001 = 11")),
              QStringLiteral("2|8|t"));
    prompt_->clear();

    venda(12, QStringLiteral("M"));
    item(12, 1, 4);
    execSql(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) "
                           "values (12, 1, 10, 4)"));
    // The advance in state 4 blocks the cancelling before any question: the refusal is the only
    // text shown and no answer was queued.
    EXPECT_FALSE(CancelaVendaMesa(12, confirma));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("A venda não pode ser cancelada pois já recebeu pagamento antecipado de R$ 10,00! "
                                       "Estorne o pagamento antecipado em \"Pagamento parcial [F10]\" e cancele "
                                       "a venda novamente.")});
    EXPECT_EQ(estado(12), QStringLiteral("8|0"));

    // A refused guard or a closing elsewhere leaves the sale as it was.
    execSql(QStringLiteral("update venda_pag_antecipado set id_situacao = 2"));
    prompt_->answer(PromptAnswer::Sim);
    // The advance is now in state 2 and no longer blocks, so the refusal comes from the guard.
    EXPECT_FALSE(CancelaVendaMesa(12, [](int&) { return false; }));
    EXPECT_EQ(estado(12), QStringLiteral("8|0"));
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 12"));
    // The guard would approve, but the sale is already closed; cancelling must not overwrite that
    // state.
    EXPECT_FALSE(CancelaVendaMesa(12, confirma));
    EXPECT_EQ(estado(12), QStringLiteral("1|0"));
}

// A table with an advance whose only item was cancelled: "A Pagar" below zero, neither
// closed nor cancelled; both refusals say what lets it be done.
TEST_F(EstadosMesa, ASaleLeftWithOnlyItsAdvanceSaysHowToGiveItBack)
{
    venda(12, QStringLiteral("M"));
    item(12, 1, 2);
    execSql(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) "
                           "values (12, 1, 10, 4)"));
    // The pre-bill is not required here, so an empty print callback is enough. With no live item
    // the call is refused, and the text names the advance because one is still held.
    EXPECT_FALSE(PreparaFechamentoMesa(12, false, {}));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral(
                               "Esta venda não possui itens!\r\nEla tem R$ 10,00 de pagamento antecipado: para "
                               "cancelá-la, estorne o pagamento antecipado em \"Pagamento parcial [F10]\"; ou lance "
                               "os itens e feche a venda.")});
    EXPECT_FALSE(CancelaVendaMesa(12, [](int&) { return true; }));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral(
                               "A venda não pode ser cancelada pois já recebeu pagamento antecipado de R$ 10,00! "
                               "Estorne o pagamento antecipado em \"Pagamento parcial [F10]\" e cancele a venda "
                               "novamente.")});
    EXPECT_EQ(estado(12), QStringLiteral("8|0"));
    // with nothing paid ahead the refusal stays the plain one
    execSql(QStringLiteral("update venda_pag_antecipado set id_situacao = 2"));
    // Same sale and same call, so the longer text depends on an advance in state 4, not on a row
    // merely existing in venda_pag_antecipado.
    EXPECT_FALSE(PreparaFechamentoMesa(12, false, {}));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Esta venda não possui itens!")});
}

}  // namespace
}  // namespace qvx::teste
