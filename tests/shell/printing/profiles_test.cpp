// Printer profiles: the places' files, what the print-time loader and the editor make of
// them, and the editor's activation, port and save rules.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "shell/modal_dialog.h"
#include "shell/printing/fr_configura_serial.h"
#include "support/find_control.h"
#include "shell/printing/frm_pos_printer_config.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/settings/settings_store.h"
#include "support/fake_printer_port.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx {
namespace {

using test::controle;

// Profiles are written to a temporary terminal and then read two ways: by ConfiguraImpressoraPOS
// into the fixture's own printer, which is the print-time path, and by the editor, which brings a
// component of its own. Messages land in prompt, and port openings and jobs in log.
class Profiles : public ::testing::Test {
protected:
    void SetUp() override { log = test::useFakePort(printer); }

    // A profile as an older editor may have left it: only some keys.
    void gravar(const QString& lugar, const std::function<void(settings::SettingsStore&)>& chaves)
    {
        // Only the keys set by the callback reach the new file, so a test can tell a missing key
        // from one stored as zero.
        settings::SettingsStore store(CaminhoPerfilImpressora(lugar));
        chaves(store);
        store.save();
    }
    // The latest message, or an empty text when there was none: taking last() of an empty list is
    // not allowed, and an empty text simply fails the comparison.
    QString erroMostrado() { return prompt->calls().isEmpty() ? QString() : prompt->calls().last().text; }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    TQvxPosPrinter printer;
    std::shared_ptr<test::FakePrinterLog> log;
};

TEST_F(Profiles, PlacesAndTheirKeys)
{
    // Place names and settings keys do not always match: sector 4 is SALAO while its printer key
    // reads CAMIMPCOZINHA2. Terminals store their choice under that key, so it cannot be renamed
    // to suit the name.
    ASSERT_EQ(LocaisImpressao().size(), 7);
    EXPECT_EQ(LocalDoSetor(4)->nome, QStringLiteral("SALAO"));
    EXPECT_EQ(LocalDoSetor(4)->chaveImpressora, QStringLiteral("CAMIMPCOZINHA2"));
    EXPECT_EQ(LocalDoSetor(3)->chaveModo, QStringLiteral("CXMODOIMPBAR"));
    // Sectors 0 and 6 belong to no place and give an empty result, so a caller has to test it
    // before using the arrow.
    EXPECT_FALSE(LocalDoSetor(0));
    EXPECT_FALSE(LocalDoSetor(6));
    EXPECT_EQ(CaminhoPerfilImpressora(QStringLiteral("caixa")), terminal.path(QStringLiteral("CONF/IMP_CAIXA.xml")));
}

TEST_F(Profiles, LowerCasePlaceReadsTheUpperCaseFile)
{
    gravar(QStringLiteral("CAIXA"), [](settings::SettingsStore& s) {
        s.setNumber(QStringLiteral("MODELO"), 1);
        s.setText(QStringLiteral("PORTA"), QStringLiteral("TCP:10.1.1.9"));
        s.setNumber(QStringLiteral("COLUNAS"), 42);
        s.setNumber(QStringLiteral("PAGINADECODIGO"), 2);
        s.setLogical(QStringLiteral("TRADUZIRTAGS"), true);
        s.setNumber(QStringLiteral("KC1"), 65);
    });
    // Loading a profile also activates the printer, which is why the port is already in the log
    // right after the call.
    ASSERT_TRUE(ConfiguraImpressoraPOS(printer, QStringLiteral("caixa")));
    EXPECT_TRUE(printer.Ativo());
    EXPECT_EQ(log->openedPorts, QStringList{QStringLiteral("TCP:10.1.1.9")});
    // The file keeps the model and the code page as numbers: 1 becomes ppEscPosEpson and 2 becomes
    // pc850. Reordering either list would change the meaning of profiles already saved.
    EXPECT_EQ(printer.Modelo(), escpos::PosModelo::ppEscPosEpson);
    EXPECT_EQ(printer.ColunasFonteNormal, 42);
    EXPECT_EQ(printer.PaginaDeCodigo, escpos::PosPaginaCodigo::pc850);
    EXPECT_EQ(printer.ConfigLogo.KeyCode1, 65);
    // No key written above concerns the cut, so it is on unless a profile says otherwise.
    EXPECT_TRUE(printer.CortaPapel);
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Profiles, MissingProfileFailsWithItsMessageAndPrintsNothing)
{
    // Asked for as "bar" and reported as BAR. The loader gives up before it touches the port, so
    // the printer stays inactive and openedPorts stays empty.
    ASSERT_FALSE(ConfiguraImpressoraPOS(printer, QStringLiteral("bar")));
    ASSERT_EQ(prompt->calls().size(), 1);
    const test::PromptCall& c = prompt->calls().first();
    EXPECT_EQ(c.text, QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n"
                                     "Configuração do modo ESC/POS da impressora BAR não encontrada!"));
    EXPECT_EQ(c.title, QStringLiteral("Atenção"));
    EXPECT_EQ(c.icon, PromptIcon::Erro);
    EXPECT_FALSE(printer.Ativo());
    EXPECT_TRUE(log->openedPorts.isEmpty());
}

TEST_F(Profiles, UnreadableProfileFailsAndPrintsNothing)
{
    // The folder is made by hand because the file is written directly and not through a settings
    // store.
    QDir().mkpath(terminal.path(QStringLiteral("CONF")));
    test::writeFile(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), "isto não é um perfil");
    ASSERT_FALSE(ConfiguraImpressoraPOS(printer, QStringLiteral("COZINHA")));
    // Only the start is compared: the place has to be named, while the detail that follows is left
    // free.
    EXPECT_TRUE(erroMostrado().startsWith(QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n"
                                                         "Configuração do modo ESC/POS da impressora COZINHA")))
        << erroMostrado().toStdString();
    EXPECT_FALSE(printer.Ativo());
    EXPECT_TRUE(log->openedPorts.isEmpty());
}

TEST_F(Profiles, PortThatCannotOpenIsNamed)
{
    // Model and port are enough to get as far as opening the port, the step made to fail here.
    gravar(QStringLiteral("BALCAO"), [](settings::SettingsStore& s) {
        s.setNumber(QStringLiteral("MODELO"), 1);
        s.setText(QStringLiteral("PORTA"), QStringLiteral("COM3"));
    });
    log->refuseOpen = true;
    ASSERT_FALSE(ConfiguraImpressoraPOS(printer, QStringLiteral("BALCAO")));
    EXPECT_TRUE(erroMostrado().contains(QStringLiteral("\"COM3\""))) << erroMostrado().toStdString();
    EXPECT_FALSE(printer.Ativo());
}

TEST_F(Profiles, InvalidModelIndexIsRefused)
{
    // The model is an index into a list, and 11 is not one it accepts. It is refused with the
    // number in the message and never becomes an undefined enum value.
    gravar(QStringLiteral("BAR"), [](settings::SettingsStore& s) { s.setNumber(QStringLiteral("MODELO"), 11); });
    ASSERT_FALSE(ConfiguraImpressoraPOS(printer, QStringLiteral("BAR")));
    EXPECT_EQ(erroMostrado(), QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\nModelo de impressora inválido: 11"));
}

// A profile without COLUNAS and TRADUZIRTAGS: 0 columns and no tag translation at print
// time, while the editor shows 48 and a ticked box; one open and close of the editor fills
// the file.
TEST_F(Profiles, MissingKeysRunTimeAgainstEditorDefaults)
{
    gravar(QStringLiteral("CAIXA"), [](settings::SettingsStore& s) {
        s.setNumber(QStringLiteral("MODELO"), 1);
        s.setText(QStringLiteral("PORTA"), QStringLiteral("COM1"));
    });
    ASSERT_TRUE(ConfiguraImpressoraPOS(printer, QStringLiteral("CAIXA")));
    EXPECT_EQ(printer.ColunasFonteNormal, 0);
    EXPECT_FALSE(printer.TraduzirTags);
    printer.Imprimir(QStringLiteral("<n>A</n>"));
    // With no translation the tags go out as plain characters. The check looks at the end of the
    // job, so set-up bytes may come before them.
    EXPECT_TRUE(log->jobs.last().endsWith("<n>A</n>"));

    {
        auto editor = TFrmPosPrinterConfig::Create(nullptr, QStringLiteral("CAIXA"));
        ASSERT_TRUE(editor);
        EXPECT_EQ(controle<QSpinBox>(*editor, "seColunas")->value(), 48);
        EXPECT_TRUE(controle<QCheckBox>(*editor, "cbTraduzirTags")->isChecked());
        EXPECT_EQ(controle<QSpinBox>(*editor, "seQRCodeTipo")->value(), 1);  // missing TIPO, clamped
        EXPECT_EQ(controle<QSpinBox>(*editor, "seLogoKC1")->value(), 32);    // missing KC1, clamped
        EXPECT_EQ(controle<QSpinBox>(*editor, "seLinhasPular")->value(), 5);
        EXPECT_EQ(controle<QComboBox>(*editor, "cbxPagCodigo")->currentText(), QStringLiteral("pc1252"));
        EXPECT_EQ(controle<QComboBox>(*editor, "cbxPorta")->currentText(), QStringLiteral("COM1"));
        // Leaving the dialog with reject still writes the profile: closing is not a way to discard
        // changes, and the filled-in defaults checked below come from this call.
        editor->reject();
    }
    // Opened only after the editor is gone, so it reads what the editor left in the file.
    const settings::SettingsStore store(CaminhoPerfilImpressora(QStringLiteral("CAIXA")));
    EXPECT_EQ(store.number(QStringLiteral("COLUNAS")), 48.0);
    EXPECT_EQ(store.logical(QStringLiteral("TRADUZIRTAGS")), true);
    EXPECT_EQ(store.number(QStringLiteral("TIPO")), 1.0);
    // Text defaults are filled in as well, not only numbers and ticks.
    EXPECT_EQ(store.text(QStringLiteral("ARQLOG")), QStringLiteral("PosPrinter.log"));
}

TEST_F(Profiles, EditorCreatesTheFolderAndAnEmptyProfile)
{
    // A name made only of blanks yields no editor, so callers have to test the pointer.
    EXPECT_FALSE(TFrmPosPrinterConfig::Create(nullptr, QStringLiteral("  ")));
    auto editor = TFrmPosPrinterConfig::Create(nullptr, QStringLiteral("Delivery"));
    ASSERT_TRUE(editor);
    // The title keeps the name as it was typed, while the file name is in upper case.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Configuração de impressora ESC/POS - Delivery"));
    // The file is there as soon as the editor has been created, before anything is changed or
    // closed.
    EXPECT_TRUE(QFileInfo::exists(terminal.path(QStringLiteral("CONF/IMP_DELIVERY.xml"))));
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Profiles, EmptyTextKeyIsRemovedOnSave)
{
    // Starts with a stored port, so its absence at the end can only come from the save and not
    // from a key that was never there.
    gravar(QStringLiteral("BAR"), [](settings::SettingsStore& s) { s.setText(QStringLiteral("PORTA"), QStringLiteral("COM2")); });
    {
        auto editor = TFrmPosPrinterConfig::Create(nullptr, QStringLiteral("BAR"));
        controle<QComboBox>(*editor, "cbxPorta")->setCurrentText(QString());
        editor->reject();
    }
    const settings::SettingsStore store(CaminhoPerfilImpressora(QStringLiteral("BAR")));
    // An empty text deletes its key, while a number is always written: MODELO was not in the file
    // and comes back as 0.
    EXPECT_FALSE(store.text(QStringLiteral("PORTA")));
    EXPECT_EQ(store.number(QStringLiteral("MODELO")), 0.0);
}

// An open editor for COZINHA with Epson and COM3 chosen but not yet active. SetUp replaces the
// base one without calling it, so log follows the editor's component, and the inherited printer is
// not connected to the fake port in these tests.
class Editor : public Profiles {
protected:
    void SetUp() override
    {
        editor = TFrmPosPrinterConfig::Create(nullptr, QStringLiteral("COZINHA"));
        ASSERT_TRUE(editor);
        // The editor owns the component it activates, so the fake port has to be in place before a
        // test clicks a button that opens the port.
        log = test::useFakePort(editor->PosPrinter());
        // Model and port are set while the printer is inactive; once it is active, the editor
        // refuses changes to both.
        controle<QComboBox>(*editor, "cbxModelo")->setCurrentIndex(1);
        controle<QComboBox>(*editor, "cbxPorta")->setCurrentText(QStringLiteral("COM3"));
    }
    void TearDown() override { resetExecutorModal(); }
    QPushButton* botao(const char* nome) { return controle<QPushButton>(*editor, nome); }

    // As a member of the derived class it is destroyed before terminal and prompt, so they still
    // exist while the editor goes away.
    std::unique_ptr<TFrmPosPrinterConfig> editor;
};

TEST_F(Editor, ActivationSavesTheProfileAndLocksThePort)
{
    controle<QSpinBox>(*editor, "seColunas")->setValue(42);
    botao("btAtivar")->click();
    EXPECT_TRUE(editor->PosPrinter().Ativo());
    EXPECT_EQ(botao("btAtivar")->text(), QStringLiteral("Desativar"));
    EXPECT_FALSE(botao("btConfiguraPorta")->isEnabled());
    // The value typed in the spin box has to reach the component at activation, or the printer
    // would work with the width loaded earlier.
    EXPECT_EQ(editor->PosPrinter().ColunasFonteNormal, 42);
    // Read while the editor is still open: activation itself saves the profile, without waiting
    // for the dialog to close.
    const settings::SettingsStore store(editor->CaminhoPerfil());
    EXPECT_EQ(store.number(QStringLiteral("COLUNAS")), 42.0);
    EXPECT_EQ(store.text(QStringLiteral("PORTA")), QStringLiteral("COM3"));

    // While active the port cannot change: the box shows the component's port again.
    controle<QComboBox>(*editor, "cbxPorta")->setCurrentText(QStringLiteral("/dev/usb/lp9"));
    EXPECT_EQ(controle<QComboBox>(*editor, "cbxPorta")->currentText(), QStringLiteral("COM3"));
    // A model change is refused with its message and the previous model stays selected.
    controle<QComboBox>(*editor, "cbxModelo")->setCurrentIndex(3);
    EXPECT_EQ(controle<QComboBox>(*editor, "cbxModelo")->currentIndex(), 1);
    EXPECT_EQ(erroMostrado(), QStringLiteral("Não é possível mudar o modelo com a impressora ativa"));

    // The same button switches off again, which is what unlocks the port settings.
    botao("btAtivar")->click();
    EXPECT_FALSE(editor->PosPrinter().Ativo());
    EXPECT_EQ(botao("btAtivar")->text(), QStringLiteral("Ativar"));
    EXPECT_TRUE(botao("btConfiguraPorta")->isEnabled());
}

TEST_F(Editor, FailedActivationShowsItsMessage)
{
    log->refuseOpen = true;
    botao("btAtivar")->click();
    EXPECT_FALSE(editor->PosPrinter().Ativo());
    EXPECT_EQ(botao("btAtivar")->text(), QStringLiteral("Ativar"));
    // After a failure the window must accept input again, so the user can correct the port and
    // retry.
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(erroMostrado(), QStringLiteral("Erro ao ativar a porta da impressora, verifique a porta!!! Detalhe do erro:\r\n"
                                             "Não foi possível abrir a porta \"COM3\": teste"));
    EXPECT_EQ(controle<QComboBox>(*editor, "cbxPorta")->currentText(), QStringLiteral("COM3"));
}

TEST_F(Editor, PrintsTheMemoAndTheTestSamples)
{
    // Cleared first so the memo holds only the bar code sample; leftover text would be printed too
    // and break the comparison.
    botao("btLimpar")->click();
    botao("btTagsCodBarras")->click();
    botao("btImprimir")->click();  // activates first
    ASSERT_EQ(log->jobs.size(), 1);
    EXPECT_EQ(log->jobs[0], editor->PosPrinter().Codificar(TFrmPosPrinterConfig::AmostraCodigoBarras()));
    EXPECT_TRUE(log->jobs[0].contains(QByteArray::fromHex("1d6b49")));  // the Code 128 sample

    botao("btLerStatus")->click();
    // Status names are added at the end of the memo, each followed by a comma and a blank. The
    // fake port reports itself as not serial.
    EXPECT_TRUE(controle<QPlainTextEdit>(*editor, "mImp")->toPlainText().endsWith(QStringLiteral("stNaoSerial, ")));
    botao("btGaveta")->click();
    // Taken from the end of the log, because the printed memo is already in it.
    EXPECT_EQ(log->jobs.last().toHex(' '), QByteArray("1b 70 00 32 fa"));
    EXPECT_FALSE(controle<QPlainTextEdit>(*editor, "mLog")->toPlainText().isEmpty());
}

TEST_F(Editor, SerialDialogHandsBackPortAndParameters)
{
    setExecutorModal([](QDialog& d) {
        auto& serial = dynamic_cast<TfrConfiguraSerial&>(d);
        // The dialog starts from the port chosen in the editor, not from one of its own.
        EXPECT_EQ(serial.Device.Porta, QStringLiteral("COM3"));
        serial.Device.Porta = QStringLiteral("COM7");
        serial.Device.SetParamsString(QStringLiteral("BAUD=38400"));
        serial.Tag = 1;
        return int(QDialog::Accepted);
    });
    botao("btConfiguraPorta")->click();
    // An accepted dialog updates both the box and the component. If only one changed, the screen
    // would show a port other than the one opened.
    EXPECT_EQ(controle<QComboBox>(*editor, "cbxPorta")->currentText(), QStringLiteral("COM7"));
    EXPECT_EQ(editor->PosPrinter().Porta(), QStringLiteral("COM7"));
    EXPECT_EQ(editor->PosPrinter().Device.Parametros.velocidade, 38400);
}

TEST_F(Editor, LogoSampleCarriesTheKeyCodes)
{
    controle<QSpinBox>(*editor, "seLogoKC1")->setValue(40);
    controle<QSpinBox>(*editor, "seLogoFatorY")->setValue(2);
    // Only two fields were changed, so the caption mixes them with the defaults: key codes 40 and
    // 32, factor X 1, factor Y 2.
    EXPECT_TRUE(editor->AmostraLogotipo().contains(QStringLiteral("Logo: 40,32 - FatorX: 1 - FatorY: 2")));
}

}  // namespace
}  // namespace qvx
