// A number typed key by key into a register's number field is stored as the person meant it
// or refused naming the field: a dot is a thousands dot only, a letter or a sign is never
// dropped to make another number, a rate is at most 100 %, and no server text is shown.

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "formularios.h"
#include "produtos/cadastros_fixture.h"
#include "registers/clientes/frm_detalhe_cliente_movimento_conta.h"
#include "registers/estoque/itens_estoque.h"
#include "registers/localidades/frm_detalhe_bairro.h"
#include "registers/produtos/frm_detalhe_produto.h"
#include "registers/produtos/frm_produto_reajuste_preco.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::texto;

// One row of a typing table: the keys, the value that must be readable afterwards and the exact
// message. Where rows share one record or form their order matters, since a refused row expects
// what the last accepted row, or the starting data, left there.
struct Digitado {
    const char* teclas;
    const char* guardado;  // the column afterwards
    QString mensagem;      // empty: saved with no message
};

// `teclas` typed over the whole text of `campo`, as a person does on entering it.
void digita(CampoNumero* campo, const char* teclas)
{
    // The selection makes the first key replace the old text; without it the keys would mix with
    // what the field shows, such as 5,00. The keys go to the field itself and not to its inner
    // line edit, so its own key handling sees them.
    campo->setFocus();
    campo->lineEdit()->selectAll();
    QTest::keyClicks(campo, QString::fromUtf8(teclas));
}

// The text starts with the closing quote, so a caller opens the quote, adds the typed keys and
// then appends this constant.
const QString kMilhares = QStringLiteral("\": a vírgula separa os decimais (2,50) e o ponto só os milhares (1.234,56).");

using CampoDeCadastro = teste::Formulario;

TEST_F(CampoDeCadastro, TheDistrictFeeIsStoredAsTypedOrRefusedNamingTheField)
{
    execSql(QStringLiteral("insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 5)"));
    // The stored fee starts at 5 and changes only in accepted rows: 1234.50 after the fifth, then
    // 1800.00, then 2.50. A dot with three digits after it is read as a thousands dot (1.234,5),
    // while 2.50 and 1.5 are refused instead of becoming 250 or 15.
    const Digitado casos[] = {
        {"2.50", "5.00", QStringLiteral("O campo \"Taxa\" não aceita \"2.50") + kMilhares},
        {"1.5", "5.00", QStringLiteral("O campo \"Taxa\" não aceita \"1.5") + kMilhares},
        {"1e3", "5.00", QStringLiteral("O campo \"Taxa\" aceita só números, como 1.234,56.")},
        {"-5", "5.00", QStringLiteral("O campo \"Taxa\" não aceita números negativos.")},
        {"1.234,5", "1234.50", {}},
        {"12345678901234", "1234.50", QStringLiteral("O campo \"Taxa\" comporta no máximo 999.999.999,99.")},
        {"1800", "1800.00", {}},
        {"2,50", "2.50", {}},
    };
    TfrmDetalheBairro frm(nullptr, 1);
    for (const Digitado& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        frm.btEditar->click();
        digita(frm.edTaxa, c.teclas);
        frm.btSalvar->click();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(texto(QStringLiteral("select bai_003::text from bairro where bai_001 = 1 and emp_001 = 1")),
                  QString::fromUtf8(c.guardado));
        if (!c.mensagem.isEmpty()) {
            // a key refused stays refused while keys are only added ("1e3" is not 13), and the
            // refusal goes once the field shows the stored value again
            if (!frm.edTaxa->mensagemRecusa().isEmpty()) {
                QTest::keyClick(frm.edTaxa, Qt::Key_0);
                EXPECT_EQ(frm.edTaxa->mensagemRecusa(), c.mensagem);
            }
            frm.btCancelar->click();
            EXPECT_TRUE(frm.edTaxa->mensagemRecusa().isEmpty());
        }
    }
}

using CampoDeTaxa = test::CadastrosProduto;

// The same kinds of typing meet a field whose maximum is 100. 1.234,5 is well formed, as it is for
// the district fee, but 1234.5 is over the maximum, so the message is about size and not about the
// dot.
TEST_F(CampoDeTaxa, AProductsTaxRateAboveTheWholeIsRefusedNamingTheField)
{
    produto(1, QStringLiteral("P1"), QStringLiteral("PIZZA"));
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 0, 1));
    ASSERT_TRUE(f);
    f->show();
    auto* icms = f->findChild<CampoNumero*>(QStringLiteral("edIcms"));
    ASSERT_NE(icms, nullptr);
    // The first row is refused while icms is still null, hence the empty expected text. The second
    // stores 18, which the following refusals must leave alone until 1,5 replaces it.
    const Digitado casos[] = {
        {"1800", "", QStringLiteral("O campo \"Alíquota ICMS %\" comporta no máximo 100,00.")},
        {"18", "18.00", {}},
        {"2.50", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" não aceita \"2.50") + kMilhares},
        {"1e3", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" aceita só números, como 1.234,56.")},
        {"-5", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" não aceita números negativos.")},
        {"1.234,5", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" comporta no máximo 100,00.")},
        {"12345678901234", "18.00", QStringLiteral("O campo \"Alíquota ICMS %\" comporta no máximo 100,00.")},
        {"1,5", "1.50", {}},
    };
    for (const Digitado& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        f->btEditarClick();
        digita(icms, c.teclas);
        f->btSalvarClick();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(texto(QStringLiteral("select coalesce(icms::text, '') from materiais where mat_001 = 1")),
                  QString::fromUtf8(c.guardado));
        if (!c.mensagem.isEmpty())
            f->btCancelarClick();
    }
}

// The refusals of the number fields below, naming the field.
QString naoAceita(const QString& campo, const char* texto)
{
    return QStringLiteral("O campo \"%1\" não aceita \"%2").arg(campo, QString::fromUtf8(texto)) + kMilhares;
}
QString soNumeros(const QString& campo)
{
    return QStringLiteral("O campo \"%1\" aceita só números, como 1.234,56.").arg(campo);
}
QString semNegativos(const QString& campo)
{
    return QStringLiteral("O campo \"%1\" não aceita números negativos.").arg(campo);
}

// Each row gets an emptied movement table and a new dialog, so its expected value depends on that
// row alone.
TEST_F(CampoDeCadastro, AnAccountMovementsAmountIsPostedAsTypedOrRefusedNamingTheField)
{
    // the posting reads the customer right from the user's row at the act
    execSql(QStringLiteral("delete from usuarios;"
                           "insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_acesso_clientes) "
                           "  values (7, 'CAIXA', 'caixa', 4, true);"
                           "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'JOSÉ')"));
    const QString valor = QStringLiteral("Valor");
    const Digitado casos[] = {
        {"2.50", "", naoAceita(valor, "2.50")},
        {"1e3", "", soNumeros(valor)},
        {"-5", "", semNegativos(valor)},
        {"1.234,56", "1234.56", {}},
    };
    for (const Digitado& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        execSql(QStringLiteral("delete from movimentocontacliente"));
        TfrmDetalheClienteMovimentoConta d(nullptr, 1, QStringLiteral("C"));
        digita(d.edValor, c.teclas);
        // The reason is filled in so that a refusal can come only from the amount: the dialog also
        // turns down an entry without one.
        d.edObservacao->setText(QStringLiteral("adiantamento"));
        d.btConfirma->click();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // string_agg over no rows is null, which coalesce turns into the empty text. With two
        // postings it would list both amounts, so a double entry fails too.
        EXPECT_EQ(texto(QStringLiteral("select coalesce(string_agg(valor::text, ' '), '') from movimentocontacliente")),
                  QString::fromUtf8(c.guardado));
    }
}

TEST_F(CampoDeCadastro, TheStockListsQuantityIsTakenAsTypedOrRefusedNamingTheField)
{
    const QString quantidade = QStringLiteral("Quantidade");
    const Digitado casos[] = {
        {"2.50", "0", naoAceita(quantidade, "2.50")},
        {"1e3", "0", soNumeros(quantidade)},
        {"-5", "0", semNegativos(quantidade)},
        {"1.234,56", "1234.56", {}},
        {"12,5", "12.5", {}},
    };
    QWidget janela;
    EntradaListaEstoque entrada;
    entrada.montaEntrada(&janela, 2, 9999999.0, {QStringLiteral("CÓDIGO"), QString()});
    for (const Digitado& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        digita(entrada.edQuantidade, c.teclas);
        // No button is clicked in this test: this call raises the refusal message, so it has to
        // come before the prompt is compared.
        EXPECT_EQ(entrada.recusaQuantidade(), !c.mensagem.isEmpty());
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // QString::number keeps six significant digits by default. 1234.56 just fits; a longer
        // case such as 12345.67 would read 12345.7.
        EXPECT_EQ(QString::number(quantidadeDigitada(entrada.edQuantidade)), QString::fromUtf8(c.guardado));
    }
}

using CampoDeProduto = test::CadastrosProduto;

// Works in two stages on one form: a percentage fills the grid, then the price in its row is typed
// by hand. The second stage needs the grid row that the last, accepted percentage produces.
TEST_F(CampoDeProduto, APriceAdjustmentsPercentAndValuesAreUsedAsTypedOrRefusedNamingTheField)
{
    produto(1, QStringLiteral("P1"), QStringLiteral("PIZZA"));
    // The two prices differ so that the result tells which one was raised: 12,5 % on 20 gives
    // 22,50, while on 10 it would give 11,25.
    execSql(QStringLiteral("update materiais set mat_008 = 20, mat_012 = 10 where mat_001 = 1"));
    TfrmProdutoReajustePreco f;
    const QString ajuste = QStringLiteral("Ajuste");
    // 1.001 is well formed and means 1001, one above the maximum of 1.000,00, so it is refused for
    // its size and not for its dot.
    const Digitado ajustes[] = {
        {"2.50", "", naoAceita(ajuste, "2.50")},
        {"1e3", "", soNumeros(ajuste)},
        {"-5", "", semNegativos(ajuste)},
        {"1.001", "", QStringLiteral("O campo \"Ajuste\" comporta no máximo 1.000,00.")},
        {"12,5", "22,50", {}},  // the new sale price of 20
    };
    f.cbTipoAjuste->setCurrentIndex(int(TipoReajuste::PrecoVenda));
    for (const Digitado& c : ajustes) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        digita(f.edAjuste, c.teclas);
        f.btFiltrar->click();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // A refused percentage leaves the grid without rows, and item(0, 8) would then be null, so
        // the row count is checked first.
        EXPECT_EQ(f.gdProdutos->rowCount() ? f.gdProdutos->item(0, 8)->text() : QString(), QString::fromUtf8(c.guardado));
    }

    // a row's values typed by hand
    const Digitado vendas[] = {
        {"2.50", "22,50", naoAceita(QStringLiteral("Valor de Venda"), "2.50")},
        {"1e3", "22,50", soNumeros(QStringLiteral("Valor de Venda"))},
        {"-5", "22,50", semNegativos(QStringLiteral("Valor de Venda"))},
        {"1.234,56", "1.234,56", {}},
    };
    for (const Digitado& c : vendas) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        f.gdProdutos->setCurrentCell(0, 2);
        f.btEditar->click();
        digita(f.edValorVenda, c.teclas);
        f.btSalvar->click();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // Cancel is clicked after accepted values too; the last row shows that it does not undo a
        // price already saved, as the cell keeps 1.234,56.
        f.btCancelar->click();
        EXPECT_EQ(f.gdProdutos->item(0, 8)->text(), QString::fromUtf8(c.guardado));
    }
}

TEST_F(CampoDeProduto, ARecipesQuantityIsInsertedAsTypedOrRefusedNamingTheField)
{
    produto(1, QStringLiteral("P1"), QStringLiteral("PIZZA"));
    execSql(QStringLiteral("insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade) "
                           "values (10, 1, 'QUEIJO', 4, 2)"));
    std::unique_ptr<TfrmDetalheProduto> f(TfrmDetalheProduto::Create(nullptr, 0, 1));
    ASSERT_TRUE(f);
    f->show();
    const QString quantidade = QStringLiteral("Quantidade");
    const Digitado casos[] = {
        {"2.50", "", naoAceita(quantidade, "2.50")},
        {"1e3", "", soNumeros(quantidade)},
        {"-5", "", semNegativos(quantidade)},
        {"12,5", "12.500", {}},
    };
    // Editing is entered once for the whole table, because inserting an ingredient, accepted or
    // refused, does not end it. No save is clicked: the row must be in materiais_composicao right
    // after btInserirItemClick.
    f->btEditarClick();
    for (const Digitado& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        f->edCodigoIngrediente->setText(QStringLiteral("10"));
        // setText does not emit editingFinished, so the signal is sent by hand to have code 10
        // taken up, as when a person leaves the field.
        Q_EMIT f->edCodigoIngrediente->editingFinished();
        digita(f->edQuantidade, c.teclas);
        f->btInserirItemClick();
        EXPECT_EQ(prompt_->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // Nothing is deleted between rounds, so a refused insert that was stored anyway would also
        // show in the later texts.
        EXPECT_EQ(texto(QStringLiteral("select coalesce(string_agg(quantidade::text, ' '), '') from materiais_composicao")),
                  QString::fromUtf8(c.guardado));
    }
}

}  // namespace
}  // namespace qvx::cadastros
