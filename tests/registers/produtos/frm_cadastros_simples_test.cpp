/*
 * Drives the record and list windows of sectors, units, ingredients, categories and products by
 * setting fields and clicking buttons, then checks widgets and stored rows. A record window takes
 * the number to open, and 0 starts a new record with the company's next number already shown.
 * btSalvar validates and writes; an existing record goes through btEditar first. Questions are
 * answered through prompt_ and windows opened by a list through a modal script, and both must be
 * queued before the click.
 */
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/frm_cons_categoria.h"
#include "registers/produtos/frm_cons_produto.h"
#include "registers/produtos/frm_detalhe_composicao.h"
#include "registers/produtos/frm_detalhe_produto.h"
#include "registers/produtos/frm_detalhe_setor.h"
#include "registers/produtos/frm_detalhe_unidade.h"
#include "registers/produtos/imagens_categoria.h"
#include "registers/produtos/listas_cadastro.h"
#include "support/scripted_modal.h"
#include "support/temp_terminal.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class FrmCadastrosSimples : public test::CadastrosProduto {};

TEST_F(FrmCadastrosSimples, TheReservedSectorIsRefusedAndAUsedOneInactivated)
{
    // No answer is queued: the reserved sector is refused before the confirmation question, so the
    // refusal is the only text recorded.
    TfrmDetalheSetor reservado(nullptr, 1);
    reservado.btExcluir->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Este registro é reservado pelo sistema e não pode ser excluído!"});
    EXPECT_EQ(inteiro("select count(*) from setor_estoque where id_setor = 1 and id_empresa = 1"), 1);

    produto(1, "P1", "PIZZA");
    // One product in sector 2 is enough to turn the deletion into an offer to inactivate; the
    // first Sim confirms the deletion and the second accepts the offer.
    execSql("update materiais set id_setor = 2");
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    TfrmDetalheSetor usado(nullptr, 2);
    usado.btExcluir->click();
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[0].text, "Confirma a exclusão do registro? Esta ação não pode ser desfeita");
    EXPECT_EQ(inteiro("select id_situacao from setor_estoque where id_setor = 2 and id_empresa = 1"), 3);
}

TEST_F(FrmCadastrosSimples, ANewSectorAndUnitTakeTheCompanysNextNumber)
{
    // Company 1 keeps units 1 and 2, so the 1 proposed for company 2 shows that numbers are
    // counted per company.
    execSql("delete from unidades where emp_001 = 2");
    TfrmDetalheSetor setor(nullptr, 0);
    EXPECT_EQ(setor.edCodigo->text(), "3");
    setor.edDescricao->setText("BAR");
    setor.btSalvar->click();
    EXPECT_EQ(texto("select descricao || ':' || id_situacao from setor_estoque where id_setor = 3 and id_empresa = 1"),
              "BAR:4");

    // The login company has to change before the window is built, because the number is taken at
    // that point.
    RecProj.iEmp = 2;
    TfrmDetalheUnidade unidade(nullptr, 0);
    EXPECT_EQ(unidade.edCodigo->text(), "1");
    unidade.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"O campo obrigatório Unidade não foi preenchido!"});
    unidade.edUnidade->setText("CAIXA");
    unidade.edSigla->setText("CX");
    unidade.btSalvar->click();
    // State 4 and user 7 were not typed: a new record starts active and takes the logged-in user.
    EXPECT_EQ(texto("select concat_ws('|', uni_002, uni_003, sit_001, usu_001_1) from unidades where emp_001 = 2"),
              "CAIXA|CX|4|7");
}

TEST_F(FrmCadastrosSimples, AUnitInUseIsInactivatedAndLeavesTheProductsUnitList)
{
    produto(1, "P1", "PIZZA");
    TfrmDetalheUnidade f(nullptr, 1);
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    f.btExcluir->click();
    EXPECT_EQ(inteiro("select sit_001 from unidades where uni_001 = 1 and emp_001 = 1"), 3);
    // The inactivated unit stays in the table and only drops out of this list, leaving unit 2.
    const Lista unidades = listaUnidades();
    ASSERT_EQ(unidades.size(), 1);
    EXPECT_EQ(unidades[0].codigo.toInt(), 2);
}

TEST_F(FrmCadastrosSimples, SavingAnIngredientReachesTheRecipesProductsOnlyWithTheSwitch)
{
    execSql("insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor, rendimento) "
            "values (1, 1, 'QUEIJO', 4, 2, 2, 100);"
            "insert into setor_estoque_composicao values (1, 2, 1, 3.5)");
    produto(1, "P1", "PIZZA");
    // The starting figures agree with each other: recipe cost 2.5 x 4 = 10, and margin 30 / (5 +
    // 10) - 1 = 100 percent.
    execSql("update materiais set mat_008 = 30, mat_012 = 5, mat_006 = 10, mat_018 = 100;"
            "insert into materiais_composicao values (1, 1, 1, 2.5)");
    {
        // This window lives in its own block and is destroyed before the switch changes, so the
        // second save starts from a freshly loaded record.
        TfrmDetalheComposicao f(nullptr, 1);
        // The balance shown is that of the ingredient's own sector, 2, with three decimals.
        EXPECT_EQ(f.edEstoque->text(), "3,500");
        EXPECT_TRUE(f.btMovEstoque->isEnabled());
        f.btEditar->click();
        // Stock movements are locked while the record is being edited.
        EXPECT_FALSE(f.btMovEstoque->isEnabled());
        f.edValorCusto->setText("6");
        f.btSalvar->click();
        EXPECT_DOUBLE_EQ(numero("select valor_custo from composicao where id_composicao = 1"), 6);
        // With the switch off the product keeps 10, although 2.5 x 6 would now give 15.
        EXPECT_DOUBLE_EQ(numero("select mat_006 from materiais where mat_001 = 1"), 10);
    }
    execSql("update empresas set b_atualiza_custo_material_composicao = true where emp_001 = 1");
    TfrmDetalheComposicao f(nullptr, 1);
    f.btEditar->click();
    f.edValorCusto->setText("8");
    f.btSalvar->click();
    EXPECT_DOUBLE_EQ(numero("select mat_006 from materiais where mat_001 = 1"), 20);
    EXPECT_DOUBLE_EQ(numero("select mat_018 from materiais where mat_001 = 1"), 20);  // 30 / (5 + 20) - 1

    TfrmDetalheComposicao novo(nullptr, 0);
    EXPECT_EQ(novo.edCodigo->text(), "2");
    EXPECT_EQ(novo.edRendimento->text(), "100");
}

TEST_F(FrmCadastrosSimples, ACategoryTakesAPictureOfTheFolderOnlyWhileEdited)
{
    // Declared before the window, so the folder outlives it. The files must also exist before the
    // window is built, because it lists the folder then; leia-me.txt is left out, hence the count
    // of 1.
    test::TempTerminal terminal;
    QDir().mkpath(terminal.path("Imagens/categoria"));
    QImage(8, 8, QImage::Format_ARGB32).save(terminal.path("Imagens/categoria/bebidas.png"));
    test::writeFile(terminal.path("Imagens/categoria/leia-me.txt"), "x");

    execSql("delete from categoria");
    TfrmDetalheCategoria f(nullptr, 0);
    EXPECT_EQ(f.edCodigo->text(), "1");
    ASSERT_EQ(f.imagens->grImagens->count(), 1);
    EXPECT_TRUE(f.imagens->lbObservacao->text().startsWith("Formato obrigatório: PNG\nDimensões ideais: 64 x 64\n"));
    f.edDescricao->setText("BEBIDAS");
    f.btSalvar->click();
    // concat_ws skips nulls, so coalesce turns a missing picture into an empty text and keeps the
    // last separator in the result.
    EXPECT_EQ(texto("select concat_ws('|', cat_001, cat_002, sit_001, cat_003, b_exibir_icone, "
                    "coalesce(arquivo_img, '')) from categoria"),
              "1|BEBIDAS|4|1|f|");

    Q_EMIT f.imagens->grImagens->itemClicked(f.imagens->grImagens->item(0));  // browse state: no choice
    EXPECT_TRUE(f.edArquivoImg->text().isEmpty());
    f.btEditar->click();
    // The same click counts now that the record is being edited, and what gets stored is the full
    // path of the file, not just its name.
    Q_EMIT f.imagens->grImagens->itemClicked(f.imagens->grImagens->item(0));
    f.btSalvar->click();
    EXPECT_EQ(texto("select arquivo_img from categoria"), terminal.path("Imagens/categoria/bebidas.png"));
}

TEST_F(FrmCadastrosSimples, ListsOpenTheirRecordWindowsAndTheProductListItsRegister)
{
    test::ModalScope modal;
    TfrmConsCategoria categorias(nullptr);
    EXPECT_EQ(categorias.windowTitle(), "Categoria");
    EXPECT_EQ(categorias.cxGrid1->model()->rowCount(), 2);
    // The script is queued first because btNovo opens the record window modally and returns only
    // after it closes.
    modal.answerAs<TfrmDetalheCategoria>([](TfrmDetalheCategoria& d) {
        d.edDescricao->setText("SOBREMESAS");
        d.btSalvar->click();
    });
    categorias.btNovo->click();
    EXPECT_EQ(categorias.cxGrid1->model()->rowCount(), 3);

    produto(1, "P1", "PIZZA");
    TfrmConsProduto produtos;
    produtos.show();
    // -1 is neither of the modes expected below, so a script that did not run would be noticed.
    int modoVisto = -1;
    modal.answerAs<TfrmDetalheProduto>([&](TfrmDetalheProduto& d) { modoVisto = d.cadastro().FTag(); });
    prompt_->answer(PromptAnswer::Sim);
    produtos.btTributosCategoriaClick();
    EXPECT_EQ(modoVisto, 1);
    // Mode 1 belongs to that one opening. The list must be back at 0, or the ordinary opening
    // below would start in mode 1 too.
    EXPECT_EQ(produtos.modoAbertura(), 0);
    modal.answerAs<TfrmDetalheProduto>([&](TfrmDetalheProduto& d) {
        modoVisto = d.cadastro().FTag();
        EXPECT_EQ(d.cadastro().idMaterial(), 1);
    });
    produtos.btAbrirClick();
    EXPECT_EQ(modoVisto, 0);
    // Confirms that the three scripted windows were really opened.
    EXPECT_EQ(modal.pending(), 0);
}

}  // namespace
}  // namespace qvx::cadastros
