/*
 * Drives three product windows through their widgets and checks messages, grids and stored rows:
 * copying a product, adjusting prices in bulk, and printing labels. The duplication window writes
 * one new product from the edited copy of a source. The adjustment and label windows share a
 * pattern: a filter fills the grid with ticked rows, the action button validates before acting,
 * and a successful run empties the grid. Messages are read from prompt_, and the label tests also
 * script modal windows and work in a temporary terminal folder.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/frm_etiqueta_produto.h"
#include "registers/produtos/frm_produto_duplicar.h"
#include "registers/produtos/frm_produto_reajuste_preco.h"
#include "shell/widgets/campo_numero.h"
#include "support/scripted_modal.h"
#include "support/temp_terminal.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class Duplicacao : public test::CadastrosProduto {};

TEST_F(Duplicacao, TheMarginFollowsCostAndPriceAndTheCopyCarriesTheWholeProduct)
{
    produto(1, "P1", "PIZZA", 2);
    produto(2, "3", "COCA");  // its code is the number the dialog suggests
    // The source carries user 1 in usu_001_1, so the 7 expected in the copy can come only from the
    // logged-in user.
    execSql("update materiais set mat_012 = 10, mat_008 = 15, valor_tabela2 = 18, icms = 12, ncm = '19059090', "
            "  valor_tam_g = 40, b_venda_tamanho = true, usu_001_1 = 1 where mat_001 = 1;"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor, "
            "  rendimento) values (1, 1, 'QUEIJO', 4, 2, 2, 100);"
            "insert into materiais_composicao values (1, 1, 1, 2.5)");
    // The copy will be number 3, the next free one, and the dialog proposes that number as the
    // code too, which product 2 already uses.
    std::unique_ptr<TfrmProdutoDuplicar> f(TfrmProdutoDuplicar::Create(nullptr, 1));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->edCodigo->text(), "3");
    EXPECT_EQ(f->edDescricao->text(), "PIZZA");
    // 15 / 10 - 1 = 50 percent, from the source's cost and price.
    EXPECT_EQ(f->edLucro->text(), "50,00");
    f->edValorCusto->setText("20");
    // A new cost keeps the margin and moves the price: 20 x 1.5 = 30.
    EXPECT_EQ(f->edValorVenda->text(), "30,00");

    f->btConfirma->click();
    // The code is checked before anything is written, so the two source rows are still the only
    // ones and the same window can be confirmed again with another code.
    EXPECT_EQ(prompt_->texts(), QStringList{"Este código já foi cadastrado para o produto: \nCOCA"});
    EXPECT_EQ(inteiro("select count(*) from materiais"), 2);

    f->edCodigo->setText("P9");
    f->edQtdeEstoque->setText("7,5");
    f->btConfirma->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // Cost, price and margin are the dialog's values (20, 30, 50), while the term price 18 is
    // copied as it was and does not follow the new cost.
    EXPECT_EQ(texto("select concat_ws('|', mat_004, mat_003, cat_001, uni_001, id_setor, icms, ncm, valor_tam_g, "
                    "  b_venda_tamanho, mat_012, mat_008, mat_018, valor_tabela2, valor_atacado, usu_001_1) "
                    " from materiais where mat_001 = 3 and emp_001 = 1"),
              "P9|PIZZA|2|1|1|12.00|19059090|40|t|20|30|50|18|0|7");
    EXPECT_EQ(texto("select concat_ws('|', id_composicao, quantidade) from materiais_composicao where id_material = 3"),
              "1|2.500");
    // The typed quantity goes directly into the balance of the product's sector and leaves no row
    // in movimentoestoque.
    EXPECT_DOUBLE_EQ(numero("select quantidade from setor_estoque_material where id_material = 3 and id_setor = 1"),
                     7.5);
    EXPECT_EQ(inteiro("select count(*) from movimentoestoque"), 0);
}

TEST_F(Duplicacao, EachCheckStopsAndASourceWithoutCostHasNoMargin)
{
    produto(1, "P1", "AGUA");
    std::unique_ptr<TfrmProdutoDuplicar> f(TfrmProdutoDuplicar::Create(nullptr, 1));
    // The source has no cost, so price / cost cannot be formed; the margin reads 0 and stays 0
    // when a price is typed.
    EXPECT_EQ(f->edLucro->text(), "0,00");
    f->edValorVenda->setText("12");
    EXPECT_EQ(f->edLucro->text(), "0,00");
    struct Caso {
        QString codigo, descricao, venda, mensagem;
    };
    // Each case spoils one field and fills the others, so just one check can fire. A code made of
    // a single space counts as missing.
    const Caso casos[] = {{" ", "AGUA", "12", "Código não informado!"},
                          {"A2", "", "12", "Descrição não informada!"},
                          {"A2", "AGUA", "0", "Valor de venda não informado!"}};
    for (const Caso& c : casos) {
        prompt_->clear();
        f->edCodigo->setText(c.codigo);
        f->edDescricao->setText(c.descricao);
        f->edValorVenda->setText(c.venda);
        f->btConfirma->click();
        EXPECT_EQ(prompt_->texts(), QStringList{c.mensagem});
    }
    EXPECT_EQ(inteiro("select count(*) from materiais"), 1);
}

class Reajuste : public test::CadastrosProduto {
protected:
    void SetUp() override
    {
        CadastrosProduto::SetUp();
        produto(1, "A", "ARROZ");
        produto(2, "B", "BOLO");
        // The stored margin of ARROZ is 50, though 20 / 10 - 1 would be 100 percent, so the
        // results show which figure a calculation uses. BOLO has a null cost, the case where
        // nothing can be derived from it.
        execSql("update materiais set mat_012 = 10, mat_008 = 20, valor_tabela2 = 18, mat_018 = 50 where mat_001 = 1;"
                "update materiais set mat_012 = null, mat_008 = 5, valor_tabela2 = 6, mat_018 = 0 where mat_001 = 2");
    }

    // concat_ws skips nulls, so a product with an empty cost shows three numbers instead of four:
    // BOLO starts as 5:6:0. Had a cost of 0 been written, it would read 0:5:6:0.
    static QString precos()
    {
        return texto("select string_agg(concat_ws(':', mat_012::float8, mat_008::float8, valor_tabela2::float8, "
                     "  mat_018::float8), ' ' order by mat_001) from materiais");
    }

    // `teclas` typed over the whole text of `campo`, key by key.
    static void digita(CampoNumero* campo, const QString& teclas)
    {
        campo->setFocus();
        campo->lineEdit()->selectAll();
        QTest::keyClicks(campo, teclas);
    }

    // The kind is cast to the combo's index, so the values of TipoReajuste must follow the order
    // of the combo's entries.
    static void filtra(TfrmProdutoReajustePreco& f, const QString& ajuste, TipoReajuste tipo)
    {
        digita(f.edAjuste, ajuste);
        f.cbTipoAjuste->setCurrentIndex(int(tipo));
        f.btFiltrar->click();
    }
};

TEST_F(Reajuste, TheSixKindsAreComputedByTheDatabase)
{
    // Asks the query directly, without a window and without writing anything. Row 0 is ARROZ and
    // row 1 is BOLO.
    auto linha = [](TipoReajuste tipo, int i) {
        FiltroReajuste filtro;
        filtro.percentual = 10;
        filtro.tipo = tipo;
        return consultaReajuste(filtro)[size_t(i)];
    };
    // Cost 10 x 1.1 = 11, price 11 x 1.5 = 16.5 from the stored margin of 50, and term price 18 x
    // 1.1 = 19.8.
    const LinhaReajuste a = linha(TipoReajuste::CustoMantendoMargem, 0);
    EXPECT_DOUBLE_EQ(a.valor_custo_reajustado, 11);
    EXPECT_DOUBLE_EQ(a.valor_venda_reajustado, 16.5);
    EXPECT_DOUBLE_EQ(a.valor_prazo_reajustado, 19.8);
    const LinhaReajuste b = linha(TipoReajuste::CustoMantendoMargem, 1);  // no cost: price and term stay
    EXPECT_DOUBLE_EQ(b.valor_venda_reajustado, 5);
    EXPECT_DOUBLE_EQ(b.valor_prazo_reajustado, 6);
    EXPECT_DOUBLE_EQ(linha(TipoReajuste::PrecoPrazo, 0).valor_prazo_reajustado, 19.8);
    EXPECT_DOUBLE_EQ(linha(TipoReajuste::PrecoCusto, 0).valor_custo_reajustado, 11);
    // The price is built from the cost, 10 x 1.1 = 11, and the old price of 20 plays no part.
    // Without a cost the old price of 5 is kept.
    EXPECT_DOUBLE_EQ(linha(TipoReajuste::VendaPeloCusto, 0).valor_venda_reajustado, 11);
    EXPECT_DOUBLE_EQ(linha(TipoReajuste::VendaPeloCusto, 1).valor_venda_reajustado, 5);
    EXPECT_DOUBLE_EQ(linha(TipoReajuste::PrazoPeloCusto, 0).valor_prazo_reajustado, 11);
}

TEST_F(Reajuste, ConfirmaWritesTheTickedRowsAllOrNone)
{
    TfrmProdutoReajustePreco f;
    // Column 8 carries the adjusted sale price, 20 x 1.1 = 22 after the filter below, and is
    // hidden at the start.
    EXPECT_FALSE(f.gdProdutos->isColumnHidden(7));
    EXPECT_TRUE(f.gdProdutos->isColumnHidden(8));
    f.btConfirma->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Não existem dados para atualizar!"});

    filtra(f, "10", TipoReajuste::PrecoVenda);
    ASSERT_EQ(f.gdProdutos->rowCount(), 2);
    EXPECT_EQ(f.gdProdutos->item(0, 8)->text(), "22,00");
    // Rows arrive ticked, so both are unticked to reach the message for an empty selection, which
    // differs from the one for an empty grid.
    for (int i = 0; i < 2; ++i)
        f.gdProdutos->item(i, 0)->setCheckState(Qt::Unchecked);
    prompt_->clear();
    f.btConfirma->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Não foi selecionado nenhum registro!"});

    // a failure on the second row leaves the first one's price as it was
    execSql("create function recusa_bolo() returns trigger language plpgsql as "
            "$$ begin if new.mat_001 = 2 then raise exception 'bolo recusado'; end if; return new; end $$;"
            "create trigger recusa_bolo before update on materiais for each row execute function recusa_bolo()");
    // Both rows go into one run and the trigger raises on BOLO, so unchanged prices for both show
    // that ARROZ was not kept on its own.
    f.gdProdutos->item(0, 0)->setCheckState(Qt::Checked);
    f.gdProdutos->item(1, 0)->setCheckState(Qt::Checked);
    prompt_->clear();
    f.btConfirma->click();
    EXPECT_EQ(prompt_->calls().value(0).icon, PromptIcon::Erro);
    EXPECT_EQ(precos(), "10:20:18:50 5:6:0");
    // The trigger has to go before the retry. The grid kept its ticked rows after the failure, so
    // the same click now succeeds without a new filter.
    execSql("drop trigger recusa_bolo on materiais; drop function recusa_bolo()");

    prompt_->clear();
    f.btConfirma->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Valores atualizados com sucesso!"});
    // a cost the adjustment does not move is not written: the empty one stays empty
    EXPECT_EQ(precos(), "10:22:18:50 5.5:6:0");
    // With the grid emptied after a success, a second click cannot apply the same adjustment to
    // these rows again.
    EXPECT_EQ(f.gdProdutos->rowCount(), 0);
}

TEST_F(Reajuste, AKindThatTouchesTheTermPriceRefusesARowWithoutOne)
{
    // A term price of 0 stops the PrecoCusto run for the whole grid: ARROZ is valid and is still
    // not written.
    execSql("update materiais set valor_tabela2 = 0 where mat_001 = 2");
    TfrmProdutoReajustePreco f;
    filtra(f, "10", TipoReajuste::PrecoCusto);
    EXPECT_TRUE(f.gdProdutos->isColumnHidden(8));
    f.btConfirma->click();
    EXPECT_EQ(prompt_->texts(),
              QStringList{"Não é possível atualizar os valores. Valor de venda a prazo zerado para o item:\nBOLO"});
    EXPECT_EQ(precos(), "10:20:18:50 5:0:0");

    // one row edited by hand keeps its typed values
    filtra(f, "10", TipoReajuste::PrecoVenda);
    // btEditar works on the current row, so BOLO has to be selected first.
    f.gdProdutos->setCurrentCell(1, 2);
    f.btEditar->click();
    // An emptied field is not taken as 0: btSalvar refuses the edit, and the fields stay open for
    // new values.
    f.edValorVenda->clear();
    prompt_->clear();
    f.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"É necessário informar todos os valores!"});
    digita(f.edValorVenda, "7");
    digita(f.edMargem, "40");
    f.btSalvar->click();
    f.btConfirma->click();
    // ARROZ follows the adjustment, while BOLO gets the typed 7 and 40 instead of 5 x 1.1 = 5.5.
    // PrecoVenda accepts the term price of 0 that stopped the PrecoCusto run.
    EXPECT_EQ(precos(), "10:22:18:50 7:0:40");
}

// Sets up two products whose codes are complete EAN-13 numbers, check digit included, so the
// labels can carry a real barcode.
class Etiquetas : public test::CadastrosProduto {
protected:
    void SetUp() override
    {
        CadastrosProduto::SetUp();
        execSql("update empresas set emp_003 = 'LOJA UM' where emp_001 = 1");
        produto(1, "7891000100103", "LEITE");
        produto(2, "7891000200209", "CAFE");
        // CAFE keeps the price of 10 given by the helper, so R$ 22,00 on a label identifies LEITE.
        execSql("update materiais set mat_008 = 22 where mat_001 = 1");
    }

    // Emits the list's click signal by hand. A failed ASSERT_TRUE leaves just this helper, not the
    // calling test.
    static void escolhe(TfrmEtiquetaProduto& f, const QString& modelo)
    {
        QListWidgetItem* item = f.lbModelos->findItems(modelo, Qt::MatchExactly).value(0);
        ASSERT_TRUE(item);
        Q_EMIT f.lbModelos->itemClicked(item);
    }

    test::TempTerminal terminal_;
    test::ModalScope modal_;
};

TEST_F(Etiquetas, CopiesOfTheTickedProductsPrintFromTheTemplate)
{
    TfrmEtiquetaProduto f;
    // In a new terminal the folder and one example template are present as soon as the window is
    // built.
    EXPECT_TRUE(QDir(terminal_.path("Relatorios/Etiquetas")).exists());
    EXPECT_EQ(f.lbModelos->count(), 1);
    f.btImprimir->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Formato de Etiqueta não selecionado!"});
    // With a template chosen the next check is the grid. It is still empty, so btMarcarTodos and
    // btImprimir each report it, which gives the same message twice.
    escolhe(f, "Exemplo 110x23.xml");
    prompt_->clear();
    f.btMarcarTodos->click();
    f.btImprimir->click();
    EXPECT_EQ(prompt_->texts(),
              QStringList({"Não existem Produtos para Imprimir Etiqueta!", "Não existem Produtos para Imprimir Etiqueta!"}));

    f.btFiltrar->click();
    f.edCopias->setValue(3);
    // Two products x 3 copies = 6 records, grouped by product in description order, so index 3 is
    // the first LEITE.
    const auto registros = f.registros();
    ASSERT_EQ(registros.size(), 6u);
    QStringList ordem;
    for (const auto& r : registros)
        ordem << r.value("Descricao");
    EXPECT_EQ(ordem, QStringList({"CAFE", "CAFE", "CAFE", "LEITE", "LEITE", "LEITE"}));
    EXPECT_EQ(registros[3].value("Valor"), "R$ 22,00");
    EXPECT_EQ(registros[3].value("Cod_Interno"), "1");
    EXPECT_EQ(registros[3].value("Empresa"), "LOJA UM");

    const report::ReportJob job = f.montaEtiquetas(report::readLabelTemplate(f.modeloEscolhido()));
    // Six labels do not fit on one page of this template; the second page still carries LEITE, the
    // last in the order.
    EXPECT_EQ(job.pageCount(), 2);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("etiquetas.pdf");
    job.writePdf(pdf);
    EXPECT_TRUE(report::testing::pdfPageText(pdf, 2).contains("R$ 22,00"));
    EXPECT_TRUE(report::testing::decodeBarcodes(job.renderPage(1, 300)).contains("EAN-13:7891000100103"));

    f.btDesmarcarTodos->click();
    prompt_->clear();
    f.btImprimir->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Não foi selecionado nenhum produto!"});

    // the preview is the last step; the list is cleared after it
    f.btMarcarTodos->click();
    // Answers 1 only when the dialog is the report preview, recognised by its class name, and 0
    // for another window. It is queued before the click because the modal runs inside it.
    modal_.answer([](QDialog& d) { return int(d.metaObject()->className() == QByteArray("qvx::report::ReportPreview")); });
    f.btImprimir->click();
    EXPECT_EQ(f.gdProdutos->rowCount(), 0);
}

TEST_F(Etiquetas, ATemplateOrACodeTheEngineRefusesPrintsNothing)
{
    // Called for its effect on the folder: the bad template is written there before the window
    // lists the templates.
    pastaEtiquetas();
    test::writeFile(terminal_.path("Relatorios/Etiquetas/ruim.xml"), "<etiqueta versao=\"1\"><pagina/></etiqueta>");
    execSql("update materiais set mat_004 = 'ABC' where mat_001 = 2");
    TfrmEtiquetaProduto f;
    // Without the preview btImprimir goes straight towards printing, so both refusals have to come
    // before a dialog opens.
    f.ckVisualizar->setChecked(false);
    escolhe(f, "ruim.xml");
    // No product was filtered, yet the single message is about the template: it is read before the
    // grid is checked.
    f.btImprimir->click();
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_TRUE(prompt_->texts()[0].contains("ruim.xml"));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);

    escolhe(f, "Exemplo 110x23.xml");
    f.btFiltrar->click();
    prompt_->clear();
    // ABC cannot be coded as an EAN-13, so the whole job is refused, the valid LEITE label
    // included. The grid keeps its two rows, as nothing was printed.
    f.btImprimir->click();  // no printer dialog: the modal scope would fail the test
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_TRUE(prompt_->texts()[0].contains("ABC"));
    EXPECT_EQ(f.gdProdutos->rowCount(), 2);
}

}  // namespace
}  // namespace qvx::cadastros
