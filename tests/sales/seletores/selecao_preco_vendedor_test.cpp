// The price and seller choices of a sale.

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "sales/seletores/frm_venda_selecao_preco.h"
#include "sales/seletores/frm_venda_selecao_vendedor.h"
#include "seletores.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

using test::execSql;

// Checks the two small choice dialogs of a sale, the price of a product and the seller. Both are
// made by a static Create, which looks up the data first and returns null after a message if there
// is nothing to choose from. Otherwise the test selects a grid row, confirms it by key, button or
// double click, and reads the result from the dialog's fields with Tag 1. Product rows are limited
// to the company, and seller rows to active users with the seller function.
class SelecaoPreco : public teste::Seletores {
protected:
    void SetUp() override
    {
        Seletores::SetUp();
        // mat_008 is the cash price and valor_tabela2 the term price. Product 2 has a term price
        // of zero, product 3 has none, and product 4 belongs to company 2.
        execSql(QStringLiteral("insert into materiais (mat_001, emp_001, mat_003, mat_008, valor_tabela2) values "
                               "  (1, 1, 'REFRIGERANTE', 6.5, 7.25), (2, 1, 'AGUA', 3, 0), (3, 1, 'SUCO', 8, null),"
                               "  (4, 2, 'DA OUTRA EMPRESA', 1, 1)"));
    }
};

TEST_F(SelecaoPreco, TheCashOrTheTermPriceIsChosen)
{
    // Create returns a plain pointer and the dialog has no parent here, so the unique_ptr has to
    // delete it.
    std::unique_ptr<TfrmVendaSelecaoPreco> d(TfrmVendaSelecaoPreco::Create(nullptr, 1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleção de preço de venda"));
    EXPECT_EQ(d->lbProduto->text(), QStringLiteral("REFRIGERANTE"));
    ASSERT_EQ(d->dsGrade->rowCount(), 2);
    EXPECT_EQ(d->dsGrade->data(d->dsGrade->index(0, 0)).toString(), QStringLiteral("A vista"));
    EXPECT_EQ(d->dsGrade->data(d->dsGrade->index(0, 1)).toString(), QStringLiteral("R$ 6,50"));
    EXPECT_EQ(d->dsGrade->data(d->dsGrade->index(1, 0)).toString(), QStringLiteral("A prazo"));
    EXPECT_EQ(d->dsGrade->data(d->dsGrade->index(1, 1)).toString(), QStringLiteral("R$ 7,25"));

    d->cxGrid1->setCurrentIndex(d->dsGrade->index(1, 0));
    // Return on the grid confirms the current row. Row 1 is the term price, so the result is 7.25
    // and not 6.5.
    QTest::keyClick(d->cxGrid1, Qt::Key_Return);
    EXPECT_EQ(d->Tag(), 1);
    EXPECT_DOUBLE_EQ(d->valor, 7.25);
}

TEST_F(SelecaoPreco, ATermPriceOfZeroOrNoneIsRefused)
{
    for (const int produto : {2, 3}) {
        std::unique_ptr<TfrmVendaSelecaoPreco> d(TfrmVendaSelecaoPreco::Create(nullptr, produto));
        ASSERT_NE(d, nullptr);
        // A null term price is shown like a zero one, and the row stays in the grid. It is refused
        // only on confirming.
        EXPECT_EQ(d->dsGrade->data(d->dsGrade->index(1, 1)).toString(), QStringLiteral("R$ 0,00")) << produto;
        d->show();
        d->cxGrid1->setCurrentIndex(d->dsGrade->index(1, 0));
        d->btConfirma->click();
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Valor inválido!")}) << produto;
        EXPECT_TRUE(d->isVisible()) << "the dialog stays";
        EXPECT_DOUBLE_EQ(d->valor, 0.0);

        // After the refusal the same dialog can still be used: the cash row has a price above zero
        // and is accepted.
        d->cxGrid1->setCurrentIndex(d->dsGrade->index(0, 0));
        d->btConfirma->click();
        EXPECT_EQ(d->Tag(), 1);
        EXPECT_GT(d->valor, 0.0);
    }
}

TEST_F(SelecaoPreco, AProductTheCompanyLacksOpensNoDialog)
{
    // A product of another company is answered exactly like one that does not exist.
    for (const int produto : {4, 99}) {
        EXPECT_EQ(TfrmVendaSelecaoPreco::Create(nullptr, produto), nullptr);
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Produto não encontrado!")}) << produto;
    }
}

class SelecaoVendedor : public teste::Seletores {
protected:
    void SetUp() override
    {
        Seletores::SetUp();
        // Runs after the base setup, so that only the users a test inserts itself can appear as
        // sellers.
        execSql(QStringLiteral("delete from usuarios"));
    }
};

TEST_F(SelecaoVendedor, WithoutSellersNoDialogOpens)
{
    // Each user fails one condition: the first is active but no seller, the second a seller with
    // status 3.
    execSql(QStringLiteral("insert into usuarios (usu_001, usu_002, sit_001, b_funcao_vendedor) values "
                           "  (1, 'CAIXA', 4, false), (2, 'VENDEDOR INATIVO', 3, true)"));
    EXPECT_EQ(TfrmVendaSelecaoVendedor::Create(nullptr), nullptr);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não foi encontrado nenhum usuário com a função de vendedor!")});
}

TEST_F(SelecaoVendedor, TheActiveSellersAreListedFromTheLoggedUser)
{
    execSql(QStringLiteral("insert into usuarios (usu_001, usu_002, sit_001, b_funcao_vendedor) values "
                           "  (1, 'ANA', 4, true), (2, 'INATIVO', 3, true), (3, 'CAIXA', 4, false),"
                           "  (7, 'BRUNO', 4, true), (9, 'CARLA', 4, true)"));
    // Must be set before Create, since the starting row is chosen from the logged user.
    RecProj.iUsuario = 7;
    std::unique_ptr<TfrmVendaSelecaoVendedor> d(TfrmVendaSelecaoVendedor::Create(nullptr));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleção de Vendedor"));
    QStringList nomes;
    for (int r = 0; r < d->dsGrade->rowCount(); ++r)
        nomes << d->dsGrade->valor(r, 1).toString();
    // Sorted so that the test checks who is listed without depending on the order of the rows.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"ANA", "BRUNO", "CARLA"}));
    EXPECT_EQ(d->dsGrade->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(d->dsGrade->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    // No row is selected beforehand, so the result shows where the dialog itself put the cursor:
    // on user 7, BRUNO.
    QTest::keyClick(d->cxGrid1, Qt::Key_Return);
    EXPECT_EQ(d->Tag(), 1);
    EXPECT_EQ(d->id_usuario, 7) << "the cursor starts on the logged user";
    EXPECT_EQ(d->nome_usuario, QStringLiteral("BRUNO"));

    RecProj.iUsuario = 3;  // not a seller: the first row
    std::unique_ptr<TfrmVendaSelecaoVendedor> outro(TfrmVendaSelecaoVendedor::Create(nullptr));
    // Emits the grid's signal directly in place of a real double click, which must confirm just as
    // Return does.
    Q_EMIT outro->cxGrid1->doubleClicked(outro->dsGrade->index(0, 0));
    EXPECT_EQ(outro->Tag(), 1);
    // Compared with whatever user stands in the first row, as the order of the sellers is not
    // fixed here.
    EXPECT_EQ(outro->id_usuario, outro->dsGrade->valor(0, 0).toInt());
}

}  // namespace
}  // namespace qvx
