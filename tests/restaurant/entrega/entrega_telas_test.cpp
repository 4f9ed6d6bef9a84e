// The delivery closing form and the driver dialogs on a real database, offscreen: the
// announced plan with its change on the ticket (page and ESC/POS), the ticket after finishing
// by route, the driver choice, and the finishing dialog with its payment change, the driver
// rule and the delivery time after a failed NFC-e.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "restaurant/entrega/frm_controle_delivery_entregador.h"
#include "restaurant/entrega/frm_controle_delivery_fechamento.h"
#include "restaurant/entrega_fixture.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/settings/config_routines.h"
#include "shell/widgets/campo_numero.h"
#include "support/emissor_falso.h"
#include "support/impressoes_ao_lado.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using fechamento::test::EmissorRegistrado;
using fechamento::test::RegistroEmissor;
using test::execSql;
using test::inteiro;
using test::texto;

// Each test seeds the database, builds the real dialogs without a parent, sets their fields and
// calls their actions directly, then checks the tables, the messages and the captured tickets.
// Replies to prompts and modal windows are queued in prompt_ and modal_ before the call that opens
// them, because that call does not return until the window is answered.
class EntregaTelasTest : public Entrega {
protected:
    // The base set-up comes first because the update needs company 1 to exist already. The
    // non-fiscal mode is a global, so it is set here for every test; those that want the NFC-e
    // route change it afterwards in their own body.
    void SetUp() override
    {
        Entrega::SetUp();
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
        execSql(QStringLiteral("update empresas set emp_003 = 'PIZZARIA BOA' where emp_001 = 1"));
    }

    // Captures the page tickets the form sends: their first page's text, one per job.
    void capturaPaginas(ImprimeRelatorioPagina& destino)
    {
        // The lambda takes the place of the form's own page sender. The file number is the count
        // of pages so far, so the first job writes cupom0.pdf and the second cupom1.pdf. After
        // paginas_ is cleared the names start again, which does no harm because the text is read
        // as soon as the file is written.
        destino = [this](const report::ReportJob& job, const report::PrintSettings&) {
            const QString pdf = pasta_.filePath(QStringLiteral("cupom%1.pdf").arg(paginas_.size()));
            job.writePdf(pdf);
            paginas_ << report::testing::pdfPageText(pdf, 1);
        };
    }

    // The ESC/POS route to a plain-text file at "DELIVERY".
    QString cupomPos()
    {
        // The printer profile names a file as its port, so the receipt lands where le() can read
        // it. The route stays in the terminal's configuration after this returns; a later page
        // ticket in the same test needs CXMODOIMPDELIVERY set back to 0.
        const QString saida = pasta_.filePath(QStringLiteral("delivery.txt"));
        GravaIntegerConfig(QStringLiteral("CXMODOIMPDELIVERY"), 1, settings::caminhoConfiguracaoTerminal());
        PerfilImpressora p;
        p.MODELO = 0;
        p.PORTA = saida;
        p.COLUNAS = 48;
        GravaPerfilImpressora(CaminhoPerfilImpressora(kLugarDelivery), p);
        return saida;
    }

    static QString le(const QString& arquivo)
    {
        // A missing file gives an empty string, so the caller's text checks fail with an empty
        // printout instead of stopping here. Latin-1 maps each byte to one character, so printer
        // control bytes cannot break the decoding.
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    static void paga(TfrmControleDeliveryFechamento& f, double valor)
    {
        // The value replaces the remaining amount the form suggests; calling pagaDinheiro() alone
        // would pay exactly that suggestion.
        f.edValor->setValue(valor);
        f.pagaDinheiro();
    }

    // Leaves a cash plan in the database for the finishing dialog to load, without closing the
    // order. A failed ASSERT returns only from this helper, so the calling test still runs on.
    static void anunciaDinheiro(double valor)
    {
        TfrmControleDeliveryFechamento f(nullptr, kEntVenda, false);
        paga(f, valor);
        f.Confirma();
        ASSERT_EQ(f.Tag(), 1);
    }

    // The directory goes away with the fixture, so the PDF and receipt paths are good only while
    // the test runs.
    QTemporaryDir pasta_;
    // In the order the jobs were sent, so index 0 is the first ticket since the last clear().
    QStringList paginas_;
};

TEST_F(EntregaTelasTest, AnAnnouncedChangeIsOnTheTicketOfBothRoutes)
{
    {
        // The inner scope destroys this form before the next one is built, so the reprint below
        // can only get its figures from the stored plan. The last argument, false, announces the
        // payment and leaves the order open.
        TfrmControleDeliveryFechamento f(nullptr, kEntVenda, false);
        ASSERT_TRUE(f.carregada());
        EXPECT_TRUE(f.ckImprimirCupom->isVisibleTo(&f));
        EXPECT_DOUBLE_EQ(f.edValor->value(), 42.0);  // starts with what remains
        paga(f, 50);
        // 50.00 handed over for 42.00 leaves 8.00 of change.
        EXPECT_TRUE(f.lbTroco->text().contains(QStringLiteral("8,00")));
        EXPECT_FALSE(f.btDinheiro->isEnabled());  // nothing remains to pay
        // The capture and the box must both be set before Confirma(), which is where the ticket is
        // sent.
        capturaPaginas(f.imprimeRelatorio);
        f.ckImprimirCupom->setChecked(true);
        f.Confirma();
        EXPECT_EQ(f.Tag(), 1);
        EXPECT_EQ(f.desfecho(), DesfechoConfirmaEntrega::Anunciada);
    }
    // The plan keeps the 50.00 the customer will hand over and not the 42.00 due, so the change
    // can be worked out again later.
    EXPECT_EQ(plano(), QStringLiteral("11:50.00:"));
    // An assertion rather than an expectation, because the loop below indexes the first page.
    ASSERT_EQ(paginas_.size(), 1);
    for (const char* esperado : {"PIZZARIA BOA", "21 (DELIVERY)", "CLIENTE: MARIA SILVA", "END.: RUA DAS FLORES",
                                 "CALABRESA", "TOTAL DO PEDIDO:", "42,00", "TOTAL EM DINHEIRO", "50,00",
                                 "TROCO SOLICITADO", "8,00"})
        EXPECT_TRUE(paginas_[0].contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                       << paginas_[0].toStdString();
    EXPECT_TRUE(mensagens().isEmpty());
    // the box remembers its state
    EXPECT_TRUE(LerBooleanConfig(QStringLiteral("PRE_FECHAMENTODELIVERYCKIMPCUPOM"),
                                 settings::caminhoConfiguracaoTerminal(), false));

    // the driver's reprint on the receipt printer: the plan loaded back, his name below
    const QString saida = cupomPos();
    {
        TfrmControleDeliveryFechamento f(nullptr, kEntVenda, false);
        EXPECT_TRUE(f.ImprimirRelatorio(true, 1));
        // The receipt is written aside from this thread, so the file is read only after the wait;
        // an earlier read could find it absent or incomplete.
        ASSERT_TRUE(AguardaImpressoesAoLado());
        EXPECT_TRUE(mensagens().isEmpty());
    }
    const QString pos = le(saida);
    EXPECT_TRUE(pos.contains(QStringLiteral("TROCO SOLICITADO"))) << pos.toStdString();
    EXPECT_TRUE(pos.contains(QStringLiteral("8,00"))) << pos.toStdString();
    EXPECT_TRUE(pos.contains(QStringLiteral("TOTAL EM DINHEIRO"))) << pos.toStdString();

    // a pick-up says so on the page
    execSql(QStringLiteral("update venda set b_taxa_entrega = false where ven_001 = 70"));
    // cupomPos() left the receipt route switched on; without this the pick-up ticket would go to
    // the text file and paginas_ would stay at one.
    GravaIntegerConfig(QStringLiteral("CXMODOIMPDELIVERY"), 0, settings::caminhoConfiguracaoTerminal());
    // Built after the update, since the order's data is loaded when the form is constructed.
    TfrmControleDeliveryFechamento retirada(nullptr, kEntVenda, false);
    capturaPaginas(retirada.imprimeRelatorio);
    EXPECT_TRUE(retirada.ImprimirRelatorio(false, 1));
    ASSERT_EQ(paginas_.size(), 2);
    EXPECT_TRUE(paginas_[1].contains(QStringLiteral("RETIRADA NO BALCÃO"))) << paginas_[1].toStdString();
}

// Three different orders are closed, one for each route, because a closed order cannot be
// confirmed again. All three must end in state 1; what differs is the number of page tickets, with
// store credit bringing the ticket back on the NFC-e route.
TEST_F(EntregaTelasTest, TheTicketAfterFinishingFollowsTheRouteAndStoreCredit)
{
    // In closing mode the ticket box is hidden, so this setting decides the printing in place of
    // the box.
    configura(QStringLiteral("CKIMPRIMIRCUPOMFECHAMENTODELIVERY"), true);
    RegistroEmissor registro;
    // It is built on registro, which is declared first and so outlives it.
    const EmissorRegistrado nfce(kRotaNfce, registro);
    // Orders 71 and 72 each hold one item of 20.00. The payment condition has a single instalment
    // at 30 days, which is what the store credit dialog generates and why one receivable is
    // expected at the end.
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, b_taxa_entrega) values "
        "  (71, 1, 'D', 6, 22, 1, true), (72, 1, 'D', 6, 23, 1, true);"
        "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        "  (71, 1, 1, 2, 1, 20, 20, 4), (72, 1, 1, 2, 1, 20, 20, 4);"
        "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, periodicidade_inicio) values "
        "  (1, 1, '30 DIAS', 0);"
        "insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo) values "
        "  (1, 1, 1, 30);"));
    struct Caso {
        const char* nome;
        int venda;
        int modo;
        bool fiado;
        int paginas;
    };
    for (const Caso& c : {Caso{"não fiscal", kEntVenda, kModoSemDocumentoFiscal, false, 1},
                          Caso{"NFC-e", 71, kModoComDocumentoFiscal, false, 0},
                          Caso{"NFC-e no fiado", 72, kModoComDocumentoFiscal, true, 1}}) {
        SCOPED_TRACE(c.nome);
        // Cleared for each case so that the expected count is that of one closing, not a running
        // total.
        paginas_.clear();
        // Set before the form is built, so that the form sees the case's mode from its
        // construction.
        RecProj.iCupomNotaFiscal = c.modo;
        TfrmControleDeliveryFechamento f(nullptr, c.venda, true);
        EXPECT_FALSE(f.ckImprimirCupom->isVisibleTo(&f));
        capturaPaginas(f.imprimeRelatorio);
        if (c.fiado) {
            f.pagaFiado();
            modal_.answerAs<fechamento::TfrmVendaFiadoCrediario>([](fechamento::TfrmVendaFiadoCrediario& d) {
                // The store credit goes to the order's own customer, so the field is locked. The
                // instalments are then generated before the dialog is confirmed.
                EXPECT_FALSE(d.edCliente->isEnabled());
                d.btGeraParcelasClick();
                d.btConfirmaClick();
            });
        } else {
            // No value is typed, so the suggested remainder is paid and no change arises.
            f.pagaDinheiro();
        }
        f.Confirma();
        // The messages are streamed only when the expectation fails, so a passing case leaves them
        // unread.
        EXPECT_EQ(f.desfecho(), DesfechoConfirmaEntrega::Encerrada) << mensagens().join('|').toStdString();
        EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(c.venda)), 1);
        EXPECT_EQ(paginas_.size(), c.paginas);
    }
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from creceber where id_venda = 72")), 1);
}

// With 42.00 due and 50.00 paid, the 8.00 of change is offered to the driver and recorded against
// user 9. Confirming the same form twice shows that neither the question nor the record is
// repeated.
TEST_F(EntregaTelasTest, TheChangeCededToTheDriverOnceAfterTheClosingCommitted)
{
    configura(QStringLiteral("CKCEDERTROCOENTREGADORDELIVERY"), true);
    TfrmControleDeliveryFechamento f(nullptr, kEntVenda, true);
    paga(f, 50);
    // The driver's id goes into the record and his name into the question, so both are set before
    // confirming.
    f.id_entregador = kEntEntregador;
    f.nome_entregador = QStringLiteral("ZECA MOTO");
    prompt_->answer(PromptAnswer::Sim);
    f.Confirma();
    EXPECT_EQ(mensagens(), QStringList{"Deseja ceder o troco de RS 8,00 ao entregador ZECA MOTO?"});
    // string_agg would join a second row after a space, so this equality also proves there is just
    // one row.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', id_usuario, valor), ' ') from trocogarcom")),
              QStringLiteral("9:8.00"));
    // the same order confirmed again: closed, nothing more
    f.Confirma();
    // Reading the messages also empties the list, so the earlier question does not appear here.
    EXPECT_EQ(mensagens(), QStringList{"Esta venda já foi encerrada!"});
    EXPECT_EQ(f.desfecho(), DesfechoConfirmaEntrega::Parou);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from trocogarcom")), 1);
}

TEST_F(EntregaTelasTest, TheDriverChoice)
{
    {
        // With no user marked as a driver the dialog has nobody to offer, and confirming must
        // report it and leave the tag at 0. The flag is given back to user 9 before the next
        // dialog loads its list.
        execSql(QStringLiteral("update usuarios set b_funcao_entregador = false"));
        TfrmControleDeliverySelecaoEntregador s(nullptr, kEntVenda);
        s.Confirma();
        EXPECT_EQ(mensagens(), QStringList{kEntregadorNaoSelecionado});
        EXPECT_EQ(s.Tag(), 0);
        execSql(QStringLiteral("update usuarios set b_funcao_entregador = true where usu_001 = 9"));
    }
    TfrmControleDeliverySelecaoEntregador s(nullptr, kEntVenda);
    ASSERT_EQ(s.grEntregadores->rowCount(), 1);
    s.ckImprimirRecibo->setChecked(true);
    capturaPaginas(s.imprimeRelatorio);
    // The test selects no row: with a single driver listed, confirming takes him and moves the
    // order to state 6, on the road.
    s.Confirma();
    EXPECT_EQ(s.Tag(), 1);
    EXPECT_EQ(situacao(), 6);
    ASSERT_EQ(paginas_.size(), 1);
    EXPECT_TRUE(paginas_[0].contains(QStringLiteral("Entregador: ZECA MOTO"))) << paginas_[0].toStdString();

    // a finished order never returns to the road
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 70"));
    TfrmControleDeliverySelecaoEntregador outra(nullptr, kEntVenda);
    // The dialog still opens for a closed order; the refusal comes on confirming, and the state
    // stays at 1.
    outra.Confirma();
    EXPECT_EQ(mensagens(), QStringList{kEntregaEncerrada});
    EXPECT_EQ(situacao(), 1);
}

// The order starts with 50.00 planned against 42.00 due, has its payment raised from inside the
// finishing dialog, is refused without a driver, and is finally closed. The plan holds what is
// handed over, while the closing record separates the amount due from the change.
TEST_F(EntregaTelasTest, FinishingAfterChangingThePayment)
{
    anunciaDinheiro(50);
    TfrmControleDeliveryFinaliza d(nullptr, kEntVenda);
    ASSERT_TRUE(d.podeAbrir());
    EXPECT_TRUE(d.lbTroco->text().contains(QStringLiteral("8,00")));
    // The amount to receive is the cash the driver will be handed, 50.00, not the 42.00 of the
    // order.
    EXPECT_TRUE(d.lbTotalReceber->text().contains(QStringLiteral("50,00")));

    // 10.00 more in cash joins the planned line: the change follows
    modal_.answerAs<TfrmControleDeliveryFechamento>([](TfrmControleDeliveryFechamento& f) {
        f.edValor->setValue(10);
        f.pagaDinheiro();
        f.Confirma();
    });
    // The reply queued above runs inside this call. 50.00 + 10.00 gives 60.00, and 60.00 - 42.00
    // gives 18.00 of change; the plan still has a single line because both amounts use the same
    // payment method.
    d.AlterarFormaPagamento();
    EXPECT_TRUE(d.lbTroco->text().contains(QStringLiteral("18,00"))) << d.lbTroco->text().toStdString();
    EXPECT_EQ(plano(), QStringLiteral("11:60.00:"));

    // a delivery without a driver is not finished
    d.cbEntregador->setCurrentIndex(0);
    d.Confirma();
    EXPECT_EQ(mensagens(), QStringList{kEntregadorNaoInformado});
    EXPECT_EQ(situacao(), 8);

    d.cbEntregador->setCurrentIndex(d.cbEntregador->findData(kEntEntregador));
    prompt_->answer(PromptAnswer::Sim);
    d.Confirma();
    EXPECT_EQ(mensagens(), QStringList{"Confirmar a finalização da venda?"});
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(situacao(), 1);
    // The 60.00 handed over is recorded as 42.00 paid and 18.00 of change.
    EXPECT_EQ(pagamentos(), QStringLiteral("1:11:42.00:18.00"));
    // The order was never sent out before finishing, so departure and delivery get the same time.
    // If either were null the comparison would be null, concat_ws would skip it, and the text
    // would be just "9".
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', id_entregador, data_saida = data_entrega) from venda "
                                   "where ven_001 = 70")),
              QStringLiteral("9:t"));
}

// The order is sent out with a driver first, so it is in state 6 when the issuer refuses the
// document. The dialog still ends with tag 1 and the delivery time is kept, but the order is not
// closed.
TEST_F(EntregaTelasTest, AFailedNfceKeepsTheOrderOnTheRoadWithItsDeliveryTime)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    // Set before the closing, because the issuer is asked during Confirma().
    registro.resposta = RegistroEmissor::Resposta::Recusa;
    RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
    anunciaDinheiro(42);
    ASSERT_TRUE(SelecionaEntregador(kEntVenda, kEntEntregador));
    TfrmControleDeliveryFinaliza d(nullptr, kEntVenda);
    ASSERT_TRUE(d.podeAbrir());
    prompt_->answer(PromptAnswer::Sim);
    d.Confirma();
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', sit_001, data_entrega is not null) from venda "
                                   "where ven_001 = 70")),
              QStringLiteral("6:t"));
    // The refused document must leave no closing record behind.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    // Empties the message list, so the count below covers only the missing cash register.
    mensagens();

    // and without an open cash register the dialog does not open
    execSql(QStringLiteral("update caixa set id_situacao = 1"));
    TfrmControleDeliveryFinaliza semCaixa(nullptr, kEntVenda);
    EXPECT_FALSE(semCaixa.podeAbrir());
    ASSERT_EQ(mensagens().size(), 1);
}

}  // namespace
}  // namespace qvx::teste
