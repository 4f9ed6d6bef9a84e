// The delivery order's writes: the fee by district, company or none and the pick-up box,
// the numbering by sale id or per cash session, the scheduled state of the first confirmation
// and the deletion that falls back to inactivating.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "restaurant/entrega/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"
#include "restaurant/entrega/painel_entrega.h"
#include "restaurant/entrega/pedido_entrega.h"
#include "restaurant/mesas/regras_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/balcao/regras_balcao.h"
#include "shell/rec_proj.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Every test here starts from the base restaurant data plus two cash sessions, one district and
// two customers, of whom only customer 1 has a district. The tests drive the order functions, or
// the order window in the last one, and then read the rows back with SQL, so what is checked is
// what was stored and not only what a call returned. The current session is the global
// RecProj.iIDCaixa; new orders take their session from it.
class PedidoEntregaTest : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        execSql(QStringLiteral(
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01'), (2, 1, 0, 7, 4, 'CAIXA02');"
            "insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 7.50);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, bai_001, cli_004) values "
            "  (1, 1, 'NO CENTRO', 'NO CENTRO', 1, '390.533.447-05'), (2, 1, 'SEM BAIRRO', 'SEM BAIRRO', null, null);"));
        // RecProj outlives a single test, and the numbering test moves it to session 2 and back.
        // Setting it here keeps the starting session the same whatever ran before.
        RecProj.iIDCaixa = 1;
    }
};

TEST_F(PedidoEntregaTest, TheFeeComesFromTheDistrictTheCompanyOrNothing)
{
    // The district is looked at first: customer 1 gets the 7.50 of CENTRO. Customer 2 has a null
    // bai_001 and the company has no default fee yet, which gives 0 and not an error.
    EXPECT_DOUBLE_EQ(TaxaEntregaCliente(1), 7.5);
    EXPECT_DOUBLE_EQ(TaxaEntregaCliente(2), 0.0);
    execSql(QStringLiteral("update empresas set taxadeliverypadrao = 5 where emp_001 = 1"));
    EXPECT_DOUBLE_EQ(TaxaEntregaCliente(2), 5.0);
    // A company default does not override a district: customer 1 stays at 7.50 while customer 2
    // has just moved from 0 to 5.
    EXPECT_DOUBLE_EQ(TaxaEntregaCliente(1), 7.5);

    const PedidoEntrega p = CriaPedidoEntrega(1, false);
    // An order without items already carries the fee in both ven_008 and the total ven_009.
    // concat_ws skips nulls, so a column left null would shorten the string and fail the
    // comparison.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ven_024, sit_001, ven_008, ven_009, b_taxa_entrega, "
                                   "  cpf_cliente, id_caixa_abertura) from venda where ven_001 = %1")
                        .arg(p.id_venda)),
              QStringLiteral("D:0:7.50:7.50:t:390.533.447-05:1"));

    // a pick-up charges nothing and says so on the board
    EXPECT_DOUBLE_EQ(AplicaTaxaEntrega(p.id_venda, 1, true), 0.0);
    EXPECT_EQ(ConfirmaPedidoEntrega(p.id_venda), 8);
    const QList<LinhaPainelEntrega> linhas = CarregaPainelEntrega();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].retirada_balcao, QStringLiteral("SIM"));
    // With no items the total is the fee alone, so dropping the 7.50 must bring valor_venda to 0
    // as well.
    EXPECT_DOUBLE_EQ(linhas[0].valor_venda, 0.0);
    // Clearing the pick-up looks the fee up again from the customer, so the order returns to 7.50
    // in the fee, the total and the b_taxa_entrega flag even though it is already confirmed.
    EXPECT_DOUBLE_EQ(AplicaTaxaEntrega(p.id_venda, 1, false), 7.5);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ven_008, ven_009, b_taxa_entrega) from venda "
                                   "where ven_001 = %1")
                        .arg(p.id_venda)),
              QStringLiteral("7.50:7.50:t"));
}

TEST_F(PedidoEntregaTest, OrdersAreNumberedByIdOrPerCashSession)
{
    // Two sales that could disturb the count: number 5 is a delivery ('D') of session 1, and
    // number 9 belongs to session 2 but is a 'B' sale, which the delivery numbering must ignore.
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, id_caixa_abertura) "
                           "values (40, 1, 'D', 8, 5, 1), (41, 1, 'B', 1, 9, 2)"));
    // without the setting: the sale id
    const PedidoEntrega porId = CriaPedidoEntrega(1, false);
    EXPECT_EQ(porId.nro_venda, porId.id_venda);
    // with it: each cash session counts its own deliveries
    RecProj.iIDCaixa = 2;
    // Session 2 starts at 1 despite the 9 of sale 41, and the next order gets 2 although its
    // customer differs: the count runs by session, not by customer.
    EXPECT_EQ(CriaPedidoEntrega(1, true).nro_venda, 1);
    EXPECT_EQ(CriaPedidoEntrega(2, true).nro_venda, 2);
    RecProj.iIDCaixa = 1;
    // Back in session 1 the count continues from the order numbered by its id above, not from the
    // 5 of sale 40. Orders numbered either way share one sequence within the session.
    EXPECT_EQ(CriaPedidoEntrega(2, true).nro_venda, porId.id_venda + 1);
}

TEST_F(PedidoEntregaTest, TheFirstConfirmationSchedulesOrSendsToTheKitchen)
{
    const PedidoEntrega agora = CriaPedidoEntrega(1, false);
    const PedidoEntrega depois = CriaPedidoEntrega(2, false);
    // The schedule has to be stored before the confirmation, because the confirmation reads it to
    // choose between state 8 and state 19.
    GravaAgendamentoEntrega(depois.id_venda, QDate::currentDate().addDays(1), QTime(19, 30), QStringLiteral("ANIVERSARIO"));
    EXPECT_EQ(ConfirmaPedidoEntrega(agora.id_venda), 8);
    EXPECT_EQ(ConfirmaPedidoEntrega(depois.id_venda), 19);
    // confirmed again (after an edit): the state stays
    execSql(QStringLiteral("update venda set sit_001 = 6 where ven_001 = %1").arg(agora.id_venda));
    // Only an order still in state 0 gets its state from the confirmation. Here 6 must survive, or
    // saving an edit would send the order back to 8.
    EXPECT_EQ(ConfirmaPedidoEntrega(agora.id_venda), 6);
    const ContagemEntrega n = ContaEntregas();
    EXPECT_EQ(LegendaSituacaoEntrega(kEntregaAgendada, n.agendadas), QStringLiteral("EM AGENDAMENTO (1)"));
    const QList<LinhaPainelEntrega> linhas = FiltraPainelEntrega(CarregaPainelEntrega(), kEntregaAgendada, {});
    // The other order is in state 6, so a single row shows that the filter works by state. The
    // assertion also guards the linhas[0] reads below.
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].hora_agendamento, QStringLiteral("19:30"));
    EXPECT_EQ(linhas[0].data_agendamento, QDate::currentDate().addDays(1));
}

TEST_F(PedidoEntregaTest, ADeletionTheDatabaseRefusesInactivates)
{
    const PedidoEntrega vazio = CriaPedidoEntrega(1, false);
    // Nothing refers to this order yet, so the row really goes away, as the count of 0 confirms.
    EXPECT_TRUE(ExcluiPedidoEntrega(vazio.id_venda));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 = %1").arg(vazio.id_venda)), 0);

    const PedidoEntrega usado = CriaPedidoEntrega(1, false);
    // An advance payment now points at the order, and the database refuses to delete the sale
    // under it.
    execSql(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto) "
                           "values (%1, 1, 10, null)")
                .arg(usado.id_venda));
    EXPECT_FALSE(ExcluiPedidoEntrega(usado.id_venda));
    // The false result tells the caller to take this second step, which keeps the row and its
    // payment and moves the order to state 3.
    InativaPedidoEntrega(usado.id_venda);
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(usado.id_venda)), 3);
}

// "item:product:qty:price:discount:total:group:obs" of the order's items, and its add-ons
QString itensDe(int venda)
{
    // The coalesces keep the text comparable: string_agg over no rows is null, and concat_ws would
    // drop a null group or observation and shift the fields. The float8 cast strips trailing
    // zeros, so a quantity reads 3 or 0.5. An order without items gives just " | ".
    return texto(QStringLiteral(
                     "select coalesce(string_agg(concat_ws(':', ite_001, mat_001, ite_002::float8, ite_003, desconto, "
                     "  round(ite_005, 2), coalesce(item_fracionado, 0), coalesce(ite_006, '')), ' ' order by ite_001), '') "
                     "from vendaitem where ven_001 = %1")
                     .arg(venda)) +
           QStringLiteral(" | ") +
           texto(QStringLiteral("select coalesce(string_agg(id_vendaitem || '+' || id_opcional, ' ' "
                                "  order by id_vendaitem, id_opcional), '') from vendaitemopcional where id_venda = %1")
                     .arg(venda));
}

// The category is passed in by the caller, not looked up from the product. It decides whether the
// promotion applies: the default 1 is the discounted category in the test below, and 2 stays
// outside it.
ItemPedidoEntrega itemDe(int produto, double quantidade, double preco, int categoria = 1)
{
    ItemPedidoEntrega i;
    i.mat_001 = produto;
    i.quantidade = quantidade;
    i.valor_unitario = preco;
    i.id_categoria = categoria;
    return i;
}

TEST_F(PedidoEntregaTest, TheProductLineAndItsItems)
{
    // the line's code: "qty*code" as the counter sale reads it
    const pdv::ConfigEtiqueta etiqueta;
    const pdv::Interpretacao tres = balcao::InterpretaCodigoBalcao(QStringLiteral("3*123"), etiqueta);
    // codigo is an optional that stays empty when the text cannot be read, so it must be checked
    // before the two lines that dereference it.
    ASSERT_TRUE(tres.codigo);
    EXPECT_EQ(tres.codigo->codigo, QStringLiteral("123"));
    EXPECT_DOUBLE_EQ(tres.codigo->quantidade, 3.0);
    EXPECT_EQ(balcao::InterpretaCodigoBalcao(QStringLiteral("a*123"), etiqueta).erro,
              QStringLiteral("O campo \"Quantidade\" aceita só números, como 1.234,56."));
    // For a product sold by "UN" the label's decimals count thousandths: 0.005 times 1000 is 5
    // units.
    EXPECT_DOUBLE_EQ(balcao::QuantidadeEtiqueta(0.005, QStringLiteral("UN")), 5.0);

    const PedidoEntrega p = CriaPedidoEntrega(2, false);
    // the delivery promotion of the category: 10 % off the pizzas
    execSql(QStringLiteral("insert into promocao (id_empresa, id_categoria, id_situacao, desconto, dia_seg, dia_ter, "
                           "  dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_delivery) "
                           "values (1, 1, 4, 10, true, true, true, true, true, true, true, true)"));
    // 3 x 20 = 60, less 10 % = 6, leaves the 54.00 expected below. The promotion has all seven
    // weekdays set, so the result does not depend on the day the test runs.
    ASSERT_EQ(InsereItemEntrega(p.id_venda, itemDe(2, 3, 20)).ite_001, 1);
    // 70 % at half a unit: the price times 1.4 (4,662) in cents, as the item stores it
    ItemPedidoEntrega meia = itemDe(4, 0.5, PrecoRegra70(0.5, 3.33).value_or(0), 2);
    meia.regra70 = true;
    // 0.7 / 0.5 = 1.4, and 3.33 x 1.4 = 4.662 is rounded to 4.66 before it is multiplied by the
    // quantity: 0.5 x 4.66 = 2.33. Category 2 gets no discount.
    EXPECT_DOUBLE_EQ(meia.valor_unitario, 4.66);
    ASSERT_EQ(InsereItemEntrega(p.id_venda, meia).ite_001, 2);
    EXPECT_EQ(InsereItemEntrega(p.id_venda, itemDe(4, 0, 3.33)).recusa, QStringLiteral("Quantidade inválida!"));
    EXPECT_EQ(itensDe(p.id_venda), QStringLiteral("1:2:3:20.00:6.00:54.00:0: 2:4:0.5:4.66:0.00:2.33:0: | "));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1 and b_70pc_valor_unit")
                          .arg(p.id_venda)),
              1);

    // a finished order is not written to
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = %1").arg(p.id_venda));
    EXPECT_EQ(InsereItemEntrega(p.id_venda, itemDe(4, 1, 3.33)).recusa, kPedidoEntregaEncerrado);
    // The refusal is both returned and shown. As this is the only message, the invalid quantity
    // above was reported through recusa alone.
    EXPECT_EQ(mensagens(), QStringList{kPedidoEntregaEncerrado});
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(p.id_venda)), 2);
}

TEST_F(PedidoEntregaTest, DeletingAPartTakesItsGroup)
{
    const PedidoEntrega p = CriaPedidoEntrega(2, false);
    // Item 1 is a whole product with a null group, while items 2 and 3 are the halves of group 1.
    // Each item has one add-on, so the test can see which add-ons leave with which item.
    execSql(QStringLiteral(
                "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, "
                "  item_fracionado) values (%1, 1, 1, 4, 1, 3.33, 3.33, 4, null), (%1, 1, 2, 1, 0.5, 30, 15, 4, 1), "
                "  (%1, 1, 3, 2, 0.5, 20, 10, 4, 1);"
                "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
                "  (%1, 1, 2, 1), (%1, 1, 3, 2), (%1, 1, 1, 3);")
                .arg(p.id_venda));
    // Deleting one half also removes item 2 and the add-ons 2+1 and 3+2. The whole item keeps its
    // number and its add-on 1+3.
    ASSERT_TRUE(ExcluiItemEntrega(p.id_venda, 3));
    EXPECT_EQ(itensDe(p.id_venda), QStringLiteral("1:4:1:3.33:0.00:3.33:0: | 1+3"));
    ASSERT_TRUE(ExcluiItemEntrega(p.id_venda, 1));
    EXPECT_EQ(itensDe(p.id_venda), QStringLiteral(" | "));
}

TEST_F(PedidoEntregaTest, APreviousOrderIsCopiedAtTodaysPricesWithItsGroupsRenumbered)
{
    // an earlier order: a soda with BACON at an old price, and two pizzas of two halves each
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001) values (90, 1, 'D', 1, 90, 2);"
        "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_006, "
        "  item_fracionado, tamanho) values "
        "  (90, 1, 1, 4, 2, 2.00, 4.00, 4, 'GELADA', null, null),"
        "  (90, 1, 2, 1, 0.5, 25, 12.5, 4, null, 1, null), (90, 1, 3, 2, 0.5, 18, 9, 4, null, 1, null),"
        "  (90, 1, 4, 5, 0.5, 40, 20, 4, null, 2, 'G'), (90, 1, 5, 6, 0.5, 40, 20, 4, null, 2, 'P'),"
        "  (90, 1, 6, 9, 1, 28, 28, 2, null, null, null);"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (90, 1, 1, 1);"));
    const PedidoEntrega p = CriaPedidoEntrega(2, false);
    // the order already holds group 1
    execSql(QStringLiteral("insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                           "  sit_001, item_fracionado) values (%1, 1, 1, 3, 1, 20, 20, 4, 1)")
                .arg(p.id_venda));
    // Each entry names the old order, the item and its group, with 0 for a whole product. Group 1
    // is taken in the new order, so the old groups 1 and 2 become 2 and 3. Item 6 of the old order
    // is not listed and is not copied.
    ASSERT_TRUE(CopiaItensAnteriores(p.id_venda, {{90, 1, 0}, {90, 2, 1}, {90, 3, 1}, {90, 4, 2}, {90, 5, 2}}));
    // groups first (2 and 3 now), then the soda at today's 3.33 with its add-on
    EXPECT_EQ(itensDe(p.id_venda),
              QStringLiteral("1:3:1:20.00:0.00:20.00:1: 2:1:0.5:30.00:0.00:15.00:2: 3:2:0.5:20.00:0.00:10.00:2: "
                             "4:5:0.5:45.00:0.00:22.50:3: 5:6:0.5:22.00:0.00:11.00:3: 6:4:2:3.33:0.00:6.66:0:GELADA | "
                             "6+1"));
    // an order finished meanwhile gets nothing
    execSql(QStringLiteral("update venda set sit_001 = 2 where ven_001 = %1").arg(p.id_venda));
    EXPECT_FALSE(CopiaItensAnteriores(p.id_venda, {{90, 1, 0}}));
    // Reads the refusal's message only to clear it from the list.
    mensagens();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(p.id_venda)), 6);
}

TEST_F(PedidoEntregaTest, CancellingAnEditRestoresExactlyOrNotAtAll)
{
    const PedidoEntrega p = CriaPedidoEntrega(2, false);
    ASSERT_EQ(ConfirmaPedidoEntrega(p.id_venda), 8);
    execSql(QStringLiteral(
                "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, "
                "  item_fracionado, ite_006, ite_008) values (%1, 1, 1, 4, 1, 3.33, 3.33, 4, null, 'SEM GELO', 'S'), "
                "  (%1, 1, 2, 1, 0.5, 30, 15, 4, 1, null, 'N'), (%1, 1, 3, 2, 0.5, 20, 10, 4, 1, null, 'N');"
                "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
                "  (%1, 1, 2, 1), (%1, 1, 3, 2);")
                .arg(p.id_venda));
    const QString antes = itensDe(p.id_venda);
    // The copy must be taken before the first change, as it is the only source the restore has for
    // deleted rows.
    const CopiaItensPedido copia = CopiaItensEntrega(p.id_venda);

    // the edit: a new item, a group deleted, an observation changed
    ASSERT_EQ(InsereItemEntrega(p.id_venda, itemDe(9, 1, 28)).ite_001, 4);
    // Item 2 is half of group 1, so item 3 goes too, and the edited order holds items 1 and 4.
    ASSERT_TRUE(ExcluiItemEntrega(p.id_venda, 2));
    execSql(QStringLiteral("update vendaitem set ite_006 = 'COM GELO' where ven_001 = %1 and ite_001 = 1")
                .arg(p.id_venda));
    const QString editado = itensDe(p.id_venda);

    // a restore that fails half-way (a row the database refuses) changes nothing
    CopiaItensPedido ruim = copia;
    // The clash comes on the third row, after two good ones, so a restore that wrote row by row
    // without a transaction would leave the order half replaced. Only ruim is altered; copia stays
    // usable for the real restore.
    ruim.itens[2][QStringLiteral("ite_001")] = 1;  // the first row's number again
    EXPECT_FALSE(RestauraItensEntrega(p.id_venda, ruim));
    EXPECT_EQ(mensagens().size(), 1);
    EXPECT_EQ(itensDe(p.id_venda), editado);

    ASSERT_TRUE(RestauraItensEntrega(p.id_venda, copia));
    EXPECT_EQ(itensDe(p.id_venda), antes);
    // itensDe does not show ite_008, so it is compared separately: the copy has to carry columns
    // beyond those the other checks see.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_008, '' order by ite_001) from vendaitem where ven_001 = %1")
                        .arg(p.id_venda)),
              QStringLiteral("SNN"));
    // The order's total must follow the items back: 3.33 + 15 + 10 = 28.33, with no fee for
    // customer 2.
    EXPECT_DOUBLE_EQ(test::numero(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(p.id_venda)),
                     28.33);
}

TEST_F(PedidoEntregaTest, TheOrderWindowTypesConfirmsAndKeepsAnUnpaidOrderOpen)
{
    execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) "
                           "values (11, 1, 'DINHEIRO', 1, false, false);"
                           "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
                           "update materiais set uni_001 = 1 where emp_001 = 1;"));
    // Order id 0 makes the window create its order at once, in state 0, so items can be stored
    // against id_venda() before anything is saved.
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> f(TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, 1, false, false));
    ASSERT_TRUE(f);
    const int venda = f->id_venda();
    EXPECT_TRUE(f->editando());
    // A code with a quantity is written straight away, without InsereItem.
    f->InsereCodigo(QStringLiteral("3*102"));
    f->InsereCodigo(QStringLiteral("a*102"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O campo \"Quantidade\" aceita só números, como 1.234,56.")});
    f->InsereCodigo(QStringLiteral("999"));
    // Reading the messages also empties the list, so the quantity message from the previous code
    // does not appear here again. Neither bad code wrote an item.
    EXPECT_EQ(mensagens(), QStringList{"Produto não encontrado!"});
    EXPECT_EQ(itensDe(venda), QStringLiteral("1:2:3:20.00:0.00:60.00:0: | "));
    // click() goes through the box's own signal, as a user would. The customer's 7.50 fee drops to
    // 0 and the total is the items alone, 3 x 20 = 60.
    f->ckRetirada->click();
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ven_008, ven_009) from venda where ven_001 = %1").arg(venda)),
              QStringLiteral("0.00:60.00"));

    // closing the window: Yes saves, but the payment step closed without "Confirma" keeps the
    // order here, in state 0, the window open
    prompt_->answer(PromptAnswer::Sim);
    // Stands in for a user who closes the payment step. The answers must be set before reject(),
    // which opens the question and then this dialog.
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    f->show();
    f->reject();
    EXPECT_EQ(mensagens(), QStringList{"Esta venda não foi salva, gostaria de salvá-la?"});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)), 0);

    // confirmed with the payment announced: in the kitchen
    modal_.answerAs<TfrmControleDeliveryFechamento>([](TfrmControleDeliveryFechamento& p) {
        p.pagaDinheiro();
        p.Confirma();
    });
    EXPECT_TRUE(f->Confirmar());
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)), 8);
    // The announced payment is stored with the order: form 11 for the full 60.00, without a fee
    // because of the pick-up.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', id_formapgto, valor), ' ') from "
                                   "venda_pag_antecipado where id_venda = %1")
                        .arg(venda)),
              QStringLiteral("11:60.00"));

    // edited, then cancelled: the items as they were
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> e(
        TfrmControleDeliveryDetalheVenda::Create(nullptr, venda, 0, false, true));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->editando());
    // a plain code waits on the quantity field; "Inserir item" writes it
    e->InsereCodigo(QStringLiteral("101"));
    // Still one item: the code alone has not reached the database.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(venda)), 1);
    e->InsereItem();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(venda)), 2);
    // The added item is already stored when the edit is cancelled, so cancelling has to put the
    // old items back in the database, not just close the window.
    e->Cancelar();
    EXPECT_EQ(itensDe(venda), QStringLiteral("1:2:3:20.00:0.00:60.00:0: | "));

    // a new order cancelled leaves nothing
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> n(TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, 2, false, false));
    ASSERT_TRUE(n);
    const int nova = n->id_venda();
    n->InsereCodigo(QStringLiteral("101"));
    n->InsereItem();
    // Answering No to the save question discards the order. Its row and an item were already
    // written, so closing must delete them and not merely skip a save.
    prompt_->answer(PromptAnswer::Nao);
    n->reject();
    mensagens();
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda where ven_001 = %1").arg(nova)), 0);
}

}  // namespace
}  // namespace qvx::teste
