/*
 * Drives the closing form and the quote editor without showing them: the tests set the controls,
 * call the handlers and then compare labels, scripted messages and the stored row. Answers to
 * dialogs and questions have to be queued before the call that opens them, because that call does
 * not return until it is answered. The settings are written before a form is built.
 */
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "platform/report/report_job.h"
#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "sales/orcamentos/frm_orcamento.h"
#include "sales/orcamentos/frm_orcamento_fecha_orcamento.h"
#include "sales/orcamentos/orcamentos_fixture.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/find_control.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::orcamentos {
namespace {

using test::controle;
using test::execSql;
using test::texto;

class TelasOrcamentoTest : public test::OrcamentosFixture {
protected:
    void SetUp() override
    {
        // The base rows come first: the payment forms inserted next belong to company 1. The two
        // switches then permit a discount and a surcharge at closing, which the closing tests
        // type.
        OrcamentosFixture::SetUp();
        execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002) values (3, 1, 'CARTAO'), (4, 1, 'PIX');"));
        GravaBooelanConfig(QStringLiteral("CKPERMITEDESCONTOFECHAMENTOORCAMENTO"), true,
                           settings::caminhoConfiguracaoTerminal());
        GravaBooelanConfig(QStringLiteral("CKPERMITEACRESCIMOFECHAMENTOORCAMENTO"), true,
                           settings::caminhoConfiguracaoTerminal());
    }
    // A quote of customer 1 with items of 100.00 and 50.00.
    static int orcamentoDe150()
    {
        QVariantMap o = NovoOrcamento(1, QDateTime::currentDateTime(), 30);
        o["id_cliente"] = 1;
        o["id_usuario"] = 7;
        GravaOrcamento(o);
        const int id = o["id_orcamento"].toInt();
        // The pairs are the product id and its price, 100 + 50 = 150. The quote's own total is not
        // set here; the closing form has to work it out from the items.
        for (auto [material, valor] : {std::pair{1, 100.0}, std::pair{2, 50.0}}) {
            ItemOrcamento item;
            item.id_orcamento = id;
            item.id_empresa = 1;
            item.id_material = material;
            item.quantidade = 1;
            item.valor_unitario = valor;
            item.valor_total = valor;
            InsereItemOrcamento(item);
        }
        return id;
    }
    // concat_ws leaves out NULL columns, so the number of parts tells as much as their values: a
    // quote not yet closed gives four, the situation and three amounts, and a closed sale gives
    // all seven.
    static QString estado(int id)
    {
        return texto("select concat_ws('|', id_situacao, tipo_fechamento, valor_desconto, valor_acrescimo, valor_total, "
                     "parcelas, id_formapgto) from orcamento where id_orcamento = :id",
                     {{"id", id}});
    }

    // Members are built before SetUp runs, so both scopes are already in place when it writes the
    // settings, and they last until the test object is destroyed.
    test::TempTerminal terminal_;
    test::PromptScope prompt_;
};

TEST_F(TelasOrcamentoTest, ClosingWithADiscountAndInstalments)
{
    const int id = orcamentoDe150();
    TfrmOrcamentofechaorcamento f(nullptr, id, kFecharComoVenda);
    EXPECT_EQ(f.windowTitle(), "FECHAMENTO - ATENDIMENTO");
    EXPECT_EQ(f.lbCliente->text(), "MARIA SILVA");
    EXPECT_EQ(f.cbFormaPagamento->currentData().toInt(), 3);  // the first form preselected
    // Setting the percentage alone is not enough: AtualizaDesconto turns it into the amount. Ten
    // percent of 150,00 is 15,00, the total becomes 135,00, and three instalments are 45,00 each.
    f.edPercDesconto->setValue(10);
    f.AtualizaDesconto();
    f.edParcelas->setValue(3);
    EXPECT_EQ(f.edValorDesconto->text(), "15,00");
    EXPECT_EQ(f.edValorTotal->text(), "135,00");
    EXPECT_EQ(f.lbValorParcela->text(), "O Valor das parcelas é R$45,00");

    // a surcharge beside the discount is refused, nothing written
    f.edPercAcrescimo->setValue(5);
    f.AtualizaAcrescimo();
    f.Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{"Não é possível aplicar desconto e acréscimo simultaneamente!"});
    EXPECT_EQ(prompt_->calls().at(0).icon, PromptIcon::Informacao);
    // Tag reports the outcome to whoever opened the form: 0 while nothing has been closed, 1 after
    // a successful Confirma. The row is checked as well, since the refusal must come before the
    // write.
    EXPECT_EQ(f.Tag(), 0);
    EXPECT_EQ(estado(id), "0|0.00|0.00|0.00");  // no type, instalments or form yet

    // Taking the surcharge back to zero is enough to lift the refusal; the form stays usable and
    // still holds the 10% discount and the three instalments.
    f.edPercAcrescimo->setValue(0);
    f.AtualizaAcrescimo();
    f.rbVendaPdv->setChecked(true);
    f.Confirma();
    EXPECT_EQ(f.Tag(), 1);
    // In order: situation 11, type P from the PDV option, discount, surcharge, total, three
    // instalments and payment form 3.
    EXPECT_EQ(estado(id), "11|P|15.00|0.00|135.00|3|3");
}

TEST_F(TelasOrcamentoTest, ClosingAsQuoteTwiceThenAsSaleForAnInvoice)
{
    const int id = orcamentoDe150();
    // The second round opens a quote already closed with a surcharge. The total must be built from
    // the items again, 150 + 15 = 165 both times; taking 10% on the stored total would give
    // 181.50.
    for (int vez = 0; vez < 2; ++vez) {
        TfrmOrcamentofechaorcamento f(nullptr, id, kFecharComoOrcamento);
        // The form is not shown in the test, so isVisible would be false for any control.
        // isVisibleTo asks whether the box would appear if its form did.
        EXPECT_FALSE(f.cbFormaPagamento->isVisibleTo(&f));
        f.edPercAcrescimo->setValue(10);  // a surcharge alone is accepted
        f.AtualizaAcrescimo();
        f.Confirma();
        EXPECT_EQ(f.Tag(), 1);
        EXPECT_EQ(texto("select id_situacao || '|' || valor_total from orcamento where id_orcamento = :id", {{"id", id}}),
                  "4|165.00");
    }
    TfrmOrcamentofechaorcamento venda(nullptr, id, kFecharComoVenda);
    // the stored surcharge comes back as its percentage
    EXPECT_DOUBLE_EQ(venda.edPercAcrescimo->value(), 10.0);
    // A quote closed as a quote, in situation 4, can still become a sale: the situation moves to
    // 11 and the invoice option stores type N.
    venda.rbNotaFiscal->setChecked(true);
    venda.Confirma();
    EXPECT_EQ(texto("select id_situacao || '|' || tipo_fechamento from orcamento where id_orcamento = :id", {{"id", id}}),
              "11|N");
}

TEST_F(TelasOrcamentoTest, ClosingAQuoteOfFreeItemsShowsZeroPercent)
{
    QVariantMap o = NovoOrcamento(1, QDateTime::currentDateTime(), 30);
    o["id_cliente"] = 1;
    o["id_usuario"] = 7;
    // No item is added, so the items total is 0 while a discount of 5,00 is stored. Its percentage
    // would be 5 divided by 0; the form has to open and show 0 instead.
    o["valor_desconto"] = 5.0;
    GravaOrcamento(o);
    TfrmOrcamentofechaorcamento f(nullptr, o["id_orcamento"].toInt(), kFecharComoOrcamento);
    EXPECT_EQ(f.edPercDesconto->value(), 0.0);
}

TEST_F(TelasOrcamentoTest, EditorTypesAQuoteAndClosesIt)
{
    test::ModalScope modais;
    // An id of 0 opens the editor with no quote loaded, so only the action that starts a new one
    // is available and the code field is closed.
    TfrmOrcamento editor(nullptr, 0);
    EXPECT_EQ(editor.windowTitle(), "MÓDULO DE ATENDIMENTO AO CLIENTE    ");
    EXPECT_TRUE(editor.acIncluir->isEnabled());
    EXPECT_FALSE(editor.acEditar->isEnabled());
    EXPECT_FALSE(editor.edCodigo->isEnabled());
    editor.acIncluirExecute();
    EXPECT_FALSE(editor.acIncluir->isEnabled());
    EXPECT_TRUE(editor.acFinalizarorcamento->isEnabled());
    EXPECT_EQ(editor.qrOrcamento.valor("data_validade").toDate(), QDate::currentDate().addDays(30));

    // an item cannot go into a quote that cannot be saved
    editor.edCodigo->setText(QStringLiteral("100"));
    // ProdutoExit loads the product into the item fields. The refusal that follows leaves them
    // filled, which the test relies on further down.
    editor.ProdutoExit();
    editor.InserirItem();
    EXPECT_EQ(prompt_->texts(), QStringList{"Por favor informe o vendedor"});
    prompt_->clear();
    // No user 99 is seeded. The messages were cleared just before, so the list holds only what
    // this entry causes.
    editor.edVendedor->setText(QStringLiteral("99"));
    editor.edVendedor->editingFinished();
    EXPECT_EQ(prompt_->texts(), QStringList{"Vendedor não cadastrado"});
    editor.edVendedor->setText(QStringLiteral("7"));
    editor.edVendedor->editingFinished();
    editor.edCliente->setText(QStringLiteral("1"));
    editor.edCliente->editingFinished();
    EXPECT_EQ(editor.lbVendedor->text(), "JOAO VENDEDOR");
    EXPECT_EQ(editor.lbLimite->text(), "Limite de crédito: R$500,00");

    // Inserts the product 100 typed before the seller was known; its fields were kept through the
    // refusal. Together with two units of product 200 the quote reaches 100,00 + 2 x 50,00 =
    // 200,00.
    editor.InserirItem();
    editor.edCodigo->setText(QStringLiteral("200"));
    editor.ProdutoExit();
    editor.edQtde->setText(QStringLiteral("2"));
    editor.CalculaTotalItem();
    EXPECT_EQ(editor.edTotal->text(), "100,00");
    editor.InserirItem();
    ASSERT_EQ(editor.itens.size(), 2);
    EXPECT_EQ(editor.lbValorTotal->text(), "Valor total: 200,00");
    // The id is kept now because a successful closing empties the editor and qrOrcamento has no
    // record left to ask.
    const int id = editor.qrOrcamento.inteiro("id_orcamento");

    // The closing form is confirmed untouched, so the quote is stored in situation 4 with the
    // plain items total.
    modais.answerAs<TfrmOrcamentofechaorcamento>([](TfrmOrcamentofechaorcamento& f) { f.Confirma(); });
    editor.acFinalizarorcamentoExecute();
    EXPECT_EQ(modais.opened(), QStringList{"frmOrcamentofechaorcamento"});
    EXPECT_FALSE(editor.qrOrcamento.temRegistro());
    EXPECT_EQ(texto("select concat_ws('|', id_situacao, id_cliente, id_usuario, valor_total) from orcamento "
                    "where id_orcamento = :id",
                    {{"id", id}}),
              "4|1|7|200.00");

    // found again through the pending quotes and deleted with its items
    modais.answerAs<TfrmConsultaorcamento>([](TfrmConsultaorcamento& c) { c.acAlterarExecute(); });
    editor.acLocalizarExecute();
    ASSERT_EQ(editor.qrOrcamento.inteiro("id_orcamento"), id);
    EXPECT_EQ(editor.itens.size(), 2);
    editor.acEditarExecute();
    // The confirmation is queued ahead of the deletion, which asks for it before removing the
    // quote. Afterwards the items must be gone and the credit label must be back to its empty
    // state.
    prompt_->answer(PromptAnswer::Sim);
    editor.acExcluirorcamentoExecute();
    EXPECT_EQ(test::inteiro("select count(*) from orcamento_item where id_orcamento = :id", {{"id", id}}), 0);
    EXPECT_EQ(editor.lbLimite->text(), "Limite disponível:        0,00");
}

// The item's quantity, price and discount typed key by key: the item stored as typed, or the
// refusal naming the field and no item written; never 0, never a sign taken away.
TEST_F(TelasOrcamentoTest, TheItemsTypedNumbersAreStoredAsTypedOrRefusedByName)
{
    // The common ending of the refusals for a misplaced point. Each case puts the field's name and
    // the typed text in front of it.
    const QString pontoMilhares = QStringLiteral(
        "\": a vírgula separa os decimais (2,50) e o ponto só os milhares (1.234,56).");
    struct Caso {
        int campo;  // 0 quantity, 1 price, 2 discount
        const char* teclas;
        QString esperado;  // "quantity:price:discount:total" of the item, or the refusal
    };
    // The point is accepted only between thousands, so "2.50" is refused rather than read as 2.5
    // or 250. Accepted cases carry their arithmetic: 2.5 x 50 = 125.00 and 50 - 2.50 = 47.50. The
    // last one is a well-formed number that the item rules refuse because it exceeds the price.
    const QList<Caso> casos = {
        {0, "2,5", "2.500:50.00:0.00:125.00"},
        {0, "2.50", "O campo \"Qtde\" não aceita \"2.50" + pontoMilhares},
        {0, "1.5", "O campo \"Qtde\" não aceita \"1.5" + pontoMilhares},
        {0, "1e3", "O campo \"Qtde\" aceita só números, como 1.234,56."},
        {0, "abc", "O campo \"Qtde\" aceita só números, como 1.234,56."},
        {0, "-5", "O campo \"Qtde\" não aceita números negativos."},
        {0, "12345678901234", "O campo \"Qtde\" comporta no máximo 999.999.999,990."},
        {1, "45,90", "1.000:45.90:0.00:45.90"},
        {1, "2.50", "O campo \"Preço - R$\" não aceita \"2.50" + pontoMilhares},
        {1, "-5", "O campo \"Preço - R$\" não aceita números negativos."},
        {1, "12345678901234", "O campo \"Preço - R$\" comporta no máximo 999.999.999,99."},
        {2, "2,50", "1.000:50.00:2.50:47.50"},
        {2, "-5", "O campo \"Desconto ítem\" não aceita números negativos."},
        {2, "2.50", "O campo \"Desconto ítem\" não aceita \"2.50" + pontoMilhares},
        {2, "1e3", "O campo \"Desconto ítem\" aceita só números, como 1.234,56."},
        {2, "1800", "O valor do desconto permitido é maior que o valor do produto, Por favor informe um valor permitido!"},
    };
    for (const char* chave : {"CKPERMITEDESCONTOITEMORCAMENTO", "CKPERMITEALTERARVALORUNITARIOORCAMENTO"})
        GravaBooelanConfig(QLatin1String(chave), true, settings::caminhoConfiguracaoTerminal());
    TfrmOrcamento editor(nullptr, 0);
    editor.acIncluirExecute();
    editor.edVendedor->setText(QStringLiteral("7"));
    editor.edVendedor->editingFinished();
    editor.edCliente->setText(QStringLiteral("1"));
    editor.edCliente->editingFinished();
    // The order must match the numbers in Caso::campo: 0 quantity, 1 price, 2 discount.
    QLineEdit* campos[] = {editor.edQtde, editor.edPreco, editor.edDesconto};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        prompt_->clear();
        editor.edCodigo->setText(QStringLiteral("200"));
        // Re-entering the product puts quantity 1, price 50 and discount 0 back. The cases share
        // one editor, and without this a value refused in one round would spoil the next.
        editor.ProdutoExit();
        const qsizetype antes = editor.itens.size();
        campos[c.campo]->selectAll();
        // Real key events pass through the field's own input handling, which setText would bypass.
        // The selection made just before lets the first key replace the value the product filled
        // in.
        QTest::keyClicks(campos[c.campo], QString::fromUtf8(c.teclas));
        editor.CalculaTotalItem();
        editor.InserirItem();
        // The expected text itself selects the branch: refusals start with "O ", stored items with
        // a digit. A new refusal worded otherwise would be compared as an item.
        if (c.esperado.startsWith(QStringLiteral("O "))) {
            EXPECT_EQ(prompt_->texts(), QStringList{c.esperado});
            EXPECT_EQ(editor.itens.size(), antes);
            EXPECT_EQ(test::inteiro("select count(*) from orcamento_item"), antes);
        } else {
            EXPECT_EQ(prompt_->texts(), QStringList());
            ASSERT_EQ(editor.itens.size(), antes + 1);
            // The newest item is the one with the highest number. One quote is in use throughout,
            // so sorting by item alone finds it.
            EXPECT_EQ(texto("select concat_ws(':', quantidade, valor_unitario, valor_desconto, valor_total) "
                            "from orcamento_item order by item desc limit 1"),
                      c.esperado);
        }
    }
}

}  // namespace
}  // namespace qvx::orcamentos
