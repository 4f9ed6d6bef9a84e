// Settings files that must not be written as asked: a path that is a symbolic link, a secret
// key spelt with a stray blank, and a field name the packet could not carry back.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "shell/settings/atomic_file.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/data_packet.h"
#include "shell/settings/secret_box.h"
#include "shell/settings/settings_error.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::settings {
namespace {

TEST(ArquivoDeConfiguracao, ASymbolicLinkIsRefusedAndItsTargetLeftAlone)
{
    test::TempTerminal terminal;
    test::PromptScope prompt;
    const QString target = terminal.path("outro/alvo.xml");
    // Neither folder can be taken for granted in the new terminal: the target's is needed to write
    // the file, and the configuration's to create the link in it.
    QDir().mkpath(QFileInfo(target).absolutePath());
    test::writeFile(target, "conteúdo de outro programa\n");
    const QString cfg = caminhoConfiguracaoTerminal();
    QDir().mkpath(QFileInfo(cfg).absolutePath());
    // Fatal on failure, because without the link the write below would be an ordinary one and
    // prove nothing.
    ASSERT_TRUE(QFile::link(target, cfg));

    try {
        GravaStringConfig("EDTEXTO", "valor", cfg);
        FAIL() << "gravou através do link";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("CONF/CONFIGURACAO.XML"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::readFile(target), "conteúdo de outro programa\n");
    // The link must still be a link: a writer that renamed a new file over it would spare the
    // target and yet replace the link.
    EXPECT_TRUE(QFileInfo(cfg).isSymLink());
    // Reading does not follow it either: the user is told, and defaults apply.
    EXPECT_EQ(LerStringConfig("EDTEXTO", cfg, "padrão"), "padrão");
    // Fatal when empty, since last() below needs at least one text.
    ASSERT_FALSE(prompt->texts().isEmpty());
    EXPECT_TRUE(prompt->texts().last().contains("link simbólico")) << prompt->texts().last().toStdString();

    // The low-level writer says why.
    try {
        DataPacket(settingsFields()).save(cfg);
        FAIL() << "gravou através do link";
    } catch (const FileWriteError& e) {
        EXPECT_STREQ(e.what(), "Não foi possível gravar o arquivo \"CONF/CONFIGURACAO.XML\": o caminho é um link "
                               "simbólico, não um arquivo comum.");
    }
}

TEST(SegredoNaConfiguracao, AKeyWithStrayBlanksIsStoredProtected)
{
    test::TempTerminal terminal;
    test::PromptScope prompt;
    const QString cfg = caminhoConfiguracaoTerminal();
    // A blank after, a blank before, and a tab after a mixed-case name: in each form the key must
    // still be recognised as a secret.
    for (const char* key : {"BANCO_SENHA ", " EDNFCETOKEN", "edTSmtpPass\t"}) {
        SCOPED_TRACE(key);
        GravaStringConfig(key, "segredo-123", cfg);
        EXPECT_FALSE(test::readFile(cfg).contains("segredo-123"));
        SettingsStore store(cfg);
        // The lookup uses the key in upper case with its blank kept, for example "EDTSMTPPASS"
        // followed by the tab, and must return the clear text.
        EXPECT_EQ(store.text(QString::fromLatin1(key).toUpper()), QStringLiteral("segredo-123"));
    }
}

TEST(PacoteDeDados, AFieldNameWithAByteOrderMarkSurvivesTheRoundTrip)
{
    // The mark U+FEFF stands inside the name, between CAMPO and X, where dropping it would give a
    // different field.
    const QString name = QStringLiteral("CAMPO\uFEFFX");
    DataPacket packet({{name, FieldType::String, 20}, {QStringLiteral("OUTRO"), FieldType::String, 20}});
    packet.setValue(packet.appendRow(), name, QStringLiteral("valor"));

    const DataPacket once = DataPacket::fromXml(packet.toXml());
    // The second trip starts from a packet that was itself read from XML, so a name altered by
    // reading or by writing again would no longer be found at index 0.
    const DataPacket twice = DataPacket::fromXml(once.toXml());
    ASSERT_EQ(twice.fieldIndex(name), 0);
    EXPECT_EQ(twice.value(0, name).toString(), "valor");
}

}  // namespace
}  // namespace qvx::settings
