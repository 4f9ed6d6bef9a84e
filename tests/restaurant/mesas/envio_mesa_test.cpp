// Item actions on the launch list of waiter mode and the sending to production: what the
// dialog's results do to the list, who may cancel, the add-ons charged, and the launch
// written whole (or not at all) under the sale's lock, also by two waiters at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>

#include <QTableView>

#include "restaurant/controle_mesa_fixture.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/itens_acoes.h"
#include "restaurant/mesas/envio_mesa.h"
#include "sales/venda.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Drives the table screen or a bare launch object against a real database and compares what is
// left there and on the grid. Each fixture test starts with sale 10 already in place; item()
// writes stored rows straight into vendaitem, while pedido() builds lines that exist only in
// memory until a launch is written. Answers are queued on prompt_ before the action that asks.
// mensagens() hands back the texts shown so far and empties them, so each check covers just what
// came after the previous one. Stored rows are mostly read back joined into one string, whose
// parts follow the select.
class EnvioMesa : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        venda(10, QStringLiteral("M"));
    }

    // Puts a stored row on sale 10 only, in state 4, which these tests treat as live. The product
    // qtd * preco goes into ite_005 unrounded, impresso fills ite_008, and ite_011 starts as 'N',
    // so a later 'S' there can only come from the code under test.
    static void item(int numero, int produto, double qtd, double preco, const QString& impresso = QStringLiteral("N"))
    {
        execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "  sit_001, ite_008, ite_011, ite_013) values (1, 10, %1, %2, %3, %4, %5, 4, '%6', 'N', 2)")
                    .arg(numero)
                    .arg(produto)
                    .arg(qtd)
                    .arg(preco)
                    .arg(qtd * preco)
                    .arg(impresso));
    }

    // The description is built from the product number, so an expected "P2" in the grid can be
    // traced to product 2. Waiter 8 is the default; the test with two waiters passes its own ids.
    static ItemPedidoMesa pedido(int produto, double qtd, double preco, int garcom = 8)
    {
        ItemPedidoMesa i;
        i.id_material = produto;
        i.descricao = QStringLiteral("P%1").arg(produto);
        i.quantidade = qtd;
        i.valor_unit = preco;
        i.valor_total = qtd * preco;
        i.setor = 2;
        i.id_garcom = garcom;
        return i;
    }

    // Reads the rows through the model, as a view would, because observation and add-on lines are
    // rows of the grid but not entries of itens(). The result has one part for each visible row,
    // in display order.
    static QString linhas(const LancamentoMesa& l)
    {
        QStringList r;
        for (int k = 0; k < l.rowCount(); ++k)
            r << l.data(l.index(k, LancamentoMesa::kProduto), Qt::DisplayRole).toString();
        return r.join(QLatin1Char('|'));
    }
};

TEST_F(EnvioMesa, SendingWithYesQueuesOnlyUnprintedItemsThenOnePrintPass)
{
    item(1, 1, 1, 30);
    item(2, 2, 1, 20, QStringLiteral("S"));  // printed already
    item(3, 3, 2, 20);
    auto t = tela();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->vendaSelecionada(), 10);
    // Queued before the call, since the question is asked inside EnviarCozinha().
    prompt_->answer(PromptAnswer::Sim);
    t->EnviarCozinha();
    EXPECT_EQ(mensagens(), QStringList{kPerguntaEnvioCozinha});
    // Each group is the item number, ite_011, then ite_008. "1SN" is item 1 queued and not
    // printed; "2NS" is the item printed earlier, whose ite_011 stayed 'N'.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_001 || ite_011 || ite_008, ' ' order by ite_001) "
                                   "from vendaitem where ven_001 = 10")),
              QStringLiteral("1SN 2NS 3SN"));
    // Two items were queued, yet the print step ran once: it belongs to the sending, not to the
    // item.
    EXPECT_EQ(passosImpressao_, 1);

    // "Cancelar" sends nothing and prints nothing
    execSql(QStringLiteral("update vendaitem set ite_011 = 'N'"));
    // The marks were set back to 'N' just above, so a count of zero further down shows that the
    // cancelled question queued nothing.
    prompt_->answer(PromptAnswer::Cancelar);
    t->EnviarCozinha();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ite_011 = 'S'")), 0);
    EXPECT_EQ(passosImpressao_, 1);
}

TEST_F(EnvioMesa, WaiterModeWritesAtTheLeavingRowYesWithoutAskingAgain)
{
    configura(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true);
    // A second open sale at table 6 gives the screen another row to move to; the move is what
    // brings up the question about the pending launch.
    execSql(QStringLiteral("insert into mesa (mes_001, emp_001, mes_002, mes_003) values (6, 1, 'MESA 06', 6);"
                           "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                           "values (11, 1, 'M', 8, 13, 6)"));
    item(1, 1, 1, 30);
    auto t = tela();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->vendaSelecionada(), 10);
    // Code 102 resolves to product 2, as the stored row "2:2:8:S" shows below.
    t->entrada.edCodigo->setText(QStringLiteral("102"));
    t->ProdutoExit();
    ASSERT_TRUE(t->produto());
    confirmaGerente();  // the first item of the launch identifies the waiter
    t->Inserir();
    EXPECT_EQ(t->id_garcom_selecionado, 8);
    EXPECT_TRUE(t->lancamento().pendente());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem")), 1);  // nothing written yet
    EXPECT_FALSE(t->AtualizaMapa());  // no refresh while the launch is pending

    prompt_->answer(PromptAnswer::Sim);
    // Index 1 is the row of sale 11. Yes writes the launch and sends it to production before the
    // selection moves, and the single text in the next check shows there was no second question
    // for the sending.
    ASSERT_TRUE(t->MudaLinha(1));
    EXPECT_EQ(mensagens(),
              QStringList{QStringLiteral("Os itens adicionados ainda não foram lançados, gostaria de lançá-los agora?")});
    EXPECT_EQ(t->vendaSelecionada(), 11);
    // Parts are item, product, waiter and ite_011. Item 1 was stored without a waiter; concat_ws
    // would skip the null and shift the parts, so coalesce turns it into 0. It is queued as well,
    // though it did not come from the launch.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, coalesce(gar_001, 0), ite_011), ' ' "
                                   "order by ite_001) from vendaitem where ven_001 = 10")),
              QStringLiteral("1:1:0:S 2:2:8:S"));
    EXPECT_EQ(passosImpressao_, 1);
    EXPECT_FALSE(t->lancamento().pendente());
}

// Covers the two meanings of item_exclusao: with flag_exclusao_fracionado it is a fraction group,
// without it an item number.
TEST(LancamentoAcoes, AFractionCancelMarksEveryPartAndAPlainCancelOneRow)
{
    LancamentoMesa l;
    ItemPedidoMesa a, b, c;
    a.id_material = 1;
    b.id_material = 2;
    c.id_material = 3;
    a.quantidade = b.quantidade = 0.5;
    c.quantidade = 1;
    // The last argument is the highest number already taken, so numbering goes on from 5. Rows
    // added later with the same 4 still get 7 and 8, because the launch also counts its own rows.
    l.adicionaFracionado({a, b}, 4);  // items 5 and 6 of group 1
    l.adiciona(c, false, 4);         // item 7
    l.adiciona(c, false, 4);         // item 8

    RetornoItensAcoes parte;
    parte.confirmado = true;
    // Read as group 1 because of the flag below. No item here has number 1, so taking it for an
    // item number would cancel nothing.
    parte.item_exclusao = 1;
    parte.flag_exclusao_fracionado = true;
    AplicaItensAcoesLancamento(l, kModoCancelamento, parte);
    std::vector<int> vivos;
    for (const ItemLancamento* i : l.itensVivos())
        vivos.push_back(i->nro_item);
    EXPECT_EQ(vivos, (std::vector<int>{7, 8}));

    RetornoItensAcoes um;
    um.confirmado = true;
    // The flag is left unset, so 8 is an item number. Items 7 and 8 are the same product, and only
    // the one named may go.
    um.item_exclusao = 8;
    AplicaItensAcoesLancamento(l, kModoCancelamento, um);
    ASSERT_EQ(l.itensVivos().size(), 1u);
    EXPECT_EQ(l.itensVivos()[0]->nro_item, 7);
    EXPECT_EQ(l.rowCount(), 1);  // cancelled rows leave the grid
}

TEST_F(EnvioMesa, ObservationAndAddOnRowsFollowTheDialogAndTotalsAreTakenAgain)
{
    LancamentoMesa l;
    l.adiciona(pedido(1, 1, 30), false, 0);
    l.adiciona(pedido(2, 2, 10), false, 0);

    RetornoItensAcoes obs;
    obs.confirmado = true;
    // The dialog's result starts from the launch's own items, so entries the test does not edit
    // carry their present values back.
    obs.itens = ItensAcaoDoLancamento(l, 10, QStringLiteral("M"));
    obs.itens[0].observacao = QStringLiteral("SEM CEBOLA");
    AplicaItensAcoesLancamento(l, kModoObservacao, obs);
    EXPECT_EQ(linhas(l), QStringLiteral("P1|Obs: SEM CEBOLA|P2"));
    obs.itens[0].observacao = QStringLiteral("MAL PASSADA");
    // A second observation replaces the first; the item keeps one observation row.
    AplicaItensAcoesLancamento(l, kModoObservacao, obs);
    EXPECT_EQ(linhas(l), QStringLiteral("P1|Obs: MAL PASSADA|P2"));
    // Spaces alone count as no observation, so the detail row disappears instead of showing empty.
    obs.itens[0].observacao = QStringLiteral("   ");
    AplicaItensAcoesLancamento(l, kModoObservacao, obs);
    EXPECT_EQ(linhas(l), QStringLiteral("P1|P2"));

    // add-ons 3.00 + 2.00 on 2 x 10.00: 10.00 charged, 30.00 in all
    RetornoItensAcoes opc;
    opc.confirmado = true;
    // The third value is the item number and the fourth the add-on, so both belong to item 2, the
    // P2 line.
    opc.opcionais = {{10, 1, 2, 1, 3.00, QStringLiteral("BACON")}, {10, 1, 2, 3, 2.00, QStringLiteral("CHEDDAR")}};
    AplicaItensAcoesLancamento(l, kModoOpcionais, opc);
    EXPECT_EQ(linhas(l), QStringLiteral("P1|P2|Opc: BACON|Opc: CHEDDAR"));
    // Add-ons are charged per unit: (3.00 + 2.00) x 2 = 10.00, which on top of 2 x 10.00 gives the
    // 30.00 checked next. Item 1 also totals 30.00, but from its own price, and must not change.
    EXPECT_DOUBLE_EQ(l.itens()[1].acrescimo, 10.0);
    EXPECT_DOUBLE_EQ(l.itens()[1].item.valor_total, 30.0);
    EXPECT_DOUBLE_EQ(l.itens()[0].item.valor_total, 30.0);

    // a discount given then the dialog cancelled: nothing copied, the totals still taken again
    RetornoItensAcoes desc;
    // confirmado is still false here, so the 5.00 discount must stay in the dialog's copy and not
    // reach the launch.
    desc.itens = ItensAcaoDoLancamento(l, 10, QStringLiteral("M"));
    desc.itens[0].desconto = 5;
    AplicaItensAcoesLancamento(l, kModoDesconto, desc);
    EXPECT_DOUBLE_EQ(l.itens()[0].item.desconto, 0.0);
    desc.confirmado = true;
    // 30.00 less the 5.00 discount. Once confirmed, both the discount and the total must hold
    // after the totals are taken again.
    desc.itens[0].valor_total_calc = 25;
    AplicaItensAcoesLancamento(l, kModoDesconto, desc);
    EXPECT_DOUBLE_EQ(l.itens()[0].item.desconto, 5.0);
    EXPECT_DOUBLE_EQ(l.itens()[0].item.valor_total, 25.0);
}

// A line's total is what its fiscal document states (vProd): rounded once, halves up, so that
// the document invents no discount the sale does not hold.
TEST(LancamentoAcoes, TotalsRoundAsTheDocumentStatesThem)
{
    // valor_total is left unset on both lines, so the amounts checked can only come from
    // recalculaTotais().
    LancamentoMesa l;
    ItemPedidoMesa i;
    i.id_material = 1;
    i.quantidade = 0.5;
    // 0.125 is exact in binary, a true half. Rounding halves to even would give 0.12 here, so the
    // expected 0.13 tells the two rules apart.
    i.valor_unit = 0.25;  // 0.125: half way, up
    l.adiciona(i, false, 0);
    // The double nearest to 0.35 lies slightly below it, so the product is a hair under 0.175.
    // Rounding on the exact binary value would give 0.17; the expected 0.18 needs the half to be
    // judged in decimal.
    i.valor_unit = 0.35;  // 0.175: half way, up
    l.adiciona(i, false, 0);
    l.recalculaTotais();
    EXPECT_DOUBLE_EQ(l.itens()[0].item.valor_total, 0.13);
    EXPECT_DOUBLE_EQ(l.itens()[1].item.valor_total, 0.18);
}

TEST_F(EnvioMesa, AddOnsSetInTheDialogAreChargedOnTheItem)
{
    item(1, 1, 2, 10);
    // Works on the stored item, without a launch: (3.00 + 2.00) x 2 units = 10.00 added to 2 x
    // 10.00. The round() in the check fixes two decimals so that the text compares exactly.
    GravaOpcionais(10, {{10, 1, 1, 1, 3.00, QStringLiteral("BACON")}, {10, 1, 1, 3, 2.00, QStringLiteral("CHEDDAR")}});
    EXPECT_EQ(texto(QStringLiteral("select acrescimo || ':' || round(ite_005, 2) from vendaitem where ite_001 = 1")),
              QStringLiteral("10.00:30.00"));
    // An empty list here removes the charge, taking the item back to 20.00. Writing a launch that
    // has no add-ons behaves differently and keeps the stored ones.
    GravaOpcionais(10, {});
    EXPECT_EQ(texto(QStringLiteral("select acrescimo || ':' || round(ite_005, 2) from vendaitem where ite_001 = 1")),
              QStringLiteral("0.00:20.00"));
}

TEST(GuardaCancelamento, WhoMayCancelAnItem)
{
    struct Caso {
        bool master, admin, garcom, chave;
        GuardaCancelamento esperado;
    };
    // The rows fix the order of precedence: master or administrator wins over being a waiter, and
    // being a waiter wins over the password. With the key off neither role matters.
    const Caso casos[] = {
        {true, false, true, true, GuardaCancelamento::Permitido},      // master, even a waiter
        {false, true, true, true, GuardaCancelamento::Permitido},      // administrator
        {false, false, true, true, GuardaCancelamento::Recusado},      // waiter with the key
        {false, false, false, true, GuardaCancelamento::ConfirmaSenha}, // plain user with the key
        {false, false, true, false, GuardaCancelamento::Permitido},    // no key: whoever is logged
        {false, false, false, false, GuardaCancelamento::Permitido},
    };
    // The four flags are printed on failure to tell the cases apart; "0011" is the waiter with the
    // key on.
    for (const Caso& c : casos)
        EXPECT_EQ(GuardaCancelamentoItem(c.master, c.admin, c.garcom, c.chave), c.esperado)
            << c.master << c.admin << c.garcom << c.chave;
}

TEST_F(EnvioMesa, TheCancelGuardOnTheScreen)
{
    item(1, 1, 1, 30);
    configura(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENS"), true);
    auto t = tela();
    ASSERT_TRUE(t);
    // a plain user needs a holder's confirmation; cancelled, nothing opens
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.reject(); });
    t->AcaoItem(kModoCancelamento);
    // The one dialog opened is the password confirmation. Since it was rejected, the item dialog
    // must not follow, and nothing pending means the prepared answer was really used.
    EXPECT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(modal_.pending(), 0);
    // a waiter is refused before any dialog
    execSql(QStringLiteral("update usuarios set b_funcao_garcom = true where usu_001 = 7"));
    // Same screen as before: the waiter flag was set on user 7 after it opened, so the guard has
    // to look at the role when the action is called, not when the screen is built.
    t->AcaoItem(kModoCancelamento);
    EXPECT_EQ(mensagens(), QStringList{kSemPermissaoCancelarItem});
    // Still the one from the first attempt, so this refusal came without opening anything.
    EXPECT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where sit_001 = 4")), 1);
}

TEST_F(EnvioMesa, AnEmptyAddOnListKeepsTheStoredAndReplacedOnesTouchOnlyTheLaunchsItems)
{
    item(1, 1, 1, 30);
    item(2, 2, 1, 20);
    execSql(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                           "values (10, 1, 1, 1)"));
    // This launch never loads the sale, so its add-on list is empty although item 1 has one
    // stored. Writing it must not be taken as an order to delete that add-on.
    LancamentoMesa novo;
    // Items 1 and 2 are stored, so 2 is the highest number taken and the new line becomes item 3.
    novo.adiciona(pedido(3, 1, 20), false, 2);
    ASSERT_TRUE(GravaLancamentoMesa(10, novo, false).gravado);
    EXPECT_EQ(opcionais(), QStringLiteral("1:1"));

    LancamentoMesa l;
    // Loaded before item 4 exists, so the launch knows items 1 to 3 and the add-on of item 1.
    l.carrega(10);
    ASSERT_EQ(l.opcionais().size(), 1);
    // another waiter adds item 4 with an add-on meanwhile
    item(4, 4, 1, 3.33);
    execSql(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                           "values (10, 1, 4, 3)"));
    // Replaces the launch's whole list: the add-on of item 1 is dropped and item 2 gains add-on 2.
    l.substituiOpcionais({{2, 2, 2.50, QStringLiteral("CATUPIRY")}});
    const ResultadoEnvioMesa r = GravaLancamentoMesa(10, l, false);
    ASSERT_TRUE(r.gravado) << r.erro.toStdString();
    // Pairs of item and add-on. "1:1" is gone because item 1 belongs to the launch; "4:3" survives
    // because item 4 was unknown to it.
    EXPECT_EQ(opcionais(), QStringLiteral("2:2 4:3"));
}

TEST_F(EnvioMesa, AFailureMidWriteLeavesTheDatabaseUntouchedAndTheLaunchPending)
{
    item(1, 1, 1, 30);
    // The trigger rejects product 4 alone. The launch also changes item 1 and adds product 2, so
    // work kept from before the failure would show up in the comparison with the earlier rows.
    execSql(QStringLiteral(
        "create or replace function teste_recusa_refri() returns trigger language plpgsql as $$ "
        "begin if new.mat_001 = 4 then raise exception 'refrigerante em falta'; end if; return new; end $$;"
        "create trigger teste_recusa_refri before insert on vendaitem for each row execute function teste_recusa_refri();"));
    const QString antes = itens();
    LancamentoMesa l;
    l.carrega(10);
    // Changes a row that is already stored, so the failed write has an update to undo as well as
    // inserts.
    l.altera(1, [](ItemLancamento& i) {
        i.item.quantidade = 3;
        i.item.valor_total = 90;
    });
    l.adiciona(pedido(2, 1, 20), false, 1);
    l.adiciona(pedido(4, 1, 3.33), false, 1);
    const ResultadoEnvioMesa r = GravaLancamentoMesa(10, l, true);
    // Dropped before the second write, which sends the same launch and needs product 4 to be
    // accepted.
    execSql(QStringLiteral("drop trigger teste_recusa_refri on vendaitem"));
    EXPECT_FALSE(r.gravado);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("nada foi gravado"))) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("refrigerante em falta")));
    EXPECT_EQ(itens(), antes);
    // The launch must still be pending after the failure, because the same object is written again
    // below.
    EXPECT_TRUE(l.pendente());

    // a row cancelled elsewhere is named and left alone; the rest is written
    execSql(QStringLiteral("update vendaitem set sit_001 = 2 where ite_001 = 1"));
    // The launch still carries quantity 3 for item 1, which is now cancelled in the database. That
    // change is skipped with a warning and does not stop the two new items.
    const ResultadoEnvioMesa depois = GravaLancamentoMesa(10, l, false);
    ASSERT_TRUE(depois.gravado) << depois.erro.toStdString();
    ASSERT_EQ(depois.avisos.size(), 1);
    EXPECT_TRUE(depois.avisos[0].contains(QStringLiteral("item 1")));
    // Parts are item, state and quantity. Item 1 keeps state 2 and quantity 1.000, not the 3 asked
    // for; items 2 and 3 are the new lines.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_001 || ':' || sit_001 || ':' || ite_002, ' ' "
                                   "order by ite_001) from vendaitem")),
              QStringLiteral("1:2:1.000 2:4:1.000 3:4:1.000"));
}

TEST_F(EnvioMesa, TwoWaitersLaunchingIntoOneTableAtOnceAreBothStoredWhole)
{
    item(1, 1, 1, 30);
    execSql(QStringLiteral("update usuarios set b_funcao_garcom = true where usu_001 = 7"));
    std::latch prontos(2);
    // Runs on each thread with a connection of its own, so the two launches reach the database as
    // separate sessions and really compete for the sale.
    const auto garcom = [&](int id, int produto, int& tentativas) {
        db::Connection c;
        c.open(test::testDatabaseSettings());
        LancamentoMesa l;
        l.carrega(10, c);
        for (int n = 0; n < 3; ++n)
            l.adiciona(pedido(produto, 1, 20, id), false, 1);
        // Halves of 30 and 20 add 15 + 10 to the sale for each waiter.
        l.adicionaFracionado({pedido(1, 0.5, 30, id), pedido(2, 0.5, 20, id)}, 1);
        // an add-on on the launch's first new item, which renumbering must follow
        QList<OpcionalLancamento> opcionais = l.opcionais();
        // Both launches loaded the sale with only item 1, so each calls its first new line item 2.
        // Whichever is written second has to be renumbered.
        const auto primeiroNovo = std::find_if(l.itens().begin(), l.itens().end(),
                                               [](const ItemLancamento& i) { return !i.gravado; });
        // The add-on points at its item by number, which is why it must be moved along with the
        // line. Waiter 7 uses add-on 1 and waiter 8 add-on 3, so a mix-up would show.
        opcionais << OpcionalLancamento{primeiroNovo->nro_item, id == 7 ? 1 : 3, 1, QString()};
        l.substituiOpcionais(opcionais);
        // both launches were taken from the same sale before either is sent
        prontos.arrive_and_wait();
        // Tries again while the other launch holds the sale. The same launch object is sent each
        // time, so a refused try must leave it usable.
        for (;;) {
            ++tentativas;
            const ResultadoEnvioMesa r = GravaLancamentoMesa(10, l, true, c);
            if (r.gravado)
                break;
            // Any other error is a failure. ASSERT returns from the lambda only, which ends this
            // thread's loop and lets the joins below complete.
            ASSERT_EQ(r.erro, kVendaEmUsoOutroTerminal);
        }
    };
    int a = 0, b = 0;
    // std::thread copies its arguments, so the counter needs std::ref to bind to the int&
    // parameter.
    std::thread t1(garcom, 7, 3, std::ref(a));
    std::thread t2(garcom, 8, 4, std::ref(b));
    t1.join();
    t2.join();
    prompt_->clear();
    // The stored item plus three plain lines and two halves from each waiter: 1 + 2 x 5 = 11. The
    // distinct count below then rules out two rows sharing a number.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 10")), 11);
    EXPECT_EQ(inteiro(QStringLiteral("select count(distinct ite_001) from vendaitem where ven_001 = 10")), 11);
    // each waiter's fraction is a group of its own, with both parts
    EXPECT_EQ(texto(QStringLiteral("select string_agg(g, ' ' order by g) from (select gar_001 || ':' || count(*) as g "
                                   "from vendaitem where item_fracionado is not null group by item_fracionado, "
                                   "gar_001) x")),
              QStringLiteral("7:2 8:2"));
    // each add-on on that waiter's first new item; the stored one of item 1 untouched
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(i.gar_001 || ':' || i.mat_001 || ':' || o.id_opcional, ' ' order by i.gar_001) "
                  "from vendaitemopcional o join vendaitem i on i.ven_001 = o.id_venda and i.ite_001 = o.id_vendaitem")),
              QStringLiteral("7:3:1 8:4:3"));
    // Includes item 1, which was stored before either launch.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ite_011 = 'S'")), 11);
    // 30 + 2 x (60 + 15 + 10) = 200, the amount stored on the sale after both launches.
    EXPECT_NEAR(test::numero(QStringLiteral("select ven_009 from venda where ven_001 = 10")),
                30 + 2 * (3 * 20 + 15 + 10), 0.001);
}

TEST_F(EnvioMesa, TheGridShowsObservationAndAddOnRowsAndTheLeavingRowNoDropsTheLaunch)
{
    execSql(QStringLiteral("insert into mesa (mes_001, emp_001, mes_002, mes_003) values (6, 1, 'MESA 06', 6);"
                           "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                           "values (11, 1, 'M', 8, 13, 6)"));
    item(1, 1, 1, 30);
    execSql(QStringLiteral("update vendaitem set ite_006 = 'SEM CEBOLA' where ite_001 = 1;"
                           "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                           "values (10, 1, 1, 1)"));
    // Goes through the view's own model, so one check serves both the direct screen and waiter
    // mode, whatever model each puts behind the grid.
    const auto linhasGrade = [](TfrmControleMesa& t) {
        QStringList r;
        const QAbstractItemModel* m = t.grItens()->model();
        for (int k = 0; k < m->rowCount(); ++k)
            r << m->index(k, 0).data().toString();
        return r.join(QLatin1Char('|'));
    };
    {
        // The block ends this screen's life before the setting is changed and a second one is
        // opened.
        auto direto = tela();
        ASSERT_TRUE(direto);
        EXPECT_EQ(linhasGrade(*direto), QStringLiteral("CALABRESA|Obs: SEM CEBOLA|Opc: BACON"));
        // a discounted item stands out, its detail rows do not
        execSql(QStringLiteral("update vendaitem set desconto = 5, ite_005 = 25 where ite_001 = 1"));
        // The discount was written behind the screen's back, so it must be read again before the
        // colours are checked.
        direto->AtualizaMapa();
        const QAbstractItemModel* m = direto->grItens()->model();
        EXPECT_TRUE(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>().isValid());
        EXPECT_FALSE(m->index(1, 0).data(Qt::BackgroundRole).isValid());
    }
    configura(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true);
    auto t = tela();
    ASSERT_TRUE(t);
    EXPECT_EQ(linhasGrade(*t), QStringLiteral("CALABRESA|Obs: SEM CEBOLA|Opc: BACON"));
    // Added to the launch without a refresh, so the new row can only reach the grid through the
    // launch's model.
    t->lancamento().adiciona(pedido(2, 1, 20), false, 1);
    EXPECT_EQ(linhasGrade(*t), QStringLiteral("CALABRESA|Obs: SEM CEBOLA|Opc: BACON|P2"));

    // Cancelar refuses the move and keeps both the selection and the launch; Não below lets the
    // move go on and discards it.
    prompt_->answer(PromptAnswer::Cancelar);
    EXPECT_FALSE(t->MudaLinha(1));
    EXPECT_EQ(t->vendaSelecionada(), 10);
    EXPECT_TRUE(t->lancamento().pendente());
    prompt_->answer(PromptAnswer::Nao);
    EXPECT_TRUE(t->MudaLinha(1));
    EXPECT_EQ(t->vendaSelecionada(), 11);
    EXPECT_FALSE(t->lancamento().pendente());
    // Only the row stored at the start remains: the discarded line was never written, and nothing
    // was printed.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem")), 1);
    EXPECT_EQ(passosImpressao_, 0);
}

}  // namespace
}  // namespace qvx::teste
