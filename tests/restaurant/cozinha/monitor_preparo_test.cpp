// The production monitor on a real database: which items each view and filter shows, the
// cards of a fraction group and their quantities, the two buttons and the filter kept per
// terminal.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QTimer>

#include "restaurant/cozinha/frm_monitor_preparo.h"
#include "restaurant/restaurante_fixture.h"

namespace qvx::teste {
namespace {

using restaurante::CartaoPreparo;
using restaurante::TfrmMonitorpreparo;

// Checks the production monitor against rows written straight into the test database, reading the
// cards both through the card query and through the windows' own buttons. Each test starts from
// the same seven items on two sales, and four of them qualify as production cards. A button press
// changes an item's stored flags, and the tests then read the cards again, so a card leaving one
// view can be followed into the other. Cards are addressed by their place in the list, so the
// order in which buttons are pressed decides which item is touched.
class MonitorPreparo : public Restaurante {
protected:
    static void item(int venda, int ite, int mat, int setor, double qtd, double imprimir, int grupo = 0,
                     bool producao = true, bool entregue = false, int sit = 4)
    {
        // A group of 0 is stored as null, meaning the item belongs to no fraction group.
        test::testConnection().exec(
            QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_013, "
                           "  quantidade_impressao, item_fracionado, b_producao, b_entregue, sit_001, numero_pedido) "
                           "values (1, :venda, :ite, :mat, :qtd, :setor, :imp, nullif(:grupo, 0), :prod, :ent, :sit, 1)"),
            {{QStringLiteral("venda"), venda}, {QStringLiteral("ite"), ite}, {QStringLiteral("mat"), mat},
             {QStringLiteral("qtd"), qtd}, {QStringLiteral("setor"), setor}, {QStringLiteral("imp"), imprimir},
             {QStringLiteral("grupo"), grupo}, {QStringLiteral("prod"), producao}, {QStringLiteral("ent"), entregue},
             {QStringLiteral("sit"), sit}});
    }

    // "item quantity" of each card of the view and filter.
    static QStringList cartoes(int tipo, int setor)
    {
        QStringList t;
        for (const CartaoPreparo& c : restaurante::CartoesPreparo(tipo, setor))
            t << QStringLiteral("%1.%2 %3").arg(c.id_venda).arg(c.item).arg(c.quantidade);
        return t;
    }

    // The three pizza parts have an item quantity of 1 and a print quantity of 1/3, and their
    // cards read "1/3". Item 2 has a print quantity of 0, so its card falls back to the item
    // quantity, "2,00".
    void SetUp() override
    {
        Restaurante::SetUp();
        venda(1, QStringLiteral("M"));
        item(1, 1, 4, 0, 1, 1);           // sector 0: never shown
        item(1, 2, 3, 5, 2, 0);           // Bar 2, printed already: its item quantity
        item(1, 3, 1, 2, 1, 1.0 / 3, 7);  // a pizza in three parts
        item(1, 4, 2, 2, 1, 1.0 / 3, 7);
        item(1, 5, 9, 2, 1, 1.0 / 3, 7);
        item(1, 6, 3, 3, 4, 4, 0, true, false, 2);  // cancelled
        venda(2, QStringLiteral("C"));
        test::execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 2"));
        item(2, 1, 3, 3, 1, 1);  // of a closed sale
    }
};

TEST_F(MonitorPreparo, ViewsAndFilters)
{
    // Filter 0 takes in all the sectors, yet the item of sector 0 stays out.
    EXPECT_EQ(cartoes(1, 0), (QStringList{"1.2 2,00", "1.3 1/3", "1.4 1/3", "1.5 1/3"}));
    EXPECT_EQ(cartoes(1, 5), QStringList{"1.2 2,00"});
    // Sector 3 holds just the cancelled item and the one of the closed sale.
    EXPECT_EQ(cartoes(1, 3), QStringList{});
    EXPECT_EQ(cartoes(2, 0), QStringList{});
}

TEST_F(MonitorPreparo, ReadyMovesACardToDeliveryAndDeliveredTakesItOff)
{
    TfrmMonitorpreparo producao(nullptr, 1);
    ASSERT_EQ(producao.cartoes().size(), 4);
    EXPECT_EQ(producao.lbTitulo->text(), QStringLiteral("MONITOR DE PRODUÇÃO"));
    producao.acPronto(0);  // the Bar 2 item
    EXPECT_EQ(producao.cartoes().size(), 3);
    EXPECT_EQ(cartoes(2, 0), QStringList{"1.2 2,00"});

    TfrmMonitorpreparo entrega(nullptr, 2);
    EXPECT_EQ(entrega.lbTitulo->text(), QStringLiteral("MONITOR DE ENTREGA"));
    ASSERT_EQ(entrega.cartoes().size(), 1);
    entrega.acPronto(0);  // no "Pronto" in the delivery view
    EXPECT_EQ(cartoes(2, 0), QStringList{"1.2 2,00"});
    entrega.acEntregue(0);
    EXPECT_TRUE(entrega.cartoes().isEmpty());
    // The window was never shown, so isVisible() would be false in either case; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_FALSE(entrega.lbSemDados->isHidden());

    // Item 2 has left the list, so index 0 is now item 3. One part of the pizza is delivered and
    // the other two stay.
    producao.acEntregue(0);  // straight from production
    producao.Timer1Timer();
    EXPECT_EQ(producao.cartoes().size(), 2);
    EXPECT_EQ(cartoes(2, 0), QStringList{});
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(ite_001 || ':' || b_producao || b_entregue, ' ' "
                                         "  order by ite_001) from vendaitem where ven_001 = 1 and ite_001 in (2, 3)")),
              QStringLiteral("2:falsetrue 3:falsetrue"));
}

TEST_F(MonitorPreparo, TheFilterIsKeptPerTerminalInEitherView)
{
    {
        TfrmMonitorpreparo m(nullptr, 1);
        EXPECT_EQ(m.cbLocal->currentIndex(), 0);
        m.cbLocal->setCurrentIndex(5);
        EXPECT_EQ(m.cartoes().size(), 1);
        // The first window is closed and destroyed before the second is built, so the second can't
        // take the filter from it.
        m.reject();
    }
    TfrmMonitorpreparo m(nullptr, 2);
    EXPECT_EQ(m.cbLocal->currentText(), QStringLiteral("Bar 2"));
    EXPECT_EQ(m.Timer1->interval(), 10000);
}

TEST_F(MonitorPreparo, FitsTheScreenAndClosesWithEsc)
{
    TfrmMonitorpreparo m(nullptr, 1);
    // A maximised or full-screen state could override the resize below.
    m.setWindowState(Qt::WindowNoState);
    m.resize(1024, 768);
    m.show();
    // The size hint shows what the layout needs, which the resize alone would not prove.
    EXPECT_LE(m.minimumSizeHint().width(), 1024);
    EXPECT_LE(m.minimumSizeHint().height(), 768);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&m, &esc);
    EXPECT_FALSE(m.isVisible());
}

}  // namespace
}  // namespace qvx::teste
