// Printing the receipt at a place, the text preview, the cash drawer and the question with
// sound, over a fake printer port behind the main window's printer component.
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/beep.h"
#include "shell/confirma.h"
#include "shell/modal_dialog.h"
#include "shell/printing/empresa_cupom_pos.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/printing/texto_cupom_pos.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/impressoes_ao_lado.h"
#include "support/fake_printer_port.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

// A counter sale small enough to check by eye: 2 units at 6.25 make the 12.50 that is also the
// sale total and the single payment. The accented description shows whether the code page is
// applied, and sale number 10 is what the default failure message names.
CupomPOS cupom()
{
    CupomPOS c;
    c.venda.tipo_venda = QStringLiteral("B");
    c.venda.nro_venda = QStringLiteral("10");
    c.venda.valor_total_venda = 12.5;
    c.itens = {{QStringLiteral("ÁGUA COM GÁS"), 6.25, 2, 12.5, {}}};
    c.pagamentos = {{QStringLiteral("DINHEIRO"), 12.5}};
    return c;
}

// The tests share the process-wide component QvxPosPrinter1(), so each one starts and ends with it
// inactive. Receipts are handed to a printing thread: a test waits with AguardaImpressoesAoLado()
// before it reads the log or the prompts that printing may have added.
class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Switched off before the fake port goes in, because a component left active by an earlier
        // test would still hold its old port and settings.
        QvxPosPrinter1().Desativar();
        log = test::useFakePort(QvxPosPrinter1());
    }
    void TearDown() override
    {
        // Runs while the fixture's members still exist, so the shared component lets go of its
        // port before the log and the temporary terminal are released.
        QvxPosPrinter1().Desativar();
        // An executor set by a test may capture that test's locals by reference; left in place, it
        // would reach dead variables at the next modal dialog.
        resetExecutorModal();
    }
    // Writes a complete profile for a place, with only the column count left to the test. Page
    // code 2 is loaded as pc850, the encoding the receipt test looks for. The file has to exist
    // before the print call, since a place without one is refused.
    void perfil(const QString& lugar, int colunas)
    {
        PerfilImpressora p;
        p.MODELO = 1;
        p.PORTA = QStringLiteral("COM1");
        p.COLUNAS = colunas;
        p.PAGINADECODIGO = 2;
        p.TRADUZIRTAGS = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(lugar), p);
    }

    // A fresh terminal folder for each test, so a place has no profile until the test writes one;
    // the missing-profile test depends on it.
    test::TempTerminal terminal;
    test::PromptScope prompt;
    std::shared_ptr<test::FakePrinterLog> log;
};

TEST_F(Printing, CopiesAreSeparateJobsEachWithItsCut)
{
    perfil(QStringLiteral("CAIXA"), 42);
    OpcoesCupomPOS o;
    // The profile was written for CAIXA and is asked for as "caixa": the place's name is put in
    // upper case when the path is made. True says that the receipt was handed over, not that it
    // was printed.
    EXPECT_TRUE(ImprimeCupomPOS(cupom(), o, QStringLiteral("caixa"), 2, false));
    ASSERT_TRUE(AguardaImpressoesAoLado());
    ASSERT_EQ(log->jobs.size(), 2);
    EXPECT_EQ(log->jobs[0], log->jobs[1]);
    // The expected text is built with the same 42 columns as the profile; another count would give
    // another layout and other bytes.
    const QString texto = MontaTextoCupomPOS(cupom(), o, AmbienteCupomPOS(), 42);
    // the place's profile on a component of the test's own: the receipt went on the printing thread's
    TQvxPosPrinter impressora;
    // Takes over the fake port's factory, so activating this second component opens no real port.
    impressora.SetFabricaPorta(QvxPosPrinter1().FabricaDePorta());
    ASSERT_TRUE(ConfiguraImpressoraPOS(impressora, QStringLiteral("CAIXA")));
    // Codificar gives the bytes without sending them, so the expected value adds no job to the
    // log.
    EXPECT_EQ(log->jobs[0], impressora.Codificar(texto));
    // 1d 56 00 is the ESC/POS full cut. It closes the job itself, so two copies come out as two
    // cut receipts and not as one long strip.
    EXPECT_TRUE(log->jobs[0].endsWith(QByteArray::fromHex("1d5600")));
    EXPECT_TRUE(log->jobs[0].contains(escpos::converterTexto(QStringLiteral("ÁGUA COM GÁS"), escpos::PosPaginaCodigo::pc850)));

    // Zero copies is answered with false and without a message. The wait that follows gives a job
    // sent by mistake time to arrive, so the count staying at 2 means something.
    EXPECT_FALSE(ImprimeCupomPOS(cupom(), o, QStringLiteral("CAIXA"), 0, false));
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(log->jobs.size(), 2);
    EXPECT_TRUE(prompt->calls().isEmpty());
}

// At 40 columns the text builder returns an empty text, and the print call turns that into false
// on the spot. Nothing has been handed over, so there is nothing to wait for.
TEST_F(Printing, ColumnCountWithoutLayoutPrintsNothing)
{
    perfil(QStringLiteral("CAIXA"), 40);
    EXPECT_FALSE(ImprimeCupomPOS(cupom(), {}, QStringLiteral("CAIXA"), 1, false));
    EXPECT_TRUE(log->jobs.isEmpty());
    EXPECT_TRUE(prompt->calls().isEmpty());
}

// Printing and preview treat a missing profile differently: printing ends in a message and no job,
// while the preview falls back to 48 columns so the receipt can still be read.
TEST_F(Printing, MissingProfilePrintsNothingButThePreviewWorks)
{
    // handed beside the window: the missing profile is told there, naming the receipt
    EXPECT_TRUE(ImprimeCupomPOS(cupom(), {}, QStringLiteral("CAIXA"), 1, false));
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_TRUE(log->jobs.isEmpty());
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n"
                                                      "Configuração do modo ESC/POS da impressora CAIXA não encontrada!"
                                                      "\r\n\r\nNão impresso na impressora CAIXA: Cupom da venda 10."));

    QString mostrado;
    // Starts at -1, a width no preview would report, so the later check also proves that the
    // dialog was really run.
    int colunas = -1;
    setExecutorModal([&](QDialog& d) {
        // A cast to a reference throws if some other dialog comes up, so a wrong dialog fails the
        // test instead of being read as the preview.
        auto& v = dynamic_cast<TfrmVisualizaRelatorioTexto&>(d);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Visualização do relatório"));
        colunas = v.Colunas();
        mostrado = v.findChild<QPlainTextEdit*>(QStringLiteral("mmVisualizacao"))->toPlainText();
        return int(QDialog::Rejected);
    });
    // The last argument asks for the preview. The executor closes it with Rejected, and the call
    // reports false because nothing was printed.
    EXPECT_FALSE(ImprimeCupomPOS(cupom(), {}, QStringLiteral("caixa"), 1, true));
    EXPECT_EQ(colunas, 48);
    EXPECT_TRUE(mostrado.contains(QString(48, QLatin1Char('-'))));
    EXPECT_TRUE(mostrado.contains(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA ***")));
    // The preview shows the text with its tags removed; a "<" left over would mean one got
    // through.
    EXPECT_FALSE(mostrado.contains(QLatin1Char('<')));
    EXPECT_TRUE(log->jobs.isEmpty());
}

TEST_F(Printing, PreviewPrintsTheTagTextOnceAndCloses)
{
    perfil(QStringLiteral("COZINHA"), 42);
    // One text, two results: on screen the bold tags vanish and the double rule becomes 42 "="
    // signs, while the printer must receive the tags themselves.
    TfrmVisualizaRelatorioTexto v(nullptr, QStringLiteral("cozinha"), QStringLiteral("<n>X</n></linha_dupla>"));
    EXPECT_EQ(v.Colunas(), 42);
    EXPECT_EQ(v.findChild<QPlainTextEdit*>(QStringLiteral("mmVisualizacao"))->toPlainText(),
              QStringLiteral("X") + QString(42, QLatin1Char('=')));
    v.show();
    v.findChild<QPushButton*>(QStringLiteral("btImprimir"))->click();
    ASSERT_TRUE(AguardaImpressoesAoLado());
    ASSERT_EQ(log->jobs.size(), 1);
    TQvxPosPrinter impressora;
    impressora.SetFabricaPorta(QvxPosPrinter1().FabricaDePorta());
    ASSERT_TRUE(ConfiguraImpressoraPOS(impressora, QStringLiteral("COZINHA")));
    // Compared with the encoding of the tag text. Printing what the memo shows would lose the bold
    // and send literal "=" characters.
    EXPECT_EQ(log->jobs[0], impressora.Codificar(QStringLiteral("<n>X</n></linha_dupla>")));
    EXPECT_FALSE(v.isVisible());
}

TEST_F(Printing, PreviewOfAProfileWithoutColumnsDrawsNoRule)
{
    // The file exists but holds only the model. That is not the missing-file case with its 48
    // columns: the count loads as 0, the rule has zero length, and "A", rule, "B" reads "AB".
    GravaIntegerConfig(QStringLiteral("MODELO"), 1, CaminhoPerfilImpressora(QStringLiteral("BAR")));
    TfrmVisualizaRelatorioTexto v(nullptr, QStringLiteral("BAR"), QStringLiteral("A</linha_simples>B"));
    EXPECT_EQ(v.Colunas(), 0);
    EXPECT_EQ(v.findChild<QPlainTextEdit*>(QStringLiteral("mmVisualizacao"))->toPlainText(), QStringLiteral("AB"));
}

// The drawer takes its model and port from the terminal's settings and not from a place's profile;
// none is written here.
TEST_F(Printing, DrawerUsesItsOwnModelAndPortAndEndsInactive)
{
    const QString cfg = settings::caminhoConfiguracaoTerminal();
    GravaIntegerConfig(QStringLiteral("CBMODELOIMPGAVETA"), 1, cfg);
    GravaStringConfig(QStringLiteral("CBPORTAIMPGAVETA"), QStringLiteral("COM4"), cfg);
    // With true the drawer is opened within the call, so the log can be read without waiting for
    // the printing thread.
    EXPECT_TRUE(AbrirGaveta(true));
    EXPECT_EQ(log->openedPorts, QStringList{QStringLiteral("COM4")});
    ASSERT_EQ(log->jobs.size(), 1);
    // 1b 70 is ESC p, the ESC/POS command that pulses the drawer.
    EXPECT_EQ(log->jobs[0].toHex(' '), QByteArray("1b 70 00 32 fa"));
    // The drawer went through the shared component, which has to be off again so that it does not
    // stay tied to the drawer's port.
    EXPECT_FALSE(QvxPosPrinter1().Ativo());
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Printing, DrawerFailureWarnsAndAbandonsOnlyWhenAsked)
{
    // No drawer settings: the text model, which drives no drawer.
    EXPECT_FALSE(AbrirGaveta(true));
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);
    EXPECT_TRUE(prompt->calls()[0].text.startsWith(
        QStringLiteral("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n")));

    const QString cfg = settings::caminhoConfiguracaoTerminal();
    GravaIntegerConfig(QStringLiteral("CBMODELOIMPGAVETA"), 1, cfg);
    GravaStringConfig(QStringLiteral("CBPORTAIMPGAVETA"), QStringLiteral("COM4"), cfg);
    // Now the settings are good and the port is what fails, so the message must carry the port's
    // own error after the fixed heading.
    log->refuseOpen = true;
    EXPECT_TRUE(AbrirGaveta(false)) << "handed beside the window; its failure is told when it comes";
    ASSERT_TRUE(AguardaImpressoesAoLado());
    // The count includes the message from the first half of the test, so the one under test is at
    // index 1.
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_TRUE(prompt->calls()[1].text.startsWith(
        QStringLiteral("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n")));
    EXPECT_TRUE(prompt->calls()[1].text.contains(QStringLiteral("Não foi possível abrir a porta \"COM4\": teste")))
        << prompt->calls()[1].text.toStdString();
    EXPECT_FALSE(QvxPosPrinter1().Ativo());
    EXPECT_TRUE(log->jobs.isEmpty());
}

TEST_F(Printing, FailedSendIsReportedNamingTheReceipt)
{
    perfil(QStringLiteral("CAIXA"), 48);
    // The port opens and only the write fails, so the heading is "Erro ao imprimir!" and not the
    // start-up error of a missing profile.
    log->refuseWrite = true;
    // The last argument replaces the default name of the job: the message ends in "Cupom do
    // delivery 10" where it would otherwise say "Cupom da venda 10".
    EXPECT_TRUE(ImprimeCupomPOS(cupom(), {}, QStringLiteral("CAIXA"), 1, false, QStringLiteral("Cupom do delivery 10")));
    EXPECT_TRUE(prompt->calls().isEmpty()) << "told when the printing thread reaches it";
    ASSERT_TRUE(AguardaImpressoesAoLado());
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text,
              QStringLiteral("Erro ao imprimir! Detalhes:\r\nErro ao enviar dados para a porta \"COM1\": teste"
                             "\r\n\r\nNão impresso na impressora CAIXA: Cupom do delivery 10."));
    EXPECT_TRUE(log->jobs.isEmpty());
}

TEST(EmpresaCupom, CompanyLinesFromTheCompanyRow)
{
    test::execSql(QStringLiteral(
        "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_007, emp_013, cep_003, cep_004) values "
        "(7, 'Bom Sabor Ltda', 'BOM SABOR', '12.345.678/0001-95', '123', '(11) 3333-4444', 'CENTRO', "
        "'RUA DAS FLORES')"));
    const CupomPOSEmpresa e = CarregaEmpresaCupomPOS(test::testConnection(), 7);
    EXPECT_EQ(e.emp_003, QStringLiteral("BOM SABOR"));
    EXPECT_EQ(e.emp_004, QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(e.cep_004, QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(e.emp_007, QStringLiteral("123"));
    EXPECT_EQ(e.cep_003, QStringLiteral("CENTRO"));
    EXPECT_EQ(e.emp_013, QStringLiteral("(11) 3333-4444"));
    // An id without a row gives empty fields and no error, so a receipt can still be built for it.
    EXPECT_TRUE(CarregaEmpresaCupomPOS(test::testConnection(), 8).emp_003.isEmpty());
}

TEST(ConfirmaComSom, TwoTonesThenTheQuestion)
{
    test::PromptScope prompt;
    QList<std::pair<int, int>> tons;
    // The tones are collected in a local list captured by reference, so the hook has to be removed
    // with resetBipe before the list goes out of scope.
    som::setBipe([&](int f, int ms) { tons.push_back({f, ms}); });
    prompt->answer(PromptAnswer::Nao);
    // The two flags are switched together: both true gives the tones and No as the default answer,
    // both false gives silence and Yes.
    EXPECT_FALSE(Confirma(QStringLiteral("Deseja sair do sistema?"), QStringLiteral("Sair"), true, true));
    prompt->answer(PromptAnswer::Sim);
    EXPECT_TRUE(Confirma(QStringLiteral("Continuar?"), QStringLiteral("Atenção"), false, false));
    som::resetBipe();
    // Checked after both questions: the list holds just the first one's pair, 698 then 494 for 200
    // ms each, which proves that the second stayed silent.
    EXPECT_EQ(tons, (QList<std::pair<int, int>>{{698, 200}, {494, 200}}));
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Sair"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Pergunta);
    EXPECT_EQ(prompt->calls()[0].defaultAnswer, PromptAnswer::Nao);
    EXPECT_EQ(prompt->calls()[1].defaultAnswer, PromptAnswer::Sim);
}

}  // namespace
}  // namespace qvx
