/*
 * Exercises the product register as a user would, by typing into its controls, choosing in its
 * lists and pressing its buttons, then compares the controls, the record behind them and the
 * database row. Each test gets its window from Create, whose arguments after the parent are the
 * opening mode and the product number, 0 for a new product. Create can refuse and return null, so
 * the window is held in a unique_ptr. The scripted prompt records the messages a step raised.
 */
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "shell/forms/janela_na_tela.h"
#include "shell/widgets/campo_numero.h"
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/frm_detalhe_produto.h"
#include "support/find_control.h"

namespace qvx::cadastros {
namespace {

using test::controle;
using test::execSql;
using test::texto;

class FrmDetalheProduto : public test::CadastrosProduto {
protected:
    // Types into a field by object name. Numeric fields are looked for first because their text
    // lives in an inner line edit and the signal comes from the outer control. Setting text from
    // code does not emit editingFinished, so it is emitted by hand; without it the form would not
    // take the entry as finished.
    static void digita(QWidget& form, const char* nome, const QString& valor)
    {
        if (auto* numero = form.findChild<CampoNumero*>(QLatin1String(nome))) {
            numero->setFocus();
            numero->lineEdit()->setText(valor);
            Q_EMIT numero->editingFinished();
            return;
        }
        auto* edit = controle<QLineEdit>(form, nome);
        edit->setFocus();
        edit->setText(valor);
        Q_EMIT edit->editingFinished();
    }
    // Picks a list entry by its visible text. setCurrentIndex alone does not emit activated, which
    // Qt keeps for a user's choice, so the helper emits it too. The ASSERT leaves only this
    // helper: the calling test is marked as failed but goes on.
    static void escolhe(QWidget& form, const char* nome, const QString& texto)
    {
        auto* combo = controle<QComboBox>(form, nome);
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }
};

TEST_F(FrmDetalheProduto, ANewProductIsTypedAndSavedThroughTheControls)
{
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 0, 0));
    ASSERT_TRUE(f);
    f->show();
    EXPECT_EQ(f->windowTitle(), "Cadastro de produtos");
    EXPECT_TRUE(f->btSalvar->isEnabled());
    EXPECT_FALSE(f->btEditar->isEnabled());
    EXPECT_FALSE(f->btInserirItem->isEnabled());  // an unsaved product has no recipe
    EXPECT_EQ(f->ckSituacao->text(), "Produto ativo");

    digita(*f, "edCodigo", "7891");
    digita(*f, "edDescricao", "PASTEL");
    escolhe(*f, "cbCategoria", "LANCHES");
    digita(*f, "edPrecoCusto", "4,00");
    // A cost of 4,00 with a margin of 50 gives 4 x 1.5 = 6,00, and the price field shows it before
    // any save.
    digita(*f, "edLucro", "50");
    EXPECT_EQ(controle<CampoNumero>(*f, "edPrecoVenda")->text(), "6,00");
    f->btSalvarClick();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join('|').toStdString();
    // The row is read from the database: number 1 was assigned by the save, and LANCHES was stored
    // as category 2.
    EXPECT_EQ(texto("select concat_ws('|', mat_001, mat_004, mat_003, cat_001, mat_008::float8) from materiais"),
              "1|7891|PASTEL|2|6");
    EXPECT_EQ(controle<QLineEdit>(*f, "edID")->text(), "1");
    EXPECT_TRUE(f->btEditar->isEnabled());
    EXPECT_FALSE(f->btSalvar->isEnabled());
    EXPECT_TRUE(controle<QLineEdit>(*f, "edDescricao")->isReadOnly());
    f->grab().save(QStringLiteral("frm_detalhe_produto.png"));
}

TEST_F(FrmDetalheProduto, DeleteClearsAListFieldAndAPriceRefusesTheMinusKeyNamingTheField)
{
    produto(1, "P1", "PIZZA");
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 0, 1));
    f->show();
    f->btEditarClick();
    auto* categoria = controle<QComboBox>(*f, "cbCategoria");
    // An empty choice has to reach the record as null, not merely leave the list showing nothing.
    QTest::keyClick(categoria, Qt::Key_Delete);
    EXPECT_TRUE(f->cadastro().registro().valor("cat_001").isNull());
    EXPECT_EQ(categoria->currentIndex(), -1);

    auto* custo = controle<CampoNumero>(*f, "edPrecoCusto");
    const double antes = f->cadastro().registro().numero("mat_012");
    custo->setFocus();
    custo->lineEdit()->selectAll();
    // The minus is refused but the digits after it are accepted, so the field shows 12,5, a number
    // the user did not mean. Enter must therefore leave the old cost in the record until the value
    // is typed again without the sign.
    QTest::keyClicks(custo, "-12,5");
    EXPECT_EQ(custo->text(), "12,5");
    EXPECT_EQ(custo->mensagemRecusa(), QString::fromUtf8("O campo \"Preço de custo\" não aceita números negativos."));
    QTest::keyClick(custo, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f->cadastro().registro().numero("mat_012"), antes) << "a refused sign is no 12,5";
    custo->lineEdit()->selectAll();
    QTest::keyClicks(custo, "12,5");
    QTest::keyClick(custo, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f->cadastro().registro().numero("mat_012"), 12.5);
    // Accepting the value also formats it to two decimals.
    EXPECT_EQ(custo->text(), "12,50");
}

TEST_F(FrmDetalheProduto, OnlyAUserWithTheProductPermissionOpensTheRegister)
{
    execSql("update usuarios set b_acesso_produtos = false");
    // The refusal comes before a window exists: the caller gets null and the user gets the
    // message, so a caller must test the pointer before showing it.
    EXPECT_EQ(TfrmDetalheProduto::Create(nullptr, 0, 0), nullptr);
    EXPECT_EQ(prompt_->texts(), QStringList{"Acesso negado para o usuário CAIXA!"});
}

TEST_F(FrmDetalheProduto, CategoryTaxModeShowsOnlyTheTaxPagesInEditState)
{
    produto(1, "P1", "PIZZA", 2);
    // Mode 1 is the category tax mode, opened here on product 1.
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 1, 1));
    f->show();
    EXPECT_EQ(f->pcProduto->currentWidget(), f->tsInformacoesFiscais);
    EXPECT_FALSE(f->pcProduto->isTabVisible(f->pcProduto->indexOf(f->tsDadosCadastrais)));
    EXPECT_FALSE(f->pcProduto->isTabVisible(f->pcProduto->indexOf(f->tsComposicao)));
    // The product is in category 2, yet the list starts on BEBIDAS: this mode works on a chosen
    // category, not on the category of the product it was opened with.
    EXPECT_EQ(controle<QComboBox>(*f, "cbCategoriaFiscal")->currentText(), "BEBIDAS");
    // The button fills the lists at once; only the leading code is compared, since the entries
    // carry a description after it.
    f->btST->click();
    EXPECT_EQ(controle<QComboBox>(*f, "cbCfopVenda")->currentText().left(4), "5405");
    EXPECT_EQ(controle<QComboBox>(*f, "cbCsosn")->currentText().left(3), "500");
    f->pcProduto->grab().save(QStringLiteral("frm_detalhe_produto_fiscal.png"));
}

TEST_F(FrmDetalheProduto, TheRecipePageListsLinesAndIsHiddenForShops)
{
    produto(1, "P1", "PIZZA");
    execSql("insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade) values "
            "(10, 1, 'QUEIJO', 4, 2)");
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 0, 1));
    f->show();
    EXPECT_TRUE(f->pcProduto->isTabVisible(f->pcProduto->indexOf(f->tsComposicao)));
    f->btEditarClick();
    EXPECT_TRUE(f->btInserirItem->isEnabled());
    // Finishing the code field looks the ingredient up, fills in its name and proposes a quantity
    // of 1.
    digita(*f, "edCodigoIngrediente", "10");
    EXPECT_EQ(f->edItem->text(), "QUEIJO");
    EXPECT_EQ(f->edQuantidade->text(), "1,000");
    f->edQuantidade->lineEdit()->selectAll();
    QTest::keyClicks(f->edQuantidade, "2,5");  // typed key by key over the proposed 1,000
    f->btInserirItemClick();
    ASSERT_EQ(f->grReceita->rowCount(), 1);
    // 2,5 of an ingredient costing 4 makes a line of 10,00, which is also the recipe's total while
    // it is the only line. The code field is emptied, ready for the next ingredient.
    EXPECT_EQ(f->grReceita->item(0, 5)->text(), "10,00");
    EXPECT_EQ(controle<QLineEdit>(*f, "edCustoIngr")->text(), "10,00");
    EXPECT_TRUE(f->edCodigoIngrediente->text().isEmpty());
    f->pcProduto->setCurrentWidget(f->tsComposicao);
    f->pcProduto->grab().save(QStringLiteral("frm_detalhe_produto_receita.png"));

    execSql("update empresas set ramo_atividade = 1");
    // A second window is opened because the line of business was changed after the first one had
    // been set up.
    std::unique_ptr<TfrmDetalheProduto> loja(TfrmDetalheProduto::Create(nullptr, 0, 1));
    loja->show();
    EXPECT_FALSE(loja->pcProduto->isTabVisible(loja->pcProduto->indexOf(loja->tsComposicao)));
}

// The register fits a 1024x768 screen (it asked 741 pixels of height at the least) and stays
// inside it; lower still, its pages scroll to every field.
TEST_F(FrmDetalheProduto, TheRegisterFitsTheScreenAndItsPagesScrollWhereTheyHoldMore)
{
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 0, 1));
    ASSERT_TRUE(f);
    f->show();
    QApplication::processEvents();
    const QRect terminal(0, 0, 1024, 768);
    // Starting 40 pixels down, a tall window would run past the bottom edge. The frame geometry is
    // compared, so the title bar and borders have to fit as well.
    f->move(0, 40);
    MantemNaArea(*f, terminal);
    EXPECT_TRUE(terminal.contains(f->frameGeometry())) << f->frameGeometry().y() << "+" << f->frameGeometry().height();
    f->resize(1000, 520);
    QApplication::processEvents();
    // Qt does not let resize go below a window's minimum size, so a height of exactly 520 shows
    // that the contents do not force a taller window.
    EXPECT_EQ(f->height(), 520);
    auto* pagina = qobject_cast<QScrollArea*>(f->tsDadosCadastrais);
    ASSERT_TRUE(pagina);
    // A maximum above 0 means that the page is taller than its viewport and can be scrolled.
    EXPECT_GT(pagina->verticalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace qvx::cadastros
