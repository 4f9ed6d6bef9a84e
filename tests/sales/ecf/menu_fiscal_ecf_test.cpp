// The ECF fiscal menu: set up from the terminal's settings, each command between the
// printer's activation and its release (after an error too), the Z question, and the card
// manager's administrative menu with its requests to the printer and its messages.

#include <QDateEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ecf/espera.h"
#include "platform/environment.h"
#include "sales/ecf/frm_pdv_menu_fiscal_ecf.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "sales/ecf/telas_ecf.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/ecf_virtual.h"
#include "support/scripted_prompt.h"
#include "support/simulador_tef.h"
#include "support/temp_terminal.h"

namespace qvx::ecf {
namespace {

using test::EcfVirtual;
using test::SimuladorTEF;

// Message literals with accents pass through here as UTF-8, so that they compare equal to the text
// the form hands to the prompt.
QString u(const char* texto) { return QString::fromUtf8(texto); }

// Runs the real form against a virtual printer and a simulated TEF manager. Both are built by
// factories registered in SetUp, and the form is built only when a test first asks for it, which
// leaves room to write terminal settings beforehand.
class MenuFiscalEcf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory gives the object away and keeps only a raw pointer, so a test can script and
        // inspect the very printer that the form is using. The TEF factory below does the same.
        RegistraDriverECF([this] {
            auto e = std::make_unique<EcfVirtual>();
            ecf_ = e.get();
            return e;
        });
        RegistraDriverTEFD([this] {
            auto t = std::make_unique<SimuladorTEF>();
            tef_ = t.get();
            return t;
        });
        // Expected dates derive from this fixed moment: the fiscal-memory range starts on
        // 01/12/2026, the first of its month, and ends on 16/12/2026.
        agora_ = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
        environment::setClock([this] { return agora_; });
        // A wait moves the fake clock forward instead of sleeping. Code that waits until a time
        // limit therefore ends without real delay and after an exact number of steps.
        SetEspera([this](int ms) { agora_ = agora_.addMSecs(ms); });
        // Comes back as the last field of the recorded subtotal and closing commands, such as
        // "FechaNaoFiscal|Quorvix - sistema".
        RecProj.sInfoDevSistema1 = QStringLiteral("Quorvix - sistema");
    }
    void TearDown() override
    {
        // The form is destroyed while the drivers, the wait and the clock are still in place. The
        // hooks capture this fixture, so they are all cleared before it goes away.
        frm_.reset();
        RegistraDriverECF({});
        RegistraDriverTEFD({});
        SetEspera({});
        environment::resetClock();
    }
    TfrmPDVMenuFiscalECF& frm()
    {
        // Built once per test and then reused. Tests that depend on terminal settings write them
        // before the first call, directly or through ecf() and tef().
        if (!frm_)
            frm_ = std::make_unique<TfrmPDVMenuFiscalECF>();
        return *frm_;
    }
    // The window's printer and manager: the window is made on first use.
    EcfVirtual& ecf()
    {
        // Creating the form is what runs the printer factory and fills ecf_. Without this call, a
        // test that touches the printer first would dereference null.
        frm();
        return *ecf_;
    }
    SimuladorTEF& tef()
    {
        frm();
        return *tef_;
    }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    QDateTime agora_;
    // These two pointers own nothing: they are null until the form is built and dangle once frm_
    // is reset.
    EcfVirtual* ecf_ = nullptr;
    SimuladorTEF* tef_ = nullptr;
    std::unique_ptr<TfrmPDVMenuFiscalECF> frm_;
};

TEST_F(MenuFiscalEcf, ConfiguraAImpressoraEOGerenciadorPelasConfiguracoesDoTerminal)
{
    // The settings go to the terminal's configuration file while no form exists yet, so the form
    // built below is configured from them.
    const QString cfg = settings::caminhoConfiguracaoTerminal();
    GravaStringConfig(QStringLiteral("CBECFPORTA"), QStringLiteral("/dev/ttyS3"), cfg);
    GravaIntegerConfig(QStringLiteral("CBECFMODELO"), 2, cfg);
    GravaBooelanConfig(QStringLiteral("CKECFBLOQUEIAMOUSETECLADO"), true, cfg);
    GravaIntegerConfig(QStringLiteral("EDECFTIMEOUT"), 4, cfg);
    GravaStringConfig(QStringLiteral("EDECFMSGAGUARDE"), QStringLiteral("Aguarde..."), cfg);
    GravaIntegerConfig(QStringLiteral("CBTEFGP"), 4, cfg);
    GravaIntegerConfig(QStringLiteral("EDTEFESPERASTS"), 9, cfg);

    frm();
    EXPECT_EQ(ecf().Porta, QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(ecf().Modelo, 2);
    EXPECT_TRUE(ecf().BloqueiaMouseTeclado);
    // No setting written above covers this one. The same holds for the manager's flags, the 250 of
    // EsperaSleep and the zero ValorMaxSaque below.
    EXPECT_FALSE(ecf().ReTentar);
    EXPECT_EQ(ecf().TimeOut, 4);
    EXPECT_EQ(ecf().MsgAguarde, QStringLiteral("Aguarde..."));
    // The stored CBTEFGP number selects the manager: the 4 written above must arrive as
    // gpCliSiTef.
    EXPECT_EQ(frm().tipo_tef, GerenciadorTEF::gpCliSiTef);
    EXPECT_TRUE(tef().MultiplosCartoes && tef().AutoAtivarGP && tef().ChqEmGerencial);
    EXPECT_FALSE(tef().AutoEfetuarPagamento);
    EXPECT_EQ(tef().EsperaSleep, 250);
    EXPECT_EQ(tef().EsperaSTS, 9);
    EXPECT_EQ(tef().ValorMaxSaque, 0.0);
    // the fields of the fiscal-memory range
    EXPECT_TRUE(frm().rbIntervaloData->isChecked());
    EXPECT_EQ(frm().edDataDe->date(), QDate(2026, 12, 1));
    EXPECT_EQ(frm().edDataAte->date(), QDate(2026, 12, 16));
    EXPECT_EQ(frm().edCOODe->value(), 1);
    EXPECT_EQ(frm().edCOOAte->value(), 1);
}

TEST_F(MenuFiscalEcf, CadaComandoEntreAtivarEDesativarMesmoDepoisDeUmErro)
{
    frm().btLeituraXClick();
    EXPECT_EQ(ecf().nomesComandos(),
              (QStringList{QStringLiteral("Ativar"), QStringLiteral("LeituraX"), QStringLiteral("Desativar")}));
    EXPECT_TRUE(prompt->calls().isEmpty());

    // Emptied so that the second sequence is compared alone, without the three commands of the X
    // reading.
    ecf().comandos.clear();
    // The simulated failure is chosen by command name. The failing command still enters the
    // record, which is why it appears between Ativar and Desativar below.
    ecf().falharEm = QStringLiteral("LMFC_Impressao");
    frm().btLeituraMFClick();
    EXPECT_EQ(ecf().nomesComandos(),
              (QStringList{QStringLiteral("Ativar"), QStringLiteral("LMFC_Impressao"), QStringLiteral("Desativar")}));
    ASSERT_EQ(prompt->calls().size(), 1);
    // The text is a fixed heading, a line break and then the message of the error raised by the
    // printer.
    EXPECT_EQ(prompt->calls()[0].text, u("Erro ao completar o procedimento:\r\nFalha simulada em LMFC_Impressao"));
    EXPECT_EQ(prompt->calls()[0].title, u("Atenção"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);
    EXPECT_FALSE(ecf().Ativo());
}

TEST_F(MenuFiscalEcf, LeiturasDaMemoriaFiscalPorDatasOuPorCOO)
{
    frm().btLeituraMFClick();
    // The first reading used the date range, which is selected by default. From here the COO range
    // counts, so dates are tried with LMFC and COO numbers with LMFS.
    frm().rbIntervaloCOO->setChecked(true);
    frm().edCOODe->setValue(10);
    frm().edCOOAte->setValue(25);
    frm().btLeituraMFSClick();
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("LMFC_Impressao|01/12/2026-16/12/2026")));
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("LMFS_Impressao|COO 10-25")));
}

TEST_F(MenuFiscalEcf, ReducaoZDevidaRodaSemPerguntaENaoDevidaSoComSim)
{
    ecf().reducaoZPendente = true;
    frm().btReducaoZClick();
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_TRUE(ecf().nomesComandos().contains(QStringLiteral("ReducaoZ")));

    // Nothing here resets reducaoZPendente, so the question expected next also depends on the
    // first reduction having left it cleared.
    ecf().comandos.clear();
    prompt->answer(PromptAnswer::Nao);
    frm().btReducaoZClick();
    EXPECT_EQ(prompt->texts(), QStringList{u("A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a "
                                             "geração da Redução Z?")});
    // Answering No still activates and releases the printer; only the ReducaoZ command is missing
    // between the two.
    EXPECT_EQ(ecf().nomesComandos(), (QStringList{QStringLiteral("Ativar"), QStringLiteral("Desativar")}));
}

TEST_F(MenuFiscalEcf, AdministrativoTefInicializaOGerenciadorEAtendeSeusPedidos)
{
    QStringList estados;
    QList<int> retornos;
    // The script runs inside the simulator's ADM and calls the callbacks as a real manager would.
    // It captures locals by reference, so it must not run after this test's body ends.
    tef().roteiroADM = [&](SimuladorTEF& t) {
        estados << t.OnInfoECF(InfoECF::ineEstadoECF);
        retornos << t.OnComandaECF(OperacaoECF::opeAbreGerencial);
        estados << t.OnInfoECF(InfoECF::ineEstadoECF);
        // The two lines are sent as one print request and recorded as a single command, joined by
        // a line break: "L1\nL2".
        retornos << t.OnComandaECFImprimeVia(TipoRelatorioTEF::trGerencial, 1, {QStringLiteral("L1"), QStringLiteral("L2")});
        retornos << t.OnComandaECF(OperacaoECF::opeFechaGerencial);
        // One request gives two printer commands: PulaLinhas with 7, then CortaPapel.
        retornos << t.OnComandaECF(OperacaoECF::opePulaLinhas);
        EXPECT_EQ(t.OnInfoECF(InfoECF::ineTotalAPagar), QStringLiteral("0"));
        // answered No without asking
        EXPECT_EQ(t.OnExibeMsg(OperacaoMensagem::opmYesNo,
                               u("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")),
                  PromptAnswer::Nao);
    };
    frm().btTEFClick();

    EXPECT_EQ(tef().chamadas, (QStringList{QStringLiteral("Inicializar|1"), QStringLiteral("ADM|1")}));
    // The state is "L" before the management report is opened and "R" while it is open. These
    // queries add nothing to the list of printer commands checked below.
    EXPECT_EQ(estados, (QStringList{QStringLiteral("L"), QStringLiteral("R")}));
    EXPECT_EQ(retornos, (QList<int>{1, 1, 1, 1}));
    EXPECT_EQ(ecf().nomesComandos(),
              (QStringList{QStringLiteral("Ativar"), QStringLiteral("AbreRelatorioGerencial"),
                           QStringLiteral("LinhaRelatorioGerencial"), QStringLiteral("FechaRelatorio"),
                           QStringLiteral("PulaLinhas"), QStringLiteral("CortaPapel"), QStringLiteral("Desativar")}));
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("LinhaRelatorioGerencial|L1\nL2")));
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("PulaLinhas|7")));
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_TRUE(frm().log_tef.contains(QStringLiteral("ComandaECF: opeAbreGerencial")));

    // started already: only the menu
    tef().chamadas.clear();
    // An empty script keeps the second round free of printer requests, so only the manager's own
    // calls are compared.
    tef().roteiroADM = {};
    frm().btTEFClick();
    EXPECT_EQ(tef().chamadas, QStringList{QStringLiteral("ADM|1")});
}

TEST_F(MenuFiscalEcf, ComandoQueAImpressoraRecusaRespondeZeroEAImpressoraELiberada)
{
    ecf().falharEm = QStringLiteral("AbreRelatorioGerencial");
    // Starts at -1 so that a callback that never ran can't pass for the expected 0.
    int retorno = -1;
    tef().roteiroADM = [&](SimuladorTEF& t) { retorno = t.OnComandaECF(OperacaoECF::opeAbreGerencial); };
    frm().btTEFClick();
    EXPECT_EQ(retorno, 0);
    EXPECT_FALSE(ecf().Ativo());

    tef().falharEm = QStringLiteral("ADM");
    tef().roteiroADM = {};
    frm().btTEFClick();
    // The list holds just this one message, so the refused command of the first round was answered
    // to the manager without a prompt, while a failure of ADM itself reaches the user.
    EXPECT_EQ(prompt->texts(), QStringList{u("Erro ao completar o procedimento:\r\nFalha simulada em ADM")});
    EXPECT_FALSE(ecf().Ativo());
}

TEST_F(MenuFiscalEcf, ComandosDoCupomUsamAVarianteNaoFiscalNoEstadoNaoFiscal)
{
    tef().roteiroADM = [&](SimuladorTEF& t) {
        t.OnComandaECF(OperacaoECF::opeSubTotalizaCupom);
        // The state changes in the middle of the script, so the same opeSubTotalizaCupom request
        // is recorded first as SubtotalizaCupom and then as SubtotalizaNaoFiscal.
        ecf().estado = EstadoECF::estNaoFiscal;
        t.OnComandaECF(OperacaoECF::opeSubTotalizaCupom);
        // This request carries its own value and is recorded as "-2.50", whereas the plain
        // subtotal requests are recorded with "0.00".
        t.OnComandaECFSubtotaliza(-2.5);
        t.OnComandaECF(OperacaoECF::opeFechaCupom);
    };
    frm().btTEFClick();
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("SubtotalizaCupom|0.00|Quorvix - sistema")));
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("SubtotalizaNaoFiscal|0.00|Quorvix - sistema")));
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("FechaNaoFiscal|Quorvix - sistema")));
    EXPECT_TRUE(ecf().comandos.contains(QStringLiteral("SubtotalizaNaoFiscal|-2.50|Quorvix - sistema")));
}

TEST_F(MenuFiscalEcf, DestaqueDaViaReapareceAte3SegundosDepoisDoPrimeiroFechamento)
{
    // Only the yes/no question needs a queued answer; its Sim must come back unchanged through
    // OnExibeMsg.
    prompt->answer(PromptAnswer::Sim);
    tef().roteiroADM = [&](SimuladorTEF& t) {
        EXPECT_EQ(t.OnExibeMsg(OperacaoMensagem::opmYesNo, QStringLiteral("Imprimir segunda via?")), PromptAnswer::Sim);
        t.OnExibeMsg(OperacaoMensagem::opmDestaqueVia, QStringLiteral("Destaque a 1a via"));
    };
    frm().btTEFClick();
    const QList<test::PromptCall>& chamadas = prompt->calls();
    // Stops here if the box never reappeared, before the entries are read by index.
    ASSERT_GE(chamadas.size(), 3);
    EXPECT_EQ(chamadas[0].kind, test::PromptCall::Kind::Question);
    // every 200 ms for 3 s after the first box: 15 more boxes
    EXPECT_EQ(chamadas.size(), 1 + 1 + 15);
    for (int i = 1; i < chamadas.size(); ++i) {
        EXPECT_EQ(chamadas[i].text, QStringLiteral("Destaque a 1a via"));
        EXPECT_EQ(chamadas[i].title, u("Atenção"));
    }
}

TEST_F(MenuFiscalEcf, EstadoSemImpressoraRespondeRSoParaCliSiTefOuVeSPagueAindaNaoInicializados)
{
    GravaIntegerConfig(QStringLiteral("CBTEFGP"), static_cast<int>(GerenciadorTEF::gpCliSiTef),
                       settings::caminhoConfiguracaoTerminal());
    frm();
    // With activation failing, the form can't ask the printer for its state. The callbacks are
    // called directly and the menu is never opened, so the manager is still not initialized.
    ecf().falharEm = QStringLiteral("Ativar");
    EXPECT_EQ(tef().OnInfoECF(InfoECF::ineEstadoECF), QStringLiteral("R"));
    // The substitute answer covers the state query only; any failure while asking for the subtotal
    // goes on to the caller.
    EXPECT_THROW(tef().OnInfoECF(InfoECF::ineSubTotal), std::exception);

    // Changing just the manager type makes the query that was answered a moment ago throw.
    frm().tipo_tef = GerenciadorTEF::gpTefDial;
    EXPECT_THROW(tef().OnInfoECF(InfoECF::ineEstadoECF), std::exception);
}

TEST(MenuFiscalEcfTela, RegistradaParaOCtrlFDoPDV)
{
    // A registry of its own, so the result depends only on what registrarTelas adds to it.
    ScreenRegistry registro;
    registrarTelas(registro);
    EXPECT_TRUE(registro.isRegistered(QStringLiteral("TfrmPDVMenuFiscalECF")));
}

}  // namespace
}  // namespace qvx::ecf
