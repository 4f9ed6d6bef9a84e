// The delivery order window's product line and its dialogs, offscreen on a real database:
// typed prices, the 70 % minimum as the quantity changes, the stock checks, the scale, the
// item action keys, fractional items, the previous orders and the customer's register, and
// two connections writing into one order; the buttons by the order's state, the scheduling
// page, the customer search and change, the typed fee, the item detail lines and the labels.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>

#include "platform/dispositivos/modelo_balanca.h"
#include "registers/clientes/frm_detalhe_cliente.h"
#include "restaurant/entrega/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"
#include "restaurant/entrega/frm_controle_delivery_venda_anterior.h"
#include "restaurant/entrega/pedido_entrega.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/frm_venda_item_fracionado.h"
#include "restaurant/restaurante_fixture.h"
#include "restaurant/servicos.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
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

// Fixture for the delivery window: on top of what the base class stores it adds an open cash
// register, one district with a fee, a customer without a district and the units. The tests then
// open the real form, drive it through its methods, buttons or key events, and compare the rows it
// wrote with a text built by SQL. Dialogs and prompts are answered by handlers queued beforehand,
// since the call that opens one does not return until it is closed.
class PedidoEntregaTela : public Restaurante {
protected:
    // The base SetUp has to run first: the two updates here change products and user 7 that it
    // stored, and an update that matches no row fails silently, leaving products without a unit
    // and the user without his rights.
    void SetUp() override
    {
        Restaurante::SetUp();
        // Customer 2 has no district, so his orders carry no district fee and totals can be
        // checked as the plain sum of the items. District 1 charges 7.50, which the customer tests
        // use to see a fee appear.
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
        // These are process-wide values, and they have to name the register and the user stored
        // just above, so that an order opened by the form belongs to rows that exist.
        RecProj.iIDCaixa = 1;
        RecProj.iUsuario = 7;
        registrarServicos();
    }

    // A sale id of 0 makes the form create an order of its own, whose number is then read with
    // id_venda(). The caller owns the window through the unique_ptr. The check is an EXPECT
    // because ASSERT_TRUE returns without a value and does not compile in a function that returns
    // one.
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> novo(int cliente = 2)
    {
        std::unique_ptr<TfrmControleDeliveryDetalheVenda> f(
            TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, cliente, false, false));
        EXPECT_TRUE(f);
        return f;
    }

    // "item:product:qty:price:total:70%" of the order's items (t/f)
    static QString linhas(int venda)
    {
        // An order without items gives an empty string instead of null, thanks to the coalesce.
        // concat_ws skips null columns, so a null field would shorten the entry rather than leave
        // a gap. Two units of product 1 at 30.00 read 1:1:2.000:30.00:60.00:f.
        return texto(QStringLiteral("select coalesce(string_agg(concat_ws(':', ite_001, mat_001, ite_002, ite_003, "
                                    "  round(ite_005, 2), b_70pc_valor_unit), ' ' order by ite_001), '') from vendaitem "
                                    "where ven_001 = %1")
                         .arg(venda));
    }

    // Sends the key to the window itself, whatever widget has the focus and even if it was never
    // shown. sendEvent is synchronous: a dialog opened by the key has been answered and closed by
    // the time this returns, so its handler must be queued before the call.
    static void tecla(QWidget& w, int tecla, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, tecla, m);
        QApplication::sendEvent(&w, &e);
    }
};

// Goes through three set-ups in turn: a fixed list price, a product that demands a typed price,
// and the setting combined with the 70 % minimum. Each price is checked in the field or in the
// stored row, so a value shown but not saved would be noticed.
TEST_F(PedidoEntregaTela, PricesTypedOrByTheSeventyPercentMinimum)
{
    // without the setting the list price stands and the line waits on its quantity
    auto f = novo();
    const int v = f->id_venda();
    // A code without a quantity prefix selects the product and stops there; the row is written by
    // InsereItem. That is why the order is still empty at the check that follows, before the
    // quantity is given.
    f->InsereCodigo(QStringLiteral("101"));
    EXPECT_FALSE(f->edValor->isEnabled());
    EXPECT_TRUE(f->edQuantidade->isEnabled());
    EXPECT_EQ(linhas(v), QString());
    f->edQuantidade->setValue(2);
    f->InsereItem();
    EXPECT_EQ(linhas(v), QStringLiteral("1:1:2.000:30.00:60.00:f"));

    // a product that must have its price typed takes it even so
    execSql(QStringLiteral("update materiais set b_exige_alterar_preco_venda = true where mat_001 = 2"));
    f->InsereCodigo(QStringLiteral("102"));
    ASSERT_TRUE(f->edValor->isEnabled());
    // The quantity is left alone here and the row comes out with 1.000, so an untouched quantity
    // counts as one unit. The comparison below cuts off the first entry, which was already
    // checked.
    f->edValor->setValue(18.5);
    f->InsereItem();
    EXPECT_EQ(linhas(v).section(QLatin1Char(' '), 1), QStringLiteral("2:2:1.000:18.50:18.50:f"));

    // with the setting and the user's right, and the 70 % minimum following the quantity
    configura(QStringLiteral("CKHABILITARALTERARVALORUNITARIODL"), true);
    configura(QStringLiteral("CKEXIGIR70PCVALORUNITDELIVERY"), true);
    // The minimum needs both the setting and this flag on the product. A second window is opened
    // after the change, with an order of its own, so the rows of the first part do not mix in.
    execSql(QStringLiteral("update materiais set b_exige_70pc_valor_unit = true where mat_001 = 1"));
    auto g = novo();
    const int w = g->id_venda();
    g->InsereCodigo(QStringLiteral("101"));
    EXPECT_TRUE(g->edValor->isEnabled());
    g->edQuantidade->setValue(0.5);
    // Half a unit may not cost less than 70 % of a whole one: 30.00 x 0.7 = 21.00, and 21.00 / 0.5
    // gives a unit price of 42.00. The row is stored with total 21.00 and the flag t.
    EXPECT_DOUBLE_EQ(g->edValor->value(), 42.0);
    g->InsereItem();
    g->InsereCodigo(QStringLiteral("101"));
    // The quantity passes through 0.5 first so that the price has already been raised to 42.00.
    // Going back to 1 must then undo both the price and the flag, which the second row shows as
    // 30.00 and f.
    g->edQuantidade->setValue(0.5);
    g->edQuantidade->setValue(1);  // back to a whole unit: the list price
    EXPECT_DOUBLE_EQ(g->edValor->value(), 30.0);
    g->InsereItem();
    EXPECT_EQ(linhas(w), QStringLiteral("1:1:0.500:42.00:21.00:t 2:1:1.000:30.00:30.00:f"));
    EXPECT_TRUE(mensagens().isEmpty());
}

// Return in the observation field has to do the work of InsereItem: the row is written with
// quantity 1, the typed text goes to ite_006 and the field is emptied, so that the text does not
// carry over to the next item.
TEST_F(PedidoEntregaTela, EnterInTheObservationInsertsTheItemAsTheTableScreenDoes)
{
    auto f = novo();
    const int v = f->id_venda();
    f->show();
    f->InsereCodigo(QStringLiteral("101"));
    f->edObservacao->setFocus();
    QTest::keyClicks(f->edObservacao, QStringLiteral("SEM CEBOLA"));
    QTest::keyClick(f->edObservacao, Qt::Key_Return);
    EXPECT_EQ(linhas(v), QStringLiteral("1:1:1.000:30.00:30.00:f"));
    EXPECT_EQ(texto(QStringLiteral("select ite_006 from vendaitem where ven_001 = %1").arg(v)),
              QStringLiteral("SEM CEBOLA"));
    EXPECT_EQ(f->edObservacao->text(), QString());
    EXPECT_TRUE(mensagens().isEmpty());
}

// The same product is tried with two stock levels. With 1 in stock, selling 1 would leave 0 and is
// refused; with 3 in stock, selling 2 leaves 1 and goes through. The refusal stops the row, while
// the minimum's warning comes along with a row that is written.
TEST_F(PedidoEntregaTela, StockChecksRefuseTheLastUnitAndWarnAtTheMinimum)
{
    execSql(QStringLiteral("update empresas set config_vende_estoque_negativo = true where emp_001 = 1;"
                           "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL') "
                           "  on conflict do nothing;"
                           "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
                           "  values (1, 1, 1, 1)"));
    auto f = novo();
    const int v = f->id_venda();
    f->InsereCodigo(QStringLiteral("1*101"));  // the last unit
    // Reading the messages also empties the list, which is why the later check can expect exactly
    // one. The same holds throughout these tests: a message left unread would turn up in the next
    // comparison.
    EXPECT_EQ(mensagens(), QStringList{"Produto com estoque negativo, verifique..."});
    EXPECT_EQ(linhas(v), QString());
    execSql(QStringLiteral("update setor_estoque_material set quantidade = 3 where id_material = 1"));
    // two of three leave one: sold, with the minimum's warning when it is set and reached
    configura(ChaveAvisoEstoqueMinimo(QStringLiteral("D")), true);
    // The minimum is put at 5, above the 1 unit that remains after the sale, so the warning is
    // due. It needs both this value and the setting switched on just before.
    execSql(QStringLiteral("update materiais set mat_014 = 5 where mat_001 = 1"));
    f->InsereCodigo(QStringLiteral("2*101"));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("atingiu seu estoque mínimo"))) << m[0].toStdString();
    EXPECT_EQ(linhas(v), QStringLiteral("1:1:2.000:30.00:60.00:f"));
}

// A fake scale on a serial port answers in place of the device. The weight read is 350 g, the tare
// 0.02 kg, so 0.350 - 0.020 = 0.330 kg is sold, and at 20.00 per kilo the row totals 6.60.
TEST_F(PedidoEntregaTela, AWeighedProductTakesTheScalesWeightLessTheTare)
{
    test::FakeBalanca balanca;
    // The scale's model, port and timeout are written to the terminal's own settings file, while
    // the switch that turns the scale on goes through configura. Both have to be in place before
    // the window is opened. The port is the one the fake scale reports.
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    configura(QStringLiteral("CKUTILIZABALANCA"), true);
    GravaIntegerConfig(QStringLiteral("CBBALANCAMODELO"), int(dispositivos::ModeloBalanca::balFilizola), arquivo);
    GravaIntegerConfig(QStringLiteral("EDBALANCATIMEOUT"), 300, arquivo);
    GravaStringConfig(QStringLiteral("CBBALANCAPORTASERIAL"), QString::fromStdString(balanca.porta()), arquivo);
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), arquivo);
    GravaStringConfig(QStringLiteral("CBBALANCABAUD"), QStringLiteral("9600"), arquivo);
    execSql(QStringLiteral("update materiais set b_peso_balanca = true, tara_balanca = 0.02, uni_001 = 2 "
                           "where mat_001 = 3"));
    auto f = novo();
    ASSERT_TRUE(mensagens().isEmpty());
    const int v = f->id_venda();
    // The answer is set before the code is entered because the scale is read inside InsereCodigo;
    // afterwards it would come too late for this item.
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
    // After a failed reading the quantity field is open, so the weight can still be typed by hand
    // and the sale goes on without the scale.
    EXPECT_TRUE(f->edQuantidade->isEnabled());
}

// Checks which keys open the item action dialog, and with which mode, by collecting the title of
// its group box. The dialog is rejected each time, so the one item of the order stays as it was
// for the next key.
TEST_F(PedidoEntregaTela, ItemActionKeysOpenTheirModeOnlyWhereAllowed)
{
    QStringList abertos;
    // Queues the handler first and presses the key second. In the other order the key would open
    // the dialog with nobody to close it.
    const auto abre = [&](QWidget& w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        modal_.answerAs<TfrmControleMesaItensAcoes>([&](TfrmControleMesaItensAcoes& d) {
            abertos << d.pnAcao->title();
            d.reject();
        });
        tecla(w, k, m);
    };
    auto f = novo();
    tecla(*f, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(mensagens(), QStringList{"Esta venda não possui itens!"});
    f->InsereCodigo(QStringLiteral("1*101"));
    for (const int k : {int(Qt::Key_F5), int(Qt::Key_F4)})
        abre(*f, k);
    abre(*f, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(abertos.size(), 3);
    // Putting the titles in a set shows that the three keys lead to three different modes; a key
    // that opened the mode of another would leave fewer than three entries.
    EXPECT_EQ(QSet<QString>(abertos.begin(), abertos.end()).size(), 3) << abertos.join(QLatin1Char('|')).toStdString();

    // view-only: only the discount
    const int v = f->id_venda();
    ConfirmaPedidoEntrega(v);
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> ver(
        TfrmControleDeliveryDetalheVenda::Create(nullptr, v, 0, true, false));
    ASSERT_TRUE(ver);
    // The titles are copied before the list is cleared. Index 2 is the discount's title, because
    // Ctrl+D was the third key pressed, and it is compared with what the view-only window opens.
    const QStringList vistos = abertos;
    abertos.clear();
    // These keys are sent without a queued handler, as no dialog may appear. The last check adds
    // that they are ignored silently, without a message.
    for (const int k : {int(Qt::Key_F5), int(Qt::Key_F4), int(Qt::Key_F2), int(Qt::Key_F8), int(Qt::Key_F11)})
        tecla(*ver, k);
    EXPECT_TRUE(abertos.isEmpty());
    abre(*ver, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(abertos, QStringList{vistos[2]});
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(PedidoEntregaTela, AFractionalItemIsOneGroupWithThePromotionAndNotWrittenToAClosedOrder)
{
    // The promotion is valid on every weekday, so the result does not depend on the day the test
    // runs. It gives 10 % on category 1, the category the parts below are given.
    execSql(QStringLiteral("insert into promocao (id_empresa, id_categoria, id_situacao, desconto, dia_seg, dia_ter, "
                           "  dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_delivery) "
                           "values (1, 1, 4, 10, true, true, true, true, true, true, true, true)"));
    const PedidoEntrega p = CriaPedidoEntrega(2, false);
    // The order already holds a fractional group numbered 1 as item 1. The new parts must
    // therefore take group 2 and items 2 and 3; with an empty order a fixed group number would go
    // unnoticed.
    execSql(QStringLiteral("insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                           "  sit_001, item_fracionado) values (%1, 1, 1, 3, 1, 20, 20, 4, 1)")
                .arg(p.id_venda));
    // Each part is half a unit of a product priced 30, so it is worth 15.00. The promotion takes
    // 1.50 off and leaves 13.50, the total expected for items 2 and 3.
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
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, item_fracionado, desconto, round(ite_005, 2)), ' ' "
                                   "  order by ite_001) from vendaitem where ven_001 = %1")
                        .arg(p.id_venda)),
              QStringLiteral("1:1:0.00:20.00 2:2:1.50:13.50 3:2:1.50:13.50"));
    // The sale's total is brought up to date by the same insertion: 20.00 + 13.50 + 13.50 = 47.00,
    // with no fee because customer 2 has no district.
    EXPECT_EQ(texto(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(p.id_venda)),
              QStringLiteral("47.00"));
    // an order finished elsewhere gets no part
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = %1").arg(p.id_venda));
    // A refusal is reported as 0 together with a message, and the count of 3 shows that not even
    // the first part was written.
    EXPECT_EQ(InsereFracionadoEntrega(p.id_venda, pizza), 0);
    EXPECT_EQ(mensagens(), QStringList{kPedidoEntregaEncerrado});
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(p.id_venda)), 3);
}

TEST_F(PedidoEntregaTela, PreviousOrdersAreListedTickedAndCopied)
{
    // none yet
    auto f = novo();
    tecla(*f, Qt::Key_F8);
    EXPECT_EQ(mensagens(), QStringList{"Não existem vendas anteriores para este cliente!"});

    // The old prices differ on purpose from the present ones, 2.00 and 25 against 3.33, 30 and 20,
    // so the copied rows reveal which were used. Item 4 of sale 90 has state 2 and is the one
    // missing among the 3 children checked below.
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
    EXPECT_EQ(d->tvItens->topLevelItem(0)->text(0), QStringLiteral("32 Data: 10/12/2026 Total venda: R$ 3,33"));
    EXPECT_EQ(d->tvItens->topLevelItem(1)->childCount(), 3);
    // Confirming with nothing ticked gives a message and leaves Tag at 0, so the caller can tell
    // that there is nothing to copy.
    d->Confirma();
    EXPECT_EQ(mensagens(), QStringList{"Nenhum item selecionado!"});
    EXPECT_EQ(d->Tag(), 0);

    // through the window: the soda and the two halves, at today's prices, the halves as a group
    modal_.answerAs<TfrmControleDeliveryVendaAnterior>([](TfrmControleDeliveryVendaAnterior& a) {
        for (const int item : {1, 2, 3})
            a.Marca(90, item);
        a.Confirma();
    });
    f->VendasAnteriores();
    // The two halves become items 1 and 2 in one new group, and the soda follows as item 3
    // although it was ticked first. Prices are 30.00, 20.00 and 3.33 as the products stand now,
    // not those of the old sale.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, ite_003, "
                                   "  coalesce(item_fracionado, 0)), ' ' order by ite_001) from vendaitem "
                                   "where ven_001 = %1")
                        .arg(f->id_venda())),
              QStringLiteral("1:1:30.00:1 2:2:20.00:1 3:4:3.33:0"));
}

// The handler changes the customer directly in the database and then rejects the dialog. The order
// must take the new fee and CPF even so, which means that the customer is read again after the
// dialog whatever its result.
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

// One thread plays both terminals: a second connection holds the lock on the sale and, inside its
// callback, the default connection tries to add an item. That attempt has to be refused at once.
// If it waited for the lock, the test would hang, since the holder cannot go on until the attempt
// returns.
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
        ASSERT_TRUE(GravaComVendaTravada(
            p.id_venda,
            [&] {
                NovoItemVenda n;
                n.id_venda = p.id_venda;
                n.mat_001 = 4;
                n.quantidade = 1;
                n.valor_unitario = 3.33;
                n.valor_total = 3.33;
                InsereItemVenda(n, outra);
                // meanwhile this one is told to wait and writes nothing
                const ResultadoItemEntrega r = InsereItemEntrega(p.id_venda, item);
                EXPECT_TRUE(r.recusa.has_value());
                EXPECT_EQ(mensagens(), QStringList{kVendaEmUsoOutroTerminal});
            },
            outra));
    }
    // With the lock released the same call succeeds. It sees the item written by the other
    // connection and takes number 2, so the two items do not collide.
    EXPECT_EQ(InsereItemEntrega(p.id_venda, item).ite_001, 2);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_001::text, ' ' order by ite_001) from vendaitem "
                                   "where ven_001 = %1")
                        .arg(p.id_venda)),
              QStringLiteral("1 2"));
}

// The names of the enabled buttons among the ones the order's state decides.
QStringList habilitados(const TfrmControleDeliveryDetalheVenda& f)
{
    // The names come out in the order of the list below, which the expected lists have to follow.
    // A trailing shortcut in parentheses is cut from the caption, so a change of shortcut does not
    // affect the comparison.
    QStringList nomes;
    for (QPushButton* b : {f.btNovo, f.btEditar, f.btExcluir, f.btConfirmar, f.btCancelar, f.btInserir, f.btAgendar,
                           f.btEditarCliente, f.btVendasAnteriores})
        if (b->isEnabled())
            nomes << QString(b->text()).remove(QRegularExpression(QStringLiteral(" \\(.*\\)$")));
    return nomes;
}

// Opens the form once per state and compares the enabled buttons with a list. The cases share one
// confirmed order, and the case that deletes it must stay last, since the ones before it still
// open that sale.
TEST_F(PedidoEntregaTela, TheButtonsFollowTheOrdersState)
{
    const PedidoEntrega confirmado = CriaPedidoEntrega(2, false);
    ConfirmaPedidoEntrega(confirmado.id_venda);
    const QStringList digitando{"Confirmar", "Cancelar", "Inserir item", "Agendar", "Editar Cliente",
                                "Vendas Anteriores"};
    // A venda of 0 asks for a new order for the given cliente, and there a cliente of 0 means
    // none. With an existing sale the customer comes from the sale and cliente is left at 0. The
    // excluida case opens the sale as shown and deletes it before the buttons are compared.
    struct Caso {
        const char* situacao;
        int venda, cliente;
        bool visualizar, editar, excluida;
        QStringList esperados;
    };
    const QList<Caso> casos{
        {"sendo inserida", 0, 2, false, false, false, digitando},
        {"sendo inserida sem cliente", 0, 0, false, false, false,
         {"Confirmar", "Cancelar", "Inserir item", "Agendar", "Vendas Anteriores"}},
        {"sendo editada", confirmado.id_venda, 0, false, true, false, digitando},
        {"mostrada", confirmado.id_venda, 0, false, false, false, {"Novo", "Editar", "Excluir", "Agendar", "Editar Cliente"}},
        {"somente visualizar", confirmado.id_venda, 0, true, false, false, {}},
        {"sem venda", confirmado.id_venda, 0, false, false, true, {"Novo"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        std::unique_ptr<TfrmControleDeliveryDetalheVenda> f(
            TfrmControleDeliveryDetalheVenda::Create(nullptr, c.venda, c.cliente, c.visualizar, c.editar));
        ASSERT_TRUE(f);
        if (c.excluida) {
            // The answer is queued before the click because the confirmation is asked inside it.
            // The prompt's text is recorded as a message, so the question itself is checked too.
            prompt_->answer(PromptAnswer::Sim);
            f->btExcluir->click();
            EXPECT_EQ(mensagens(), QStringList{"Confirma a exclusão do registro? Esta ação não pode ser desfeita"});
            EXPECT_FALSE(f->vendaCarregada());
            // the empty window starts another order for the same customer
            ASSERT_EQ(habilitados(*f), c.esperados);
            f->btNovo->click();
            EXPECT_TRUE(f->editando());
            // The new order takes customer 2 from the sale just deleted, is in state 0 and is of
            // type D, although this window was opened without a customer number.
            EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', cli_001, sit_001, ven_024) from venda "
                                           "where ven_001 = %1")
                                .arg(f->id_venda())),
                      QStringLiteral("2:0:D"));
            EXPECT_EQ(habilitados(*f), digitando);
            continue;
        }
        EXPECT_EQ(habilitados(*f), c.esperados);
        // isHidden is asked instead of isVisible because the window is not shown here: its
        // children are not visible then, but they count as hidden just when they were hidden
        // explicitly.
        EXPECT_FALSE(f->btAgendar->isHidden());
        EXPECT_EQ(f->pcPrincipal->currentWidget(), f->tsDelivery);
    }
    EXPECT_TRUE(mensagens().isEmpty());

    // a deletion the database refuses inactivates, and the view closes all the same
    const PedidoEntrega pago = CriaPedidoEntrega(2, false);
    // The advance payment refers to the sale, and this is what makes the database refuse the
    // deletion. The sale then stays, with state 3, instead of disappearing.
    execSql(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto) "
                           "values (%1, 1, 10, null)")
                .arg(pago.id_venda));
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> f(
        TfrmControleDeliveryDetalheVenda::Create(nullptr, pago.id_venda, 0, false, false));
    ASSERT_TRUE(f);
    // Two answers are queued because two questions follow each other: the deletion, and after its
    // refusal the offer to inactivate. The messages are compared in that order.
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    f->btExcluir->click();
    EXPECT_EQ(mensagens(), (QStringList{"Confirma a exclusão do registro? Esta ação não pode ser desfeita",
                                        kPerguntaInativarPedido}));
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(pago.id_venda)), 3);
    EXPECT_EQ(habilitados(*f), QStringList{"Novo"});
}

// The date field opens when the box is ticked, and the values typed on the scheduling page reach
// the sale when the order is confirmed, which leaves it in state 19. Confirming goes through the
// payment dialog, so a cash payment method has to be stored first.
TEST_F(PedidoEntregaTela, AgendarShowsTheSchedulingPageAndTheConfirmedOrderIsScheduled)
{
    execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) "
                           "values (11, 1, 'DINHEIRO', 1, false, false)"));
    auto f = novo();
    const int v = f->id_venda();
    f->InsereCodigo(QStringLiteral("1*101"));
    EXPECT_FALSE(f->edDiaAgendamento->isEnabled());
    f->btAgendar->click();
    EXPECT_EQ(f->pcPrincipal->currentWidget(), f->tsAgendamento);
    EXPECT_EQ(f->pcPrincipal->tabText(0), QStringLiteral("DELIVERY"));
    EXPECT_EQ(f->pcPrincipal->tabText(1), QStringLiteral("AGENDAMENTO"));
    EXPECT_EQ(f->edObsAgendamento->maxLength(), 200);
    f->ckAgendar->setChecked(true);
    ASSERT_TRUE(f->edDiaAgendamento->isEnabled());
    // The day is taken once and kept, so the typed and the expected value agree even if midnight
    // passes during the test, and it lies in the future whenever the test runs.
    const QDate amanha = QDate::currentDate().addDays(1);
    f->edDiaAgendamento->setDate(amanha);
    f->edHorario->setTime(QTime(20, 30));
    f->edObsAgendamento->setText(QStringLiteral("ANIVERSARIO, INTERFONE 12"));
    modal_.answerAs<TfrmControleDeliveryFechamento>([](TfrmControleDeliveryFechamento& p) {
        p.pagaDinheiro();
        p.Confirma();
    });
    ASSERT_TRUE(f->Confirmar());
    // The hour is formatted with a dot so that the colon stays the separator between fields: 20:30
    // is read back as 20.30.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', sit_001, data_agendamento, to_char(hora_agendamento, "
                                   "  'HH24.MI'), ven_027) from venda where ven_001 = %1")
                        .arg(v)),
              QStringLiteral("19:%1:20.30:ANIVERSARIO, INTERFONE 12").arg(amanha.toString(Qt::ISODate)));
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(PedidoEntregaTela, TheCustomerIsSearchedOrTypedAndTakesHisFeeAndCpf)
{
    // The customers cover the cases of the search: 1 and 4 live in the district with the 7.50 fee,
    // 3 is inactive and 5 belongs to company 2. With customer 2 of the fixture, the search must
    // show three names.
    execSql(QStringLiteral(
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, bai_001, cli_004, cli_012, cidade_desc, cep_004, "
        "  cli_008, cep_003) values "
        "  (1, 1, 'ANA CENTRO', 'ANA CENTRO', 1, '390.533.447-05', '11 3333-4444', 'SAO PAULO', 'RUA A', '12', "
        "   'CENTRO'),"
        "  (4, 1, 'BETO', 'BETO', 1, '111.444.777-35', null, null, null, null, null);"
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, sit_001) values (3, 1, 'INATIVO', 'INATIVO', 3);"
        "insert into clientes (cli_001, emp_001, cli_002, cli_003) values (5, 2, 'OUTRA EMPRESA', 'OUTRA EMPRESA');"));
    // Shows customer, fee, total and CPF of the order. The coalesce calls keep the places fixed:
    // no customer reads 0, and a missing CPF leaves an empty last field where concat_ws would have
    // skipped a null.
    const auto venda = [](int v) {
        return texto(QStringLiteral("select concat_ws(':', coalesce(cli_001, 0), ven_008, ven_009, "
                                    "  coalesce(cpf_cliente, '')) from venda where ven_001 = %1")
                         .arg(v));
    };
    auto f = novo(0);
    const int v = f->id_venda();
    f->InsereCodigo(QStringLiteral("1*102"));

    // the search: the company's active customers by name, phone and city; the one picked typed in
    QStringList listados, titulos;
    // Column 0 holds the customer's number and is used to find the row to pick; columns 2 to 4 are
    // the visible ones whose titles are compared. The names are sorted afterwards, so the test
    // does not depend on the order of the list.
    modal_.answerAs<TfrmBuscaRegistro>([&](TfrmBuscaRegistro& b) {
        for (int c = 2; c <= 4; ++c)
            titulos << b.dsConsulta->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < b.dsConsulta->rowCount(); ++r) {
            listados << b.dsConsulta->valor(r, 2).toString();
            if (b.dsConsulta->valor(r, 0).toInt() == 1)
                b.cxGrid1->setCurrentIndex(b.dsConsulta->index(r, 2));
        }
        b.Confirma();
    });
    f->btBuscaCliente->click();
    EXPECT_EQ(titulos, (QStringList{"Nome", "Telefone", "Cidade"}));
    listados.sort();
    EXPECT_EQ(listados, (QStringList{"ANA CENTRO", "BETO", "SEM BAIRRO"}));
    EXPECT_EQ(f->edCliente->text(), QStringLiteral("1"));
    // One unit of product 102 costs 20.00, and the district's 7.50 brings the total to 27.50. The
    // order had no CPF yet, so it takes the customer's.
    EXPECT_EQ(venda(v), QStringLiteral("1:7.50:27.50:390.533.447-05"));
    EXPECT_TRUE(f->lbCliente->text().startsWith(QStringLiteral("ANA CENTRO\n11 3333-4444\nRUA A, 12 - CENTRO - SAO PAULO")))
        << f->lbCliente->text().toStdString();
    EXPECT_TRUE(f->btEditarCliente->isEnabled());

    // another customer typed, Enter: his fee, the order's CPF kept, the product code next
    f->show();
    // focusWidget() returns null while the application has no active window, so the window is
    // activated explicitly before the focus checks.
    QApplication::setActiveWindow(f.get());
    f->edCliente->setFocus();
    // The field still holds the 1 of the customer picked before. Selecting it lets the typed 4
    // replace it instead of being added to it.
    f->edCliente->selectAll();
    QTest::keyClicks(f->edCliente, QStringLiteral("4"));
    QTest::keyClick(f->edCliente, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->edCodigo);
    // a code with its quantity written at once, the code ready for the next
    QTest::keyClicks(f->edCodigo, QStringLiteral("1*301"));
    QTest::keyClick(f->edCodigo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->edCodigo);
    // The item written to test the focus is removed again, which brings the total back to 27.50,
    // so that the next comparison shows the change of customer alone.
    ASSERT_TRUE(ExcluiItemEntrega(v, 2));
    EXPECT_EQ(venda(v), QStringLiteral("4:7.50:27.50:390.533.447-05"));

    // not found: no customer, no fee, the panel empty
    f->DefineCliente(999);
    EXPECT_EQ(mensagens(), QStringList{"Cliente não encontrado!"});
    // The order loses its customer and fee and falls to the 20.00 of its item, but the CPF stays:
    // it belongs to the order once set, as the change to customer 4 already showed.
    EXPECT_EQ(venda(v), QStringLiteral("0:0.00:20.00:390.533.447-05"));
    EXPECT_EQ(f->edCliente->text(), QString());
    EXPECT_EQ(f->lbCliente->text(), QString());
    EXPECT_FALSE(f->btEditarCliente->isEnabled());
    // one of another company is not found either
    f->DefineCliente(5);
    EXPECT_EQ(mensagens(), QStringList{"Cliente não encontrado!"});

    // a pick-up: the customer found charges nothing; then the field emptied takes him off quietly
    f->ckRetirada->click();
    f->DefineCliente(1);
    EXPECT_EQ(venda(v), QStringLiteral("1:0.00:20.00:390.533.447-05"));
    // clear() empties the text without emitting editingFinished, which Qt sends on Return or when
    // the focus leaves. The signal is therefore emitted by hand to reach the form's handler.
    f->edCliente->clear();
    Q_EMIT f->edCliente->editingFinished();
    EXPECT_EQ(venda(v), QStringLiteral("0:0.00:20.00:390.533.447-05"));
    EXPECT_EQ(f->lbCliente->text(), QString());
    EXPECT_TRUE(mensagens().isEmpty());
    // and without a customer the order is not confirmed
    EXPECT_FALSE(f->Confirmar());
    EXPECT_EQ(mensagens(), QStringList{"Não foi informado o cliente!"});
}

TEST_F(PedidoEntregaTela, TheFeeIsTypedOnlyWithTheSettingAndNeverNegative)
{
    // The company's default fee applies here because customer 2 has no district, so a fresh order
    // with one 20.00 product totals 25.00.
    execSql(QStringLiteral("update empresas set taxadeliverypadrao = 5 where emp_001 = 1"));
    const auto taxaTotal = [](int v) {
        return texto(QStringLiteral("select concat_ws(':', ven_008, ven_009) from venda where ven_001 = %1").arg(v));
    };
    {
        auto f = novo();
        f->InsereCodigo(QStringLiteral("1*102"));
        EXPECT_TRUE(f->edTaxa->isReadOnly());
        // setValue also works on a read-only field, so the 9 does get into it. The stored 5.00
        // shows that TaxaDigitada refuses the value itself and does not rely on the field being
        // locked.
        f->edTaxa->setValue(9);
        f->TaxaDigitada();
        EXPECT_EQ(taxaTotal(f->id_venda()), QStringLiteral("5.00:25.00"));
    }
    configura(QStringLiteral("CKPERMITEALTERARTAXADELIVERY"), true);
    auto f = novo();
    const int v = f->id_venda();
    f->InsereCodigo(QStringLiteral("1*102"));
    ASSERT_FALSE(f->edTaxa->isReadOnly());
    f->edTaxa->setValue(12.5);
    Q_EMIT f->edTaxa->editingFinished();
    EXPECT_EQ(taxaTotal(v), QStringLiteral("12.50:32.50"));
    EXPECT_TRUE(f->lbTotais->text().endsWith(QStringLiteral("Itens: R$ 20,00   Taxa de entrega: R$ 12,50   Total: R$ 32,50")))
        << f->lbTotais->text().toStdString();
    // an emptied field, and a negative fee, are no fee
    f->edTaxa->lineEdit()->clear();
    f->TaxaDigitada();
    EXPECT_EQ(taxaTotal(v), QStringLiteral("0.00:20.00"));
    // The function returns the fee it settled on: a negative value and no value at all both give
    // 0.0, so a fee cannot lower the total below that of the items.
    EXPECT_EQ(GravaTaxaDigitada(v, -3.0), 0.0);
    EXPECT_EQ(GravaTaxaDigitada(v, std::nullopt), 0.0);
    EXPECT_EQ(taxaTotal(v), QStringLiteral("0.00:20.00"));
    // the pick-up box applies the rule again over the typed fee
    f->edTaxa->setValue(8);
    f->TaxaDigitada();
    // The first click makes the order a pick-up and the second makes it a delivery again. The fee
    // comes back as the company's 5.00, not as the 8 typed before, so a typed fee does not survive
    // the change.
    f->ckRetirada->click();
    f->ckRetirada->click();
    EXPECT_EQ(taxaTotal(v), QStringLiteral("5.00:25.00"));
    // view-only: read-only whatever the setting
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> ver(TfrmControleDeliveryDetalheVenda::Create(nullptr, v, 0, true, false));
    ASSERT_TRUE(ver);
    EXPECT_TRUE(ver->edTaxa->isReadOnly());
    EXPECT_TRUE(mensagens().isEmpty());

    // finished at another terminal meanwhile: neither the fee, the pick-up box nor the
    // customer rewrites the closed sale
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = %1").arg(v));
    // The window is still open for editing while the sale is already closed in the database. Each
    // of the three actions must look at the stored state before writing, hence three equal
    // messages, and fee, total and customer 2 stay as they were.
    f->edTaxa->setValue(9);
    f->TaxaDigitada();
    f->ckRetirada->click();
    f->DefineCliente(0);
    EXPECT_EQ(mensagens(), QStringList(3, kPedidoEntregaEncerrado));
    EXPECT_EQ(taxaTotal(v), QStringLiteral("5.00:25.00"));
    EXPECT_EQ(inteiro(QStringLiteral("select coalesce(cli_001, 0) from venda where ven_001 = %1").arg(v)), 2);
}

// A new order shows Venda, and with ven_002 at 2 the box shows Orçamento. That value is written
// directly to the database, so a second window is opened to read it.
TEST_F(PedidoEntregaTela, TheReadOnlyVendaOrcamentoBoxShowsTheOrdersOrigin)
{
    auto f = novo();
    const int v = f->id_venda();
    f->InsereCodigo(QStringLiteral("1*102"));
    EXPECT_EQ(f->edVendaOrcamento->text(), QStringLiteral("Venda"));
    EXPECT_TRUE(f->edVendaOrcamento->isReadOnly());
    execSql(QStringLiteral("update venda set ven_002 = 2 where ven_001 = %1").arg(v));
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> ver(TfrmControleDeliveryDetalheVenda::Create(nullptr, v, 0, true, false));
    ASSERT_TRUE(ver);
    EXPECT_EQ(ver->edVendaOrcamento->text(), QStringLiteral("Orçamento"));
    EXPECT_TRUE(ver->edVendaOrcamento->isReadOnly());
}

TEST_F(PedidoEntregaTela, EachItemShowsItsObservationAndAddOnsUnderIt)
{
    auto f = novo();
    const int v = f->id_venda();
    // The rows are written behind the form's back to cover each kind of detail: an observation
    // with two add-ons, a plain item, a size and a cancelled item. The single arg(v) fills every
    // %1 of the text. The price 1234.5 is there to show the thousands separator, 1.234,50.
    execSql(QStringLiteral(
                "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_006, "
                "  tamanho, b_venda_tamanho) values "
                "  (%1, 1, 1, 1, 1, 30, 30, 4, 'SEM CEBOLA', null, false), (%1, 1, 2, 2, 1, 20, 20, 4, null, null, false), "
                "  (%1, 1, 3, 5, 1, 45, 45, 4, null, 'G', true), (%1, 1, 4, 4, 1, 3.33, 3.33, 2, 'CANCELADO', null, false);"
                "update opcional set valor = 1234.5 where id_opcional = 2;"
                "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values "
                "  (%1, 1, 1, 2), (%1, 1, 1, 1), (%1, 1, 3, 3);")
                .arg(v));
    f->InsereCodigo(QStringLiteral("1*301"));  // any write shows the items again
    QAbstractItemModel* m = f->grItens->model();
    // Five items are stored, the four inserted above and the one just entered. The cancelled one
    // is left out, so 4 rows remain and the label below counts 4 as well.
    ASSERT_EQ(m->rowCount(), 4);
    QStringList produtos, tamanhos;
    for (int r = 0; r < m->rowCount(); ++r) {
        produtos << m->index(r, 1).data().toString();
        tamanhos << m->index(r, 2).data().toString();
    }
    // The add-ons of the first item were inserted as 2 and then 1, yet BACON comes before
    // CATUPIRY: the list does not follow the order of insertion.
    EXPECT_EQ(produtos, (QStringList{"CALABRESA\nObservações: SEM CEBOLA\nOpcional: BACON 3,00\nOpcional: CATUPIRY 1.234,50",
                                     "MUSSARELA", "PORTUGUESA\nOpcional: CHEDDAR 2,00", "REFRIGERANTE"}));
    EXPECT_EQ(tamanhos, (QStringList{"", "", "Grande", ""}));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Produto"));
    EXPECT_EQ(f->lbTotalItens->text(), QStringLiteral("Total de 4 itens"));
}

TEST_F(PedidoEntregaTela, TheLabelsCountThePurchasesPointsItemsAndTheDiscount)
{
    // Four sales of different types and states are stored for the customer, and the window adds
    // its own, but the label says 3: not every sale counts as a purchase.
    execSql(QStringLiteral("update clientes set pontos_atuais = 40 where cli_001 = 2;"
                           "insert into venda (ven_001, emp_001, ven_024, sit_001, cli_001) values "
                           "  (80, 1, 'B', 1, 2), (81, 1, 'D', 1, 2), (82, 1, 'D', 2, 2), (83, 1, 'D', 8, 2);"));
    auto f = novo();
    const int v = f->id_venda();
    EXPECT_EQ(f->lbNroVendas->text(), QStringLiteral("Esta é a 3ª compra do cliente"));
    EXPECT_EQ(f->lbPontos->text(), QStringLiteral("O cliente possui 40 pontos"));
    EXPECT_EQ(f->lbTotalItens->text(), QStringLiteral("Total de 0 itens"));
    EXPECT_EQ(f->lbDescontoPercent->text(), QStringLiteral("0,00%"));
    // Three units of one product are one item, so the label counts rows of the order and not
    // units.
    f->InsereCodigo(QStringLiteral("3*102"));
    EXPECT_EQ(f->lbTotalItens->text(), QStringLiteral("Total de 1 itens"));

    // the stored discount, shown with its share of the total
    execSql(QStringLiteral("update venda set ven_007 = 6 where ven_001 = %1").arg(v));
    // The discount was written directly, so the total has to be recalculated before the second
    // window reads it. Three units at 20.00 make 60.00, less 6.00 is 54.00, and 6 / 54 gives 11.11
    // %: the share is of the total after the discount, as 6 / 60 would show 10 %.
    AtualizaTotalVenda(v);
    std::unique_ptr<TfrmControleDeliveryDetalheVenda> ver(TfrmControleDeliveryDetalheVenda::Create(nullptr, v, 0, true, false));
    ASSERT_TRUE(ver);
    EXPECT_EQ(ver->lbDesconto->text(), QStringLiteral("R$ 6,00"));
    EXPECT_EQ(ver->lbDescontoPercent->text(), QStringLiteral("11,11%"));

    // without a customer: nothing counted
    auto sem = novo(0);
    EXPECT_EQ(sem->lbNroVendas->text(), QStringLiteral("Esta é a 0ª compra do cliente"));
    EXPECT_EQ(sem->lbPontos->text(), QStringLiteral("O cliente possui 0 pontos"));
}

// Both keys are followed to the stored rows. F2 fills in the product and waits for its quantity,
// as a typed code does, while F11 writes its parts as soon as the dialog is confirmed.
TEST_F(PedidoEntregaTela, F2AndF11ReachTheProductSearchAndTheFractionalItem)
{
    auto f = novo();
    const int v = f->id_venda();
    QStringList codigos;
    // Column 1 of the search holds the product code. The handler collects the codes offered, so
    // that the absence of the inactive 106 can be checked, and makes 102 the current row before
    // confirming.
    modal_.answerAs<TfrmBuscaRegistro>([&](TfrmBuscaRegistro& b) {
        for (int r = 0; r < b.dsConsulta->rowCount(); ++r) {
            codigos << b.dsConsulta->valor(r, 1).toString();
            if (b.dsConsulta->valor(r, 1).toString() == QLatin1String("102"))
                b.cxGrid1->setCurrentIndex(b.dsConsulta->index(r, 1));
        }
        b.Confirma();
    });
    tecla(*f, Qt::Key_F2);
    EXPECT_FALSE(codigos.contains(QStringLiteral("106"))) << "an inactive product is not offered";
    EXPECT_TRUE(codigos.contains(QStringLiteral("101")));
    // the code picked waits on its quantity
    EXPECT_EQ(linhas(v), QString());
    f->edQuantidade->setValue(2);
    f->InsereItem();
    EXPECT_EQ(linhas(v), QStringLiteral("1:2:2.000:20.00:40.00:f"));

    modal_.answerAs<TfrmVendaItemFracionado>([](TfrmVendaItemFracionado& d) {
        // setText does not move the focus, so ProdutoExit is called by hand to look up the typed
        // code before InserirItem adds it. Two products give parts of 0.500 each.
        for (const char* codigo : {"101", "102"}) {
            d.edProduto->setText(QString::fromLatin1(codigo));
            d.ProdutoExit();
            d.InserirItem();
        }
        d.btConfirmar->click();
    });
    tecla(*f, Qt::Key_F11);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, ite_002, "
                                   "  coalesce(item_fracionado, 0)), ' ' order by ite_001) from vendaitem "
                                   "where ven_001 = %1")
                        .arg(v)),
              QStringLiteral("1:2:2.000:0 2:1:0.500:1 3:2:0.500:1"));
    // Each half is a row of its own, so the two parts and the earlier item make 3, even though the
    // parts form one group.
    EXPECT_EQ(f->lbTotalItens->text(), QStringLiteral("Total de 3 itens"));
    EXPECT_TRUE(mensagens().isEmpty());
}

}  // namespace
}  // namespace qvx::teste
