/*
 * Drives the product search window through its controls: products go into the database first, the
 * window is shown, and the first test reads each result back from the grid's model. It covers
 * prefix and partial matching, the choice of search field, the colour of a product with status 3
 * and the hidden column. The second test scripts the answers to the category tax question and
 * checks that the window stays in mode 0.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/frm_cons_produto.h"
#include "support/find_control.h"

namespace qvx::cadastros {
namespace {

class FrmConsProduto : public test::CadastrosProduto {
protected:
    // Descriptions in the order the grid shows them, taken from model column 1, so a comparison
    // checks order as well as content.
    static QStringList linhas(TfrmConsProduto& f)
    {
        QStringList r;
        auto* m = f.cxGrid1->model();
        for (int i = 0; i < m->rowCount(); ++i)
            r.append(m->index(i, 1).data().toString());
        return r;
    }
};

TEST_F(FrmConsProduto, ListsTheCompanysProductsAndSearchesWithTheBoundText)
{
    produto(1, "C1", "COCA COLA");
    produto(2, "S1", "SUCO COCA", 2);
    produto(3, "X'1", "X-SALADA D'CASA", 2);
    test::execSql("update materiais set sit_001 = 3 where mat_001 = 2");
    TfrmConsProduto f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Consultar produtos");
    EXPECT_TRUE(f.ckTermoParcialBusca->isChecked());
    EXPECT_EQ(linhas(f), QStringList({"COCA COLA", "SUCO COCA", "X-SALADA D'CASA"}));
    EXPECT_EQ(f.cxGrid1->model()->index(0, 4).data().toString(), "R$ 10,00");
    EXPECT_EQ(f.cxGrid1->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xB3, 0xB8));
    EXPECT_NE(f.cxGrid1->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xB3, 0xB8));
    EXPECT_TRUE(f.cxGrid1->isColumnHidden(7));

    // Unchecked, the text has to match the start of the description, whatever its case: "coca"
    // finds COCA COLA but not SUCO COCA.
    f.ckTermoParcialBusca->setChecked(false);
    f.edBusca->setText("coca");
    f.btPesquisarClick();
    EXPECT_EQ(linhas(f), QStringList{"COCA COLA"});

    f.ckTermoParcialBusca->setChecked(true);
    // The apostrophe has to reach the query as data; pasted into a quoted SQL literal it would end
    // the string early.
    f.edBusca->setText("d'c");
    f.edBusca->setFocus();
    QTest::keyClick(f.edBusca, Qt::Key_Return);  // Enter in the search edit searches
    EXPECT_EQ(linhas(f), QStringList{"X-SALADA D'CASA"});

    // Field 2 looks in the category: "lanch" is in neither description, yet it finds the two
    // products created in category 2. The first row found is the selected one.
    f.cbCampoFiltro->setCurrentIndex(2);
    f.edBusca->setText("lanch");
    f.btPesquisarClick();
    EXPECT_EQ(linhas(f), QStringList({"SUCO COCA", "X-SALADA D'CASA"}));
    EXPECT_EQ(f.produtoSelecionado(), 2);
}

TEST_F(FrmConsProduto, AnEmptyListOpensNothingAndANoLeavesTheOrdinaryMode)
{
    TfrmConsProduto f;
    f.show();
    // With no row to act on, neither button asks anything: the tax question is the only text
    // recorded below.
    f.btAbrirClick();
    f.btDuplicarClick();
    prompt_->answer(PromptAnswer::Sim);
    f.btTributosCategoriaClick();
    EXPECT_EQ(prompt_->texts(), QStringList{"Esta opção irá atualizar a tributação para todos os produtos da "
                                            "categoria selecionada. Deseja continuar?"});
    EXPECT_EQ(f.modoAbertura(), 0);

    produto(1, "C1", "COCA COLA");
    f.btPesquisarClick();
    prompt_->answer(PromptAnswer::Nao);
    f.btTributosCategoriaClick();
    EXPECT_EQ(f.modoAbertura(), 0);
}

}  // namespace
}  // namespace qvx::cadastros
