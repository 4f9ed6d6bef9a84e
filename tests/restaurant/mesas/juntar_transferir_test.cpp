// Moving a table's sale, joining tables and transferring items: the numbers and groups the
// copies take, the add-ons and advances that go with them, the advance check after the
// fraction groups are completed, and each change whole or not at all, also against another
// terminal doing the same at once.
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "restaurant/itens/juncao_vendas.h"
#include "restaurant/mesas/frm_controle_mesa_juntar.h"
#include "restaurant/mesas/frm_controle_mesa_juntar_transferir.h"
#include "restaurant/mesas/frm_transferencia_item.h"
#include "restaurant/restaurante_fixture.h"
#include "shell/rec_proj.h"
#include "support/sessoes_servidor.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Checks moves, joins and item transfers between table sales by writing the sales straight into
// the database, calling the operation and reading the rows back as short strings. The helpers that
// insert sales, items and advances pair with the ones that read items and add-ons, so an expected
// result fits on one line. Most tests call MoveVendaMesa, JuntaVendas or TransfereItens directly,
// and the last one goes through the dialogs. For the race between terminals, child processes with
// their own connections stand in for the terminals.
class JuntarTransferirTest : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // Payment form 11 and till 1 are the rows that antecipado() refers to, so they must exist
        // before a test records an advance.
        execSql(QStringLiteral(
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (1, 1, 'MESA 01', 1), (3, 1, 'MESA 03', 3),"
            "  (7, 1, 'MESA 07', 7), (8, 1, 'MESA 08', 8);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (11, 1, 'DINHEIRO', 1);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
    }

    void TearDown() override
    {
        // The trigger goes first because PostgreSQL refuses to drop a function that a trigger
        // still uses. "If exists" lets this run after the tests that never created them.
        execSql(QStringLiteral("drop trigger if exists teste_falha_item on vendaitem;"
                               "drop function if exists teste_falha_item();"));
        Restaurante::TearDown();
    }

    // An open table sale on table `mesa`.
    static void mesa(int id, int mesa)
    {
        // %1 appears twice and arg() fills both places, so the sale's id also becomes its ven_029.
        // The table goes into ven_025, the column the move tests read back.
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                               "values (%1, 1, 'M', 8, %1, %2)")
                    .arg(id)
                    .arg(mesa));
    }

    // "item:product:state:total:group"
    static void item(int venda, int numero, int produto, double total, int grupo = 0, int situacao = 4)
    {
        // The quantity is 1, so the same total serves as ite_003 and ite_005. Group 0 is written
        // as null, meaning the item belongs to no fraction group.
        execSql(QStringLiteral("insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "  sit_001, item_fracionado) values (%1, 1, %2, %3, 1, %4, %4, %5, %6)")
                    .arg(venda)
                    .arg(numero)
                    .arg(produto)
                    .arg(total)
                    .arg(situacao)
                    .arg(grupo > 0 ? QString::number(grupo) : QStringLiteral("null")));
    }

    // Gives one field group per item in item order: "6:1:4:15.00:3" is item 6, product 1, state 4,
    // total 15.00, group 3. A null group is turned into 0 because concat_ws would drop it and
    // shorten the entry. A sale without items, or one that is gone, gives an empty string.
    static QString itensDe(int venda)
    {
        return texto(QStringLiteral("select coalesce(string_agg(concat_ws(':', ite_001, mat_001, sit_001, round(ite_005, 2), "
                                    "  coalesce(item_fracionado, 0)), ' ' order by ite_001), '') from vendaitem "
                                    "where ven_001 = %1")
                         .arg(venda));
    }

    // Each entry is item number and add-on, so "6:1" is add-on 1 on item 6. This shows whether
    // add-ons followed their item to its new number.
    static QString opcionaisDe(int venda)
    {
        return texto(QStringLiteral("select coalesce(string_agg(id_vendaitem || ':' || id_opcional, ' ' "
                                    "  order by id_vendaitem, id_opcional), '') from vendaitemopcional "
                                    "where id_venda = %1")
                         .arg(venda));
    }

    static void antecipado(int venda, double valor)
    {
        // An advance is two rows that both carry the sale: the till movement and the record
        // pointing to it. The movement must be inserted first, since the second statement finds it
        // as the highest item number.
        execSql(QStringLiteral(
                    "insert into caixaitem (id_caixa, id_empresa, item, id_formapgto, valor, tipo_movimento, id_venda, "
                    "  antecipado, classificacao, data) values (1, 1, (select coalesce(max(item), 0) + 1 from caixaitem), "
                    "  11, %2, 'E', %1, true, 'V', now());"
                    "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_caixa, id_caixaitem) "
                    "  values (%1, 1, 11, %2, 1, (select max(item) from caixaitem))")
                    .arg(venda)
                    .arg(valor));
    }

    // Runs the work in a forked process and returns its pid for espera(). The work's own result
    // becomes the exit code; 91 reports an exception, so a broken child is not mistaken for a
    // refused transfer.
    static int filho(const std::function<int()>& trabalho)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int codigo = 90;
            try {
                // The child needs its own connection, because the one inherited through fork
                // shares its socket with the parent. It is static so that the pointer given to
                // setMainConnection stays valid until the process ends.
                static db::Connection propria;
                propria.open(test::testDatabaseSettings());
                db::setMainConnection(&propria);
                codigo = trabalho();
            } catch (const std::exception&) {
                codigo = 91;
            }
            ::_exit(codigo);
        }
        return pid;
    }

    static int espera(int pid)
    {
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        // A child killed by a signal has no exit code; -1 keeps it apart from both success and
        // refusal.
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
};

TEST_F(JuntarTransferirTest, AMoveGoesOnlyToATableStillFree)
{
    mesa(60, 1);
    // The arguments are the sale, the table it is believed to be on and the destination. Both
    // tables are checked against the database, as the refusals below show.
    EXPECT_TRUE(MoveVendaMesa(60, 1, 3).gravada);
    EXPECT_EQ(inteiro(QStringLiteral("select ven_025 from venda where ven_001 = 60")), 3);

    // table 7 opened by another terminal after the list was shown; table 8 reserved by its own state
    mesa(61, 7);
    const ResultadoJuncao r = MoveVendaMesa(60, 3, 7);
    EXPECT_FALSE(r.gravada);
    EXPECT_EQ(r.mensagem, QStringLiteral("A mesa 7 não está mais livre: foi aberta ou reservada em outro terminal. "
                                         "Nada foi alterado."));
    execSql(QStringLiteral("update mesa set sit_001 = 2 where mes_001 = 8"));
    EXPECT_FALSE(MoveVendaMesa(60, 3, 8).gravada);
    // the sale no longer on the table the dialog showed
    EXPECT_FALSE(MoveVendaMesa(60, 1, 5).gravada);
    // Still table 3, the one accepted move: none of the three refused calls changed the sale.
    EXPECT_EQ(inteiro(QStringLiteral("select ven_025 from venda where ven_001 = 60")), 3);
}

TEST_F(JuntarTransferirTest, AJoinRenumbersItemsAndGroupsAndTakesAddOnsAndAdvances)
{
    mesa(61, 1);
    // Items 1 and 2 form group 2, the highest in the receiving sale. Both arriving sales use group
    // 1, so the join has to give them 3 and 4 to keep the pizzas apart.
    for (int i = 1; i <= 5; ++i)
        item(61, i, 4, 3.33, i <= 2 ? 2 : 0);
    mesa(63, 3);
    item(63, 1, 1, 15, 1);
    item(63, 2, 2, 10, 1);
    item(63, 3, 4, 3.33, 0, 2);  // cancelled: not copied, gone with its sale
    item(63, 4, 9, 28);
    // Add-on 3 hangs on the cancelled item and must disappear with it. The other two have to
    // follow items 1 and 4 to their new numbers.
    execSql(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
                           "  (63, 1, 1, 1), (63, 1, 4, 2), (63, 1, 3, 3)"));
    mesa(67, 7);
    item(67, 1, 5, 20, 1);
    item(67, 2, 6, 20, 1);
    antecipado(67, 25);

    // The receiving sale comes first, then the list of sales joined into it, which are numbered in
    // that order.
    const ResultadoJuncao r = JuntaVendas({61, QStringLiteral("MESA 01")},
                                          {{63, QStringLiteral("MESA 03")}, {67, QStringLiteral("MESA 07")}},
                                          QStringLiteral("M"), db::mainConnection(), ModoCopiaItem::Juncao);
    ASSERT_TRUE(r.gravada) << r.mensagem.toStdString();
    // The receiving sale keeps 1 to 5. Sale 63 brings items 1, 2 and 4 as 6, 7 and 8, with no gap
    // for the cancelled 3, and sale 67 brings its two as 9 and 10.
    EXPECT_EQ(itensDe(61), QStringLiteral("1:4:4:3.33:2 2:4:4:3.33:2 3:4:4:3.33:0 4:4:4:3.33:0 5:4:4:3.33:0 "
                                          "6:1:4:15.00:3 7:2:4:10.00:3 8:9:4:28.00:0 9:5:4:20.00:4 10:6:4:20.00:4"));
    EXPECT_EQ(opcionaisDe(61), QStringLiteral("6:1 8:2"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitemopcional where id_venda <> 61")), 0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 in (63, 67)")), 0);
    // The advance came from sale 67, which no longer exists. Its record and its till movement must
    // both name sale 61, or the two would disagree about whose money it is.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', p.id_venda, c.id_venda) from venda_pag_antecipado p "
                                   "join caixaitem c on c.item = p.id_caixaitem and c.id_caixa = p.id_caixa")),
              QStringLiteral("61:61"));
}

TEST_F(JuntarTransferirTest, ATransferCompletesFractionGroupsBeforeTheAdvanceCheck)
{
    mesa(60, 1);
    item(60, 1, 5, 20, 1);  // half a pizza
    item(60, 2, 6, 20, 1);  // its other half
    item(60, 3, 9, 40);
    execSql(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
                           "  (60, 1, 1, 1)"));
    mesa(65, 5);
    // The destination already uses item 1 and group 1, so the arriving pizza must become items 2
    // and 3 in group 2.
    item(65, 1, 4, 3.33, 1);

    // one ticked half takes the other with it
    ResultadoJuncao r = TransfereItens({60, QStringLiteral("MESA 01")}, {65, QStringLiteral("MESA 05")}, {2});
    ASSERT_TRUE(r.gravada) << r.mensagem.toStdString();
    EXPECT_EQ(itensDe(60), QStringLiteral("3:9:4:40.00:0"));
    EXPECT_EQ(itensDe(65), QStringLiteral("1:4:4:3.33:1 2:5:4:20.00:2 3:6:4:20.00:2"));
    // The add-on sat on item 1, the half that was not ticked, so it proves that the completed half
    // brings its add-ons too.
    EXPECT_EQ(opcionaisDe(65), QStringLiteral("2:1"));
    EXPECT_EQ(opcionaisDe(60), QString());

    // R$ 50.00 received on R$ 80.00: moving R$ 40.00 leaves too little, so does half a pizza of R$ 40.00
    mesa(61, 3);
    item(61, 1, 9, 40);
    item(61, 2, 5, 20, 1);
    item(61, 3, 6, 20, 1);
    // The sale is worth 40 + 20 + 20 = 80 with 50 received, so at most 30 may leave.
    antecipado(61, 50);
    const QString recusa = QStringLiteral("Não será possível fazer a tranferência destes itens pois esta venda já "
                                          "recebeu R$50,00 de valor antecipado e os itens restantes têm valor inferior!");
    // Ticking item 1 leaves 40, less than the 50 received. Ticking item 2 alone would leave 60 and
    // pass, but its other half goes with it and 40 is left. The second case therefore fails if the
    // check runs before the group is completed.
    for (const QList<int>& ticados : {QList<int>{1}, QList<int>{2}}) {
        r = TransfereItens({61, QStringLiteral("MESA 03")}, {65, QStringLiteral("MESA 05")}, ticados);
        EXPECT_FALSE(r.gravada);
        EXPECT_EQ(r.mensagem, recusa);
    }
    EXPECT_EQ(itensDe(61), QStringLiteral("1:9:4:40.00:0 2:5:4:20.00:1 3:6:4:20.00:1"));
    // an item cancelled meanwhile is not moved
    execSql(QStringLiteral("update vendaitem set sit_001 = 2 where ven_001 = 60 and ite_001 = 3"));
    EXPECT_FALSE(TransfereItens({60, QStringLiteral("MESA 01")}, {65, QStringLiteral("MESA 05")}, {3}).gravada);
}

TEST_F(JuntarTransferirTest, AFailureMidwayLeavesBothSalesAsTheyWere)
{
    mesa(60, 1);
    item(60, 1, 1, 30);
    item(60, 2, 2, 20);
    mesa(63, 3);
    item(63, 1, 9, 28);
    item(63, 2, 4, 3.33);
    antecipado(63, 10);
    // Taken before the trigger exists, as the state both sales must return to after the failed
    // join and the failed transfer.
    const QString antes60 = itensDe(60), antes63 = itensDe(63);
    // the second copied item is refused by the server
    execSql(QStringLiteral(
        "create function teste_falha_item() returns trigger language plpgsql as $$ begin "
        "  if new.ite_001 = 4 or (new.ven_001 = 63 and new.ite_001 = 4) then raise exception 'falha forçada'; end if; "
        "  return new; end $$;"
        "create trigger teste_falha_item before insert on vendaitem for each row execute function teste_falha_item();"));
    // Sale 60 has items 1 and 2, so the copies become 3 and 4. Item 3 is accepted and item 4
    // raises the error, which means the first copy has to be undone as well.
    EXPECT_FALSE(JuntaVendas({60, QStringLiteral("MESA 01")}, {{63, QStringLiteral("MESA 03")}}, QStringLiteral("M"),
                             db::mainConnection(), ModoCopiaItem::Juncao)
                     .gravada);
    mesa(61, 7);
    item(61, 1, 5, 20);
    item(61, 2, 6, 20);
    // With three items already in the destination, the next number is 4, the one the trigger
    // refuses, so the transfer fails on the insert.
    item(61, 3, 7, 5);
    EXPECT_FALSE(TransfereItens({60, QStringLiteral("MESA 01")}, {61, QStringLiteral("MESA 07")}, {1, 2}).gravada);
    EXPECT_EQ(itensDe(60), antes60);
    EXPECT_EQ(itensDe(63), antes63);
    EXPECT_EQ(itensDe(61), QStringLiteral("1:5:4:20.00:0 2:6:4:20.00:0 3:7:4:5.00:0"));
    // The advance stays with sale 63; a join that failed must not have moved the money.
    EXPECT_EQ(inteiro(QStringLiteral("select id_venda from venda_pag_antecipado")), 63);
}

TEST_F(JuntarTransferirTest, TwoTerminalsTransferringOneItemLeaveItInOneSale)
{
    mesa(60, 1);
    item(60, 1, 1, 30);
    item(60, 2, 2, 20);
    mesa(63, 3);
    mesa(67, 7);
    int a = 0, b = 0;
    {
        // both wait on the origin's lock held here, then race
        db::Connection trava;
        trava.open(test::testDatabaseSettings());
        db::Transaction t(trava);
        // The row lock makes both children stop at the same point. Without it the first could
        // finish before the second starts, and nothing would be contested.
        trava.exec(QStringLiteral("select 1 from venda where ven_001 = 60 for update"));
        // Exit code 0 means the transfer was saved and 3 that it was refused. Both children want
        // item 1 of sale 60, but for different destinations.
        a = filho([] { return TransfereItens({60, {}}, {63, {}}, {1}).gravada ? 0 : 3; });
        b = filho([] { return TransfereItens({60, {}}, {67, {}}, {1}).gravada ? 0 : 3; });
        // Must be confirmed before the rollback, since it is the rollback that lets the two go on.
        EXPECT_TRUE(test::sessoesEsperandoTrava(2, trava)) << "os dois terminais não chegaram a esperar juntos";
        t.rollback();
    }
    const int ra = espera(a), rb = espera(b);
    // Exactly one may succeed. Both codes are printed, so a 90, 91 or -1 points to a broken child
    // and not to a lost race.
    EXPECT_EQ((ra == 0) + (rb == 0), 1) << ra << " " << rb;
    // Counted over all sales: 2 would mean the item was copied twice, 0 that it was lost.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where mat_001 = 1")), 1);
    EXPECT_EQ(itensDe(60), QStringLiteral("2:2:4:20.00:0"));
}

TEST_F(JuntarTransferirTest, TheDialogsRefuseWhatTheyCannotDoAndConfirmWhatTheyDo)
{
    execSql(QStringLiteral("update usuarios set b_transferencia_mesa = true where usu_001 = 7"));
    // every other table occupied or reserved: no move
    mesa(60, 1);
    mesa(63, 3);
    mesa(67, 7);
    // Tables 1, 3 and 7 hold sales and 5 and 8 are reserved here, which leaves no destination to
    // offer.
    execSql(QStringLiteral("update mesa set sit_001 = 19 where mes_001 in (5, 8)"));
    EXPECT_EQ(TfrmControleMesaJuntarTransferir::Cria(nullptr, 60, 1, 1, 0), nullptr);
    EXPECT_EQ(mensagens(), QStringList{"Não existem mesas disponíveis para esta ação!"});
    // a confirmed user without the permission
    EXPECT_EQ(TfrmControleMesaJuntarTransferir::Cria(nullptr, 60, 1, 1, 8), nullptr);
    // There is still no free table at this point, yet only the denial is shown, so the permission
    // is checked before the list of tables.
    EXPECT_EQ(mensagens(), QStringList{"Acesso negado para o usuário CAIXA!"});

    execSql(QStringLiteral("update mesa set sit_001 = 4 where mes_001 = 8"));
    std::unique_ptr<TfrmControleMesaJuntarTransferir> mover(TfrmControleMesaJuntarTransferir::Cria(nullptr, 60, 1, 1, 0));
    ASSERT_TRUE(mover);
    // Only table 8 is free, and it sits at index 1. Until it is chosen the save button stays
    // disabled.
    EXPECT_EQ(mover->cbMesaDestino->count(), 2);
    EXPECT_FALSE(mover->btSalvar->isEnabled());
    mover->cbMesaDestino->setCurrentIndex(1);
    // The answer has to be set before the click, because the question is asked inside
    // btSalvarClick.
    prompt_->answer(PromptAnswer::Sim);
    mover->btSalvarClick();
    EXPECT_EQ(mensagens(), (QStringList{"Deseja mesmo transferir a venda da mesa 1 para a mesa 8?",
                                        "Venda transferida com sucesso!"}));
    EXPECT_EQ(mover->id_mesa_destino, 8);
    EXPECT_EQ(inteiro(QStringLiteral("select ven_025 from venda where ven_001 = 60")), 8);

    // the join: nothing ticked, then table 7 into table 1's sale
    item(63, 1, 1, 30);
    item(67, 1, 2, 20);
    std::unique_ptr<TfrmControleMesaJuntar> juntar(
        TfrmControleMesaJuntar::Cria(nullptr, 63, QStringLiteral("M"), QStringLiteral("MESA 03"), 30));
    ASSERT_TRUE(juntar);
    // The rows are sale 67 on table 7 and sale 60, which the move above put on table 8. Sale 63
    // receives the join and is not offered to itself.
    ASSERT_EQ(juntar->grid->rowCount(), 2);
    juntar->btConfirmaClick();
    EXPECT_EQ(mensagens(), QStringList{"Nenhum item selecionado!"});
    EXPECT_EQ(juntar->grid->item(0, 1)->text(), QStringLiteral("MESA 07"));  // by table number
    EXPECT_EQ(juntar->grid->item(1, 1)->text(), QStringLiteral("MESA 08"));
    juntar->grid->item(0, 0)->setCheckState(Qt::Checked);
    prompt_->answer(PromptAnswer::Sim);
    juntar->btConfirmaClick();
    EXPECT_EQ(mensagens(), QStringList{"Deseja mesmo juntar as vendas selecionadas à MESA 03?"});
    EXPECT_EQ(juntar->result(), QDialog::Accepted);
    // Item 1 of sale 67 arrives as item 2, since sale 63 already has an item 1.
    EXPECT_EQ(itensDe(63), QStringLiteral("1:1:4:30.00:0 2:2:4:20.00:0"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 = 67")), 0);

    // the transfer hands the destination to its caller
    TfrmTransferenciaitem transferir(nullptr, 63);
    ASSERT_EQ(transferir.grid->rowCount(), 2);
    // Row 1 is item 2, the one that has just arrived through the join.
    transferir.grid->item(1, 0)->setCheckState(Qt::Checked);
    transferir.btConfirmarClick();
    EXPECT_EQ(mensagens(), QStringList{"Selecione a mesa de destino!"});
    // The list keeps the sale's id as item data, so the destination is found by sale and not by
    // its position.
    transferir.cbDestino->setCurrentIndex(transferir.cbDestino->findData(60));
    prompt_->answer(PromptAnswer::Sim);
    transferir.btConfirmarClick();
    // The destination is handed over as a dynamic property, which has to be read by exactly this
    // name.
    EXPECT_EQ(transferir.property("id_venda_destino").toInt(), 60);
    // Sale 60 had no items, so the transferred one starts again at number 1.
    EXPECT_EQ(itensDe(60), QStringLiteral("1:2:4:20.00:0"));
    EXPECT_EQ(itensDe(63), QStringLiteral("1:1:4:30.00:0"));
}

}  // namespace
}  // namespace qvx::teste
