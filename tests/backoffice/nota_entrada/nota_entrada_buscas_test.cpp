// The incoming invoice screens' searches and code lookups offscreen on the real database: each
// picker's choice reaches its field with the description beside it, the pickers list only the
// company's active records, and a code that names nothing is refused with its message and
// cleared (in the header, the item editor and the XML import's item grid).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "backoffice/nota_entrada/frm_detalhe_nota_entrada_filhos.h"
#include "backoffice/nota_entrada/frm_detalhe_nota_fiscal_entrada.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "platform/scope_guard.h"
#include "registers/fornecedores/frm_busca_fornecedores.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/printing/progresso_ao_lado.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"
#include "support/carga_na_tela.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// The picker's answer: confirms the row whose column `coluna` holds `valor`, and keeps the
// values the picker listed in that column.
std::function<void(TfrmBuscaRegistro&)> escolhe(const QString& valor, int coluna, QStringList* listados = nullptr)
{
    // The returned function keeps copies of `valor` and `coluna` but just the pointer `listados`,
    // so the caller's list has to outlive the modal dialog the function answers. Passing null
    // skips the recording.
    return [valor, coluna, listados](TfrmBuscaRegistro& b) {
        // -1 stands for no match. The loop has no early exit because `listados` must receive the
        // whole column; should two rows hold the same value, the later one is confirmed.
        int achada = -1;
        for (int l = 0; l < b.dsConsulta->rowCount(); ++l) {
            const QString v = b.dsConsulta->valor(l, coluna).toString();
            if (listados)
                *listados << v;
            if (v == valor)
                achada = l;
        }
        // A value the picker does not list fails the test and rejects the dialog, so the modal
        // call returns instead of confirming whatever row happened to be current.
        if (achada < 0) {
            ADD_FAILURE() << "not listed: " << valor.toStdString();
            b.reject();
            return;
        }
        // The row is made current before `Confirma`, which gets no row as an argument. Column 0 is
        // enough here, whichever column was searched.
        b.cxGrid1->setCurrentIndex(b.dsConsulta->index(achada, 0));
        b.Confirma();
    };
}

// Seeds a small set of registers for each test and scripts the message boxes and modal dialogs.
// The scopes are members, so they are still alive when a test's local screens are destroyed.
class NotaEntradaBuscas : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // Situation 4 marks an active record and 3 an inactive one. Each picker list under test
        // has rows that must stay out: supplier 8, product 2, category 3 and raw material 6 are
        // inactive, and supplier 9 is active but belongs to company 2. The tests rely on these
        // ids, codes and values, such as the margin of 30 on product 1 and the cost of 2 on raw
        // material 5.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into fornecedor (id_fornecedor, id_empresa, razao_social, nome_fantasia, cnpj, id_situacao,"
            "  inscricao_estadual) values"
            "  (3, 1, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', '11222333000181', 4, null),"
            "  (4, 1, 'TRANSPORTES SA', 'RAPIDO', '22333444000190', 4, '123456'),"
            "  (8, 1, 'ANTIGO LTDA', 'ANTIGO', '33444555000100', 3, null),"
            "  (9, 2, 'OUTRA EMPRESA LTDA', 'OUTRA', '44555666000100', 4, null);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002, sit_001) values"
            "  (1, 1, 'BEBIDAS', 4), (2, 1, 'MERCEARIA', 4), (3, 1, 'EXTINTA', 3);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, cat_001, ncm, orm_codigo, id_setor,"
            "  mat_008, mat_018, sit_001, cst_consumidor, cso_codigo, pis_codigo_saida, cof_codigo_saida, cest)"
            "  values (1, 1, 'ATIVO', 'P1', 1, 2, '21069090', 0, 1, 10, 30, 4, 20, 102, 1, 1, '1700100'),"
            "  (2, 1, 'INATIVO', 'P2', 1, 2, '21069090', 0, 1, 10, 0, 3, null, null, null, null, null);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_situacao,"
            "  codigo_ref) values (5, 1, 'FARINHA', 2, 1, 4, 'FAR'), (6, 1, 'VELHA', 2, 1, 3, 'VEL');"
            "insert into cest (cest_codigo, ncm_codigo, cest_descricao)"
            "  values ('1700100', '21069090', 'Chocolate branco') on conflict do nothing;"
            "update empresas set crt_codigo = 3 where emp_001 = 1;"));
        // `RecProj` is shared by the whole process, so company and user are set again before each
        // test instead of being inherited from the one that ran before.
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
    }
    // Inserts an invoice header from supplier 3 and returns the id the database generated. Its
    // CFOP 5102 matters: the item editor is expected to offer it when a product is chosen.
    static int nota()
    {
        return inteiro(QStringLiteral("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero,"
                                      " data_emissao, data_entrada, cfop) values (1, 3, 7, 10, '2026-01-02',"
                                      " '2026-01-02', '5102') returning id_nota_entrada"));
    }
    PromptScope prompt;
    ModalScope modal;
};

// The steps build on each other: the picks fill the three fields, the cancelled search needs the
// supplier already chosen, and the refusals need fields and labels that hold something to clear.
TEST_F(NotaEntradaBuscas, TheHeaderPickersFillTheirFieldsAndUnknownCodesAreCleared)
{
    TfrmDetalheNotaFiscalEntrada tela(nullptr, 7, 0);
    QStringList fornecedores;
    // The supplier search has a dialog class of its own, so a small lambda passes it to the answer
    // from `escolhe` as its base class. The answer is queued first because the click opens the
    // dialog and returns after it has closed.
    modal.answerAs<cadastros::TfrmBuscafornecedores>(
        [&fornecedores](cadastros::TfrmBuscafornecedores& b) { escolhe(QStringLiteral("3"), 0, &fornecedores)(b); });
    tela.btBuscaFornecedor->click();
    // Of the four suppliers inserted, 8 is inactive and 9 belongs to company 2, which leaves 3 and
    // 4. The comparison also fixes their order.
    EXPECT_EQ(fornecedores, (QStringList{QStringLiteral("3"), QStringLiteral("4")}))
        << "active suppliers of the company only";
    EXPECT_EQ(tela.edFornecedor->text(), QStringLiteral("3"));
    EXPECT_TRUE(tela.lbFornecedor->text().contains(QStringLiteral("DISTRIBUIDORA LTDA")));
    EXPECT_TRUE(tela.lbFornecedor->text().contains(QStringLiteral("11222333000181")));

    // Carriers are picked from the same supplier table, but their label is checked for the trade
    // name and state registration, where the supplier's label is checked for the company name and
    // CNPJ.
    modal.answerAs<TfrmBuscaRegistro>(escolhe(QStringLiteral("4"), 0));
    tela.btBuscaTransportador->click();
    EXPECT_EQ(tela.edTransportador->text(), QStringLiteral("4"));
    EXPECT_TRUE(tela.lbTransportador->text().contains(QStringLiteral("RAPIDO")));
    EXPECT_TRUE(tela.lbTransportador->text().contains(QStringLiteral("123456")));

    // `SetUp` inserts no CFOP, so code 1102 and its description have to be among the reference
    // data of the test database.
    modal.answerAs<TfrmBuscaRegistro>(escolhe(QStringLiteral("1102"), 0));
    tela.btBuscaCFOP->click();
    EXPECT_EQ(tela.edCFOP->text(), QStringLiteral("1102"));
    EXPECT_EQ(tela.lbCFOP->text(), QStringLiteral("Compra para comercialização"));
    // A button that opened no dialog would leave its scripted answer pending, so zero shows that
    // all three searches ran.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(prompt->calls().isEmpty());

    // a cancelled search leaves the field as it was
    modal.answer([](QDialog&) { return int(QDialog::Rejected); });
    tela.btBuscaFornecedor->click();
    EXPECT_EQ(tela.edFornecedor->text(), QStringLiteral("3"));

    // Supplier 9 does exist, but under company 2, so the lookup has to filter by company and not
    // just by id. Codes 99 and 5999 are expected to match nothing.
    struct Caso {
        QLineEdit* campo;
        QLabel* rotulo;
        const char* digitado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {tela.edFornecedor, tela.lbFornecedor, "9", "Cliente não encontrado!"},  // another company's
        {tela.edTransportador, tela.lbTransportador, "99", "Transportador (fornecedor) não encontrado!"},
        {tela.edCFOP, tela.lbCFOP, "5999", "CFOP não encontrada(o)!"},
    };
    // The fields still hold 3, 4 and 1102 with their descriptions from the picks above, so the
    // empty field and label checked below prove that the refusal cleared them.
    for (const Caso& c : casos) {
        prompt->clear();
        c.campo->setText(QString::fromUtf8(c.digitado));
        // `setText` does not emit `editingFinished`, so the signal is sent by hand to stand for
        // the user leaving the field.
        Q_EMIT c.campo->editingFinished();
        EXPECT_EQ(prompt->texts(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(c.campo->text().isEmpty()) << c.mensagem;
        EXPECT_TRUE(c.rotulo->text().isEmpty()) << c.mensagem;
    }
}

TEST_F(NotaEntradaBuscas, ALaunchedInvoiceOffersNoSearch)
{
    const int id = nota();
    // The situation changes before the screen is built, so the buttons are expected to be disabled
    // from the moment it opens. No filter is needed, since `nota()` has just inserted the invoice
    // used here.
    execSql(QStringLiteral("update nota_entrada set id_situacao = 1"));
    TfrmDetalheNotaFiscalEntrada tela(nullptr, 7, id);
    for (QPushButton* b : {tela.btBuscaFornecedor, tela.btBuscaTransportador, tela.btBuscaCFOP})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The methods are called directly because a disabled button would hide a missing check inside
    // them. No modal answer is scripted, and none may be needed.
    tela.BuscaFornecedor();
    tela.BuscaCFOP();
    EXPECT_TRUE(modal.opened().isEmpty());
}

// The editor `f` is used throughout: a product fills the codes, the code pickers replace them, and
// a raw material then takes the product's place before the item is saved and opened again.
TEST_F(NotaEntradaBuscas, TheItemPickersFillTheirFieldsWithTheirDescriptions)
{
    TfrmDetalheNotaEntradaItem f(nullptr, nota(), 0);
    QStringList produtos;
    modal.answerAs<TfrmBuscaRegistro>(escolhe(QStringLiteral("1"), 0, &produtos));
    f.BuscaProduto();
    EXPECT_EQ(produtos, QStringList{QStringLiteral("1")}) << "the inactive product is not offered";
    EXPECT_EQ(f.edMaterial->text(), QStringLiteral("1"));
    // For a product the label joins the reference code and the name, `P1` and `ATIVO`, not the id
    // typed in the field.
    EXPECT_EQ(f.lbDescricao->text(), QStringLiteral("P1 - ATIVO"));
    // the product's codes come with their descriptions
    EXPECT_EQ(f.edCst->text(), QStringLiteral("20"));
    EXPECT_EQ(f.lbCst->text(), QStringLiteral("Com redução de base de cálculo"));
    EXPECT_EQ(f.edCest->text(), QStringLiteral("1700100"));
    EXPECT_EQ(f.lbCest->text(), QStringLiteral("Chocolate branco"));
    // Nothing in the product row inserted by `SetUp` gives a CFOP, so 5102 can be traced to the
    // header made by `nota()`.
    EXPECT_EQ(f.edCfop->text(), QStringLiteral("5102")) << "the header's CFOP";
    EXPECT_FALSE(f.lbCfop->text().isEmpty());

    // Pairs each search method with the field and label it must fill, so one loop can run them all
    // through a member pointer.
    struct Caso {
        void (TfrmDetalheNotaEntradaItem::*buscar)();
        QLineEdit* campo;
        QLabel* rotulo;
        const char* escolhido;
    };
    const Caso casos[] = {
        {&TfrmDetalheNotaEntradaItem::BuscaCst, f.edCst, f.lbCst, "40"},
        {&TfrmDetalheNotaEntradaItem::BuscaCsosn, f.edCsosn, f.lbCsosn, "101"},
        {&TfrmDetalheNotaEntradaItem::BuscaCstPis, f.edCstPis, f.lbCstPis, "4"},
        {&TfrmDetalheNotaEntradaItem::BuscaCstCofins, f.edCstCofins, f.lbCstCofins, "4"},
        {&TfrmDetalheNotaEntradaItem::BuscaCfop, f.edCfop, f.lbCfop, "1102"},
        {&TfrmDetalheNotaEntradaItem::BuscaCest, f.edCest, f.lbCest, "1700100"},
    };
    for (const Caso& c : casos) {
        // Choosing the product has already described some of these codes, so the label is emptied
        // to show that this search wrote it. This matters for CEST, where the code chosen is the
        // one the field already held.
        c.rotulo->clear();
        modal.answerAs<TfrmBuscaRegistro>(escolhe(QString::fromUtf8(c.escolhido), 0));
        (f.*c.buscar)();
        EXPECT_EQ(c.campo->text(), QString::fromUtf8(c.escolhido)) << c.campo->objectName().toStdString();
        EXPECT_FALSE(c.rotulo->text().isEmpty()) << c.campo->objectName().toStdString();
    }
    EXPECT_EQ(f.lbCsosn->text(), QStringLiteral("Tributada pelo Simples Nacional com permissão de crédito"));
    EXPECT_EQ(f.lbCfop->text(), QStringLiteral("Compra para comercialização"));

    // the raw material's picker, for its kind
    f.cbTipoItem->setCurrentIndex(f.cbTipoItem->findData(QStringLiteral("C")));
    QStringList materias;
    modal.answerAs<TfrmBuscaRegistro>(escolhe(QStringLiteral("5"), 0, &materias));
    f.BuscaComposicao();
    EXPECT_EQ(materias, QStringList{QStringLiteral("5")}) << "active raw materials only";
    EXPECT_EQ(f.edComposicao->text(), QStringLiteral("5"));
    // A raw material is labelled with its id, 5, and not with its reference code `FAR`, unlike the
    // product's label above.
    EXPECT_EQ(f.lbDescricao->text(), QStringLiteral("5 - FARINHA"));
    EXPECT_EQ(f.edValorUnitario->value(), 2.0) << "its cost";
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QStringLiteral(" | ")).toStdString();

    // an item opened again shows its raw material and its codes' descriptions without a word
    f.edCst->setText(QStringLiteral("20"));
    // The CST field was changed from 40 to 20 by `setText` alone, with no `editingFinished`. The
    // reopened editor describes 20, so saving must take the text the field holds at that moment.
    f.btSalvar->click();
    // The test stops here if nothing was saved, because the next line opens the stored item.
    ASSERT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada_item")), 1);
    TfrmDetalheNotaEntradaItem aberto(nullptr, inteiro(QStringLiteral("select id_nota_entrada from nota_entrada")), 1);
    EXPECT_EQ(aberto.lbDescricao->text(), QStringLiteral("5 - FARINHA"));
    EXPECT_EQ(aberto.lbCst->text(), QStringLiteral("Com redução de base de cálculo"));
    // The stored item carries the CFOP picked for it, 1102, and not the header's 5102.
    EXPECT_EQ(aberto.lbCfop->text(), QStringLiteral("Compra para comercialização"));
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(NotaEntradaBuscas, UnknownItemCodesAreRefusedAndComputeAsNone)
{
    TfrmDetalheNotaEntradaItem f(nullptr, nota(), 0);
    // Product 99 does not exist while product 2 exists but is inactive. Both empty the field, yet
    // each has its own message, so the lookup has to tell the two apart.
    struct Caso {
        QLineEdit* campo;
        QLabel* rotulo;
        const char* digitado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {f.edCst, f.lbCst, "77", "CST não encontrada(o)!"},
        {f.edCsosn, f.lbCsosn, "999", "CSOSN não encontrada(o)!"},
        {f.edCstPis, f.lbCstPis, "88", "CST PIS não encontrada(o)!"},
        {f.edCstCofins, f.lbCstCofins, "88", "CST COFINS não encontrada(o)!"},
        {f.edCfop, f.lbCfop, "5999", "CFOP não encontrada(o)!"},
        {f.edCest, f.lbCest, "9999999", "CEST não encontrada(o)!"},
        {f.edMaterial, f.lbDescricao, "99", "Produto não encontrado!"},
        {f.edMaterial, f.lbDescricao, "2", "Não é possível adicionar este item pois o produto encontra-se inativo!"},
    };
    for (const Caso& c : casos) {
        prompt->clear();
        c.campo->setText(QString::fromUtf8(c.digitado));
        Q_EMIT c.campo->editingFinished();
        EXPECT_EQ(prompt->texts(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(c.campo->text().isEmpty()) << c.mensagem;
        EXPECT_TRUE(c.rotulo->text().isEmpty()) << c.mensagem;
    }

    // a CST refused is computed as 00: ICMS on the whole total
    prompt->clear();
    f.edValorUnitario->setValue(10);
    Q_EMIT f.edValorUnitario->editingFinished();
    f.edIcmsAliq->setValue(10);
    // The refused CST is typed last, after the price and the rate, so the value read below is the
    // one that stands after the refusal.
    f.edCst->setText(QStringLiteral("77"));
    Q_EMIT f.edCst->editingFinished();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("CST não encontrada(o)!")});
    // 10% of a total of 10 gives 1.0. A CST that reduced the base or exempted the item would give
    // less.
    EXPECT_EQ(f.edValorIcms->value(), 1.0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada_item")), 0) << "nothing written";
}

// Before any note is read, the empty grid shows every column's caption whole.
TEST_F(NotaEntradaBuscas, TheEmptyImportGridShowsItsCaptionsWhole)
{
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    // The widths are compared after `show()`, when the grid has been laid out.
    tela.show();
    QHeaderView* cabecalho = tela.grItens->horizontalHeader();
    ASSERT_EQ(tela.grItens->rowCount(), 0);
    for (int c = 0; c < tela.grItens->columnCount(); ++c) {
        // `horizontalHeaderItem` returns null for a column that was given no header item. The
        // caption just names the column in a failure message.
        const QString titulo = tela.grItens->horizontalHeaderItem(c) ? tela.grItens->horizontalHeaderItem(c)->text()
                                                                     : QString();
        EXPECT_GE(cabecalho->sectionSize(c), cabecalho->sectionSizeHint(c)) << titulo.toStdString();
    }
}

// The note is built in memory, with no XML read. Row 0 is a product and row 1 a raw material, so
// the same column has to search two different registers.
TEST_F(NotaEntradaBuscas, TheImportGridPicksTheInternalCodeAndTheCategory)
{
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    NotaImportacao n;
    n.carregada = true;
    for (int i = 1; i <= 2; ++i) {
        ItemImportacao item;
        item.item = i;
        item.codigo = QStringLiteral("F%1").arg(i);
        item.descricao = QStringLiteral("ITEM %1").arg(i);
        item.unidade = QStringLiteral("UN");
        item.quantidade = 1;
        item.valor_unitario = 10;
        item.valor_venda = 10;
        item.tipo_item = i == 2 ? QStringLiteral("C") : QStringLiteral("M");
        n.itens.push_back(item);
    }
    // The note is assigned before `mostraNota`, which fills the grid from it. Grid row 0 then
    // stands for `itens[0]` and row 1 for `itens[1]`, as the checks below assume.
    tela.nota = n;
    tela.mostraNota();
    // These are positions in the screen's item grid, so they must change together with its column
    // order.
    constexpr int kCodInterno = 9, kCategoria = 11;

    tela.grItens->setCurrentCell(0, kCodInterno);
    QStringList produtos;
    modal.answerAs<TfrmBuscaRegistro>(escolhe(QStringLiteral("P1"), 1, &produtos));
    tela.btBuscaCodInterno->click();
    EXPECT_EQ(produtos, QStringList{QStringLiteral("P1")}) << "active products only";
    // This is a reference into the screen's own vector, so it shows what the pick wrote there. It
    // must not be used after the items are replaced or the vector grows.
    const ItemImportacao& produto = tela.nota.itens[0];
    EXPECT_EQ(produto.cod_ref_interno.toString(), QStringLiteral("P1"));
    EXPECT_EQ(produto.id_produto_interno.toInt(), 1);
    EXPECT_EQ(produto.descricao_interna, QStringLiteral("ATIVO"));
    EXPECT_TRUE(produto.flag_encontrado);
    EXPECT_EQ(produto.margem, 30.0) << "the product's margin";
    // The price is worked out from the row's cost and the product's margin: 10 plus 30% is 13.
    EXPECT_DOUBLE_EQ(produto.valor_venda, 13.0);
    EXPECT_EQ(tela.grItens->item(0, kCodInterno)->text(), QStringLiteral("P1"));

    // a raw-material row searches the raw materials by their reference code
    tela.grItens->setCurrentCell(1, kCodInterno);
    // Column 4 of the raw-material search holds the reference code, whereas the product search has
    // it in column 1.
    modal.answerAs<TfrmBuscaRegistro>(escolhe(QStringLiteral("FAR"), 4));
    tela.BuscaCodigoInterno();
    EXPECT_EQ(tela.nota.itens[1].cod_ref_interno.toString(), QStringLiteral("FAR"));
    EXPECT_EQ(tela.nota.itens[1].descricao_interna, QStringLiteral("FARINHA"));

    QStringList categorias;
    tela.grItens->setCurrentCell(0, kCategoria);
    modal.answerAs<TfrmBuscaRegistro>(escolhe(QStringLiteral("2"), 0, &categorias));
    tela.btBuscaCategoria->click();
    EXPECT_EQ(categorias, (QStringList{QStringLiteral("1"), QStringLiteral("2")})) << "active categories only";
    EXPECT_EQ(tela.nota.itens[0].id_categoria.toInt(), 2);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(prompt->calls().isEmpty());

    // Category 3 exists but is inactive and gets the same refusal as an unknown one. The text with
    // quotes must be looked up as a plain value, which the count of three categories at the end
    // confirms.
    struct Caso {
        int linha, coluna;
        const char* digitado;
        const char* mensagem;
        const char* titulo;
    };
    const Caso casos[] = {
        {0, kCodInterno, "ZZ", "Produto não encontrado!", "Atenção"},
        {1, kCodInterno, "P1", "Matéria prima não encontrada!", "Atenção"},  // a product's code on a raw material
        {0, kCategoria, "3", "CATEGORIA NÃO CADASTRADA, POR FAVOR INFORMAR UMA CATEGORIA CADASTRADA", "ALTERTA"},
        {0, kCategoria, "x'; drop table categoria; --", "CATEGORIA NÃO CADASTRADA, POR FAVOR INFORMAR UMA CATEGORIA"
                                                       " CADASTRADA", "ALTERTA"},
    };
    for (const Caso& c : casos) {
        prompt->clear();
        // Setting the cell's text makes the table signal a change, which runs the lookup at once.
        // The refusal then empties the same cell, and the single message expected below shows that
        // this second change is not refused in turn.
        tela.grItens->item(c.linha, c.coluna)->setText(QString::fromUtf8(c.digitado));
        // This has to be an assertion that stops the test, since `first()` on an empty list is not
        // allowed.
        ASSERT_EQ(prompt->calls().size(), 1) << c.digitado;
        EXPECT_EQ(prompt->calls().first().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompt->calls().first().title, QString::fromUtf8(c.titulo));
        EXPECT_TRUE(tela.grItens->item(c.linha, c.coluna)->text().isEmpty()) << c.digitado;
    }
    // The picks above had set these flags and the category, so a refused code also undoes the
    // earlier link and leaves no old product or category behind the empty cell.
    EXPECT_FALSE(tela.nota.itens[0].flag_encontrado);
    EXPECT_FALSE(tela.nota.itens[1].flag_encontrado);
    EXPECT_TRUE(tela.nota.itens[0].id_categoria.isNull());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from categoria")), 3);
}


// A product the registers' import creates takes the category and margin its own row names,
// told before "Sim": a row naming no category is refused (no first category guessed, no
// cheese among the drinks), the question lists each product with its category, margin and
// sale price, "Não" creates nothing, and "Sim" creates each as listed.
TEST_F(NotaEntradaBuscas, AProductCreatedByTheImportTakesItsRowsCategoryAndMarginShownBeforeYes)
{
    // a step that outlasts the moment before its progress dialog shows (a loaded machine) is
    // not what this test follows: the screen's ends are waited for, so the dialog waits
    const auto esperaDoDialogo = EsperaSemDialogoRelatorio;
    EsperaSemDialogoRelatorio = std::chrono::minutes(5);
    // A failed `ASSERT` returns from the test early, so the old wait is restored by a guard and
    // the five minutes cannot leak into later tests. The guard is declared before the screen and
    // therefore runs after the screen is destroyed.
    const ScopeExit restaura([esperaDoDialogo] { EsperaSemDialogoRelatorio = esperaDoDialogo; });
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    NotaImportacao n;
    n.carregada = true;
    n.cadeia_confirmada = true;
    n.cabecalho.numero = 77;
    n.cabecalho.serie = 1;
    n.cabecalho.fornecedor_cnpj = QStringLiteral("11222333000181");
    const struct {
        const char* descricao;
        const char* tipo;
    } itens[] = {{"QUEIJO MUSSARELA", "M"}, {"ÁGUA MINERAL", "M"}, {"FERMENTO", "C"}};
    for (const auto& i : itens) {
        ItemImportacao item;
        // The number comes from the size before the item is added, giving 1, 2 and 3 and the codes
        // N1 to N3. None of these is a reference code inserted by `SetUp`.
        item.item = int(n.itens.size()) + 1;
        item.codigo = QStringLiteral("N%1").arg(item.item);
        item.codigo_ean = QStringLiteral("SEM GTIN");
        item.descricao = QString::fromUtf8(i.descricao);
        item.unidade = QStringLiteral("UN");
        item.quantidade = 1;
        // Cost and sale price start equal, so a row whose margin stays at zero is sold for its
        // cost of 10.
        item.valor_unitario = item.valor_total = item.valor_venda = 10;
        item.tipo_item = QString::fromLatin1(i.tipo);
        n.itens.push_back(item);
    }
    tela.nota = n;
    tela.mostraNota();
    constexpr int kCategoria = 11;
    // Sums up what was created as `name:category:margin` for each product, then a slash and the
    // number of raw materials. Products 1 and 2 come from `SetUp` and are skipped, so `/2` means
    // no new product and just the two raw materials inserted there. A product without a category
    // would show a dash.
    const auto criados = [] {
        return texto(QStringLiteral("select coalesce(string_agg(mat_003 || ':' || coalesce(cat_001::text, '-') || ':' "
                                    "  || mat_018::float8, ' ' order by mat_001), '') from materiais where mat_001 > 2"))
               + QStringLiteral("/") + texto(QStringLiteral("select count(*)::text from composicao"));
    };
    const QString pergunta = QStringLiteral("Confirma a importação dos dados de fornecedor e produtos desta nota?");

    // the cheese names no category: refused before the question, nothing created
    prompt->answer(PromptAnswer::Sim);  // imported without its protocol
    prompt->answer(PromptAnswer::Sim);  // and without the authority's word, which this terminal cannot ask
    ASSERT_TRUE(test::importaCadastrosNaTela(tela));
    // The three texts are the two questions answered above and the refusal. The confirmation is
    // not among them, as the missing categories stop the import before it.
    ASSERT_EQ(prompt->texts().size(), 3) << prompt->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompt->texts()[1].contains(kSemConsultaSefaz)) << prompt->texts()[1].toStdString();
    // Both products are listed, not just the first one found. Item 3, `FERMENTO`, is a raw
    // material and is left out because it needs no category.
    EXPECT_EQ(prompt->texts()[2],
              QStringLiteral("Informe a categoria dos produtos a cadastrar na coluna \"Categoria\" (F2 mostra as "
                             "categorias) e confira a margem de cada um; nada foi cadastrado:\r\n"
                             "Item 1 – QUEIJO MUSSARELA\r\nItem 2 – ÁGUA MINERAL"));
    EXPECT_EQ(criados(), QStringLiteral("/2"));

    // each row given its own category, the cheese a margin of 30: listed, "Não" creates nothing
    tela.grItens->item(0, kCategoria)->setText(QStringLiteral("2"));
    tela.grItens->item(1, kCategoria)->setText(QStringLiteral("1"));
    // The margin field acts on the current row, so the cheese's row is selected before 30 is
    // entered. The water keeps a margin of zero.
    tela.grItens->setCurrentCell(0, kCategoria);
    tela.edMargem->setValue(30);
    Q_EMIT tela.edMargem->editingFinished();
    prompt->clear();
    prompt->answer(PromptAnswer::Nao);
    ASSERT_TRUE(test::importaCadastrosNaTela(tela));
    // Just one text is expected: the two questions about the document were answered on this same
    // screen and are not asked again. The cheese costs 10 and with 30% sells for 13,00, while the
    // water stays at 10,00 and is marked as sold at cost.
    EXPECT_EQ(prompt->texts(),
              QStringList{pergunta + QStringLiteral("\r\n\r\nProdutos a cadastrar:\r\n"
                                                    "Item 1 – QUEIJO MUSSARELA: categoria 2 – MERCEARIA, margem 30,00 %, "
                                                    "venda R$ 13,00\r\n"
                                                    "Item 2 – ÁGUA MINERAL: categoria 1 – BEBIDAS, margem 0,00 %, "
                                                    "venda R$ 10,00 (sem margem: vendido pelo custo)")});
    EXPECT_EQ(criados(), QStringLiteral("/2"));

    // "Sim": each product as the question listed it, the raw material beside them
    prompt->clear();
    prompt->answer(PromptAnswer::Sim);
    ASSERT_TRUE(test::importaCadastrosNaTela(tela));
    ASSERT_EQ(prompt->texts().size(), 1) << prompt->texts().join(QLatin1Char('|')).toStdString();
    // The products appear in the order of their new ids with the category and margin of their own
    // rows. The raw materials go from 2 to 3 because `FERMENTO` is created by the same answer,
    // although the question does not list it.
    EXPECT_EQ(criados(), QStringLiteral("QUEIJO MUSSARELA:2:30 ÁGUA MINERAL:1:0/3"));
}

}  // namespace
}  // namespace qvx::test
