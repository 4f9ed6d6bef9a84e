// The delivery order window's product line and its dialogs, offscreen on a real database:
// typed prices, the 70 % minimum as the quantity changes, the stock checks, the scale, the
// item action keys, fractional items, the previous orders and the customer's register, and
// two connections writing into one order.
#include <QApplication>
#include <QSet>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/dispositivos/modelo_balanca.h"
#include "registers/clientes/frm_detalhe_cliente.h"
#include "restaurant/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/frm_controle_delivery_venda_anterior.h"
#include "restaurant/frm_controle_mesa_itens_acoes.h"
#include "restaurant/frm_venda_item_fracionado.h"
#include "restaurant/pedido_entrega.h"
#include "restaurant/servicos.h"
#include "restaurante_fixture.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"
#include "support/fake_balanca.h"
#include "support/test_database.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Drives the delivery order window as a cashier would, through typed codes, field values and key
// presses, then reads the vendaitem and venda rows back to see what was really stored. SetUp adds
// the register, district, customer and rights on top of the shared menu; novo() opens an order for
// a customer and linhas() turns its items into one comparable string. Reading mensagens() also
// empties the recorded prompts, so each check sees just what came since the last one. A dialog's
// scripted answer, or the scale's reply, has to be queued before the call that needs it.
class PedidoEntregaTela : public Restaurante {
protected:
    void SetUp() override
    {
        // The base goes first because the updates below change rows it inserts: the products of
        // company 1 and user 7.
        Restaurante::SetUp();
        // Customer 2 has no district, so his orders start with no delivery fee to disturb the
        // totals. The 7.50 district is there for the test that moves him into it.
        execSql(QStringLiteral(
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 7.50);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, bai_001) values "
            "  (2, 1, 'SEM BAIRRO', 'SEM BAIRRO', null);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), "
            "  (2, 1, 'QUILO', 'KG');"
            "update materiais set uni_001 = 1 where emp_001 = 1;"
            "update usuarios set b_alteracao_precou_venda = true, b_acesso_clientes = true where usu_001 = 7;"));
        // RecProj is shared by the whole program, so each test sets it again; both values must
        // match the caixa row inserted above, register 1 opened by user 7.
        RecProj.iIDCaixa = 1;
        RecProj.iUsuario = 7;
        registrarServicos();
    }

    std::unique_ptr<TfrmControleDeliveryDetalheVenda> novo(int cliente = 2)
    {
        // Sale id 0 together with a customer asks for a new order, whereas an existing id reopens
        // that order. The order has its id as soon as the window exists, before any item is added.
        std::unique_ptr<TfrmControleDeliveryDetalheVenda> f(
            TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, cliente, false, false));
        // A failed expectation does not stop the test here, so a null window would still reach the
        // caller, which dereferences it.
        EXPECT_TRUE(f);
        return f;
    }

    // "item:product:qty:price:total:70%" of the order's items (t/f)
    static QString linhas(int venda)
    {
        // An order without items gives an empty string instead of null. concat_ws skips null
        // columns, so a null would shorten the item's text rather than leave an empty field
        // between two colons.
        return texto(QStringLiteral("select coalesce(string_agg(concat_ws(':', ite_001, mat_001, ite_002, ite_003, "
                                    "  round(ite_005, 2), b_70pc_valor_unit), ' ' order by ite_001), '') from vendaitem "
                                    "where ven_001 = %1")
                         .arg(venda));
    }

    static void tecla(QWidget& w, int tecla, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // sendEvent runs the handlers before it returns and does not take ownership, so the event
        // can live on the stack and the caller can check the effects at once.
        QKeyEvent e(QEvent::KeyPress, tecla, m);
        QApplication::sendEvent(&w, &e);
    }
};

TEST_F(PedidoEntregaTela, PricesTypedOrByTheSeventyPercentMinimum)
{
    // without the setting the list price stands and the line waits on its quantity
    auto f = novo();
    const int v = f->id_venda();
    f->InsereCodigo(QStringLiteral("101"));
    EXPECT_FALSE(f->edValor->isEnabled());
    EXPECT_TRUE(f->edQuantidade->isEnabled());
    // Entering the code alone writes nothing; the row appears with InsereItem, at 2 x 30.00 =
    // 60.00.
    EXPECT_EQ(linhas(v), QString());
    f->edQuantidade->setValue(2);
    f->InsereItem();
    EXPECT_EQ(linhas(v), QStringLiteral("1:1:2.000:30.00:60.00:f"));

    // a product that must have its price typed takes it even so
    execSql(QStringLiteral("update materiais set b_exige_alterar_preco_venda = true where mat_001 = 2"));
    // The window was already open when the product's flag changed, so this also shows that the
    // flag is read as the code is entered. The typed 18.50 replaces the list price of 20.00.
    f->InsereCodigo(QStringLiteral("102"));
    ASSERT_TRUE(f->edValor->isEnabled());
    f->edValor->setValue(18.5);
    f->InsereItem();
    // section() from index 1 drops the first item's text and leaves the second.
    EXPECT_EQ(linhas(v).section(QLatin1Char(' '), 1), QStringLiteral("2:2:1.000:18.50:18.50:f"));

    // with the setting and the user's right, and the 70 % minimum following the quantity
    configura(QStringLiteral("CKHABILITARALTERARVALORUNITARIODL"), true);
    configura(QStringLiteral("CKEXIGIR70PCVALORUNITDELIVERY"), true);
    execSql(QStringLiteral("update materiais set b_exige_70pc_valor_unit = true where mat_001 = 1"));
    // A second window is opened after the settings are written. The minimum needs the terminal
    // setting and the product's own flag, which is why both are turned on.
    auto g = novo();
    const int w = g->id_venda();
    g->InsereCodigo(QStringLiteral("101"));
    EXPECT_TRUE(g->edValor->isEnabled());
    g->edQuantidade->setValue(0.5);
    // The minimum applies to the line's total: 70 % of 30.00 is 21.00, and half a unit reaches
    // 21.00 at a unit price of 42.00. Plain proportion would have charged 15.00.
    EXPECT_DOUBLE_EQ(g->edValor->value(), 42.0);
    g->InsereItem();
    g->InsereCodigo(QStringLiteral("101"));
    // Passing through 0.5 first raises the price to 42.00, so the next line proves that the raised
    // price does not stick once the quantity is whole again.
    g->edQuantidade->setValue(0.5);
    g->edQuantidade->setValue(1);  // back to a whole unit: the list price
    EXPECT_DOUBLE_EQ(g->edValor->value(), 30.0);
    g->InsereItem();
    // The last field records whether the minimum set the price: true for the half unit, false for
    // the line that went back to its list price.
    EXPECT_EQ(linhas(w), QStringLiteral("1:1:0.500:42.00:21.00:t 2:1:1.000:30.00:30.00:f"));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(PedidoEntregaTela, StockChecksRefuseTheLastUnitAndWarnAtTheMinimum)
{
    // Product 1 gets a stock of exactly one unit in sector 1, so that selling one would leave
    // zero.
    execSql(QStringLiteral("update empresas set config_vende_estoque_negativo = true where emp_001 = 1;"
                           "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL') "
                           "  on conflict do nothing;"
                           "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
                           "  values (1, 1, 1, 1)"));
    auto f = novo();
    const int v = f->id_venda();
    // The "quantity*code" form fills in both values, so an accepted line is written without a call
    // to InsereItem. Here 1 - 1 leaves 0, and the check refuses a sale that leaves nothing.
    f->InsereCodigo(QStringLiteral("1*101"));  // the last unit
    EXPECT_EQ(mensagens(), QStringList{"Produto com estoque negativo, verifique..."});
    EXPECT_EQ(linhas(v), QString());
    execSql(QStringLiteral("update setor_estoque_material set quantidade = 3 where id_material = 1"));
    // two of three leave one: sold, with the minimum's warning when it is set and reached
    configura(ChaveAvisoEstoqueMinimo(QStringLiteral("D")), true);
    // A minimum of 5 is already above the stock of 3, so any accepted sale reaches it. Selling 2
    // leaves 1, which passes the stock check and still brings the warning.
    execSql(QStringLiteral("update materiais set mat_014 = 5 where mat_001 = 1"));
    f->InsereCodigo(QStringLiteral("2*101"));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("atingiu seu estoque mínimo"))) << m[0].toStdString();
    // The warning informs without blocking: the line is stored all the same.
    EXPECT_EQ(linhas(v), QStringLiteral("1:1:2.000:30.00:60.00:f"));
}

TEST_F(PedidoEntregaTela, AWeighedProductTakesTheScalesWeightLessTheTare)
{
    // The fake scale has to exist before the settings are written, because its port name goes into
    // the terminal's configuration file.
    test::FakeBalanca balanca;
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    configura(QStringLiteral("CKUTILIZABALANCA"), true);
    GravaIntegerConfig(QStringLiteral("CBBALANCAMODELO"), int(dispositivos::ModeloBalanca::balFilizola), arquivo);
    GravaIntegerConfig(QStringLiteral("EDBALANCATIMEOUT"), 300, arquivo);
    GravaStringConfig(QStringLiteral("CBBALANCAPORTASERIAL"), QString::fromStdString(balanca.porta()), arquivo);
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), arquivo);
    GravaStringConfig(QStringLiteral("CBBALANCABAUD"), QStringLiteral("9600"), arquivo);
    // Product 3 is sold by the kilo and carries a tare of 0.02 kg, to be taken off each reading.
    execSql(QStringLiteral("update materiais set b_peso_balanca = true, tara_balanca = 0.02, uni_001 = 2 "
                           "where mat_001 = 3"));
    auto f = novo();
    ASSERT_TRUE(mensagens().isEmpty());
    const int v = f->id_venda();
    // The reply is queued first because the weight is read inside InsereCodigo. A reading of 350 g
    // less 20 g of tare gives 0.330 kg, and 0.330 x 20.00 = 6.60.
    balanca.responder(test::FakeBalanca::peso(350));
    f->InsereCodigo(QStringLiteral("201"));  // weighed, nothing left to type: written at once
    EXPECT_EQ(linhas(v), QStringLiteral("1:3:0.330:20.00:6.60:f"));
    EXPECT_TRUE(mensagens().isEmpty());
    // no answer: the reason, and nothing written
    balanca.responder({});
    f->InsereCodigo(QStringLiteral("201"));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Não foi possível obter o peso da balança. Detalhes:")));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(v)), 1);
    // After a failed reading the quantity field is open, so the weight can be typed by hand.
    EXPECT_TRUE(f->edQuantidade->isEnabled());
}

TEST_F(PedidoEntregaTela, ItemActionKeysOpenTheirModeOnlyWhereAllowed)
{
    QStringList abertos;
    // Queues an answer for one item action dialog and then presses the key. The answer notes the
    // dialog's title, which tells the modes apart, and rejects it so that the order's items stay
    // as they are.
    const auto abre = [&](QWidget& w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        modal_.answerAs<TfrmControleMesaItensAcoes>([&](TfrmControleMesaItensAcoes& d) {
            abertos << d.pnAcao->title();
            d.reject();
        });
        tecla(w, k, m);
    };
    auto f = novo();
    // With no items the key gives a message instead of the dialog, so no answer is queued for it.
    tecla(*f, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(mensagens(), QStringList{"Esta venda não possui itens!"});
    f->InsereCodigo(QStringLiteral("1*101"));
    // The order of the keys matters later: the discount's title must land at index 2, after those
    // of F5 and F4.
    for (const int k : {int(Qt::Key_F5), int(Qt::Key_F4)})
        abre(*f, k);
    abre(*f, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(abertos.size(), 3);
    // Three distinct titles mean that no two keys opened the same mode.
    EXPECT_EQ(QSet<QString>(abertos.begin(), abertos.end()).size(), 3) << abertos.join(QLatin1Char('|')).toStdString();

    // view-only: only the discount
    const int v = f->id_venda();
    ConfirmaPedidoEntrega(v);
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> ver(
        TfrmControleDeliveryDetalheVenda::Create(nullptr, v, 0, true, false));
    ASSERT_TRUE(ver);
    // The titles are copied before the list is emptied, since the discount's title is compared
    // again at the end.
    const QStringList vistos = abertos;
    abertos.clear();
    for (const int k : {int(Qt::Key_F5), int(Qt::Key_F4), int(Qt::Key_F2), int(Qt::Key_F8), int(Qt::Key_F11)})
        tecla(*ver, k);
    EXPECT_TRUE(abertos.isEmpty());
    abre(*ver, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(abertos, QStringList{vistos[2]});
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(PedidoEntregaTela, AFractionalItemIsOneGroupWithThePromotionAndNotWrittenToAClosedOrder)
{
    // The promotion takes 10 % off category 1 on every weekday and for delivery, so the result
    // does not depend on the day the test runs.
    execSql(QStringLiteral("insert into promocao (id_empresa, id_categoria, id_situacao, desconto, dia_seg, dia_ter, "
                           "  dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_delivery) "
                           "values (1, 1, 4, 10, true, true, true, true, true, true, true, true)"));
    const PedidoEntrega p = CriaPedidoEntrega(2, false);
    // An item already in fractional group 1 forces the new parts to take group 2. Its category is
    // 2, outside the promotion.
    execSql(QStringLiteral("insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                           "  sit_001, item_fracionado) values (%1, 1, 1, 3, 1, 20, 20, 4, 1)")
                .arg(p.id_venda));
    // Each part is half a unit and carries half its price: a 30.00 pizza gives a share of 15.00.
    const auto parte = [](int n, int material, double preco) {
        ParteItemFracionado x;
        x.nro_item = n;
        x.id_material = material;
        x.quantidade = 0.5;
        x.valor_unit = preco;
        x.valor_fracionado = preco / 2;
        x.id_categoria = 1;
        return x;
    };
    const QList<ParteItemFracionado> pizza{parte(1, 1, 30), parte(2, 2, 30)};
    EXPECT_EQ(InsereFracionadoEntrega(p.id_venda, pizza), 2);
    // Each 15.00 share loses 1.50 and is stored as 13.50, both parts under group 2, while the
    // older line keeps its 20.00.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, item_fracionado, desconto, round(ite_005, 2)), ' ' "
                                   "  order by ite_001) from vendaitem where ven_001 = %1")
                        .arg(p.id_venda)),
              QStringLiteral("1:1:0.00:20.00 2:2:1.50:13.50 3:2:1.50:13.50"));
    // The order's total is brought up to date by the same call: 20.00 + 13.50 + 13.50 = 47.00.
    EXPECT_EQ(texto(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(p.id_venda)),
              QStringLiteral("47.00"));
    // an order finished elsewhere gets no part
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = %1").arg(p.id_venda));
    // The state is checked at the time of writing, so a closed order gives 0 and one message, and
    // its three items stay as they were.
    EXPECT_EQ(InsereFracionadoEntrega(p.id_venda, pizza), 0);
    EXPECT_EQ(mensagens(), QStringList{kPedidoEntregaEncerrado});
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(p.id_venda)), 3);
}

TEST_F(PedidoEntregaTela, PreviousOrdersAreListedTickedAndCopied)
{
    // none yet
    auto f = novo();
    // The order now open belongs to the same customer but does not count as a previous one.
    tecla(*f, Qt::Key_F8);
    EXPECT_EQ(mensagens(), QStringList{"Não existem vendas anteriores para este cliente!"});

    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_009, dat_001_1) values "
        "  (90, 1, 'D', 1, 31, 2, 27.00, '2026-12-01 20:00'), (91, 1, 'D', 1, 32, 2, 3.33, '2026-12-10 20:00');"
        "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, "
        "  item_fracionado) values (90, 1, 1, 4, 1, 2.00, 2.00, 4, null), (90, 1, 2, 1, 0.5, 25, 12.5, 4, 1), "
        "  (90, 1, 3, 2, 0.5, 25, 12.5, 4, 1), (90, 1, 4, 9, 1, 28, 28, 2, null), (91, 1, 1, 4, 1, 3.33, 3.33, 4, null);"));
    std::unique_ptr<TfrmControleDeliveryVendaAnterior> d(
        TfrmControleDeliveryVendaAnterior::Create(nullptr, f->id_venda(), 2));
    ASSERT_TRUE(d);
    // newest first, a cancelled item left out
    ASSERT_EQ(d->tvItens->topLevelItemCount(), 2);
    // The heading shows the order's ven_029 number, 32, and not its key, 91.
    EXPECT_EQ(d->tvItens->topLevelItem(0)->text(0), QStringLiteral("32 Data: 10/12/2026 Total venda: R$ 3,33"));
    // Order 90 has four rows, and item 4 is cancelled (state 2), which leaves three.
    EXPECT_EQ(d->tvItens->topLevelItem(1)->childCount(), 3);
    d->Confirma();
    EXPECT_EQ(mensagens(), QStringList{"Nenhum item selecionado!"});
    EXPECT_EQ(d->Tag(), 0);

    // through the window: the soda and the two halves, at today's prices, the halves as a group
    modal_.answerAs<TfrmControleDeliveryVendaAnterior>([](TfrmControleDeliveryVendaAnterior& a) {
        // The soda is ticked first, yet the halves are stored ahead of it. Old prices are dropped:
        // the halves go from 25.00 to 30.00 and 20.00, and the soda from 2.00 to 3.33.
        for (const int item : {1, 2, 3})
            a.Marca(90, item);
        a.Confirma();
    });
    f->VendasAnteriores();
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, ite_003, "
                                   "  coalesce(item_fracionado, 0)), ' ' order by ite_001) from vendaitem "
                                   "where ven_001 = %1")
                        .arg(f->id_venda())),
              QStringLiteral("1:1:30.00:1 2:2:20.00:1 3:4:3.33:0"));
}

TEST_F(PedidoEntregaTela, EditingTheCustomerTakesHisNewDistrictsFee)
{
    auto f = novo();
    const int v = f->id_venda();
    EXPECT_TRUE(f->btEditarCliente->isEnabled());
    modal_.answerAs<cadastros::TfrmDetalheCliente>([](cadastros::TfrmDetalheCliente& c) {
        // what the register saves: the customer moved to a district with a fee
        execSql(QStringLiteral("update clientes set bai_001 = 1, cli_004 = '390.533.447-05' where cli_001 = 2"));
        c.reject();
    });
    f->EditarCliente();
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ven_008, cpf_cliente) from venda where ven_001 = %1").arg(v)),
              QStringLiteral("7.50:390.533.447-05"));
}

TEST_F(PedidoEntregaTela, TwoConnectionsAddingToOneOrderGetDistinctNumbers)
{
    const PedidoEntrega p = CriaPedidoEntrega(2, false);
    ItemPedidoEntrega item;
    item.mat_001 = 4;
    item.quantidade = 1;
    item.valor_unitario = 3.33;

    // the other terminal holds the order while it writes its item
    db::Connection outra;
    outra.open(test::testDatabaseSettings());
    {
        // The lock is held on the second connection for as long as the lambda runs, so the main
        // connection's attempt inside it meets a locked order.
        ASSERT_TRUE(GravaComVendaTravada(
            p.id_venda,
            [&] {
                NovoItemVenda n;
                n.id_venda = p.id_venda;
                n.mat_001 = 4;
                n.quantidade = 1;
                n.valor_unitario = 3.33;
                n.valor_total = 3.33;
                // Passing the second connection keeps this insert with the one that holds the
                // lock.
                InsereItemVenda(n, outra);
                // meanwhile this one is told to wait and writes nothing
                const ResultadoItemEntrega r = InsereItemEntrega(p.id_venda, item);
                EXPECT_TRUE(r.recusa.has_value());
                EXPECT_EQ(mensagens(), QStringList{kVendaEmUsoOutroTerminal});
            },
            outra));
    }
    // Once the lock is gone the same item goes in as number 2: the other terminal's item holds 1
    // and the refused attempt used up no number.
    EXPECT_EQ(InsereItemEntrega(p.id_venda, item).ite_001, 2);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_001::text, ' ' order by ite_001) from vendaitem "
                                   "where ven_001 = %1")
                        .arg(p.id_venda)),
              QStringLiteral("1 2"));
}

}  // namespace
}  // namespace qvx::teste
