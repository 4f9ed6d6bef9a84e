// The table screen driven by the keys a waiter presses: Enter goes through the entry in the
// order it is shown to the observation and the insert, Esc over a typed item asks before
// leaving, and a table opened here and left without an item leaves no open sale behind (the
// cash closing then closes).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "restaurant/controle_mesa_fixture.h"
#include "sales/caixa/sessao_caixa.h"
#include "shell/db/connection.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::teste {
namespace {

using test::inteiro;
using test::texto;

class TecladoMesa : public ControleMesa {
protected:
    std::unique_ptr<restaurante::TfrmControleMesa> abre()
    {
        auto t = tela();
        if (t) {
            t->resize(1000, 720);
            t->show();
            QApplication::processEvents();
        }
        return t;
    }
    // Keys pressed where the screen's focus is, as a waiter types them.
    static void digita(restaurante::TfrmControleMesa& t, const QString& texto)
    {
        QTest::keyClicks(t.focusWidget(), texto);
    }
    static void tecla(restaurante::TfrmControleMesa& t, Qt::Key k)
    {
        QTest::keyClick(t.focusWidget() ? t.focusWidget() : static_cast<QWidget*>(&t), k);
        QApplication::processEvents();
    }
    static int vendasAbertas() { return inteiro(QStringLiteral("select count(*) from venda where sit_001 = 8")); }
};

TEST_F(TecladoMesa, EnterGoesThroughTheEntryToTheObservationAndTheInsert)
{
    venda(10, QStringLiteral("M"));
    auto t = abre();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->vendaSelecionada(), 10);
    t->entrada.edCodigo->setFocus();
    digita(*t, QStringLiteral("101"));
    tecla(*t, Qt::Key_Return);  // the lookup: CALABRESA, the kitchen, the proposed waiter
    ASSERT_TRUE(t->produto());
    EXPECT_TRUE(t->entrada.edQuantidade->hasFocus() || t->entrada.edQuantidade->lineEdit()->hasFocus());
    // the product and its total on their own line, not over the fields' titles
    EXPECT_EQ(t->entrada.lbDescricao->text(), QStringLiteral("CALABRESA"));
    EXPECT_FALSE(t->entrada.lbDescricao->geometry().intersects(t->entrada.lbValorTotal->geometry()));
    EXPECT_TRUE(t->entrada.lbValorTotal->isVisible());
    EXPECT_LT(t->entrada.lbValorTotal->geometry().bottom(), t->entrada.edCodigo->geometry().top());
    tecla(*t, Qt::Key_Return);
    EXPECT_EQ(t->focusWidget(), t->edObservacao);
    digita(*t, QStringLiteral("SEM SAL"));
    tecla(*t, Qt::Key_Return);
    EXPECT_EQ(t->focusWidget(), t->btInserir);
    EXPECT_EQ(t->edGarcom->text(), QStringLiteral("8"));
    tecla(*t, Qt::Key_Return);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(itens(), QStringLiteral("10:1:4:1.000:30.00:0.00:30.00:SEM SAL"));
    // after the insert the entry is empty again, its product and total gone
    EXPECT_EQ(t->entrada.lbDescricao->text(), QString());
    EXPECT_EQ(t->entrada.lbValorTotal->text(), QString());
    EXPECT_EQ(t->focusWidget(), t->entrada.edCodigo);

    // a waiter and a sector cleared are asked for, in the order they are shown
    digita(*t, QStringLiteral("102"));
    tecla(*t, Qt::Key_Return);
    t->edGarcom->clear();
    t->cbImpressora->setCurrentIndex(-1);
    t->entrada.edQuantidade->setFocus();
    tecla(*t, Qt::Key_Return);
    EXPECT_EQ(t->focusWidget(), t->edGarcom);
    digita(*t, QStringLiteral("8"));
    tecla(*t, Qt::Key_Return);
    EXPECT_EQ(t->focusWidget(), t->cbImpressora);
    EXPECT_EQ(mensagens(), QStringList{});
}

TEST_F(TecladoMesa, EscOverATypedItemAsksBeforeLeaving)
{
    venda(10, QStringLiteral("M"));
    auto t = abre();
    ASSERT_TRUE(t);
    const QString pergunta = QStringLiteral("O item informado ainda não foi inserido. Deseja sair mesmo assim?");
    for (const bool consultado : {false, true}) {
        t->entrada.edCodigo->setFocus();
        digita(*t, QStringLiteral("101"));
        if (consultado)
            tecla(*t, Qt::Key_Return);
        prompt_->answer(PromptAnswer::Nao);
        tecla(*t, Qt::Key_Escape);
        EXPECT_EQ(mensagens(), QStringList{pergunta}) << consultado;
        EXPECT_TRUE(t->isVisible()) << consultado;
        EXPECT_EQ(t->produto().has_value(), consultado);
        t->entrada.edCodigo->clear();
        t->Inserir();
        mensagens();
    }
    // Sim leaves, the item not written
    t->entrada.edCodigo->setFocus();
    digita(*t, QStringLiteral("101"));
    prompt_->answer(PromptAnswer::Sim);
    tecla(*t, Qt::Key_Escape);
    EXPECT_EQ(mensagens(), QStringList{pergunta});
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(itens(), QStringLiteral("10:1:4:1.000:30.00:0.00:30.00:"));

    // nothing typed: Esc closes at once
    auto outra = abre();
    ASSERT_TRUE(outra);
    outra->entrada.edCodigo->setFocus();
    tecla(*outra, Qt::Key_Escape);
    EXPECT_FALSE(outra->isVisible());
    EXPECT_EQ(mensagens(), QStringList{});
}

TEST_F(TecladoMesa, ATableOpenedAndLeftWithoutAnItemLeavesNoOpenSale)
{
    test::execSql(QStringLiteral("insert into mesa (mes_001, emp_001, mes_002, mes_003) values (6, 1, 'MESA 06', 6), "
                                 "  (7, 1, 'MESA 07', 7)"));
    venda(10, QStringLiteral("M"));  // table 5, open with an item from before
    test::execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, "
                                 "  ite_005, sit_001) values (1, 10, 1, 1, 1, 30, 30, 4)"));
    auto t = abre();
    ASSERT_TRUE(t);
    const auto abreMesa = [&](const char* numero) {
        t->edNumero->setFocus();
        t->edNumero->clear();
        digita(*t, QString::fromLatin1(numero));
        prompt_->answer(PromptAnswer::Sim);
        tecla(*t, Qt::Key_Return);
        EXPECT_EQ(mensagens(), QStringList{"A mesa ainda não foi aberta, gostaria de abri-la?"});
    };
    // opened and left for another table: its empty sale goes, the one left for stays
    abreMesa("6");
    EXPECT_EQ(vendasAbertas(), 2);
    t->edNumero->setFocus();
    t->edNumero->clear();
    digita(*t, QStringLiteral("5"));
    tecla(*t, Qt::Key_Return);
    EXPECT_EQ(vendasAbertas(), 1);
    EXPECT_EQ(t->vendaSelecionada(), 10);
    // left for a table without an item: table 5 had its item before and stays open
    abreMesa("7");
    EXPECT_EQ(vendasAbertas(), 2);
    // a table opened here that got an item stays open when left
    const int sete = t->vendaSelecionada();
    t->entrada.edCodigo->setFocus();
    digita(*t, QStringLiteral("101"));
    tecla(*t, Qt::Key_Return);
    t->Inserir();
    abreMesa("6");
    EXPECT_EQ(vendasAbertas(), 3);
    // the screen closed over the empty table 6: no open sale of it is left
    tecla(*t, Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ven_001::text, ',' order by ven_001) from venda "
                                   "where sit_001 = 8")),
              QStringLiteral("10,%1").arg(sete));
    EXPECT_EQ(mensagens(), QStringList{});

    // what holds the cash closing back is the two tables with items, nothing empty
    QList<int> abertas;
    for (const caixa::VendaEmAberto& v : caixa::VendasEmAberto(test::testConnection(), 1))
        abertas << v.id_venda;
    EXPECT_EQ(abertas, (QList<int>{10, sete}));
}

}  // namespace
}  // namespace qvx::teste
