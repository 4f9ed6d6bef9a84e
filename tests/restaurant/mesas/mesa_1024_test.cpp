// The table screen's figures as the waiter reads them: the totals and the table's card
// follow every insert, one through the size picker too, and the price field shows its
// number the Brazilian way from the first lookup on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include "restaurant/controle_mesa_fixture.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "shell/forms/grade_model.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::teste {
namespace {

using test::texto;

class Mesa1024 : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        venda(10, QStringLiteral("M"));
    }
    // The size picker answered with the size of `codigo` ("P", "M", "G").
    void escolheTamanho(const QString& codigo)
    {
        modal_.answerAs<TfrmVendaSelecaoTamanho>([codigo](TfrmVendaSelecaoTamanho& s) {
            for (int r = 0; r < s.dsGrade->rowCount(); ++r)
                if (s.dsGrade->valor(r, 2).toString() == codigo)
                    s.cxGrid1->setCurrentIndex(s.dsGrade->index(r, 3));
            s.btConfirma->click();
        });
    }
    static void insere(restaurante::TfrmControleMesa& t, const QString& codigo)
    {
        t.entrada.edCodigo->setText(codigo);
        t.ProdutoExit();
        ASSERT_TRUE(t.produto()) << codigo.toStdString();
        t.Inserir();
    }
    // What the screen shows of the sale: "Total da venda", "A Pagar" and the card's value.
    static QString mostrado(restaurante::TfrmControleMesa& t)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the cards drawn before
        const auto rotulo = [&t](const char* nome) { return t.findChild<QLabel*>(QLatin1String(nome))->text(); };
        const QPushButton* cartao = t.findChild<QPushButton*>(QStringLiteral("pnMesa0"));
        return rotulo("lbTotalVenda") + QLatin1Char('|') + rotulo("lbAPagar") + QLatin1Char('|') +
               (cartao ? cartao->text().section(QLatin1Char('\n'), 2) : QString());
    }
};

TEST_F(Mesa1024, TheTotalsAndTheCardFollowASizedItemAndTheNextOne)
{
    auto t = tela();
    ASSERT_TRUE(t);
    t->show();
    ASSERT_EQ(t->vendaSelecionada(), 10);
    escolheTamanho(QStringLiteral("M"));
    insere(*t, QStringLiteral("103"));  // PORTUGUESA, medium: 35,00
    EXPECT_EQ(mostrado(*t), QStringLiteral("35,00|35,00|35,00"));
    escolheTamanho(QStringLiteral("G"));
    insere(*t, QStringLiteral("104"));  // FRANGO, large: 42,00
    EXPECT_EQ(mostrado(*t), QStringLiteral("77,00|77,00|77,00"));
    insere(*t, QStringLiteral("101"));  // CALABRESA, not by size: 30,00
    EXPECT_EQ(mostrado(*t), QStringLiteral("107,00|107,00|107,00"));
    EXPECT_EQ(texto(QStringLiteral("select ven_009 from venda where ven_001 = 10")), QStringLiteral("107.00"));
}

TEST_F(Mesa1024, TheDisabledPriceFieldShowsTheFirstLookupsPriceTheBrazilianWay)
{
    test::execSql(QStringLiteral("update materiais set mat_008 = 24 where mat_001 = 2;"
                                 "update materiais set mat_008 = 1234.5 where mat_001 = 1"));
    auto t = tela();
    ASSERT_TRUE(t);
    t->show();
    struct Caso {
        const char* codigo;
        const char* preco;
    };
    for (const Caso& c : {Caso{"102", "24,00"}, Caso{"101", "1.234,50"}}) {
        t->entrada.edCodigo->setText(QString::fromLatin1(c.codigo));
        t->ProdutoExit();
        ASSERT_TRUE(t->produto()) << c.codigo;
        EXPECT_FALSE(t->entrada.edValorUnitario->isEnabled());
        EXPECT_EQ(t->entrada.edValorUnitario->text(), QString::fromUtf8(c.preco)) << c.codigo;
        EXPECT_EQ(t->entrada.edValorUnitario->lineEdit()->displayText(), QString::fromUtf8(c.preco)) << c.codigo;
        // nothing else on the screen writes a number with a decimal point
        static const QRegularExpression ponto(QStringLiteral("(^|[^\\d.,])\\d+\\.\\d{2}($|[^\\d])"));
        QStringList textos;
        for (const QLabel* l : t->findChildren<QLabel*>())
            if (l->isVisible())
                textos << l->text();
        for (const QLineEdit* e : t->findChildren<QLineEdit*>())
            if (e->isVisible())
                textos << e->displayText();
        for (const QAbstractButton* b : t->findChildren<QAbstractButton*>())
            if (b->isVisible())
                textos << b->text();
        for (const QTableView* g : t->findChildren<QTableView*>())
            for (int l = 0; g->model() && l < g->model()->rowCount(); ++l)
                for (int col = 0; col < g->model()->columnCount(); ++col)
                    textos << g->model()->index(l, col).data().toString();
        EXPECT_EQ(textos.filter(ponto), QStringList()) << c.codigo;
    }
}

}  // namespace
}  // namespace qvx::teste
