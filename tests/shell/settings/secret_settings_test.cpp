// Secret settings: stored protected with the machine key, read back in clear, never in
// clear in the file or in a message; legacy clear values protected at the next save;
// altered values refused with a Portuguese message.

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/settings/config_routines.h"
#include "shell/settings/data_packet.h"
#include "shell/settings/secret_box.h"
#include "shell/settings/secret_settings.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/terminal_settings.h"
#include "support/scripted_prompt.h"
#include "support/qt_print.h"
#include "support/temp_terminal.h"

namespace qvx::settings {
namespace {

// The Ç takes two bytes in UTF-8, so searches of the raw file have to use toUtf8() on this value.
const QString kSenha = QString::fromUtf8("s3nh@-Çaixa!");

// Every test gets its own terminal folder and scripted prompt. The tests write and read through
// the settings routines, and use stored() and replaceStored() to see or alter what really stands
// in the file beneath them.
class Segredos : public ::testing::Test {
protected:
    // Goes through DataPacket and not the settings routines, so a protected value comes back as
    // its protected text. Column 0 is NOME.
    QString stored(const QString& key) const
    {
        const DataPacket p = DataPacket::load(cfg);
        return p.value(p.findRow(0, key), QStringLiteral("TEXTO")).toString();
    }

    // DataPacket::save writes values as they are given, with no protection step, which lets a test
    // plant a damaged text. The key must already have a row.
    void replaceStored(const QString& key, const QString& value)
    {
        DataPacket p = DataPacket::load(cfg);
        p.setValue(p.findRow(0, key), QStringLiteral("TEXTO"), value);
        p.save(cfg);
    }

    // No message may carry the secret.
    void TearDown() override
    {
        // Runs after every test, but sees only the messages the prompt still holds. A test that
        // calls prompt->clear() has to check the earlier ones itself, as the altered-value test
        // does by comparing full texts.
        for (const QString& text : prompt->texts())
            EXPECT_FALSE(text.contains(kSenha)) << text.toStdString();
    }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    // Declared after `terminal` because members are initialised in declaration order, and the path
    // must be asked for while the temporary terminal is in place.
    QString cfg = caminhoConfiguracaoTerminal();
};

mode_t modeOf(const QString& path)
{
    // Zeroed first, so if stat fails the result is mode 0, which matches none of the expected
    // modes.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits and keeps the permissions, so the result compares directly
    // with values such as 0600.
    return st.st_mode & 0777;
}

TEST_F(Segredos, RoundTripWithoutClearTextInTheFile)
{
    // Written in mixed case and read back in upper case below: the spelling of a key must not
    // decide whether it is found or protected. The second value goes in through SettingsFile, so
    // both ways of writing are covered.
    GravaStringConfig("edTSmtpPass", kSenha, cfg);
    SettingsFile(cfg).writeString("EDNFCETOKEN", "CSC-0123456789");

    EXPECT_EQ(LerStringConfig("EDTSMTPPASS", cfg, {}), kSenha);
    EXPECT_EQ(SettingsFile(cfg).readString("EDNFCETOKEN", {}), "CSC-0123456789");
    const QByteArray file = test::readFile(cfg);
    EXPECT_FALSE(file.contains(kSenha.toUtf8()));
    EXPECT_FALSE(file.contains("CSC-0123456789"));
    EXPECT_TRUE(isProtectedSecret(stored("EDTSMTPPASS")));
    // Each write protects anew: the same value never gives the same text.
    const QString first = stored("EDTSMTPPASS");
    GravaStringConfig("EDTSMTPPASS", kSenha, cfg);
    EXPECT_NE(stored("EDTSMTPPASS"), first);

    // The key lives outside the program folder, readable by its owner alone.
    const QString keyFile = QDir(terminal.keyFolder()).filePath("chave-segredos");
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
    EXPECT_EQ(modeOf(keyFile), 0600u);
    EXPECT_EQ(modeOf(terminal.keyFolder()), 0700u);
    // cleanPath resolves ".." and doubled separators on both sides; without it the prefix
    // comparison could miss a key folder that lies inside the program folder.
    EXPECT_FALSE(QDir::cleanPath(keyFile).startsWith(QDir::cleanPath(terminal.base())));
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Segredos, OnlyTheSecretKeysAreProtected)
{
    // The count is pinned, so adding or removing a secret key requires a deliberate change here.
    EXPECT_EQ(secretSettingKeys().size(), 9);  // with the database password
    // All keys get the same value, so one search of the file covers them all. They are read back
    // only after the last write, which also shows that later saves leave earlier secrets readable.
    for (const QString& key : secretSettingKeys())
        GravaStringConfig(key, kSenha, cfg);
    GravaStringConfig("EDTSMTPUSER", "usuario@loja.com.br", cfg);
    EXPECT_FALSE(test::readFile(cfg).contains(kSenha.toUtf8()));
    EXPECT_EQ(stored("EDTSMTPUSER"), "usuario@loja.com.br");
    for (const QString& key : secretSettingKeys())
        EXPECT_EQ(LerStringConfig(key, cfg, {}), kSenha) << key.toStdString();
}

TEST_F(Segredos, LegacyClearValueIsReadAsItIsAndProtectedAtTheNextSave)
{
    // Built as a packet and saved directly, because writing the value through the settings
    // routines would protect it at once.
    DataPacket legacy = DataPacket::fromXml(
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"NUMERO\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/><FIELD attrname=\"LOGICO\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"DATA\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW NOME=\"EDNFCESENHACERTIFICADO\" TEXTO=\"1234\"/></ROWDATA></DATAPACKET>");
    legacy.save(cfg);
    EXPECT_EQ(LerStringConfig("EDNFCESENHACERTIFICADO", cfg, {}), "1234");
    // Reading alone must not rewrite the file: the value is still in clear.
    EXPECT_EQ(stored("EDNFCESENHACERTIFICADO"), "1234");

    GravaBooelanConfig("CKUTILIZASAT", true, cfg);  // any save of the file
    EXPECT_TRUE(isProtectedSecret(stored("EDNFCESENHACERTIFICADO")));
    // The search includes the attribute name and quotes, since the bare digits 1234 could turn up
    // by chance in a protected text.
    EXPECT_FALSE(test::readFile(cfg).contains("TEXTO=\"1234\""));
    EXPECT_EQ(LerStringConfig("EDNFCESENHACERTIFICADO", cfg, {}), "1234");
}

TEST_F(Segredos, AlteredValueIsRefusedWithAClearMessage)
{
    GravaStringConfig("EDTSMTPPASS", kSenha, cfg);
    GravaStringConfig("EDNFCETOKEN", "outro segredo", cfg);
    const QString good = stored("EDTSMTPPASS");
    QString flipped = good;
    // Base64 ends in at most two "=" signs, so the third character from the end is always data. It
    // becomes A, or B if it was A already, so the text is certain to change.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    // Two reasons are told apart: text that cannot be decoded at all, and well-formed text that
    // does not open. The moved value was protected with this machine's own key and is still
    // refused, so a protected text is bound to the setting it was written for.
    const struct {
        const char* what;
        QString value;
        const char* reason;
    } cases[] = {
        {"one character changed", flipped, "o valor protegido foi alterado ou foi gravado com a chave de outro computador"},
        {"cut short", good.left(20), "o valor protegido foi alterado e não pode ser lido"},
        {"not base64", QStringLiteral("QVXAES1:@@@@"), "o valor protegido foi alterado e não pode ser lido"},
        {"moved from another key", stored("EDNFCETOKEN"),
         "o valor protegido foi alterado ou foi gravado com a chave de outro computador"},
    };
    for (const auto& c : cases) {
        replaceStored("EDTSMTPPASS", c.value);
        // Cleared for each case so that exactly one message can be expected from the single read
        // that follows.
        prompt->clear();
        EXPECT_EQ(LerStringConfig("EDTSMTPPASS", cfg, "padrão"), "padrão") << c.what;
        ASSERT_EQ(prompt->calls().size(), 1) << c.what;
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
        EXPECT_EQ(prompt->calls()[0].text,
                  QString::fromUtf8("A configuração EDTSMTPPASS está protegida e não pôde ser lida: %1.\n"
                                    "Informe o valor novamente nas configurações.")
                      .arg(QString::fromUtf8(c.reason)))
            << c.what;
    }
}

TEST_F(Segredos, AnotherMachinesKeyOrNoKeyCannotOpenTheValue)
{
    GravaStringConfig("EDSATCODATIVACAO", kSenha, cfg);
    const QString keyFile = QDir(terminal.keyFolder()).filePath("chave-segredos");

    QFile::remove(keyFile);
    // The read falls back to the default, here a null QString, which compares equal to "".
    EXPECT_EQ(LerStringConfig("EDSATCODATIVACAO", cfg, {}), "");
    EXPECT_TRUE(prompt->texts().last().contains("a chave de proteção desta máquina não existe"));

    // Saving another secret creates a new key but must leave the unreadable value in place. The
    // next read therefore fails for a different reason: a key exists now, but not the one that
    // protected this value.
    GravaStringConfig("EDNFCETOKEN", "x", cfg);  // a new key for this machine
    EXPECT_EQ(LerStringConfig("EDSATCODATIVACAO", cfg, {}), "");
    EXPECT_TRUE(prompt->texts().last().contains("gravado com a chave de outro computador"));

    // Five bytes where a key has 32. Protecting must throw and not create a fresh key over it,
    // which would make everything saved under the old key unreadable for good.
    test::writeFile(keyFile, "curta");
    EXPECT_THROW(protectSecret("x", "EDNFCETOKEN"), SecretError);
    EXPECT_EQ(test::readFile(keyFile), "curta");  // a damaged key is never replaced
}

TEST_F(Segredos, KeyInsideTheProgramFolderIsRefusedAndNothingIsWrittenInClear)
{
    // The folder lies under the terminal's own base, which is what the refusal looks for.
    setSecretKeyFolder(terminal.path("CONF/chaves"));
    try {
        GravaStringConfig("EDTSMTPPASS", kSenha, cfg);
        ADD_FAILURE() << "secret written with a key inside the program folder";
    } catch (const SettingsError& e) {
        EXPECT_STREQ(e.what(), "A configuração EDTSMTPPASS não pôde ser gravada protegida: a chave de proteção "
                               "não pode ficar na pasta do programa.");
    }
    // This test has written nothing before, so the settings file must not exist at all. The key
    // folder must be absent too: the refusal has to come before anything is created on disk.
    EXPECT_FALSE(QFileInfo::exists(cfg));
    EXPECT_FALSE(QFileInfo::exists(terminal.path("CONF/chaves")));
}

}  // namespace
}  // namespace qvx::settings
