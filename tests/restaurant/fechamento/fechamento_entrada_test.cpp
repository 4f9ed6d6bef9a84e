// The closing entry dialog: which sale a number finds, the people and couvert counts it
// writes, and what it hands back.
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/venda.h"
#include "sales/venda_item.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using test::execSql;
using test::texto;

class FechamentoEntradaTest : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        execSql(QStringLiteral("update mesa set sit_001 = 4 where mes_001 = 5"));
        venda(70, QStringLiteral("M"));
        venda(71, QStringLiteral("C"));
        NovoItemVenda n;
        n.id_venda = 70;
        n.mat_001 = 1;
        n.quantidade = 1;
        n.valor_unitario = 30;
        n.valor_total = 30;
        InsereItemVenda(n);
    }

    static QString contagens(int venda)
    {
        return texto(QStringLiteral("select concat_ws(':', coalesce(nro_pessoas, 0), coalesce(nro_couvert_m, 0), coalesce(nro_couvert_f, 0)) "
                                    "from venda "
                                    "where ven_001 = %1")
                         .arg(venda));
    }
};

TEST_F(FechamentoEntradaTest, TheTableFoundIsConfirmedWithItsCounts)
{
    TfrmFechamentoMesaComanda d(nullptr, QLatin1Char('M'), 5);
    EXPECT_TRUE(d.rbMesa->isChecked());
    EXPECT_TRUE(d.edPessoas->isEnabled());
    d.edPessoas->clear();  // cleared: one person
    QTest::keyClicks(d.edCouvertMasc, QStringLiteral("-a2"));  // the minus and the letter are dropped
    EXPECT_EQ(d.edCouvertMasc->text(), QStringLiteral("02"));
    d.edCouvertFem->setText(QStringLiteral("1"));
    d.Confirma();
    EXPECT_EQ(d.venda_retorno, 70);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(contagens(70), QStringLiteral("1:2:1"));
    EXPECT_EQ(mensagens(), QStringList());
}

TEST_F(FechamentoEntradaTest, NotFoundNoItemsAndCancel)
{
    // a closed tab is not an open sale
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 71"));
    {
        TfrmFechamentoMesaComanda d(nullptr, QLatin1Char('C'), 40);
        EXPECT_TRUE(d.rbComanda->isChecked());
        EXPECT_FALSE(d.edPessoas->isEnabled());
        d.Confirma();
        EXPECT_EQ(d.venda_retorno, 0);
        EXPECT_EQ(mensagens(), (QStringList{"Mesa/Venda não encontrada!", "Mesa/Venda não encontrada!"}));
    }
    // an open tab without live items
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 71"));
    {
        TfrmFechamentoMesaComanda d(nullptr, QLatin1Char('C'), 40);
        d.edPessoas->setText(QStringLiteral("3"));
        d.Confirma();
        EXPECT_EQ(d.venda_retorno, 0);
        EXPECT_EQ(mensagens(), QStringList{"Esta venda não possui itens!"});
        EXPECT_EQ(contagens(71), QStringLiteral("0:0:0"));
    }
    // "Cancelar" after the table was found hands back nothing and writes nothing
    TfrmFechamentoMesaComanda d(nullptr, QLatin1Char('M'), 5);
    d.edPessoas->setText(QStringLiteral("4"));
    d.Cancela();
    EXPECT_EQ(d.venda_retorno, 0);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(contagens(70), QStringLiteral("0:0:0"));
    // a table number nobody has
    TfrmFechamentoMesaComanda outra(nullptr, QLatin1Char('M'), 99);
    EXPECT_EQ(mensagens(), QStringList{"Mesa/Venda não encontrada!"});
}

// The counts are the sale's as its items are: changed while another terminal holds the sale's
// closing, they are refused aloud and nothing is handed back; left as they were, nothing is
// written and the sale goes to its closing (which settles a closing that waits).
TEST_F(FechamentoEntradaTest, CountsChangedOnASaleAnotherTerminalIsClosingAreRefused)
{
    execSql(QStringLiteral("update venda set nro_pessoas = 2, nro_couvert_m = 1, nro_couvert_f = 0 where ven_001 = 70"));
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("select pg_advisory_lock(hashtext('fechamento:1'), 70)"));
    {
        TfrmFechamentoMesaComanda d(nullptr, QLatin1Char('M'), 5);
        d.edCouvertFem->setText(QStringLiteral("2"));
        d.Confirma();
        EXPECT_EQ(d.venda_retorno, 0);
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(mensagens(), QStringList{kVendaSendoEncerrada});
        EXPECT_EQ(contagens(70), QStringLiteral("2:1:0"));
    }
    {
        TfrmFechamentoMesaComanda d(nullptr, QLatin1Char('M'), 5);
        d.Confirma();
        EXPECT_EQ(d.venda_retorno, 70);
        EXPECT_EQ(mensagens(), QStringList());
        EXPECT_EQ(contagens(70), QStringLiteral("2:1:0"));
    }
    // a sale with no people count, shown as it is: the one person it is given holds nothing up
    execSql(QStringLiteral("update venda set nro_pessoas = null where ven_001 = 70"));
    {
        TfrmFechamentoMesaComanda d(nullptr, QLatin1Char('M'), 5);
        d.Confirma();
        EXPECT_EQ(d.venda_retorno, 70);
        EXPECT_EQ(mensagens(), QStringList());
        EXPECT_EQ(contagens(70), QStringLiteral("0:1:0"));
    }
}

}  // namespace
}  // namespace qvx::teste
