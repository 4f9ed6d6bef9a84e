// The fiscal-printer coupon of a closed sale on the virtual fiscal printer and the card
// simulator, against the test database: the rate texts and checks, the subtotal, the order of
// the payments, the card transaction written to its payment line, the refused transaction, the
// consumer, the record of the COO (and a COO that cannot be recorded) and the cancel of the
// last coupon only.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

#include "fiscal/issuing/emissor_ecf.h"
#include "fiscal/issuing/gerar_ecf.h"
#include "platform/ecf/ecf_sem_driver.h"
#include "platform/ecf/espera.h"
#include "sales/ecf/respostas_tef.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/ecf_virtual.h"
#include "support/find_control.h"
#include "support/scripted_prompt.h"
#include "support/simulador_tef.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::issuing {
namespace {

using test::EcfVirtual;
using test::SimuladorTEF;

QString u(const char* texto) { return QString::fromUtf8(texto); }

// Each GerarECF takes its printer and card component from the factories set here. The fixture
// keeps plain pointers to those objects to read their records, and these are valid only while the
// generator that owns the objects lives.
class GerarEcfBanco : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // The products cover the kinds of rate: 1 and 5 have codes without a rate, 2 has 18 % and
        // 3 and 4 have 25 % and 7 %, which the virtual printer lacks. Payment form 3 has index 9,
        // also unknown to the printer.
        test::execSql(QStringLiteral(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3.550.308', 26) "
            "  on conflict do nothing;"
            "update empresas set emp_004 = '11222333000181', cid_001 = 1, crt_codigo = 3 where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cst_consumidor, cso_codigo, icms) values"
            "  (1, 1, 'REFRI', 1, '22021000', 60, 500, 0), (2, 1, 'PRATO', 1, '21069090', 0, 102, 18),"
            "  (3, 1, 'SUCO', 1, '20098990', 0, 102, 25), (4, 1, 'BOLO', 1, '19059090', 0, 102, 7),"
            "  (5, 1, 'AGUA', 1, '22011000', 40, 300, 0);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, codigo_ecf, b_tef) values"
            "  (1, 1, 'DINHEIRO', 1, 1, false), (2, 1, 'CARTAO', 3, 2, true), (3, 1, 'VALE', 10, 9, false);"));
        RecProj.sInfoDevSistema1 = QStringLiteral("Obrigado");
        RecProj.sInfoDevSistema2 = QStringLiteral("Quorvix");
        ecf::RegistraDriverECF([this] {
            auto e = std::make_unique<EcfVirtual>();
            ecf_ = e.get();
            // Runs before the generator receives the printer, so a failure set here already
            // applies to the activation done in the constructor.
            if (preparaEcf)
                preparaEcf(*e);
            return e;
        });
        ecf::RegistraDriverTEFD([this] {
            auto t = std::make_unique<SimuladorTEF>();
            tef_ = t.get();
            return t;
        });
        // Waits return at once, so countdowns and polling run through all their steps without
        // taking real time.
        ecf::SetEspera([](int) {});
    }
    void TearDown() override
    {
        // The factories hold a pointer to this fixture and are global, so they must not outlive
        // the test.
        ecf::RegistraDriverECF({});
        ecf::RegistraDriverTEFD({});
        ecf::SetEspera({});
    }

    // Sale 5 with its items "(product, quantity, total)", closing 9 with the discount and the
    // surcharge, and its payment lines "(line, form, amount kept, change)".
    static void criaVenda(const QString& itens, const QString& pagamentos, double desconto = 0, double acrescimo = 0,
                          const QString& cpf = {})
    {
        QString linhas;
        int item = 0;
        for (const QString& i : itens.split(QStringLiteral(";")))
            linhas += QStringLiteral("%1(1, 5, %2, %3, 4)").arg(linhas.isEmpty() ? "" : ",").arg(++item).arg(i);
        test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, cli_001) values (5, 1, 'P', 1, null);"
                                     "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001) values ") +
                      linhas + QStringLiteral(";"));
        // The surcharge goes to enc_006 and the discount to enc_007, the reverse of the
        // parameters' order. An empty CPF is stored as null, not as an empty text.
        test::execSql(QStringLiteral("insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007, ven_cpfconsum)"
                                     " values (9, 1, 5, 0, %1, %2, %3)")
                          .arg(acrescimo)
                          .arg(desconto)
                          .arg(cpf.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + cpf + QLatin1Char('\'')));
        QString p;
        for (const QString& l : pagamentos.split(QStringLiteral(";"))) {
            // "1,2,30.00" becomes (1, 9, 1, 1, 2, 30.00, 0): the line number fills both ite_001
            // and ite_004, and a missing fourth part means no change. The first three parts are
            // required, because they are indexed directly.
            const QStringList c = l.split(QLatin1Char(','));
            p += QStringLiteral("%1(1, 9, %2, %2, %3, %4, %5)")
                     .arg(p.isEmpty() ? "" : ",", c[0], c[1], c[2], c.value(3, QStringLiteral("0")));
        }
        test::execSql(QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003,"
                                     " troco_dinheiro) values ") + p);
    }
    // Each call builds a new generator and so a new printer with an empty command list: the counts
    // in the tests belong to the last call only. The previous generator is destroyed here, and
    // pointers into it with it.
    bool emite()
    {
        gerador_ = std::make_unique<GerarECF>();
        return gerador_->Emitir(5, 1);
    }
    // Compares the whole first field, so CancelaCupom does not match a longer command name. It
    // reads through ecf_ and needs a generator that is still alive.
    QStringList comandosDe(const QString& nome) const
    {
        QStringList achados;
        for (const QString& c : ecf_->comandos)
            if (c.section(QLatin1Char('|'), 0, 0) == nome)
                achados << c;
        return achados;
    }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    // Takes effect only on printers made after it is set; an existing one is changed through ecf_.
    std::function<void(EcfVirtual&)> preparaEcf;
    EcfVirtual* ecf_ = nullptr;
    SimuladorTEF* tef_ = nullptr;
    // Declared last, so it is destroyed first, while the prompt and the temporary terminal still
    // exist.
    std::unique_ptr<GerarECF> gerador_;
};

TEST_F(GerarEcfBanco, TextoDaAliquotaPorCodigoEConferenciaSoDasTributadas)
{
    struct Caso {
        int regime;
        int produto;
        const char* aliquota;
        bool conferida;
    };
    // The same product changes its text with the tax regime: product 5 gives II by its CST in
    // regime 3 and NN by its CSOSN in regime 1. Product 1 gives FF in both.
    const Caso casos[] = {
        {1, 1, "FF", false},     // CSOSN 500
        {3, 1, "FF", false},     // CST 60
        {3, 2, "18,00", true},   // CST 00 at 18 %
        {3, 5, "II", false},     // CST 40
        {1, 5, "NN", false},     // CSOSN 300
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aliquota);
        // Every case reuses sale 5 and closing 9, so the rows of the previous case are removed
        // first, those that refer to the sale before the sale itself.
        test::execSql(QStringLiteral("delete from encerravenda; delete from vendaitem; delete from venda;"
                                     "update empresas set crt_codigo = %1 where emp_001 = 1")
                          .arg(c.regime));
        criaVenda(QStringLiteral("%1, 2, 10.00").arg(c.produto), QStringLiteral("1,1,10.00"));
        ASSERT_TRUE(emite()) << gerador_->mensagem.toStdString();
        const QStringList vendidos = comandosDe(QStringLiteral("VendeItem"));
        ASSERT_EQ(vendidos.size(), 1);
        // Field 3 of the command is the rate; the rest starts with quantity and unit price. The
        // sale stores 2 units and a total of 10.00, from which the 5.00 is derived.
        EXPECT_EQ(vendidos[0].section(QLatin1Char('|'), 3, 3), QString::fromLatin1(c.aliquota));
        EXPECT_EQ(vendidos[0].section(QLatin1Char('|'), 4), QStringLiteral("2.000|5.00|0.00|UN|$|D|-1"));
        // The printer's rate table is searched only for a numeric rate; FF, II and NN go through
        // without a lookup.
        EXPECT_EQ(comandosDe(QStringLiteral("AchaICMSAliquota")).size(), c.conferida ? 1 : 0);
        gerador_.reset();
    }
}

TEST_F(GerarEcfBanco, AliquotasEFormasQueOECFNaoTemImpedemAImpressao)
{
    // The faulty products stand around product 1, which needs no rate. The message lists both in
    // item order, so the check goes on after the first missing rate.
    criaVenda(QStringLiteral("3, 1, 5.00;1, 1, 3.00;4, 1, 2.00"), QStringLiteral("1,1,10.00"));
    EXPECT_FALSE(emite());
    EXPECT_EQ(gerador_->mensagem, u("Aliquota 25,00 do produto SUCO não encontrada no ECF!\r\n"
                                    "Aliquota 7,00 do produto BOLO não encontrada no ECF!"));
    // The refusal comes before the coupon is opened, so nothing has to be cancelled on the printer
    // and the sale gets no number.
    EXPECT_TRUE(comandosDe(QStringLiteral("AbreCupom")).isEmpty());
    EXPECT_TRUE(test::nulo(QStringLiteral("select numero_cupom from venda where ven_001 = 5")));

    // Moving every item to product 2, whose 18 % the printer has, lets the emission pass the rate
    // check and reach the payment forms.
    test::execSql(QStringLiteral("update vendaitem set mat_001 = 2; update encerravendaitem set id_formapgto = 3"));
    EXPECT_FALSE(emite());
    EXPECT_EQ(gerador_->mensagem, u("Índice 9 da forma de pagamento VALE não encontrada no ECF!"));
    EXPECT_TRUE(comandosDe(QStringLiteral("AbreCupom")).isEmpty());

    // two-digit indices
    GravaBooelanConfig(QStringLiteral("CKECFINDICEFORMAPAGDUASCASAS"), true, settings::caminhoConfiguracaoTerminal());
    EXPECT_FALSE(emite());
    EXPECT_EQ(gerador_->mensagem, u("Índice 09 da forma de pagamento VALE não encontrada no ECF!"));
}

TEST_F(GerarEcfBanco, DescontoEAcrescimoSeCompensamNoSubtotal)
{
    // The two adjustments become one net value: 4.00 - 10.00 = -6.00, negative for a discount. The
    // payment matches it, 50.00 - 6.00 = 44.00.
    criaVenda(QStringLiteral("2, 1, 50.00"), QStringLiteral("1,1,44.00"), 10.00, 4.00);
    ASSERT_TRUE(emite()) << gerador_->mensagem.toStdString();
    // The two developer texts go to different commands: the second with the subtotal, the first
    // with the closing of the coupon.
    EXPECT_EQ(comandosDe(QStringLiteral("SubtotalizaCupom")), QStringList{QStringLiteral("SubtotalizaCupom|-6.00|Quorvix")});
    EXPECT_EQ(comandosDe(QStringLiteral("FechaCupom")), QStringList{QStringLiteral("FechaCupom|Obrigado")});
    EXPECT_TRUE(ecf_->rodape.imposto.modoCompacto);
    EXPECT_EQ(ecf_->rodape.imposto.fonte, QStringLiteral("IBPT/FECOMERCIO (sPf1J7)"));
}

// The manager and the timings chosen on the settings form's TEF page are the ones the
// coupon gives the card component: one key per setting, written by the confirm.
TEST_F(GerarEcfBanco, OGerenciadorEscolhidoNaPaginaTEFChegaAoCupom)
{
    test::execSql(QStringLiteral("update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 100 "
                                 "where emp_001 = 1"));
    qvx::test::papelUsuarioLogado(true, RecProj.isUsuarioAdmin);
    RecProj.iEmp = 1;
    {
        // The form lives only in this block, so the coupon below can get the choices only from
        // what the confirm saved.
        std::unique_ptr<configuracao::TfrmConfiguracao> frm(configuracao::TfrmConfiguracao::Create(nullptr, -1));
        ASSERT_TRUE(frm);
        frm->show();
        auto* gp = test::controle<QComboBox>(*frm, "CBTEFGP");
        auto* sts = test::controle<QSpinBox>(*frm, "EDTEFESPERASTS");
        auto* saque = test::controle<QCheckBox>(*frm, "CKTEFSUPORTASAQUE");
        // an empty settings file shows what the readers would take
        EXPECT_EQ(gp->currentText(), QStringLiteral("TEF Dial"));
        // No timing was written yet, so these are the defaults: 250 for the sleep and 7 for the
        // status wait.
        EXPECT_EQ(test::controle<QSpinBox>(*frm, "EDTEFESPERASLEEP")->value(), 250);
        EXPECT_EQ(sts->value(), 7);
        EXPECT_TRUE(saque->isChecked());
        EXPECT_TRUE(test::controle<QCheckBox>(*frm, "CKTEFSUPORTADESCONTO")->isChecked());

        // The position in the list is the stored value: index 4 is the manager seen below as
        // gpCliSiTef and as "Inicializar|4".
        gp->setCurrentIndex(4);
        sts->setValue(9);
        saque->setChecked(false);
        // The answer is queued before the click, because the confirm asks its question while the
        // click is being handled.
        prompt->answer(PromptAnswer::Sim);
        frm->btConfirmar->click();
        ASSERT_EQ(frm->result(), QDialog::Accepted) << prompt->texts().join(QLatin1Char('|')).toStdString();
    }
    qvx::test::papelUsuarioLogado(false, RecProj.isUsuarioAdmin);

    // Form 2 is the card form, so this sale needs the card component.
    criaVenda(QStringLiteral("2, 1, 50.00"), QStringLiteral("1,2,50.00"));
    ASSERT_TRUE(emite()) << gerador_->mensagem.toStdString();
    EXPECT_EQ(tef_->GPAtual(), ecf::GerenciadorTEF::gpCliSiTef);
    EXPECT_TRUE(tef_->chamadas.contains(QStringLiteral("Inicializar|4")));
    // Changed settings arrive with their new values, 9 and no withdrawal, while the untouched ones
    // keep their defaults, 250 and discount allowed. A setting written under another's key would
    // show here.
    EXPECT_EQ(tef_->EsperaSTS, 9);
    EXPECT_EQ(tef_->EsperaSleep, 250);
    EXPECT_FALSE(tef_->SuportaSaque);
    EXPECT_TRUE(tef_->SuportaDesconto);
}

TEST_F(GerarEcfBanco, DinheiroAntesDoCartaoEATransacaoConfirmadaNaSuaLinha)
{
    // the card line comes first in the closing
    criaVenda(QStringLiteral("2, 1, 50.00"), QStringLiteral("1,2,30.00;2,1,20.00"));
    GravaIntegerConfig(QStringLiteral("CBTEFGP"), 4, settings::caminhoConfiguracaoTerminal());
    ASSERT_TRUE(emite()) << gerador_->mensagem.toStdString();
    EXPECT_EQ(tef_->GPAtual(), ecf::GerenciadorTEF::gpCliSiTef);
    EXPECT_TRUE(tef_->chamadas.contains(QStringLiteral("Inicializar|4")));

    const QStringList pagamentos = comandosDe(QStringLiteral("EfetuaPagamento"));
    EXPECT_EQ(pagamentos, (QStringList{QStringLiteral("EfetuaPagamento|1|20.00"), QStringLiteral("EfetuaPagamento|2|30.00")}));
    EXPECT_TRUE(tef_->chamadas.contains(QStringLiteral("CRT|30.00|2|101|0")));
    // Positions in the list of names are compared with positions in the list of full commands, so
    // both must run in parallel. The coupon has to close after its last payment and before the
    // linked card receipt opens.
    const int fecha = ecf_->nomesComandos().indexOf(QStringLiteral("FechaCupom"));
    EXPECT_GT(fecha, ecf_->comandos.indexOf(QStringLiteral("EfetuaPagamento|2|30.00")));
    EXPECT_LT(fecha, ecf_->comandos.indexOf(QStringLiteral("AbreCupomVinculado|101|2|30.00")));

    EXPECT_EQ(test::texto(QStringLiteral("select tef_transacao || '/' || tef_confirmacao || '/' || tef_rede || '/' ||"
                                         " tef_campo_11 from encerravendaitem where ite_001 = 1")),
              QStringLiteral("0001230/CRT ID: 1/REDE/10"));
    // coalesce is null only when all four columns are, so no part of the card data may reach the
    // cash line.
    EXPECT_TRUE(test::nulo(QStringLiteral("select coalesce(tef_transacao, tef_confirmacao, tef_rede, tef_campo_11)"
                                          " from encerravendaitem where ite_001 = 2")));
    EXPECT_EQ(test::texto(QStringLiteral("select numero_cupom || '/' || tipofiscal || '/' || ven_038 from venda"
                                         " where ven_001 = 5")),
              QStringLiteral("101/ECF/101"));
    EXPECT_FALSE(test::nulo(QStringLiteral("select ven_037 from venda where ven_001 = 5")));
    EXPECT_EQ(gerador_->numero_cupom, 101);
    EXPECT_TRUE(gerador_->FQvxTef.log.contains(QStringLiteral("Confirmado: CRT ID: 1")));
}

TEST_F(GerarEcfBanco, TransacaoRecusadaCancelaOCupom)
{
    criaVenda(QStringLiteral("2, 1, 50.00"), QStringLiteral("1,1,20.00;2,2,30.00"));
    preparaEcf = [](EcfVirtual&) {};
    // Built by hand instead of through emite, because tef_ exists only after the constructor and
    // the refusal must be set before Emitir.
    gerador_ = std::make_unique<GerarECF>();
    tef_->recusarCRT = true;
    EXPECT_FALSE(gerador_->Emitir(5, 1));
    EXPECT_TRUE(gerador_->mensagem.startsWith(u("Erro : Operação TEF cancelada!\r\nStatus do ECF: ")))
        << gerador_->mensagem.toStdString();
    // Both sides are undone: the pending card transactions and the open coupon. The printer ends
    // free and the sale without a number, so the sale can be issued again.
    EXPECT_TRUE(tef_->chamadas.contains(QStringLiteral("CancelarTransacoesPendentes")));
    EXPECT_EQ(comandosDe(QStringLiteral("CancelaCupom")).size(), 1);
    EXPECT_EQ(ecf_->estado, ecf::EstadoECF::estLivre);
    EXPECT_TRUE(test::nulo(QStringLiteral("select numero_cupom from venda where ven_001 = 5")));
}

TEST_F(GerarEcfBanco, MensagensEEsperaDoGerenciador)
{
    GerarECF gerador;
    ecf::TQvxTEFD& tef = *gerador.FQvxTef;
    // The question about other payment forms is answered No by the handler itself. The empty
    // prompt list proves that the user was not asked, while the reprint question below does reach
    // the prompt.
    EXPECT_EQ(tef.OnExibeMsg(ecf::OperacaoMensagem::opmYesNo, ecf::kPerguntaOutrasFormasPagamento), PromptAnswer::Nao);
    EXPECT_TRUE(prompt->calls().isEmpty());
    prompt->answer(PromptAnswer::Sim);
    EXPECT_EQ(tef.OnExibeMsg(ecf::OperacaoMensagem::opmYesNo, QStringLiteral("Reimprimir?")), PromptAnswer::Sim);
    tef.OnExibeMsg(ecf::OperacaoMensagem::opmOK, QStringLiteral("Aprovada"));
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_EQ(prompt->calls()[1].icon, PromptIcon::Informacao);
    EXPECT_EQ(prompt->calls()[1].title, u("Atenção"));

    tef.OnExibeMsg(ecf::OperacaoMensagem::opmExibirMsgCliente, QStringLiteral("INSIRA O CARTAO"));
    EXPECT_EQ(gerador.FQvxTef.log_cliente, QStringList{QStringLiteral("Mensagem: INSIRA O CARTAO")});
    tef.OnExibeMsg(ecf::OperacaoMensagem::opmDestaqueVia, QStringLiteral("DESTAQUE"));
    const QStringList& operador = gerador.FQvxTef.log_operador;
    // 3 s / 200 ms = 15 refreshes plus the first text gives 16 entries. The countdown starts at 3
    // and ends at 0.
    ASSERT_EQ(operador.size(), 16);  // the text, then every 200 ms for 3 s
    EXPECT_EQ(operador.first(), QStringLiteral("Mensagem: DESTAQUE"));
    EXPECT_EQ(operador[1], QStringLiteral("Mensagem: DESTAQUE 3"));
    EXPECT_EQ(operador.last(), QStringLiteral("Mensagem: DESTAQUE 0"));

    // Starts as true so that the check below proves the handler writes false, and does not merely
    // leave the value alone.
    bool interromper = true;
    tef.OnAguardaResp(QStringLiteral("intpos.sts"), 5, interromper);
    EXPECT_EQ(gerador.FQvxTef.msg_status, QStringLiteral("Aguardando: intpos.sts 5"));
    EXPECT_FALSE(interromper);
    tef.SetGPAtual(ecf::GerenciadorTEF::gpCliSiTef);
    // With this manager, state 23 shows the cancel hint, and interromper stays false although
    // b_cancelado was set before the call.
    gerador.FQvxTef.b_cancelado = true;
    tef.OnAguardaResp(QStringLiteral("23"), 0, interromper);
    EXPECT_EQ(gerador.FQvxTef.msg_status, QStringLiteral("Tecle \"ESC\" para cancelar."));
    EXPECT_FALSE(interromper);

    // a transaction cancelled with a report open closes the report
    ecf_->estado = ecf::EstadoECF::estRelatorio;
    tef.OnAntesCancelarTransacao();
    EXPECT_EQ(comandosDe(QStringLiteral("FechaRelatorio")).size(), 1);
}

TEST_F(GerarEcfBanco, ErroDaImpressoraCancelaOCupomAbertoEDizOEstado)
{
    criaVenda(QStringLiteral("2, 1, 50.00"), QStringLiteral("1,1,50.00"));
    // Fails at the first item, when the coupon is already open; that is why a cancel is expected
    // here and not in the checks made before opening.
    preparaEcf = [](EcfVirtual& e) { e.falharEm = QStringLiteral("VendeItem"); };
    EXPECT_FALSE(emite());
    // The state in the message is the one at the time of the error: it says Venda, while after a
    // cancel the printer would be free.
    EXPECT_EQ(gerador_->mensagem, QStringLiteral("Erro : Falha simulada em VendeItem\r\nStatus do ECF: Venda"));
    EXPECT_EQ(comandosDe(QStringLiteral("CancelaCupom")).size(), 1);
}

TEST_F(GerarEcfBanco, ConsumidorSoComCpfOuCnpj)
{
    test::execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cep_004, cli_008, cep_003, cidade_desc, uf)"
                                 " values (3, 1, 'MARIA', 'RUA A', '10', 'CENTRO', 'SAO PAULO', 'SP')"));
    criaVenda(QStringLiteral("2, 1, 10.00"), QStringLiteral("1,1,10.00"));
    // The sale now has a customer, but no CPF or CNPJ in the customer's row or in the closing, so
    // the coupon opens with all three consumer fields empty.
    test::execSql(QStringLiteral("update venda set cli_001 = 3"));
    ASSERT_TRUE(emite());
    EXPECT_EQ(comandosDe(QStringLiteral("AbreCupom")), QStringList{QStringLiteral("AbreCupom|||")});

    // The first emission recorded its coupon on the sale; clearing it returns the sale to the
    // state before printing. The CPF comes from the closing, the name and address from the
    // customer.
    test::execSql(QStringLiteral("update venda set numero_cupom = null, tipofiscal = null;"
                                 "update encerravenda set ven_cpfconsum = '12345678909'"));
    ASSERT_TRUE(emite());
    EXPECT_EQ(comandosDe(QStringLiteral("AbreCupom")),
              QStringList{QStringLiteral("AbreCupom|12345678909|MARIA|RUA A 10, CENTRO, SAO PAULO, SP")});
}

TEST_F(GerarEcfBanco, CooQueNaoPodeSerGravadoEMostradoERegistradoEOCupomVale)
{
    criaVenda(QStringLiteral("2, 1, 10.00"), QStringLiteral("1,1,10.00"));
    test::execSql(QStringLiteral(
        "create function recusa_cupom() returns trigger language plpgsql as $$ begin"
        "  raise exception 'venda bloqueada'; end $$;"
        "create trigger recusa_cupom before update of numero_cupom on venda for each row execute function recusa_cupom()"));
    // The paper coupon cannot be taken back, so the result stays true although the update failed.
    // EXPECT and not ASSERT: a return here would skip the drop below and leave the trigger in the
    // database.
    EXPECT_TRUE(emite());
    test::execSql(QStringLiteral("drop trigger recusa_cupom on venda; drop function recusa_cupom()"));
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_TRUE(prompt->calls()[0].text.startsWith(
        u("O cupom fiscal COO 101 foi impresso, mas não foi possível registrá-lo na venda 5.")));
    // The log is the lasting trace of the number when the sale has none, so it must contain the
    // COO. The folder belongs to the temporary terminal, so exactly one file is expected.
    const QStringList logs = QDir(terminal.path(QStringLiteral("Log/ECF"))).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(test::readFile(terminal.path(QStringLiteral("Log/ECF/")) + logs[0]))
                    .contains(QStringLiteral("COO 101")));
}

TEST_F(GerarEcfBanco, CancelaSoOUltimoCupomDoECF)
{
    criaVenda(QStringLiteral("2, 1, 10.00"), QStringLiteral("1,1,10.00"));
    // A new virtual printer has 100 as its last coupon, since the first it issues is 101. The 99
    // is therefore an older coupon.
    test::execSql(QStringLiteral("update venda set numero_cupom = 99, tipofiscal = 'ECF'"));
    GerarECF gerador;
    EXPECT_FALSE(gerador.Cancelar(5, 1));
    EXPECT_EQ(gerador.mensagem, u("Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom "
                                  "emitido, porém, esta venda não foi o último movimento no ECF."));
    EXPECT_TRUE(comandosDe(QStringLiteral("CancelaCupom")).isEmpty());
    EXPECT_TRUE(test::nulo(QStringLiteral("select ven_034 from venda where ven_001 = 5")));

    // a sale without a coupon and a COO that cannot be read do not match
    test::execSql(QStringLiteral("update venda set numero_cupom = null"));
    // Both sides are now unknown: no number on the sale and a failed read from the printer. Two
    // missing values must not count as equal, or the cancel would hit another sale's coupon.
    ecf_->falharEm = QStringLiteral("NumCupom");
    EXPECT_FALSE(gerador.Cancelar(5, 1));
    EXPECT_TRUE(comandosDe(QStringLiteral("CancelaCupom")).isEmpty());

    ecf_->falharEm.clear();
    // With the sale's number equal to the printer's last one the same generator cancels, and
    // ven_034, empty until now, receives 100.
    test::execSql(QStringLiteral("update venda set numero_cupom = 100"));
    EXPECT_TRUE(gerador.Cancelar(5, 1));
    EXPECT_EQ(comandosDe(QStringLiteral("CancelaCupom")).size(), 1);
    EXPECT_EQ(test::texto(QStringLiteral("select ven_034 from venda where ven_001 = 5")), QStringLiteral("100"));
}

TEST_F(GerarEcfBanco, ImpressoraQueNaoAtivaOuSemDriverImpedeACriacao)
{
    preparaEcf = [](EcfVirtual& e) { e.falharEm = QStringLiteral("Ativar"); };
    // An activation failure leaves the constructor as an exception, so no generator exists that
    // could be used with a dead printer.
    EXPECT_THROW(GerarECF(), std::exception);

    ecf::RegistraDriverECF({});
    // A try block, because the text of the exception is checked and EXPECT_THROW looks only at its
    // type. The failure inside is reached only if the constructor did not throw.
    try {
        GerarECF gerador;
        ADD_FAILURE() << "created without a driver";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), ecf::kMensagemSemDriverECF);
    }
}

TEST_F(GerarEcfBanco, RotaEcfDosFechamentosNaoImprimeDuasVezes)
{
    RegistraEmissorECF();
    criaVenda(QStringLiteral("2, 1, 10.00"), QStringLiteral("1,1,10.00"));
    std::unique_ptr<EmissorFiscal> emissor = CriaEmissorFiscal(kRotaEcf);
    ASSERT_TRUE(emissor);
    // The state is read from the sale: none before the first call, authorised once the coupon is
    // recorded. That record is what stops the second printing.
    EXPECT_EQ(emissor->Estado(5, 1), EstadoEmissao::Nenhuma);
    EXPECT_TRUE(emissor->Autorizar(5, 1, false));
    EXPECT_EQ(emissor->Estado(5, 1), EstadoEmissao::Autorizada);
    // Clearing the pointer turns it into a marker, because the factory would set it again for a
    // new printer. The second call must return true without one.
    ecf_ = nullptr;
    EXPECT_TRUE(emissor->Autorizar(5, 1, false));
    EXPECT_EQ(ecf_, nullptr);  // no printer was made for the second call
}

}  // namespace
}  // namespace qvx::issuing
