// The fiscal-printer and card-payment test consoles of the settings form, on their own (with
// the page's settings controls they read) and in the form: the ECF console on the virtual
// fiscal printer, the TEF console on the card-payment simulator and its own simulated printer.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ecf/ecf_sem_driver.h"
#include "platform/ecf/espera.h"
#include "platform/ecf/tefd_sem_driver.h"
#include "shell/configuracao/console_ecf.h"
#include "shell/configuracao/console_tef.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/ecf_virtual.h"
#include "support/find_control.h"
#include "support/scripted_prompt.h"
#include "support/simulador_tef.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::configuracao {
namespace {

using ecf::EstadoECF;
using ecf::GerenciadorTEF;
using ecf::InfoECF;
using ecf::OperacaoECF;
using ecf::OperacaoMensagem;
using test::EcfVirtual;
using test::SimuladorTEF;

QString u(const char* texto) { return QString::fromUtf8(texto); }

// The drivers the consoles get are the test's, reachable through these pointers.
class DriversDeTeste {
public:
    // Registers factories that run when a console asks for a driver. Both lambdas capture `this`,
    // so the object must exist before the console and must not move while they are registered.
    DriversDeTeste()
    {
        ecf::RegistraDriverECF([this] {
            auto e = std::make_unique<EcfVirtual>();
            // The raw pointer is kept before `e` is handed over. Ownership passes to whoever asked
            // for the driver, so `ecf` is valid only as long as that owner keeps it.
            ecf = e.get();
            return e;
        });
        ecf::RegistraDriverTEFD([this] {
            auto t = std::make_unique<SimuladorTEF>();
            tef = t.get();
            return t;
        });
        // Waits requested through the hook are added up instead of slept, so the tests run without
        // delay and can still check the total in milliseconds.
        ecf::SetEspera([this](int ms) { esperado += ms; });
    }
    // Puts empty functions back so that no registered lambda keeps a pointer to this object. The
    // tests without a driver rely on this too, because they may run later in the same process.
    ~DriversDeTeste()
    {
        ecf::RegistraDriverECF({});
        ecf::RegistraDriverTEFD({});
        ecf::SetEspera({});
    }
    // Null until a console has asked for its driver, and not owned here. Another request would
    // repoint it to the newer driver.
    EcfVirtual* ecf = nullptr;
    SimuladorTEF* tef = nullptr;
    int esperado = 0;
};

// The ECF page's settings controls that the console reads, by key.
class ControlesEcf {
public:
    // Fills the key map before creating the console, so a control looked up during the console's
    // construction is already there. The widgets are children of `janela`, which deletes them; the
    // map only points to them.
    ControlesEcf()
    {
        // Editable, because SetUp enters a port that is not in the list, and setEditText needs an
        // editable combo box.
        lista("CBECFPORTA", {QStringLiteral("COM1")})->setEditable(true);
        // The "x" entry is there for the test of a speed that is not a number.
        lista("CBECFBAUD", {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("x")});
        lista("CBECFDATABITS", {QStringLiteral("7"), QStringLiteral("8")});
        lista("CBECFPARITY", {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")});
        lista("CBECFSTOPBITS", {QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")});
        lista("CBECFHANDSHAKING", {QStringLiteral("Nenhum"), QStringLiteral("XON/XOFF")});
        // "Procurar" takes position 0, so "modelo1" falls on index 1 and "modelo17" on index 17.
        // The position in the list is therefore the model number the tests expect in the driver.
        QStringList modelos = {QStringLiteral("Procurar")};
        for (int i = 1; i <= 17; ++i)
            modelos << QStringLiteral("modelo%1").arg(i);
        lista("CBECFMODELO", modelos);
        for (const char* c : {"CKECFTENTARNOVAMENTE", "CKECFBLOQUEIAMOUSETECLADO", "CKECFEXIBEMSG",
                              "CKECFARREDONDAPORQTD", "CKECFARREDONDAMENTOITEMMFD"})
            poe(c, new QCheckBox(&janela));
        for (const char* c : {"EDECFTIMEOUT", "EDECFINTERVALOAPOSCOMANDO", "EDECFLINBUF", "EDECFPAGINACODIGO"}) {
            auto* spin = new QSpinBox(&janela);
            // A spin box stops at 99 by default and would silently cut larger values, so the range
            // is widened before use.
            spin->setRange(0, 9999999);
            poe(c, spin);
        }
        poe("EDECFMSGAGUARDE", new QLineEdit(&janela));
        poe("EDECFMSGTRABALHANDO", new QLineEdit(&janela));
        // The console gets a lookup function instead of the controls themselves. For an unknown
        // key the hash returns a null pointer.
        console = new TConsoleECF(&janela, new QWidget(&janela), new QWidget(&janela),
                                  [this](const QString& chave) { return controles_.value(chave); });
    }

    // Gives null both for an unknown key and for a control of another class. The callers
    // dereference the result directly, so the key and `W` must match what the constructor stored.
    template <class W>
    W* como(const char* chave) const
    {
        return qobject_cast<W*>(controles_.value(QString::fromLatin1(chave)));
    }

    QWidget janela;
    TConsoleECF* console = nullptr;

private:
    QComboBox* lista(const char* chave, const QStringList& itens)
    {
        auto* l = new QComboBox(&janela);
        // Adding items to an empty combo box selects the first one, so a list that no test touches
        // still has a value: "CBECFDATABITS" stays at "7".
        l->addItems(itens);
        poe(chave, l);
        return l;
    }
    void poe(const char* chave, QWidget* w) { controles_.insert(QString::fromLatin1(chave), w); }
    QHash<QString, QWidget*> controles_;
};

class ConsoleEcf : public ::testing::Test {
protected:
    // Chooses values that differ from the controls' initial ones, such as 19200 where the list
    // starts at 9600. A setting that was not copied to the driver then shows up as a wrong value.
    void SetUp() override
    {
        pagina.como<QComboBox>("CBECFMODELO")->setCurrentIndex(2);
        pagina.como<QComboBox>("CBECFPORTA")->setEditText(QStringLiteral("/dev/ttyUSB0"));
        pagina.como<QComboBox>("CBECFBAUD")->setCurrentText(QStringLiteral("19200"));
        pagina.como<QComboBox>("CBECFPARITY")->setCurrentIndex(2);
        pagina.como<QSpinBox>("EDECFTIMEOUT")->setValue(3);
        pagina.como<QCheckBox>("CKECFTENTARNOVAMENTE")->setChecked(true);
        pagina.como<QLineEdit>("EDECFMSGAGUARDE")->setText(QStringLiteral("Aguarde"));
    }
    // Activates the printer and then clears the recorded prompts, so a test that calls this counts
    // just its own messages. The ASSERT leaves only this helper, not the calling test.
    void ativa()
    {
        c().btAtivarClick();
        ASSERT_TRUE(ecf().Ativo());
        prompt->clear();
    }
    TConsoleECF& c() { return *pagina.console; }
    // Tests use this before the first activation, so it depends on the console having asked for
    // its driver by the end of the fixture's construction.
    EcfVirtual& ecf() { return *drivers.ecf; }
    // Splitting an empty text still yields one empty string, so calling `last()` on the result is
    // valid even when nothing was logged.
    QStringList log() const { return pagina.console->mResp->toPlainText().split(QLatin1Char('\n')); }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    // Declared before `pagina` because the factories must be registered when the console is built.
    // Members are destroyed in reverse order, so the console also goes before the registrations
    // are removed.
    DriversDeTeste drivers;
    ControlesEcf pagina;
};

TEST_F(ConsoleEcf, AtivaComOsValoresDaPaginaComAJanelaDesabilitadaEMostraOEstado)
{
    // Starts as true so that the test also fails if the hook below is not called during
    // activation.
    bool janelaHabilitadaAoAtivar = true;
    ecf().aoAtivar = [&] { janelaHabilitadaAoAtivar = pagina.janela.isEnabled(); };
    // The literal is split after `\x1b` because a hexadecimal escape takes as many hex digits as
    // follow, and the "A" would become part of the number.
    ecf().comandoEnviado = QStringLiteral("\x1b" "A\x7f\xe9");

    c().btAtivarClick();

    EXPECT_FALSE(janelaHabilitadaAoAtivar);
    EXPECT_TRUE(pagina.janela.isEnabled());
    EXPECT_TRUE(ecf().Ativo());
    EXPECT_EQ(ecf().Modelo, 2);
    EXPECT_EQ(ecf().Porta, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ecf().BaudRate, 19200);
    // Not set in SetUp, so this is the list's first entry. Here the text "7" becomes the value,
    // while Parity below is the position in its list: index 2 gives 2.
    EXPECT_EQ(ecf().DataBits, 7);
    EXPECT_EQ(ecf().Parity, 2);
    EXPECT_EQ(ecf().TimeOut, 3);
    EXPECT_TRUE(ecf().ReTentar);
    EXPECT_EQ(ecf().MsgAguarde, QStringLiteral("Aguarde"));
    EXPECT_EQ(c().btAtivar->text(), QStringLiteral("Desativar (teste)"));
    // The escape character (27) and 0xE9 (233) are shown as "#" and their decimal code, while "A"
    // and 0x7F stay as they are.
    EXPECT_EQ(c().lbECFUltimoComando->text(), QStringLiteral("#27A\x7f#233"));
    EXPECT_EQ(c().lbECFStatus->text(), QStringLiteral("Livre"));
    // One activation leaves three lines: the command, the reply with its control characters 6 and
    // 13 written as "#6" and "#13", and a separator.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Ativar"), QStringLiteral("#6OK#13"),
                                  QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - -")}));
    EXPECT_TRUE(prompt->calls().isEmpty());

    // The same button deactivates when the printer is active, and its caption goes back with the
    // state.
    c().btAtivarClick();
    EXPECT_FALSE(ecf().Ativo());
    EXPECT_EQ(c().btAtivar->text(), QStringLiteral("Ativar (teste)"));
    EXPECT_EQ(log().last(), QStringLiteral("Desativar"));
}

TEST_F(ConsoleEcf, EstadoIlegivelMostraFalhaAoLer)
{
    // Only the reading of the state is made to fail, so the status label and the last log line
    // must both report it.
    ecf().estadoLegivel = false;
    c().btAtivarClick();
    EXPECT_EQ(c().lbECFStatus->text(), QStringLiteral("Falha ao ler"));
    EXPECT_EQ(log().last(), QStringLiteral("**** Falha ao ler ESTADO do ECF ****"));
}

TEST_F(ConsoleEcf, ProcurarMostraOModeloEAPortaEncontradosOuAvisaQueNaoHa)
{
    // Index 0 is "Procurar", which makes the activation look for a printer instead of using the
    // model and port of the page.
    pagina.como<QComboBox>("CBECFMODELO")->setCurrentIndex(0);
    ecf().encontravel = false;
    c().btAtivarClick();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Nenhum ECF encontrado.")});
    EXPECT_FALSE(ecf().Ativo());
    // A search that finds nothing must end before the activation command is sent, not merely leave
    // the printer inactive.
    EXPECT_FALSE(ecf().nomesComandos().contains(QStringLiteral("Ativar")));

    ecf().encontravel = true;
    ecf().PaginaDeCodigo = 0;
    c().btAtivarClick();
    EXPECT_TRUE(ecf().Ativo());
    // The result of the search is written back into the page. SetUp had put "/dev/ttyUSB0" in the
    // port, so "/dev/ttyS0" can only come from the printer that was found.
    EXPECT_EQ(pagina.como<QComboBox>("CBECFMODELO")->currentIndex(), 17);
    EXPECT_EQ(pagina.como<QComboBox>("CBECFPORTA")->currentText(), QStringLiteral("/dev/ttyS0"));
}

TEST_F(ConsoleEcf, FalhaNaAtivacaoAvisaERegistraOErro)
{
    // The virtual printer fails at the command with this name. The user sees a general message,
    // while the log gets the text of the error itself.
    ecf().falharEm = QStringLiteral("Ativar");
    c().btAtivarClick();
    EXPECT_EQ(prompt->texts(), QStringList{u("Erro ao completar o procedimento!")});
    EXPECT_EQ(log().last(), QStringLiteral("Erro: Falha simulada em Ativar"));
    // The window is disabled during activation, so it has to be enabled again on the failure path
    // as well, or the form would stay blocked.
    EXPECT_TRUE(pagina.janela.isEnabled());
    EXPECT_EQ(c().btAtivar->text(), QStringLiteral("Ativar (teste)"));
}

TEST_F(ConsoleEcf, CadaBotaoExigeOECFAtivo)
{
    // Each entry presses one button. They share one expectation, so a new button that needs an
    // active printer can be covered by adding it here.
    const std::vector<std::function<void()>> botoes = {
        [&] { c().btLerDadosRZClick(); }, [&] { c().btLerDadosUltimaRZClick(); }, [&] { c().btReducaoZClick(); },
        [&] { c().btArqMFClick(); },      [&] { c().btLXClick(); },               [&] { c().btLMFCClick(); },
        [&] { c().btLMFSClick(); }};
    for (const auto& clica : botoes) {
        // Cleared for each button, so that exactly one message is counted per click and entry 0
        // belongs to the button just pressed.
        prompt->clear();
        clica();
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_EQ(prompt->calls()[0].text, u("ECF não está ativo!"));
        EXPECT_EQ(prompt->calls()[0].title, u("Atenção"));
    }
    // The warning must replace the command: after all the clicks, nothing has reached the printer.
    EXPECT_TRUE(ecf().comandos.isEmpty());
}

// Sample data behind the golden text dados_rz.txt. Changing a value that is printed there means
// changing that file as well.
ecf::DadosReducaoZ dadosDeExemplo()
{
    ecf::DadosReducaoZ d;
    d.dataImpressora = QDateTime(QDate(2026, 12, 15), QTime(22, 10, 5));
    d.numeroSerie = QStringLiteral("BE091010100011223344");
    d.numeroSerieMFD = QStringLiteral("MFD0001");
    d.numeroECF = QStringLiteral("001");
    d.numeroLoja = QStringLiteral("0002");
    d.numeroCOOInicial = QStringLiteral("000120");
    d.dataMovimento = QDate(2026, 12, 15);
    d.COO = 145;
    d.GNF = 12;
    d.CRO = 1;
    d.CRZ = 88;
    d.CCF = 130;
    d.CFD = 0;
    d.CDC = 4;
    d.GRG = 3;
    d.GNFC = 0;
    d.CFC = 0;
    d.NCN = 0;
    d.CCDC = 1;
    d.grandeTotal = 1234567.8;
    d.vendaBruta = 2500.5;
    d.cancelamentoICMS = 10;
    d.descontoICMS = 5.25;
    // The amounts agree with each other: 2500.50 gross less 10.00 cancelled and 5.25 discount
    // gives 2485.25.
    d.vendaLiquida = 2485.25;
    d.acrescimoICMS = 1.5;
    d.ICMS = {{QStringLiteral("01"), 'T', 18, 1500}, {QStringLiteral("02"), 'T', 7, 300.25}};
    // Sum of the two entries above, 1500 + 300.25. With the 400, 200 and 85 that follow it comes
    // to 2485.25, the net sale.
    d.totalICMS = 1800.25;
    d.substituicaoTributariaICMS = 400;
    d.isentoICMS = 200;
    d.naoTributadoICMS = 85;
    d.ISSQN = {{QStringLiteral("03"), 'S', 5, 0}};
    d.totalizadoresNaoFiscais = {{QStringLiteral("01"), QStringLiteral("SANGRIA"), QStringLiteral("01"), 50}};
    d.totalOperacaoNaoFiscal = 50;
    d.relatoriosGerenciais = {{QStringLiteral("01"), QStringLiteral("TEF")}};
    // The payments also add up to the net sale: 1985.25 + 500 = 2485.25.
    d.meiosDePagamento = {{QStringLiteral("01"), QStringLiteral("Dinheiro"), 1985.25},
                          {QStringLiteral("02"), QStringLiteral("Cartao"), 500}};
    d.totalTroco = 14.75;
    d.retornoSemTratamento = QStringLiteral("{RZ;145;88}");
    return d;
}

TEST_F(ConsoleEcf, LerDadosRZEscreveOsDadosNaOrdemENosFormatosDaRotina)
{
    ativa();
    ecf().dadosRZ = dadosDeExemplo();
    // Leftover text that the reading must replace. If it were appended to, the comparison with the
    // golden file would fail.
    c().mRZ->setPlainText(QStringLiteral("sobra de antes"));
    c().btLerDadosRZClick();

    QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/dados_rz.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Only the file's text is trimmed, so its final line break does not count, but the console's
    // own text must not end in one.
    EXPECT_EQ(c().mRZ->toPlainText(), QString::fromUtf8(golden.readAll()).trimmed());
    EXPECT_TRUE(prompt->calls().isEmpty());

    // 87 differs from the 88 in `dadosDeExemplo`, so finding it proves that this button shows the
    // data of the last reduction and not the data read before. The line breaks around the expected
    // text make it match a whole line.
    ecf().dadosUltimaRZ.CRZ = 87;
    c().btLerDadosUltimaRZClick();
    EXPECT_TRUE(c().mRZ->toPlainText().contains(QStringLiteral("\nCRZ  : 87\n")));
    EXPECT_TRUE(c().mRZ->toPlainText().startsWith(QStringLiteral("Data Impressora    : ")));
}

TEST_F(ConsoleEcf, ReducaoZDevidaRodaSemPerguntarENaoDevidaPergunta)
{
    ativa();
    // A reduction that is due runs at once. The flag is not reset later in the test, so the
    // question expected at the next click relies on the virtual printer no longer reporting one as
    // due.
    ecf().reducaoZPendente = true;
    c().btReducaoZClick();
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_TRUE(ecf().nomesComandos().contains(QStringLiteral("ReducaoZ")));
    EXPECT_TRUE(log().contains(u("Reduçao Z")));

    // Without this, the "ReducaoZ" of the first click would still be in the list and the check
    // after the refusal would fail.
    ecf().comandos.clear();
    // Answers are queued before the click, because the question is asked and answered inside the
    // click handler.
    prompt->answer(PromptAnswer::Nao);
    c().btReducaoZClick();
    EXPECT_EQ(prompt->texts(), QStringList{u("A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a "
                                             "geração da Redução Z?")});
    EXPECT_FALSE(ecf().nomesComandos().contains(QStringLiteral("ReducaoZ")));

    prompt->answer(PromptAnswer::Sim);
    c().btReducaoZClick();
    EXPECT_TRUE(ecf().nomesComandos().contains(QStringLiteral("ReducaoZ")));
}

TEST_F(ConsoleEcf, ArquivoMFEGravadoNoArquivoEscolhido)
{
    ativa();
    const QString caminho = terminal.path(QStringLiteral("memoria.mf"));
    QString filtro;
    // Stands in for the file dialog: it notes the filter it was given and returns a path in the
    // temporary folder.
    c().escolheArquivo = [&](QWidget*, const QString&, const QString& f, const QString&) {
        filtro = f;
        return caminho;
    };
    c().btArqMFClick();
    EXPECT_EQ(filtro, u("Arquivos binários MF (*.mf)"));
    // The length is given because the content has a zero byte, which would otherwise end the
    // literal after "MF". The six bytes are M, F, 0, 1, 2 and 255.
    EXPECT_EQ(test::readFile(caminho), QByteArray("MF\x00\x01\x02\xff", 6));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Arquivo MF gerado com sucesso em:\r\n \"") + caminho +
                                           QLatin1Char('"')});

    prompt->clear();
    // An empty path means that the choice was cancelled, which must end quietly with neither a
    // success nor an error message.
    c().escolheArquivo = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    c().btArqMFClick();
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(ConsoleEcf, LeiturasDaMemoriaFiscalNaImpressoraOuEmArquivoPorDatasOuCOO)
{
    ativa();
    c().edDataInicial->setDate(QDate(2026, 12, 1));
    c().edDataFinal->setDate(QDate(2026, 12, 15));
    c().btLMFCClick();
    c().btLMFSClick();
    c().btLXClick();
    // Looks only at the last three commands, since activation has already put its own in the list.
    // The file option is still unchecked, so both readings go to the printer, with the range as
    // day/month/year.
    EXPECT_EQ(ecf().comandos.mid(ecf().comandos.size() - 3),
              (QStringList{QStringLiteral("LMFC_Impressao|01/12/2026-15/12/2026"),
                           QStringLiteral("LMFS_Impressao|01/12/2026-15/12/2026"), QStringLiteral("LeituraX")}));

    const QString caminho = terminal.path(QStringLiteral("lmfc.txt"));
    // Stays in place for the remaining readings. They all write to the same path, and each check
    // compares the whole content, so a new file must replace the old one.
    c().escolheArquivo = [&](QWidget*, const QString&, const QString& filtro, const QString& extensao) {
        EXPECT_EQ(filtro, QStringLiteral("Arquivos texto (*.txt)"));
        EXPECT_EQ(extensao, QStringLiteral(".txt"));
        return caminho;
    };
    c().ckGerarArquivo->setChecked(true);
    c().btLMFCClick();
    EXPECT_EQ(test::readFile(caminho), QByteArray("ESPELHO LMFC 01/12/2026-15/12/2026\r\n"));
    EXPECT_EQ(prompt->texts().last(),
              QStringLiteral("Arquivo gerado com sucesso em:\r\n \"") + caminho + QLatin1Char('"'));

    c().ckCotepe->setChecked(true);
    // The second tab of the interval switches the range from dates to COO numbers; the dates set
    // earlier are then ignored.
    c().pcIntervalo->setCurrentIndex(1);
    c().edCOOInicial->setValue(120);
    c().edCOOFinal->setValue(145);
    c().btLMFCClick();
    EXPECT_EQ(test::readFile(caminho), QByteArray("COTEPE 17/04 LMFC COO 120-145\r\n"));

    // the simplified reading has no Cotepe format
    c().btLMFSClick();
    EXPECT_EQ(test::readFile(caminho), QByteArray("ESPELHO LMFS COO 120-145\r\n"));
}

TEST_F(ConsoleEcf, ComandoQueFalhaAvisaERegistraOErro)
{
    ativa();
    ecf().falharEm = QStringLiteral("LeituraX");
    c().btLXClick();
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, u("Erro ao completar o procedimento!"));
    EXPECT_EQ(prompt->calls()[0].title, u("Atenção"));
    EXPECT_EQ(log().last(), QStringLiteral("Erro: Falha simulada em LeituraX"));
    // A failed command is reported but does not deactivate the printer, so the next one can be
    // tried without activating again.
    EXPECT_TRUE(ecf().Ativo());
}

TEST_F(ConsoleEcf, VelocidadeQueNaoENumeroVoltaA9600)
{
    // The correction happens on the change itself, without an activation. SetUp had chosen 19200,
    // so 9600 is a fixed fallback and not the previous value restored.
    pagina.como<QComboBox>("CBECFBAUD")->setCurrentText(QStringLiteral("x"));
    EXPECT_EQ(pagina.como<QComboBox>("CBECFBAUD")->currentText(), QStringLiteral("9600"));
}

// Runs outside the fixture so that no driver is registered. The console must still be built, and
// the lack of a driver is reported only on activation.
TEST(ConsoleEcfSemDriver, AtivacaoDizQueNaoHaDriverInstalado)
{
    test::PromptScope prompt;
    ControlesEcf pagina;
    pagina.console->btAtivarClick();
    EXPECT_EQ(prompt->texts(), QStringList{u("Erro ao completar o procedimento!")});
    EXPECT_EQ(pagina.console->mResp->toPlainText(), QStringLiteral("Erro: ") + ecf::kMensagemSemDriverECF);
}

class ConsoleTef : public ::testing::Test {
protected:
    ConsoleTef()
    {
        cbGP.addItems({QStringLiteral("Todos"), QStringLiteral("gpTefDial"), QStringLiteral("gpTefDisc"),
                       QStringLiteral("gpHiperTef"), QStringLiteral("gpCliSiTef")});
        console = std::make_unique<TConsoleTEF>(nullptr, &cbGP);
        // Chosen after the console exists, so that the console notices the change and passes the
        // manager to its driver. A later test expects gpTefDial without choosing it.
        cbGP.setCurrentIndex(1);
    }
    SimuladorTEF& tef() { return *drivers.tef; }
    QStringList log() const { return console->mTEFLog->toPlainText().split(QLatin1Char('\n')); }

    test::PromptScope prompt;
    DriversDeTeste drivers;
    // Declared before `console`, which holds a pointer to it, so the console is destroyed first.
    QComboBox cbGP;
    std::unique_ptr<TConsoleTEF> console;
};

TEST_F(ConsoleTef, SimuladorRespondeOEstadoPorLetraEZeroAPagar)
{
    using E = SimuladorECF::Estado;
    const std::pair<E, const char*> casos[] = {
        {E::Livre, "L"}, {E::Venda, "V"}, {E::Pagamento, "P"}, {E::Relatorio, "R"}, {E::Outro, "O"}};
    for (const auto& [estado, letra] : casos) {
        console->SimulaECF.estado = estado;
        // The test calls the driver's callback as the card manager would. The answer comes from
        // the console's simulated printer, whose state is set directly above.
        EXPECT_EQ(tef().OnInfoECF(InfoECF::ineEstadoECF), QString::fromLatin1(letra));
    }
    EXPECT_EQ(tef().OnInfoECF(InfoECF::ineTotalAPagar), QStringLiteral("0"));
}

TEST_F(ConsoleTef, AdministrativoConduzOSimuladorPelosPedidosDoGerenciador)
{
    using E = SimuladorECF::Estado;
    QList<E> estados;
    // The script runs inside `btADMClick`, so these requests reach the console while the
    // administrative operation is still in progress. The state is noted at three points and
    // compared after the click.
    tef().roteiroADM = [&](SimuladorTEF& t) {
        EXPECT_EQ(t.OnComandaECF(OperacaoECF::opeAbreGerencial), 1);
        EXPECT_EQ(t.OnComandaECFImprimeVia(ecf::TipoRelatorioTEF::trGerencial, 1, {QStringLiteral("VIA 1")}), 1);
        t.OnComandaECF(OperacaoECF::opeFechaGerencial);
        // Closing the management report does not free the simulated printer: the first state noted
        // is still Relatorio. The subtotal then moves it to Pagamento, and closing the receipt to
        // Livre.
        estados << console->SimulaECF.estado;
        t.OnComandaECF(OperacaoECF::opePulaLinhas);
        t.OnComandaECF(OperacaoECF::opeSubTotalizaCupom);
        t.OnComandaECFSubtotaliza(-1.5);
        estados << console->SimulaECF.estado;
        EXPECT_EQ(t.OnComandaECFAbreVinculado(QStringLiteral("145"), QStringLiteral("02"), 30), 1);
        t.OnComandaECFImprimeVia(ecf::TipoRelatorioTEF::trVinculado, 2, {QStringLiteral("A"), QStringLiteral("B")});
        t.OnComandaECF(OperacaoECF::opeFechaVinculado);
        t.OnComandaECF(OperacaoECF::opeImprimePagamentos);
        t.OnComandaECF(OperacaoECF::opeFechaCupom);
        estados << console->SimulaECF.estado;
    };
    console->btADMClick();

    EXPECT_EQ(estados, (QList<E>{E::Relatorio, E::Pagamento, E::Livre}));
    // Not each request leaves a line; the closings, for example, leave none. The prefix of a
    // printed copy goes only on its first line, so "B" stands alone after "VINCULADO:A".
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Abre Gerencial"), QStringLiteral("GERENCIAL:VIA 1"),
                                  QStringLiteral("PulaLinhas"), QStringLiteral("Sub Totaliza"),
                                  QStringLiteral("VINCULADO:A"), QStringLiteral("B"),
                                  QStringLiteral("ImprimePagamentos")}));
    // Total of the waits requested during the operation, in milliseconds, as added up by the
    // test's hook.
    EXPECT_EQ(drivers.esperado, 200);
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(ConsoleTef, AdministrativoSoComOSimuladorLivre)
{
    console->SimulaECF.estado = SimuladorECF::Estado::Pagamento;
    console->btADMClick();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Estado do Simulador ECF deve ser Livre")});
    // The calls are joined into one text so that an "ADM" call with any argument would be found,
    // not just "ADM|1".
    EXPECT_FALSE(tef().chamadas.join(QLatin1Char(',')).contains(QStringLiteral("ADM")));

    console->SimulaECF.estado = SimuladorECF::Estado::Livre;
    console->btADMClick();
    EXPECT_TRUE(tef().chamadas.contains(QStringLiteral("ADM|1")));
}

TEST_F(ConsoleTef, InicializarAlternaComDesInicializarEMostraOsGerenciadores)
{
    EXPECT_EQ(tef().GPAtual(), GerenciadorTEF::gpTefDial);
    auto* marcadorDial = console->shGerenciadores[0];
    EXPECT_TRUE(console->ckGerenciadores[0]->isChecked());   // TEF_DIAL enabled
    EXPECT_FALSE(console->ckGerenciadores[1]->isChecked());  // TEF_DISC not
    EXPECT_TRUE(console->ckGerenciadores[3]->isChecked());   // CliSiTef
    EXPECT_TRUE(marcadorDial->styleSheet().contains(QStringLiteral("red")));

    // Set to something other than Livre to show that initializing resets the simulated printer.
    console->SimulaECF.estado = SimuladorECF::Estado::Relatorio;
    console->btInicializarClick();
    EXPECT_EQ(console->SimulaECF.estado, SimuladorECF::Estado::Livre);
    EXPECT_TRUE(tef().Inicializado(GerenciadorTEF::gpTefDial));
    EXPECT_EQ(console->btInicializar->text(), QStringLiteral("DesInicializar"));
    EXPECT_TRUE(marcadorDial->styleSheet().contains(QStringLiteral("lime")));

    console->btInicializarClick();
    EXPECT_FALSE(tef().Inicializado(GerenciadorTEF::gpTefDial));
    EXPECT_EQ(console->btInicializar->text(), QStringLiteral("Inicializar"));
    console->btAtivarGPClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Inicializar"), QStringLiteral("QvxTEFD.DesInicializar Executado"),
                                  QStringLiteral("AtivarGP")}));

    // Choosing in the list is enough to change the driver's manager; no button is pressed.
    cbGP.setCurrentIndex(4);
    EXPECT_EQ(tef().GPAtual(), GerenciadorTEF::gpCliSiTef);
}

TEST_F(ConsoleTef, FalhaDoGerenciadorAvisaEMantemOConsole)
{
    tef().falharEm = QStringLiteral("Inicializar");
    console->btInicializarClick();
    // Here the user sees the text of the error itself, while the ECF console shows a general
    // message and leaves the detail to the log.
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Falha simulada em Inicializar")});
    EXPECT_EQ(console->btInicializar->text(), QStringLiteral("Inicializar"));
    EXPECT_EQ(log().last(), QStringLiteral("Erro: Falha simulada em Inicializar"));
}

TEST_F(ConsoleTef, MensagensDoGerenciadorECDestaqueDaViaPorTresSegundos)
{
    prompt->answer(PromptAnswer::Nao);
    EXPECT_EQ(tef().OnExibeMsg(OperacaoMensagem::opmYesNo, QStringLiteral("Imprimir?")), PromptAnswer::Nao);
    tef().OnExibeMsg(OperacaoMensagem::opmOK, QStringLiteral("Transação aprovada"));
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_EQ(prompt->calls()[0].kind, test::PromptCall::Kind::Question);
    EXPECT_EQ(prompt->calls()[1].text, QStringLiteral("Transação aprovada"));

    tef().OnExibeMsg(OperacaoMensagem::opmExibirMsgCliente, QStringLiteral("INSIRA O CARTAO"));
    EXPECT_EQ(console->lbCliente->text(), QStringLiteral("INSIRA O CARTAO"));
    tef().OnExibeMsg(OperacaoMensagem::opmRemoverMsgCliente, {});
    EXPECT_TRUE(console->lbCliente->text().isEmpty());
    // Also prepares the next step: this text has to come back when the countdown ends.
    tef().OnExibeMsg(OperacaoMensagem::opmExibirMsgOperador, QStringLiteral("AGUARDE"));
    EXPECT_EQ(console->lbOperador->text(), QStringLiteral("AGUARDE"));

    tef().OnExibeMsg(OperacaoMensagem::opmDestaqueVia, QStringLiteral("DESTAQUE A VIA"));
    EXPECT_EQ(console->lbOperador->text(), QStringLiteral("DESTAQUE A VIA 3"));
    EXPECT_TRUE(console->tmDestaque.isActive());
    // The timer's handler is called by hand, so no real time passes. Fifteen calls make up the
    // three seconds, 200 ms each: after 5 calls 2.0 s remain and 2 is shown, after 14 calls 0.2 s
    // remain and it is rounded up to 1.
    for (int i = 0; i < 5; ++i)
        console->tmDestaqueTimer();
    EXPECT_EQ(console->lbOperador->text(), QStringLiteral("DESTAQUE A VIA 2"));
    for (int i = 0; i < 9; ++i)
        console->tmDestaqueTimer();
    EXPECT_EQ(console->lbOperador->text(), QStringLiteral("DESTAQUE A VIA 1"));
    // The fifteenth call reaches zero: the operator's earlier message returns and the timer stops.
    console->tmDestaqueTimer();
    EXPECT_EQ(console->lbOperador->text(), QStringLiteral("AGUARDE"));
    EXPECT_FALSE(console->tmDestaque.isActive());
}

TEST(ConsoleTefSemDriver, NenhumGerenciadorHabilitadoEInicializarDizQueNaoHaDriver)
{
    test::PromptScope prompt;
    QComboBox cbGP;
    cbGP.addItems({QStringLiteral("Todos"), QStringLiteral("gpTefDial")});
    TConsoleTEF console(nullptr, &cbGP);
    // With no driver there is nothing to ask which managers are enabled, so the boxes must all
    // stay unchecked, without an error while the console is built.
    for (QCheckBox* caixa : console.ckGerenciadores)
        EXPECT_FALSE(caixa->isChecked());
    console.btInicializarClick();
    EXPECT_EQ(prompt->texts(), QStringList{ecf::kMensagemSemDriverTEF});
}

// In the settings form, for the support user: the consoles stand on the ECF and TEF pages
// and read the page's catalogue controls.
TEST(ConsolesNoFormulario, FicamNasPaginasEcfETefELeemOsControlesDaPagina)
{
    test::testConnection();
    test::empresasLimpas();
    test::TempTerminal terminal;
    test::PromptScope prompt;
    DriversDeTeste drivers;
    // Turns on the first role flag and passes the current administrator flag through unchanged.
    // The last line of the test turns the first one off again.
    qvx::test::papelUsuarioLogado(true, RecProj.isUsuarioAdmin);
    RecProj.iEmp = 1;
    std::unique_ptr<TfrmConfiguracao> frm(TfrmConfiguracao::Create(nullptr, -1));
    ASSERT_TRUE(frm);
    ASSERT_TRUE(frm->consoleECF && frm->consoleTEF);
    EXPECT_TRUE(frm->pagina(QStringLiteral("pgEcf"))->isAncestorOf(frm->consoleECF));
    // The ECF console's buttons are spread over other pages of the form, so their place is checked
    // apart from the console itself.
    EXPECT_TRUE(frm->pagina(QStringLiteral("tsReducaoZ"))->isAncestorOf(frm->consoleECF->btReducaoZ));
    EXPECT_TRUE(frm->pagina(QStringLiteral("tsMenuFiscal"))->isAncestorOf(frm->consoleECF->btLMFC));
    EXPECT_TRUE(frm->pagina(QStringLiteral("pgTEF"))->isAncestorOf(frm->consoleTEF));

    auto* porta = test::controle<QComboBox>(*frm, "CBECFPORTA");
    porta->setEditText(QStringLiteral("/dev/ttyACM0"));
    test::controle<QComboBox>(*frm, "CBECFMODELO")->setCurrentIndex(5);
    frm->consoleECF->btAtivarClick();
    // Proves that the console looks up the form's real controls, since the values were entered
    // there and not in the test's own `ControlesEcf`.
    EXPECT_EQ(drivers.ecf->Porta, QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(drivers.ecf->Modelo, 5);
    EXPECT_EQ(frm->consoleECF->lbECFStatus->text(), QStringLiteral("Livre"));

    test::controle<QComboBox>(*frm, "CBTEFGP")->setCurrentIndex(4);
    EXPECT_EQ(drivers.tef->GPAtual(), GerenciadorTEF::gpCliSiTef);
    // The form is destroyed while the test drivers are still registered. The pointers in `drivers`
    // should not be used after this.
    frm.reset();
    qvx::test::papelUsuarioLogado(false, RecProj.isUsuarioAdmin);
}

}  // namespace
}  // namespace qvx::configuracao
