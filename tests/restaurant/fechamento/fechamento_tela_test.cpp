// The table closing screen: its refusal without a cash session, what it opens with (fee,
// couvert, advances, the payment buttons of the company's forms), the keys that close a sale
// in cash, the store-credit checks, the route chooser and the receipt copies by route.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/restaurante_fixture.h"
#include "restaurant/telas_restaurante.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/seletores/frm_chama_fiscal.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/widgets/campo_numero.h"
#include "support/emissor_falso.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using fechamento::test::EmissorRegistrado;
using fechamento::test::RegistroEmissor;
using test::execSql;
using test::inteiro;
using test::texto;

constexpr int kFiado = 14;

// Drives the real closing screen on a table sale of 100.00. Dialogs and questions it opens are
// answered by modal_ and prompt_, and those answers must be queued before the click or key that
// opens them, because the call does not return until the dialog is done.
class FechamentoTelaTest : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // The forms cover the cases the payment buttons tell apart: a refund form (16) and a store
        // credit without account (17) that must not be offered, and one card brand, Visa. Customer
        // 2 differs from customer 1 in id_situacao_spc 4, which blocks store credit. The payment
        // condition has a single instalment at 30 days.
        execSql(QStringLiteral(
            "update empresas set b_pdv_coletivo = true where emp_001 = 1;"
            "insert into conta (id_conta, id_empresa, descricao) values (20, 1, 'VENDAS A PRAZO');"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, id_conta, "
            "  bandeira_cartao) values "
            "  (11, 1, 'DINHEIRO', 1, false, false, null, 'O'), (12, 1, 'CHEQUE', 2, false, false, null, 'O'),"
            "  (13, 1, 'VISA CREDITO', 3, false, false, null, 'V'), (14, 1, 'FIADO', 5, true, false, 20, 'O'),"
            "  (15, 1, 'PIX', 10, false, false, null, 'O'), (16, 1, 'VALE TROCA', 10, false, true, null, 'O'),"
            "  (17, 1, 'FIADO SEM CONTA', 5, true, false, null, 'O');"
            "insert into clientes (cli_001, emp_001, cli_002, saldo_atual, limite_credito, b_limite_fiado, "
            "  id_situacao_spc) values (1, 1, 'MARIA SILVA', 0, 500, true, 1), (2, 1, 'JOSE NO SPC', 0, 500, true, 4);"
            "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, periodicidade_inicio) "
            "  values (1, 1, '30 DIAS', 0);"
            "insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo) "
            "  values (1, 1, 1, 30);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
        acessoAsVendas();
        // Closings issue no fiscal document unless a test changes this mode, which it must do
        // before the screen confirms.
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
        vendaComItens(60, QStringLiteral("M"));
    }

    // A sale of items 100.00 (2 x 30.00 + 2 x 20.00); a table sale on table 5.
    static void vendaComItens(int id, const QString& tipo)
    {
        venda(id, tipo);
        for (const auto& [produto, preco] : {std::pair{1, 30.0}, std::pair{2, 20.0}}) {
            NovoItemVenda n;
            n.id_venda = id;
            n.mat_001 = produto;
            n.quantidade = 2;
            n.valor_unitario = preco;
            n.valor_total = 2 * preco;
            InsereItemVenda(n);
        }
        AtualizaTotalVenda(id);
    }

    // Opens the screen for a sale and returns null when it refuses to open, so callers check the
    // pointer first. Printing is replaced by a count: the callback goes through the job's pages
    // and adds the times f_descricao_ appears. It reads that text when printing happens, so a test
    // has to set it to the sale's own description before confirming.
    std::unique_ptr<TfrmControleMesaFechamento> abre(int id_venda = 60, bool touch = false)
    {
        std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, id_venda, touch));
        if (f)
            f->imprimeRelatorio = [this](const report::ReportJob& job, const report::PrintSettings&) {
                // every copy prints the sale's description once
                for (const report::Page& p : job.pages())
                    paginasImpressas_ += report::testing::allText(p).count(f_descricao_);
            };
        return f;
    }

    // Enters an amount and presses a payment button, which takes the amount from the field. The
    // field has to be filled first.
    static void paga(TfrmControleMesaFechamento& f, double valor, QPushButton* botao)
    {
        f.edValorPagamento->setValue(valor);
        botao->click();
    }

    // Returns "form:value:change" for the payments of the given sale's closing, or an empty string
    // when there is none.
    static QString pagamentos(int venda = 60)
    {
        return texto(QStringLiteral(
                         "select coalesce(string_agg(concat_ws(':', i.id_formapgto, i.ite_003, i.troco_dinheiro), ' ' "
                         "  order by i.ite_001), '') from encerravendaitem i join encerravenda e "
                         "  on e.enc_001 = i.enc_001 and e.emp_001 = i.emp_001 where e.ven_001 = :v"),
                     {{QStringLiteral("v"), venda}});
    }

    int paginasImpressas_ = 0;  // copies printed
    QString f_descricao_ = QStringLiteral("COMANDA");
};

TEST_F(FechamentoTelaTest, RefusedWithoutACashSessionAndRegisteredByName)
{
    // Takes the one register out of state 4, the open one, so the user has no cash session and the
    // screen is refused with a message.
    execSql(QStringLiteral("update caixa set id_situacao = 1"));
    EXPECT_EQ(abre(), nullptr);
    EXPECT_EQ(mensagens(), QStringList{"Não existe caixa aberto para o usuário CAIXA!"});

    execSql(QStringLiteral("update caixa set id_situacao = 4"));
    registrarTelas(ScreenRegistry::instance());
    // Creates the screen by name with its parameters, as callers that do not know its class do.
    // The cast below proves that the registry returned this screen and not another dialog.
    const std::unique_ptr<QDialog> d = ScreenRegistry::instance().create(
        QStringLiteral("TfrmControleMesaFechamento"), nullptr,
        {{QStringLiteral("id_venda"), 60}, {QStringLiteral("touch"), true}});
    auto* f = qobject_cast<TfrmControleMesaFechamento*>(d.get());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Mesa - Fechamento"));
    // the touch screen is widened by its keypad and still fits a 1024 x 768 screen
    EXPECT_GT(f->minimumWidth(), 625);
    EXPECT_LE(f->minimumWidth(), 1024);
    EXPECT_LE(f->minimumHeight(), 768);
}

TEST_F(FechamentoTelaTest, OpensWithFeeCouvertAdvanceAndTheCompanysForms)
{
    configura(QStringLiteral("TAXAADICIONAL"), true);
    configura(QStringLiteral("CKCOUVERTMESA"), true);
    GravaIntegerConfig(QStringLiteral("EDVALORCOUVERTMASC"), 5, settings::caminhoConfiguracaoTerminal());
    GravaIntegerConfig(QStringLiteral("EDVALORCOUVERTFEM"), 3, settings::caminhoConfiguracaoTerminal());
    // The first advance leaves id_situacao to its default and counts as active. The second, in
    // state 2, must be ignored: its 99.00 would otherwise show as a second row and lower the
    // amount due.
    execSql(QStringLiteral(
        "update venda set nro_couvert_m = 2, nro_couvert_f = 1, nro_pessoas = 3 where ven_001 = 60;"
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor) values (60, 1, 11, 20);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao) "
        "  values (60, 1, 11, 99, 2);"));
    auto f = abre();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lbDescricaoMesa->text(), QStringLiteral("MESA 05"));
    // The fee is 10 % of 100.00. The couvert is 2 x 5.00 + 1 x 3.00 = 13.00 and carries no fee, so
    // the total is 100.00 + 10.00 + 13.00 = 123.00.
    EXPECT_EQ(f->lbTaxaServico->text(), QStringLiteral("10,00"));
    EXPECT_EQ(f->lbCouvert->text(), QStringLiteral("13,00"));
    EXPECT_EQ(f->lbTotalPagar->text(), QStringLiteral("123,00"));
    // the active advance only, apart and not removable
    ASSERT_EQ(f->gridPagamentos->rowCount(), 1);
    EXPECT_EQ(f->gridPagamentos->item(0, 0)->text(), QStringLiteral("DINHEIRO (ANTECIPADO)"));
    // The field opens with what is still owed, 123.00 - 20.00 paid in advance.
    EXPECT_DOUBLE_EQ(f->edValorPagamento->value(), 103.00);
    EXPECT_EQ(f->lbValorPessoa->text(), QStringLiteral("34,33"));  // (123.00 - 20.00) / 3
    f->ExcluiParcela(0);
    EXPECT_EQ(mensagens(), QStringList{"Não é possível excluir um pagamento antecipado!"});
    EXPECT_EQ(f->gridPagamentos->rowCount(), 1);

    // the buttons of the forms: the refund form and a store credit without account left out
    for (QPushButton* b : {f->btDinheiro, f->btCheque, f->btCredito, f->btOutra, f->btFiado})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f->btDebito->isEnabled());
    QStringList credito;
    // The credit menu also holds disabled entries, so the enabled ones are picked out. Visa alone
    // has a form behind it.
    for (QAction* a : f->mnCredito->actions())
        if (a->isEnabled())
            credito << a->text();
    EXPECT_EQ(credito, QStringList{"Visa"});
    QStringList outras;
    // This menu is read whole, without looking at the enabled state: the refund form must be
    // absent from it, not just disabled.
    for (QAction* a : f->mnOutra->actions())
        outras << a->text();
    EXPECT_EQ(outras, QStringList{"PIX"});
    // Choosing the brand pays the amount in the field, the remaining 103.00. With nothing left to
    // pay, the payment buttons are disabled.
    f->mnCredito->actions().at(1)->trigger();
    EXPECT_EQ(f->gridPagamentos->item(1, 0)->text(), QStringLiteral("Crédito Visa"));
    EXPECT_EQ(f->gridPagamentos->item(1, 1)->text(), QStringLiteral("103,00"));
    EXPECT_EQ(f->lbRestante->text(), QStringLiteral("0,00"));
    for (QPushButton* b : {f->btDinheiro, f->btCheque, f->btCredito, f->btOutra, f->btFiado})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // removing the card row asks, and the buttons come back
    prompt_->answer(PromptAnswer::Sim);
    // Row 0 is the advance and stays; row 1 is the card payment. Removing it brings 103.00 back as
    // owed, which enables the buttons again.
    f->ExcluiParcela(1);
    EXPECT_EQ(mensagens(), QStringList{"Deseja exluir o registro?"});
    EXPECT_EQ(f->gridPagamentos->rowCount(), 1);
    EXPECT_TRUE(f->btDinheiro->isEnabled());
    paga(*f, 0, f->btDinheiro);
    EXPECT_EQ(mensagens(), QStringList{"Valor inválido!"});
    EXPECT_EQ(f->gridPagamentos->rowCount(), 1);
}

// A cheque form turned store credit (its fiscal kind kept) is paid as store credit: under
// "Fiado" alone, never under "Cheque", where every "Confirmar" would refuse it as changed.
TEST_F(FechamentoTelaTest, AChequeFormTurnedStoreCreditSitsUnderFiadoAlone)
{
    // Only b_fiado and the account change. sfi_codigo stays 2, so a screen that sorted forms by
    // that code alone would still offer this one as a cheque.
    execSql(QStringLiteral("update formapgto set b_fiado = true, id_conta = 20 where for_001 = 12"));
    auto f = abre();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->btCheque->isEnabled()) << "no cheque form left";
    EXPECT_TRUE(f->btFiado->isEnabled());
    EXPECT_TRUE(f->btDinheiro->isEnabled());
    f->close();
}

TEST_F(FechamentoTelaTest, TheDiscountAndFeeControlsKeepTheAmountsTogether)
{
    configura(QStringLiteral("TAXAADICIONAL"), true);
    auto f = abre();
    ASSERT_TRUE(f);
    // The screen has to be visible for the percentage field to take the focus.
    f->show();
    f->edDescontoPercent->setFocus();
    f->edDescontoPercent->setValue(10);
    // setValue does not emit editingFinished, so the signal is sent by hand, as leaving the field
    // would. The 10 % is taken on items plus fee: 110.00 gives 11.00 and a total of 99.00.
    Q_EMIT f->edDescontoPercent->editingFinished();
    EXPECT_EQ(f->lbDesconto->text(), QStringLiteral("11,00"));
    EXPECT_EQ(f->lbTotalPagar->text(), QStringLiteral("99,00"));
    f->ckNaoCobrarTaxa->click();
    // The second click charges the fee again, now on the discounted items: 10 % of 89.00 is 8.90
    // and not the first 10.00. The 11.00 discount stays, so the total is 97.90.
    f->ckNaoCobrarTaxa->click();
    EXPECT_EQ(f->lbTaxaServico->text(), QStringLiteral("8,90"));
    EXPECT_EQ(f->lbTotalPagar->text(), QStringLiteral("97,90"));
    EXPECT_DOUBLE_EQ(f->edValorPagamento->value(), 97.90);
    // the couvert counts change the total; the people only the share
    f->edNroPessoas->setValue(2);
    EXPECT_EQ(f->lbValorPessoa->text(), QStringLiteral("48,95"));
    EXPECT_EQ(f->lbTotalPagar->text(), QStringLiteral("97,90"));
    f->close();
}

TEST_F(FechamentoTelaTest, F7ClosesInCashWithChangeAndGivesItToTheWaiter)
{
    configura(QStringLiteral("TAXAADICIONAL"), true);
    configura(QStringLiteral("CKCEDERTROCOGARCOMMESA"), true);
    configura(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), true);
    // User 8 is made a waiter; the picker's answer below hands the change to this user.
    execSql(QStringLiteral("update usuarios set b_funcao_garcom = true where usu_001 = 8"));
    auto f = abre();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->ckImprimirCupom->isChecked());
    // The total is 110.00 with the fee, so 120.00 leaves 10.00 of change, the amount the question
    // offers to the waiter.
    f->edValorPagamento->setValue(120);
    prompt_->answer(PromptAnswer::Sim);
    modal_.answerAs<TfrmBuscaRegistro>([](TfrmBuscaRegistro& b) {
        b.valor_retorno = 8;
        b.setResult(QDialog::Accepted);
    });
    QTest::keyClick(f.get(), Qt::Key_F7);
    EXPECT_EQ(mensagens(), QStringList{"Deseja ceder o troco de RS 10,00 ao garçom?"});
    // Tag is 1 once the sale has been closed and stays 0 when the attempt was given up or refused.
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(pagamentos(), QStringLiteral("11:110.00:10.00"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', sit_001, ven_009, ven_008) from venda where ven_001 = 60")),
              QStringLiteral("1:110.00:10.00"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', id_usuario, valor) from trocogarcom")),
              QStringLiteral("8:10.00"));
    EXPECT_EQ(paginasImpressas_, 0);  // F7 closes without the receipt, and remembers it
    // The default passed here is true, so reading false proves that the key was stored and not
    // merely missing.
    EXPECT_FALSE(LerBooleanConfig(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"),
                                  settings::caminhoConfiguracaoTerminal(), true));
}

TEST_F(FechamentoTelaTest, StoreCreditChecksTheCustomerBeforeAnythingIsWritten)
{
    auto f = abre();
    ASSERT_TRUE(f);
    // The sale has no customer yet, and store credit needs one, so confirming opens the customer
    // picker.
    paga(*f, 100, f->btFiado);
    // no customer: the picker, cancelled
    modal_.answer([](QDialog& d) {
        d.setResult(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    f->btConfirmaClick();
    EXPECT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(f->Tag(), 0);
    // After a cancelled picker the button must be usable again, or the sale could not be confirmed
    // without reopening the screen.
    EXPECT_TRUE(f->btConfirma->isEnabled());

    // a customer on the credit blacklist
    modal_.answerAs<TfrmBuscaRegistro>([](TfrmBuscaRegistro& b) {
        b.valor_retorno = 2;
        b.setResult(QDialog::Accepted);
    });
    f->btConfirmaClick();
    EXPECT_EQ(mensagens(), QStringList{"Não foi possível fazer a venda, cadastro do cliente está no SPC!"});
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);

    // another customer with credit: the instalments, then the receivable
    f->Remover1Click();
    modal_.answerAs<TfrmBuscaRegistro>([](TfrmBuscaRegistro& b) {
        b.valor_retorno = 1;
        b.setResult(QDialog::Accepted);
    });
    // The instalments have to be generated before the dialog is confirmed. This answer is queued
    // behind the picker's because the dialogs open in that order.
    modal_.answerAs<fechamento::TfrmVendaFiadoCrediario>([](fechamento::TfrmVendaFiadoCrediario& d) {
        d.btGeraParcelasClick();
        d.btConfirmaClick();
    });
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(pagamentos(), QStringLiteral("14:100.00:0.00"));
    // The receivable goes to the customer picked, 1, and to account 20, which comes from the
    // store-credit form.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', id_cliente, id_conta, valor) from creceber")),
              QStringLiteral("1:20:100.00"));
}

// The payment typed key by key and "Dinheiro" pressed: a line of what was typed, or the
// refusal naming the field, no line and nothing closed.
TEST_F(FechamentoTelaTest, ATypedPaymentIsTakenAsTypedOrRefusedByName)
{
    const QString nome = QStringLiteral("O campo \"Valor do pagamento\" ");
    // The refusals cover a point used as decimal separator, an exponent, letters, a minus sign and
    // a number beyond the field's limit. The accepted case must stay last, because it closes sale
    // 60 and the cases before it need that sale open.
    const struct {
        const char* teclas;
        QString recusa;  // empty: taken
    } casos[] = {
        {"2.50", nome + QStringLiteral("não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os "
                                       "milhares (1.234,56).")},
        {"1e3", nome + QStringLiteral("aceita só números, como 1.234,56.")},
        {"abc", nome + QStringLiteral("aceita só números, como 1.234,56.")},
        {"-5", nome + QStringLiteral("não aceita números negativos.")},
        {"12345678901234", nome + QStringLiteral("comporta no máximo 999.999.999,99.")},
        {"100,00", QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        auto f = abre();
        ASSERT_TRUE(f);
        // Takes out messages left from opening the screen, so the comparisons below see those of
        // the typed value alone.
        mensagens();
        // The field opens filled with the amount due; selecting it makes the typed keys replace
        // that amount instead of joining it.
        f->edValorPagamento->selectAll();
        QTest::keyClicks(f->edValorPagamento, QString::fromUtf8(c.teclas));
        f->btDinheiro->click();
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(mensagens(), QStringList{c.recusa});
            // A refused value must not leave a line in the payment plan, not even one of zero.
            EXPECT_EQ(f->cdsParcelasPagamentos.linhas().size(), 0);
            continue;
        }
        EXPECT_EQ(mensagens(), QStringList());
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag(), 1);
        EXPECT_TRUE(pagamentos().endsWith(QStringLiteral(":100.00:0.00"))) << pagamentos().toStdString();
    }
    // Six screens were opened on the same sale, and only the accepted value produced a closing.
    EXPECT_EQ(test::inteiro("select count(*) from encerravenda"), 1);
}

TEST_F(FechamentoTelaTest, TheRouteChooserIsAskedOnlyWhereTheSaleIssues)
{
    // a table with the company asking the route: chooser closed without one, nothing written
    RecProj.iCupomNotaFiscal = kModoPerguntaDocumento;
    auto f = abre();
    ASSERT_TRUE(f);
    paga(*f, 100, f->btDinheiro);
    modal_.answer([](QDialog& d) {
        d.setResult(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    f->btConfirmaClick();
    ASSERT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(modal_.opened().at(0), QStringLiteral("frmChamaFiscal"));
    EXPECT_EQ(f->Tag(), 0);
    // Closing the chooser gives up the attempt and not the payment plan: nothing is recorded and
    // the sale can be confirmed again.
    EXPECT_TRUE(f->btConfirma->isEnabled());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);

    // a counter sale that does not issue: never asks, closes on the non-fiscal route
    vendaComItens(61, QStringLiteral("B"));
    execSql(QStringLiteral("update venda set sit_001 = 0 where ven_001 = 61"));  // a counter sale being typed
    auto b = abre(61);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->lbDescricaoMesa->text(), QStringLiteral("BALCÃO"));
    paga(*b, 100, b->btDinheiro);
    b->btConfirmaClick();
    // Still the one dialog opened by the table sale above, although the company's mode is to ask:
    // the counter sale opened none.
    EXPECT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(b->Tag(), 1);
    // A receipt number above zero shows that the non-fiscal route was taken.
    EXPECT_GT(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 61")), 0);
}

TEST_F(FechamentoTelaTest, ReceiptCopiesByRoute)
{
    configura(QStringLiteral("CKIMPRIMIRVARIASVIASCUPOMCOMANDA"), true);
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    struct Caso {
        const char* nome;
        int cupomNotaFiscal;
        const char* vias;
        bool fiado;
        int copias;
    };
    // the fiscal document counts as one copy, unless the sale is on store credit
    const Caso casos[] = {{"não fiscal, 2 vias", kModoSemDocumentoFiscal, "2", false, 2},
                          {"NFC-e, 1 via", kModoComDocumentoFiscal, "1", false, 0},
                          {"NFC-e, 1 via, fiado", kModoComDocumentoFiscal, "1", true, 1},
                          {"NFC-e, 3 vias", kModoComDocumentoFiscal, "3", false, 2}};
    int venda = 80;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh sale for each case, since a closed one cannot be closed again.
        ++venda;
        vendaComItens(venda, QStringLiteral("C"));
        // The tab number is made equal to the sale number, which gives every case its own
        // description to count on the pages. Customer 1 is set beforehand, so the store-credit
        // case goes to the instalments without opening the picker.
        execSql(QStringLiteral("update venda set ven_026 = %1, cli_001 = 1 where ven_001 = %1").arg(venda));
        RecProj.iCupomNotaFiscal = c.cupomNotaFiscal;
        f_descricao_ = QStringLiteral("COMANDA %1").arg(venda);
        auto f = abre(venda);
        ASSERT_TRUE(f);
        f->ckImprimirCupom->setChecked(true);
        paga(*f, 100, c.fiado ? f->btFiado : f->btDinheiro);
        if (c.fiado)
            modal_.answerAs<fechamento::TfrmVendaFiadoCrediario>([](fechamento::TfrmVendaFiadoCrediario& d) {
                d.btGeraParcelasClick();
                d.btConfirmaClick();
            });
        // Answers the question about the number of copies, which comes up while the sale is being
        // confirmed.
        prompt_->type(QString::fromLatin1(c.vias));
        paginasImpressas_ = 0;
        f->btConfirmaClick();
        ASSERT_EQ(f->Tag(), 1) << mensagens().join(" | ").toStdString();
        EXPECT_EQ(paginasImpressas_, c.copias);
    }
    // Three of the four cases issue an NFC-e; the non-fiscal one must not reach the issuer.
    EXPECT_EQ(registro.documentos, 3);
}

TEST_F(FechamentoTelaTest, ARefusedNfceOnStoreCreditLeavesTheAccountAsItWas)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    registro.resposta = RegistroEmissor::Resposta::Recusa;
    RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
    // The sale starts in state 21 and must return to it after the refusal, not to a fixed open
    // state. The customer is already set, so no picker opens.
    execSql(QStringLiteral("update venda set cli_001 = 1, sit_001 = 21 where ven_001 = 60"));
    // Read before the attempt: the same text afterwards shows that the refused sale left no debt
    // on the customer.
    const QString saldo = texto(QStringLiteral("select saldo_atual from clientes where cli_001 = 1"));
    auto f = abre();
    ASSERT_TRUE(f);
    paga(*f, 100, f->btFiado);
    modal_.answerAs<fechamento::TfrmVendaFiadoCrediario>([](fechamento::TfrmVendaFiadoCrediario& d) {
        d.btGeraParcelasClick();
        d.btConfirmaClick();
    });
    f->btConfirmaClick();
    EXPECT_EQ(mensagens(), QStringList{"Código erro NFCe: 539\r\nRejeição: Duplicidade de NF-e"});
    EXPECT_EQ(f->Tag(), 0);
    EXPECT_TRUE(f->btConfirma->isEnabled());
    // The closing, the receivable and the cash lines are checked apart, because a refusal has to
    // undo all three; a receivable left behind would charge the customer for a sale that is still
    // open.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from creceber")), 0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem")), 0);
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 60")), 21);
    EXPECT_EQ(texto(QStringLiteral("select saldo_atual from clientes where cli_001 = 1")), saldo);
}

}  // namespace
}  // namespace qvx::teste
