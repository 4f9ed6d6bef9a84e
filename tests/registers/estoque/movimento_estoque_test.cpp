// The stock movement and the stock adjustment offscreen, on a real database: opening and
// permissions, the lookups with their messages, the price arithmetic, the postings, the
// checks of the adjustment's list and its saving all or none, and two terminals posting
// on one product at once.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <thread>

#include "registers/estoque/estoque_fixture.h"
#include "registers/estoque/frm_ajuste_estoque.h"
#include "registers/estoque/frm_movimento_estoque.h"
#include "registers/fornecedores/frm_busca_fornecedores.h"
#include "registers/telas_registros.h"
#include "shell/forms/grade_model.h"
#include "shell/screens/screen_registry.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// Drives the stock movement and stock adjustment screens from opening to the rows they leave in
// the database. Both fixtures build on Estoque, whose products, sectors and users explain the
// expected values. The movement tests type into an edit and leave it, which starts the lookups and
// the price sums, then confirm and read the movements and the sector balances. The adjustment
// tests gather rows in a list and save them together. One test goes past the screen and calls
// postaMovimento from two threads, each on its own connection.
class MovimentoEstoque : public teste::Estoque {
protected:
    std::unique_ptr<TfrmMovimentoEstoque> abre(int id = 0, const QString& tipo = QStringLiteral("M"))
    {
        // Create returns null when the opening is refused, so the tests compare the result with
        // nullptr. The form has no parent, and the unique_ptr is what destroys it.
        return std::unique_ptr<TfrmMovimentoEstoque>(TfrmMovimentoEstoque::Create(nullptr, id, tipo));
    }
};

TEST_F(MovimentoEstoque, OpensOnlyForTheFlagAndOnAnItemThatExists)
{
    // With no where clause this reaches the logged user too. The flag is looked up at each
    // opening: setting it back below is enough to get past the denial, with no new login.
    execSql(QStringLiteral("update usuarios set b_alteracao_estoque = false"));
    EXPECT_EQ(abre(), nullptr);
    execSql(QStringLiteral("update usuarios set b_alteracao_estoque = true"));
    // Number 99 exists neither as a product nor as an ingredient, so both kinds end in the same
    // message.
    EXPECT_EQ(abre(99, QStringLiteral("M")), nullptr);
    EXPECT_EQ(abre(99, QStringLiteral("c")), nullptr);
    EXPECT_EQ(prompt_->texts(), (QStringList{QStringLiteral("Acesso negado para o usuário CAIXA!"),
                                             QStringLiteral("Item não encontrado!"),
                                             QStringLiteral("Item não encontrado!")}));
    EXPECT_EQ(prompt_->calls()[1].title, QStringLiteral("Atenção"));

    // The kind is taken in lower case as well. Number 2 is SUCO among the products and PRESUNTO
    // among the ingredients, so the code checked below also shows which table was read.
    auto produto = abre(2, QStringLiteral("m"));
    ASSERT_NE(produto, nullptr);
    EXPECT_EQ(produto->windowTitle(), QStringLiteral("Movimento de Estoque"));
    EXPECT_EQ(produto->edCodProduto->text(), QStringLiteral("SUCO"));
    // A screen opened on a given item is tied to it, so its code cannot be retyped.
    EXPECT_FALSE(produto->edCodProduto->isEnabled());
    EXPECT_EQ(produto->lbProduto->text(), QStringLiteral("SUCO DE UVA"));
    EXPECT_EQ(produto->lbSetor->text(), QStringLiteral("COZINHA")) << "the product's own sector";
    EXPECT_EQ(produto->edValorCusto->text(), QStringLiteral("5,00"));
    EXPECT_TRUE(produto->rbEntrada->isChecked());
    EXPECT_EQ(produto->dtpData->date(), QDate::currentDate());
    // isHidden() is used because the form is never shown: isVisible() would be false for every
    // child, while isHidden() is true only for one that was hidden on purpose.
    EXPECT_FALSE(produto->ckAtualizaItensComposicao->isHidden());

    auto ingrediente = abre(1, QStringLiteral("C"));
    ASSERT_NE(ingrediente, nullptr);
    // An ingredient is shown by its number, not by its reference code QJ.
    EXPECT_EQ(ingrediente->edCodProduto->text(), QStringLiteral("1"));
    EXPECT_EQ(ingrediente->lbProduto->text(), QStringLiteral("QUEIJO"));
    EXPECT_TRUE(ingrediente->ckAtualizaItensComposicao->isHidden());
}

TEST_F(MovimentoEstoque, LookupsFindExactCodesAndNumbersOnly)
{
    // One row per lookup: the kind the screen opens with, the edit typed into, the text typed, the
    // message expected and the label left beside the edit. A failed lookup expects an empty label.
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* edit;  // "item", "fornecedor", "setor"
        const char* texto;
        const char* mensagem;  // empty: found
        const char* rotulo;
    } casos[] = {
        {"product code as stored", "M", "item", " REF ", "", "REFRIGERANTE"},
        {"product code in lower case", "M", "item", "ref", "Produto não encontrado!", ""},
        {"ingredient by its number", "C", "item", "2", "", "PRESUNTO"},
        {"ingredient by text that is not a number", "C", "item", "1 or 1=1", "Produto não encontrado!", ""},
        {"ingredient by its reference code", "C", "item", "QJ", "Produto não encontrado!", ""},
        {"active supplier", "M", "fornecedor", "1", "", "DISTRIBUIDORA"},
        {"inactive supplier", "M", "fornecedor", "2", "Fornecedor não encontrado!", ""},
        {"supplier that is not a number", "M", "fornecedor", "1a", "Codigo de fornecedor inválido!", ""},
        {"sector", "M", "setor", "3", "", "BAR"},
        {"unknown sector", "M", "setor", "9", "Setor não encontrado!", ""},
        {"sector that is not a number", "M", "setor", "x", "Código inválido!", ""},
    };
    // Each case opens a screen of its own, so a label filled by one case cannot satisfy the next.
    // The prompts are cleared for the same reason, since the recorder keeps adding to its list.
    for (const Caso& caso : casos) {
        // Adds the case's name to any failure inside the loop.
        SCOPED_TRACE(caso.nome);
        prompt_->clear();
        auto f = abre(0, QString::fromLatin1(caso.tipo));
        ASSERT_NE(f, nullptr);
        const QString edit = QString::fromLatin1(caso.edit);
        // Any value other than "item" and "fornecedor" falls to the sector's edit, and the label
        // below is picked the same way.
        QLineEdit* e = edit == "item" ? f->edCodProduto : edit == "fornecedor" ? f->edFornecedor : f->edSetor;
        QLabel* rotulo = edit == "item" ? f->lbProduto : edit == "fornecedor" ? f->lbFornecedor : f->lbSetor;
        // digita() does what setText() alone does not: it marks the edit as modified and emits
        // editingFinished, as when a user leaves a field after typing.
        digita(e, QString::fromUtf8(caso.texto));
        const QString mensagem = QString::fromUtf8(caso.mensagem);
        EXPECT_EQ(prompt_->texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        EXPECT_EQ(rotulo->text(), QString::fromUtf8(caso.rotulo));
        if (edit == "item") {
            // The item's id must agree with the message: set when the lookup found something, 0
            // when it did not. Here " REF " is found with its spaces, while "ref" is not.
            EXPECT_EQ(f->idProduto() != 0, mensagem.isEmpty());
        }
    }
}

TEST_F(MovimentoEstoque, PricesFollowEachOtherWithoutRounding)
{
    auto f = abre();
    // no item chosen: nothing is recomputed
    digita(f->edMargem, QStringLiteral("50"));
    // The margin of 50 has no product to work on, so the price stays at zero.
    EXPECT_EQ(f->edValorVenda->text(), QStringLiteral("0,00"));

    digita(f->edCodProduto, QStringLiteral("REF"));
    digita(f->edValorCusto, QStringLiteral("10"));
    digita(f->edMargem, QStringLiteral("50"));
    // Cost 10 with a margin of 50% gives 10 x 1.5 = 15. Typing the price 12 then works backwards:
    // (12 - 10) / 10 = 20%.
    EXPECT_EQ(f->edValorVenda->text(), QStringLiteral("15,00"));
    digita(f->edValorVenda, QStringLiteral("12"));
    EXPECT_EQ(f->edMargem->text(), QStringLiteral("20,00"));

    // the margin of 10 over 3 is held whole, so a new cost keeps the price in proportion
    digita(f->edValorCusto, QStringLiteral("3"));
    // (10 - 3) / 3 is 233.333...%, which the edit can show only as 233,33.
    digita(f->edValorVenda, QStringLiteral("10"));
    EXPECT_EQ(f->edMargem->text(), QStringLiteral("233,33"));
    // The signal is emitted without the modified flag, so the shown text must not be read back. If
    // it were, the margin would become 233.33 and the next price 6 x 3.3333 = 19.9998, outside the
    // tolerance of 1e-9 around 20.
    Q_EMIT f->edMargem->editingFinished();  // left untouched: the value stays whole
    digita(f->edValorCusto, QStringLiteral("6"));
    EXPECT_NEAR(f->precos().venda, 20.0, 1e-9);

    // with cost 0 the price changes alone
    digita(f->edValorCusto, QStringLiteral("0"));
    // A margin over a cost of 0 would mean dividing by zero, so typing a price must leave the
    // earlier margin as it was.
    const double margem = f->precos().margem;
    digita(f->edValorVenda, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(f->precos().margem, margem);
    EXPECT_DOUBLE_EQ(f->precos().venda, 9.0);
}

TEST_F(MovimentoEstoque, AnExitOnOneItemPostsRewritesItsPricesAndCloses)
{
    // Ten units in COZINHA, the product's own sector, which the screen will use because none is
    // typed.
    saldo(2, 2, 10);
    auto f = abre(2);
    f->edQuantidade->setValue(2.5);
    f->rbSaida->setChecked(true);
    digita(f->edFornecedor, QStringLiteral("1"));
    digita(f->edValorCusto, QStringLiteral("5,5"));
    digita(f->edValorVenda, QStringLiteral("9,9"));
    f->edObservacao->setText(QStringLiteral("quebra"));
    f->dtpData->setDate(QDate(2026, 3, 4));
    // A screen opened on one item posts once and closes as accepted; opened without an item it
    // stays open, as the next test shows.
    f->btnConfirma->click();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join('|').toStdString();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // The quantity is stored positive, and S marks it as an exit. The date carries no time of day,
    // the sector is the product's own, and a plain movement has no destination sector.
    EXPECT_EQ(texto(QStringLiteral(
                  "select concat_ws('|', id_material, quantidade, tipo_movimento, observacao, id_usuario, id_fornecedor, "
                  "valor_custo, valor_venda, data, id_setor, id_setor_destino is null) from movimentoestoque")),
              QStringLiteral("2|2.5|S|quebra|7|1|5.5|9.9|2026-03-04 00:00:00|2|t"));
    // 10 - 2.5 = 7.5.
    EXPECT_DOUBLE_EQ(saldoDe(2, 2), 7.5);
    // The cost and price typed on the screen also replace the product's own, which were 5 and 8.
    EXPECT_EQ(texto(QStringLiteral("select mat_012 || '|' || mat_008 from materiais where mat_001 = 2")),
              QStringLiteral("5.5|9.9"));
}

TEST_F(MovimentoEstoque, OneMovementAfterAnotherStartsAfreshAndTheSectorFollowsTheProduct)
{
    // Takes the invoice screen out of the registry, so that the button pressed at the end of this
    // test gets the "not available" message instead of opening a window.
    ScreenRegistry::instance().unregister(QStringLiteral("TfrmControleNotaFiscalEntradaImportacao"));
    auto f = abre();
    // Each click gets one check further: first no product, then a quantity of 0, then a sector
    // emptied after the product had filled it in.
    f->btnConfirma->click();
    f->edQuantidade->setValue(0);
    digita(f->edCodProduto, QStringLiteral("REF"));
    f->btnConfirma->click();
    f->edQuantidade->setValue(3);
    digita(f->edSetor, QString());
    f->btnConfirma->click();
    EXPECT_EQ(prompt_->texts(), (QStringList{QStringLiteral("Não foi informado o produto!"),
                                             QStringLiteral("Quantidade inválida!"),
                                             QStringLiteral("Não foi informado o setor que receberá o movimento!")}));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 0);

    prompt_->clear();
    // A typed sector wins over the product's own: REF belongs to sector 1, but the balance checked
    // below is in BAR.
    digita(f->edSetor, QStringLiteral("3"));
    digita(f->edFornecedor, QStringLiteral("1"));
    f->edObservacao->setText(QStringLiteral("compra"));
    f->btnConfirma->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Movimento de estoque inserido com sucesso!")});
    EXPECT_DOUBLE_EQ(saldoDe(1, 3), 3.0);
    // What belongs to the posted item is cleared, so it cannot slip into the next movement. The
    // quantity returns to 1, and only the note is kept.
    for (QLineEdit* e : {f->edCodProduto, f->edFornecedor, f->edSetor, f->edValorCusto, f->edValorVenda, f->edMargem})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_TRUE(f->lbProduto->text().isEmpty());
    EXPECT_EQ(f->idProduto(), 0);
    EXPECT_DOUBLE_EQ(f->edQuantidade->value(), 1.0);
    EXPECT_EQ(f->edObservacao->text(), QStringLiteral("compra"));
    // 0 means the dialog was neither accepted nor rejected.
    EXPECT_EQ(f->result(), 0) << "the screen stays open";

    // the next product brings its own sector; the supplier is not carried over
    digita(f->edCodProduto, QStringLiteral("SUCO"));
    EXPECT_EQ(f->lbSetor->text(), QStringLiteral("COZINHA"));
    prompt_->clear();
    f->btnConfirma->click();
    // Two movements exist by now, so the newest is picked by its key. Its supplier must be null
    // although the movement before it had one.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', id_material, quantidade, id_setor, id_fornecedor is null) "
                                   "from movimentoestoque order by id_movimento desc limit 1")),
              QStringLiteral("2|1|2|t"));

    f->btnentradanota->click();
    EXPECT_EQ(prompt_->texts().last(),
              QStringLiteral("A tela \"NFE Entrada  varios itens\" ainda não está disponível nesta versão do sistema."));
}

TEST_F(MovimentoEstoque, F2PicksTheItemInTheSupplierPickerWindow)
{
    saldo(2, 2, 4);
    auto f = abre();
    // The answer has to be queued before the key is pressed: the picker runs modally inside
    // keyClick(), which returns only after the window has closed.
    modal_.answerAs<TfrmBuscafornecedores>([](TfrmBuscafornecedores& p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Pesquisa fornecedor"));
        EXPECT_EQ(p.btCadastraFornecedor->text(), QStringLiteral("Cadastra Fornecedor"));
        EXPECT_EQ(p.cbCampoFiltro->currentText(), QStringLiteral("Produto"));
        // Rows count from 0, so row 1 is the second product.
        p.cxGrid1->setCurrentIndex(p.dsConsulta->index(1, 0));  // by number: REF, SUCO
        p.Confirma();
    });
    QTest::keyClick(f.get(), Qt::Key_F2);
    // Proves that the window really opened; otherwise the checks inside the answer would never
    // have run and the test would say nothing about them.
    EXPECT_EQ(modal_.pending(), 0);
    EXPECT_EQ(f->edCodProduto->text(), QStringLiteral("SUCO"));
    EXPECT_EQ(f->lbProduto->text(), QStringLiteral("SUCO DE UVA"));

    // an ingredient screen picks by number
    auto c = abre(0, QStringLiteral("C"));
    modal_.answerAs<TfrmBuscafornecedores>([](TfrmBuscafornecedores& p) {
        p.cxGrid1->setCurrentIndex(p.dsConsulta->index(1, 0));
        p.Confirma();
    });
    c->acPesquisarItem();
    // The number is written, not the code PR, because an ingredient's edit is looked up by number
    // alone; the lookup test above refuses QJ.
    EXPECT_EQ(c->edCodProduto->text(), QStringLiteral("2"));
    EXPECT_EQ(c->lbProduto->text(), QStringLiteral("PRESUNTO"));
}

TEST_F(MovimentoEstoque, TwoTerminalsPostingOnOneProductEndWithTheSum)
{
    // The starting balance, which the final sum must still contain.
    saldo(1, 1, 10);
    constexpr int kPorTerminal = 100;
    std::atomic<int> falhas = 0;
    // The body of both threads. Each opens its own connection, so the two post in separate
    // sessions as two terminals would. Exceptions are counted rather than let out, since one
    // leaving a std::thread ends the whole process. The counter is atomic because both threads may
    // add to it.
    auto terminal = [&](bool saida) {
        db::Connection c;
        c.open(test::testDatabaseSettings());
        for (int i = 0; i < kPorTerminal; ++i) {
            try {
                // An entry moves 2 units and an exit half a unit. Different amounts make a lost
                // posting show in the final balance, and both are exact in binary, so the sums add
                // no rounding.
                postaMovimento({.idItem = 1, .tipoItem = QStringLiteral("M"), .quantidade = saida ? 0.5 : 2.0,
                                .saida = saida, .data = QDate::currentDate(), .idSetor = 1},
                               c);
            } catch (const std::exception&) {
                ++falhas;
            }
        }
    };
    std::thread entradas(terminal, false), saidas(terminal, true);
    entradas.join();
    saidas.join();
    EXPECT_EQ(falhas, 0);
    // 10 + 100 x 2 - 100 x 0.5 = 160. If two postings read the same balance and both wrote it
    // back, one of them would be missing here.
    EXPECT_DOUBLE_EQ(saldoDe(1, 1), 10 + kPorTerminal * 2.0 - kPorTerminal * 0.5);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 2 * kPorTerminal);
}

class AjusteEstoque : public teste::Estoque {
protected:
    // The confirmation dialog opens while the screen is being created, so its answer must be
    // queued before this call. The result is null when the dialog was rejected.
    std::unique_ptr<TfrmAjusteestoque> abre() { return std::unique_ptr<TfrmAjusteestoque>(TfrmAjusteestoque::create(nullptr)); }

    // Adds one row the way a user does: the code is entered and left, which starts its lookup,
    // then the quantity is typed and the button pressed. An empty quantity types nothing and
    // leaves the field blank.
    static void insere(TfrmAjusteestoque& f, const QString& codigo, const QString& quantidade)
    {
        f.edCodigo->setText(codigo);
        Q_EMIT f.edCodigo->editingFinished();
        f.edQuantidade->clear();
        // Separate key presses let the field refuse a digit that would pass its maximum.
        QTest::keyClicks(f.edQuantidade, quantidade);  // as the cashier types it
        f.btInserir->click();
    }
};

TEST_F(AjusteEstoque, OpensForTheConfirmedUserOrTheAdministratorAlone)
{
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.reject(); });
    EXPECT_EQ(abre(), nullptr);

    gerenteConfirma();
    auto f = abre();
    ASSERT_NE(f, nullptr);
    // The screen acts for user 8, who identified himself in the dialog, not for the logged user 7.
    EXPECT_EQ(f->idUsuario(), 8);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("AJUSTE DE ESTOQUE"));
    EXPECT_TRUE(f->btNovo->isEnabled());
    EXPECT_TRUE(f->btSair->isEnabled());
    // Until Novo is pressed nothing can be entered or saved.
    for (QWidget* w : std::initializer_list<QWidget*>{f->btCancelar, f->btSalvar, f->edCodigo, f->edQuantidade, f->btInserir})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Either role alone is enough to open without the dialog. idUsuario() is then 0, as nobody
    // confirmed.
    for (bool master : {true, false}) {
        qvx::test::papelUsuarioLogado(master, !master);
        auto semConfirmacao = abre();
        ASSERT_NE(semConfirmacao, nullptr);
        EXPECT_EQ(semConfirmacao->idUsuario(), 0);
    }
    // Only the first two openings asked for a password; the two made under a role added none.
    EXPECT_EQ(modal_.opened(), (QStringList{QStringLiteral("frmConfirmacaoSenha"), QStringLiteral("frmConfirmacaoSenha")}));
}

TEST_F(AjusteEstoque, TheListKeepsOneKindAndEachItemOnceWithAnyDirectionAndSector)
{
    // Switches on the second role and leaves the master flag as it was, so the screen opens
    // without the dialog.
    qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
    auto f = abre();
    // F2 does the work of the Novo button and makes the entry fields usable.
    QTest::keyClick(f.get(), Qt::Key_F2);
    ASSERT_TRUE(f->btSalvar->isEnabled());
    EXPECT_TRUE(f->rbProdutos->isChecked());
    EXPECT_TRUE(f->rbEntrada->isChecked());
    EXPECT_EQ(f->cbSetor->currentText(), QStringLiteral("ESTOQUE PRINCIPAL"));

    insere(*f, QString(), QStringLiteral("1"));
    insere(*f, QStringLiteral("ref"), QStringLiteral("1"));  // codes compare exactly
    insere(*f, QStringLiteral("REF"), QString());
    insere(*f, QStringLiteral("REF"), QStringLiteral("0,5"));  // below the field's range
    const QString vazio = QStringLiteral("PRODUTO NÃO PODE SER VAZIO,POR FAVOR INSIRA UM PRODUTO!");
    // Four inserts give five messages because "ref" causes two: leaving the edit reports that it
    // was not found, and the insert button then finds no product chosen. The empty code is
    // reported once, by the button alone.
    EXPECT_EQ(prompt_->texts(),
              (QStringList{vazio, QStringLiteral("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!"),
                           vazio, QStringLiteral("QUANTIDADE INVÁLIDA!"),
                           QStringLiteral("O campo \"Quantidade\" aceita no mínimo 1,00.")}));
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("ALERTA"));
    EXPECT_TRUE(f->lista().isEmpty());
    f->edQuantidade->clear();
    QTest::keyClicks(f->edQuantidade, QStringLiteral("10000000"));
    // The eighth digit would pass the maximum, so it is dropped and the seven before it stay. The
    // reason is kept in the field, where mensagemRecusa() reads it.
    EXPECT_EQ(f->edQuantidade->text(), QStringLiteral("1000000")) << "more than 9.999.999 cannot be typed";
    EXPECT_EQ(f->edQuantidade->mensagemRecusa(), QStringLiteral("O campo \"Quantidade\" comporta no máximo 9.999.999,00."));

    prompt_->clear();
    insere(*f, QStringLiteral("REF"), QStringLiteral("2,25"));
    // Direction and sector belong to the row, so this exit from BAR can share the list with the
    // entry above.
    f->rbSaida->setChecked(true);
    f->cbSetor->setCurrentIndex(f->cbSetor->findText(QStringLiteral("BAR")));
    insere(*f, QStringLiteral("SUCO"), QStringLiteral("1"));
    // REF is refused although its direction and sector now differ: the item alone decides what
    // counts as a repeat.
    insere(*f, QStringLiteral("REF"), QStringLiteral("1"));  // the same item as an exit
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!")});
    EXPECT_TRUE(f->edCodigo->text().isEmpty());

    prompt_->clear();
    f->rbIngredientes->click();
    EXPECT_TRUE(f->edCodigo->text().isEmpty());
    // The list already holds products, so an ingredient is refused and the list stays at two rows.
    // Here QJ is accepted as a code, unlike on the movement screen.
    insere(*f, QStringLiteral("QJ"), QStringLiteral("1"));
    EXPECT_EQ(prompt_->texts(),
              QStringList{QStringLiteral("O TIPO DE PRODUTO QUE VOCÊ ESTA TENTANDO INSERIR, É DIFERENTE DOS PRODUTOS JÁ "
                                         "SELECIONADAS PARA TRANSFERÊNCIA\r\nSÓ É POSSÍVEL INSERIR UM TIPO DE MATERIAL "
                                         "POR TRANSFERÊNCIA!")});
    ASSERT_EQ(f->lista().size(), 2);
    EXPECT_EQ(f->gdItens->item(1, 3)->text(), QStringLiteral("BAR"));

    prompt_->clear();
    QTest::keyClick(f.get(), Qt::Key_F5);
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("PRODUTO ATUALIZADO COM SUCESSO!")});
    // One movement per row, each with its own direction and sector. The prices are recorded as 0,
    // as an adjustment does not ask for them.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', id_material, tipo_movimento, quantidade, id_setor, "
                                   "id_usuario, valor_custo, valor_venda, data::date = current_date), ',' "
                                   "order by id_movimento) from movimentoestoque")),
              QStringLiteral("1:E:2.25:1:7:0:0:t,2:S:1:3:7:0:0:t"))
        << "the administrator's adjustment is recorded under the logged user";
    // Those zeros must not reach the product, which keeps its price of 6 and cost of 4.
    EXPECT_EQ(texto(QStringLiteral("select mat_008 || '|' || mat_012 from materiais where mat_001 = 1")),
              QStringLiteral("6|4"));
    EXPECT_TRUE(f->lista().isEmpty());
    EXPECT_TRUE(f->btNovo->isEnabled());
    EXPECT_FALSE(f->btSalvar->isEnabled());
}

TEST_F(AjusteEstoque, AFailureHalfwayPostsNothingAndSavingAgainPostsEachRowOnce)
{
    gerenteConfirma();
    auto f = abre();
    f->Novo();
    // AGUA is product 3 and stands third, so the forced error strikes after two rows have been
    // posted and with one still to come.
    for (const char* codigo : {"REF", "SUCO", "AGUA", "CHA"})
        insere(*f, QString::fromLatin1(codigo), QStringLiteral("1"));
    ASSERT_EQ(f->lista().size(), 4);
    falhaMovimentoQuando(QStringLiteral("new.id_material = 3"));
    f->Salvar();
    // The trigger has to go before the second save, which would otherwise fail in the same way.
    semFalha();
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
    EXPECT_TRUE(prompt_->texts()[0].startsWith(QStringLiteral("Não foi possível gravar o ajuste de estoque"))) << prompt_->texts()[0].toStdString();
    EXPECT_TRUE(prompt_->texts()[0].contains(QStringLiteral("disco cheio")));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 0);
    // No balances were seeded in this test, so any row here would be left over from the first two
    // postings.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from setor_estoque_material")), 0);
    // The list survives the failure and can still be saved, so nothing has to be typed again.
    EXPECT_EQ(f->lista().size(), 4);
    EXPECT_TRUE(f->btSalvar->isEnabled());

    f->Salvar();
    // Four movements over four distinct products means no row was posted twice. The lowest and
    // highest user are both 8, so all are under the manager.
    EXPECT_EQ(texto(QStringLiteral("select count(*) || '|' || count(distinct id_material) || '|' || min(id_usuario) || "
                                   "'|' || max(id_usuario) from movimentoestoque")),
              QStringLiteral("4|4|8|8"))
        << "once each, under the user who confirmed";

    // the row's delete asks first
    f->Novo();
    insere(*f, QStringLiteral("REF"), QStringLiteral("1"));
    prompt_->clear();
    // Queued answers are used up in order: No for the first delete, which keeps the row, and Yes
    // for the second.
    prompt_->answer(PromptAnswer::Nao);
    prompt_->answer(PromptAnswer::Sim);
    f->ExcluirLinha(0);
    EXPECT_EQ(f->lista().size(), 1);
    f->ExcluirLinha(0);
    EXPECT_TRUE(f->lista().isEmpty());
    EXPECT_EQ(prompt_->texts(), (QStringList{QStringLiteral("DESEJA REALMENTE EXCLUIR ESSE PRODUTO?"),
                                             QStringLiteral("DESEJA REALMENTE EXCLUIR ESSE PRODUTO?")}));
    // F3 ends the entry and brings the screen back to the state it opened in.
    QTest::keyClick(f.get(), Qt::Key_F3);
    EXPECT_TRUE(f->btNovo->isEnabled());
    EXPECT_FALSE(f->btInserir->isEnabled());
}

}  // namespace
}  // namespace qvx::cadastros
