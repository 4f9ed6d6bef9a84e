// The terminal's settings file and its two families of accessors: the general routines
// (keys upper-cased) and the bound settings file of the main window and the base forms
// (keys as given), with their delete-on-empty rules; damaged files kept aside; atomic writes.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "shell/settings/atomic_file.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/data_packet.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/scripted_prompt.h"
#include "support/qt_print.h"
#include "support/temp_terminal.h"

namespace qvx::settings {
namespace {

// Every test runs in its own temporary terminal folder with a scripted prompt, so the files and
// the warnings it checks are its own. The two families are used on the same path, cfg, and what
// they wrote is judged through rows(), not through the object that wrote it.
class Configuracoes : public ::testing::Test {
protected:
    // Loads the file from disk on each call, so a value that stayed in memory does not count as
    // written. Rows come out in file order and cells in field order, which is why a row holding
    // both prints NUMERO before TEXTO.
    QString rows() const
    {
        const DataPacket p = DataPacket::load(cfg);
        QStringList out;
        for (int row = 0; row < p.rowCount(); ++row) {
            QStringList cells;
            // Null columns are skipped, while an empty text that was stored still prints as
            // "TEXTO=". That keeps "no value" and "empty value" apart in the expectations.
            for (int f = 0; f < p.fields().size(); ++f)
                if (p.value(row, f).isValid())
                    cells << p.fields()[f].name + QLatin1Char('=') + p.value(row, f).toString();
            out << cells.join(QLatin1Char(' '));
        }
        return out.join(QStringLiteral(" | "));
    }

    // Hidden files are listed too, so a temporary file with a dotted name would show up. Sorting
    // by name makes the list comparable as a whole.
    QStringList folderEntries() const
    {
        return QDir(terminal.path("CONF")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    // Must stay below terminal: members are initialised in declaration order, and this path lies
    // under the base folder that the temporary terminal provides.
    QString cfg = caminhoConfiguracaoTerminal();
};

TEST_F(Configuracoes, PathIsUnderTheBaseFolderWithItsCase)
{
    EXPECT_EQ(cfg, QDir(terminal.base()).filePath("CONF/CONFIGURACAO.XML"));
}

TEST_F(Configuracoes, FirstStartCreatesConfWithOnlyTheVersionRow)
{
    // The blanks around the number check that the version is trimmed on its way into the VERSAO
    // row.
    QCoreApplication::setApplicationVersion(QStringLiteral(" 1.2.3.4 "));
    SettingsFile cdsCFG;
    prepararConfiguracaoTerminal(cdsCFG);
    // The application version is global to the process, so it is cleared for the tests that run
    // afterwards.
    QCoreApplication::setApplicationVersion({});

    EXPECT_EQ(cdsCFG.fileName(), cfg);
    EXPECT_EQ(rows(), "NOME=VERSAO TEXTO=1.2.3.4");
    EXPECT_EQ(DataPacket::load(cfg).fields(), settingsFields());

    // A file already there is left exactly as it is.
    GravaBooelanConfig("CKUTILIZAGAVETA", true, cfg);
    const QByteArray before = test::readFile(cfg);
    prepararConfiguracaoTerminal(cdsCFG);
    EXPECT_EQ(test::readFile(cfg), before);
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Configuracoes, GeneralRoutinesUpperCaseTheKeyTheBoundFileDoesNot)
{
    GravaBooelanConfig("ckUtilizaGaveta", true, cfg);
    SettingsFile cdsCFG(cfg);

    EXPECT_EQ(rows(), "NOME=CKUTILIZAGAVETA LOGICO=true");
    EXPECT_TRUE(LerBooleanConfig("ckUtilizaGaveta", cfg, false));
    // False is the default here, not a stored value: the bound file looks for the mixed-case key,
    // and the row was stored as CKUTILIZAGAVETA.
    EXPECT_FALSE(cdsCFG.readBoolean("ckUtilizaGaveta", false));
    EXPECT_TRUE(cdsCFG.readBoolean("CKUTILIZAGAVETA", false));
    EXPECT_EQ(chaveConfig(QString::fromUtf8("edTextoç-1")), QString::fromUtf8("EDTEXTOç-1"));  // a to z only
}

TEST_F(Configuracoes, DeleteOnEmptyRulesOfBothFamilies)
{
    // The bound file is opened first and then used in turn with the general routines on the same
    // path. Each bound write has to start from what is on disk: one that worked from an older copy
    // would lose the CBA row written in between.
    SettingsFile cdsCFG(cfg);
    GravaStringConfig("EDA", "x", cfg);
    GravaStringConfig("EDA", "   ", cfg);  // blank after trimming: deleted
    cdsCFG.writeString("EDB", "   ");       // not trimmed: stored
    GravaIntegerConfig("CBA", 0, cfg);      // 0 stored
    cdsCFG.writeInteger("CBB", 2);
    cdsCFG.writeInteger("CBB", 0);          // 0 deletes
    cdsCFG.writeFloat("EDF", 1.5);
    cdsCFG.writeFloat("EDF", 0.0);
    cdsCFG.writeString("EDC", "y");
    cdsCFG.writeString("EDC", "");
    cdsCFG.writeBoolean("CKB", false);      // never deletes
    // Four keys are gone (EDA, CBB, EDF, EDC) and three rows remain in the order they were
    // written. The four blanks after "TEXTO=" are the three stored for EDB plus the one that
    // begins the " | " separator.
    EXPECT_EQ(rows(), "NOME=EDB TEXTO=    | NOME=CBA NUMERO=0 | NOME=CKB LOGICO=false");

    EXPECT_EQ(LerIntegerConfig("CBA", cfg, 7), 0);
    EXPECT_EQ(cdsCFG.readInteger("CBB", 0), 0);  // a combo saved at its first entry reads the default
    // The same missing key gives 0 or 3 depending on the caller's default, so with the bound file
    // a saved 0 cannot be told from a key never saved. A caller that needs 0 back must pass 0 as
    // the default.
    EXPECT_EQ(cdsCFG.readInteger("CBB", 3), 3);
    EXPECT_EQ(cdsCFG.readString("EDB", "d"), "   ");

    // Deleting a key that is not there writes nothing, not even a missing file.
    const QString other = terminal.path("CONF/OUTRO.XML");
    GravaStringConfig("EDX", "", other);
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(Configuracoes, ReadersDefaultsAndEmptyValues)
{
    SettingsFile cdsCFG(cfg);
    GravaStringConfig("EDSOTEXTO", "abc", cfg);
    GravaIntegerConfig("EDSONUMERO", 5, cfg);

    // A missing key gives the default; the key's row with the column null gives the empty value.
    struct Case {
        const char* key;
        int integer;
        double number;
        bool logical;
        const char* text;
    } cases[] = {
        {"EDNADA", 9, 9.5, true, "padrão"},
        {"EDSOTEXTO", 0, 0.0, false, "abc"},
        {"EDSONUMERO", 5, 5.0, false, ""},
    };
    // The defaults passed (9, 9.5, true, "padrão") all differ from the empty values (0, 0.0,
    // false, ""), so a null column cannot pass for a missing key. EDSOTEXTO, for example, has a
    // row but no number and must read as 0, not 9. EDSONUMERO reads as 5 and as 5.0 because
    // integers and floats share the NUMERO column.
    for (const auto& c : cases) {
        EXPECT_EQ(LerIntegerConfig(c.key, cfg, 9), c.integer) << c.key;
        EXPECT_EQ(LerFloatConfig(c.key, cfg, 9.5), c.number) << c.key;
        EXPECT_EQ(LerBooleanConfig(c.key, cfg, true), c.logical) << c.key;
        EXPECT_EQ(LerStringConfig(c.key, cfg, QString::fromUtf8("padrão")), QString::fromUtf8(c.text)) << c.key;
        EXPECT_EQ(cdsCFG.readInteger(c.key, 9), c.integer) << c.key;
        EXPECT_EQ(cdsCFG.readString(c.key, QString::fromUtf8("padrão")), QString::fromUtf8(c.text)) << c.key;
    }
}

TEST_F(Configuracoes, IntegersRoundHalvesToEven)
{
    SettingsFile cdsCFG(cfg);
    // A half goes to the even neighbour: 2.5 gives 2, but 3.5 gives 4. A number beyond the range
    // of int stops at the limit, so 1e12 reads as 2147483647 instead of wrapping round.
    const struct {
        double stored;
        int read;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {7.0, 7}, {1e12, 2147483647}};
    for (const auto& c : cases) {
        cdsCFG.writeFloat("EDN", c.stored);
        EXPECT_EQ(LerIntegerConfig("EDN", cfg, -1), c.read) << c.stored;
        EXPECT_EQ(cdsCFG.readInteger("EDN", -1), c.read) << c.stored;
        // The float reader returns the stored value unrounded, which shows that rounding belongs
        // to the integer readers and nothing is lost on writing.
        EXPECT_EQ(LerFloatConfig("EDN", cfg, -1), c.stored);
    }
}

TEST_F(Configuracoes, WritersSetOnlyTheirColumnAndCutLongValues)
{
    SettingsFile cdsCFG(cfg);
    GravaStringConfig("CAMIMPCAIXA", "\\\\servidor\\impressora", cfg);
    GravaBooelanConfig("CAMIMPCAIXA", true, cfg);
    GravaIntegerConfig("CAMIMPCAIXA", 3, cfg);
    // This is the fourth value under one key. Each writer fills its own column of the row and must
    // leave the other three as they were; the 10 milliseconds have to survive the round trip as
    // well.
    cdsCFG.writeDateTime("CAMIMPCAIXA", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    EXPECT_EQ(LerStringConfig("CAMIMPCAIXA", cfg, {}), "\\\\servidor\\impressora");
    EXPECT_TRUE(LerBooleanConfig("CAMIMPCAIXA", cfg, false));
    EXPECT_EQ(LerIntegerConfig("CAMIMPCAIXA", cfg, 0), 3);
    EXPECT_EQ(cdsCFG.readDateTime("CAMIMPCAIXA", false), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));

    // Texts are cut to 500 characters, keys to 50; the long key still finds its row.
    const QString longKey = QString(60, QLatin1Char('K'));
    GravaStringConfig(longKey, QString(600, QLatin1Char('x')) + QStringLiteral("  "), cfg);
    EXPECT_EQ(LerStringConfig(longKey, cfg, {}).size(), 500);
    // The blank after the 50 letters is what proves the cut: with a longer key the next character
    // would be another K.
    EXPECT_TRUE(rows().contains("NOME=" + QString(50, QLatin1Char('K')) + " "));
}

TEST_F(Configuracoes, DateTimeDefaults)
{
    // A fixed clock makes the "now" default exact. The second argument chooses what a missing key
    // gives: true the current time, false dataZero().
    environment::setClock([] { return QDateTime(QDate(2024, 2, 28), QTime(10, 0)); });
    SettingsFile cdsCFG(cfg);
    EXPECT_EQ(cdsCFG.readDateTime("DTNADA", true), QDateTime(QDate(2024, 2, 28), QTime(10, 0)));
    EXPECT_EQ(cdsCFG.readDateTime("DTNADA", false), dataZero());
    cdsCFG.writeString("DTSEMDATA", "x");
    EXPECT_EQ(cdsCFG.readDateTime("DTSEMDATA", true), dataZero());  // row with no date: the empty value
}

TEST_F(Configuracoes, MissingFileGeneralReadersCreateNothingBoundReadersCreateItEmpty)
{
    const QString form = terminal.path("CONF/FRMTESTE.XML");
    EXPECT_TRUE(LerBooleanConfig("CKX", form, true));
    EXPECT_FALSE(QFileInfo::exists(form));

    SettingsFile cdsCFG(form);
    // A bound read has a side effect on disk: afterwards the file exists with the standard fields
    // and no rows, although the caller only asked for a default.
    EXPECT_EQ(cdsCFG.readString("EDX", "d"), "d");
    ASSERT_TRUE(QFileInfo::exists(form));
    const DataPacket p = DataPacket::load(form);
    EXPECT_EQ(p.fields(), settingsFields());
    EXPECT_EQ(p.rowCount(), 0);
}

TEST_F(Configuracoes, LegacyFilesWithChangeLogAndSingleByteTextAreReadAndKeptWhole)
{
    const QString dir = QStringLiteral(QVX_FIXTURES_DIR);
    test::writeFile(cfg, test::readFile(QDir(dir).filePath("change_log.xml")));
    EXPECT_TRUE(LerBooleanConfig("CKUTILIZAGAVETA", cfg, false));
    EXPECT_EQ(LerStringConfig("EDTEXTO", cfg, {}), "depois");
    // The default comes back, so the reader treats this key as missing once the change log is
    // applied.
    EXPECT_EQ(LerStringConfig("EDAPAGADO", cfg, "apagado"), "apagado");

    GravaIntegerConfig("CXMODOIMPCAIXA", 2, cfg);  // merges the log and writes every row
    // The write touched only CXMODOIMPCAIXA, yet every other row must come through, including the
    // columns nobody asked for, such as NUMERO=3 beside the text of EDTEXTO.
    EXPECT_EQ(rows(), "NOME=CKUTILIZAGAVETA LOGICO=true | NOME=CXMODOIMPCAIXA NUMERO=2 | "
                      "NOME=VERSAO TEXTO=2.5.0.1 | NOME=EDTEXTO NUMERO=3 TEXTO=depois | "
                      "NOME=NOVO NUMERO=2 DATA=2024-03-15T14:30:05.123");

    test::writeFile(cfg, test::readFile(QDir(dir).filePath("windows1252.xml")));
    GravaBooelanConfig("CKNOVO", true, cfg);
    // Read only after another key was written, so the accents have survived a full rewrite of the
    // file. The ellipsis exists in Windows-1252 but not in Latin-1, so decoding the file as
    // Latin-1 would fail here.
    EXPECT_EQ(LerStringConfig("EDECFMSGAGUARDE", cfg, {}), QString::fromUtf8("Impressão em andamento… aguarde"));
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Configuracoes, DamagedFileIsKeptAsideAndTheProgramGoesOnWithDefaults)
{
    // The time becomes part of the kept file's name: 15 March 2024, 14:30:05 gives
    // "20240315-143005".
    environment::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5)); });
    // Taken from a real write, so that cutting it in half below gives a genuine truncated file.
    // The folder is wiped before each case, so this first file does not reach them.
    const QByteArray good = [&] {
        GravaStringConfig("EDTEXTO", "valor", cfg);
        return test::readFile(cfg);
    }();
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"truncated", good.left(good.size() / 2), "o arquivo termina antes do fim (está incompleto)"},
        {"empty", "", "o arquivo está vazio"},
        {"foreign packet",
         "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"SERVER\" fieldtype=\"string\" "
         "WIDTH=\"256\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW SERVER=\"srv\"/></ROWDATA></DATAPACKET>",
         "não é um arquivo deste tipo (falta o campo NOME)"},
        {"other document", "{\"EDTEXTO\": \"valor\"}", "XML mal formado na linha 1, coluna 1"},
    };
    for (const auto& c : cases) {
        // With the clock standing still, each case produces the same kept name. A file left by the
        // previous case would push the next one to a "-2" name.
        QDir(terminal.path("CONF")).removeRecursively();
        test::writeFile(cfg, c.bytes);
        prompt->clear();

        // A plain read is enough to trigger the whole recovery: the file is moved away, one
        // warning is shown and the caller gets its default.
        EXPECT_EQ(LerStringConfig("EDTEXTO", cfg, "padrão"), "padrão") << c.what;
        const QString aside = cfg + ".invalido-20240315-143005";
        EXPECT_EQ(test::readFile(aside), c.bytes) << c.what;
        EXPECT_FALSE(QFileInfo::exists(cfg)) << c.what;
        ASSERT_EQ(prompt->calls().size(), 1) << c.what;
        EXPECT_EQ(prompt->calls()[0].title, "Atenção");
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);
        EXPECT_EQ(prompt->calls()[0].text,
                  QString::fromUtf8("O arquivo \"CONF/CONFIGURACAO.XML\" não pôde ser lido: %1.\n"
                                    "Ele foi guardado como \"CONFIGURACAO.XML.invalido-20240315-143005\" e o "
                                    "sistema continuará com os valores padrão.")
                      .arg(QString::fromUtf8(c.reason)))
            << c.what;

        // The next write starts a new file; the kept file stays as it was.
        GravaBooelanConfig("CKNOVO", true, cfg);
        EXPECT_EQ(rows(), "NOME=CKNOVO LOGICO=true") << c.what;
        EXPECT_EQ(test::readFile(aside), c.bytes) << c.what;
    }
}

TEST_F(Configuracoes, EachWriterKeepsADamagedFileAsideBeforeWriting)
{
    // Both damaged files fall in the same second, so they compete for one name. The second takes
    // the suffix "-2" and the first keeps its bytes.
    environment::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5)); });
    test::writeFile(cfg, "<DATAPACKET Version=\"2.0\"><METADATA>");
    SettingsFile(cfg).writeString("EDTEXTO", "novo");
    test::writeFile(cfg, "<DATAPACKET");
    SettingsFile cdsCFG;
    prepararConfiguracaoTerminal(cdsCFG);

    EXPECT_EQ(folderEntries(), (QStringList{"CONFIGURACAO.XML", "CONFIGURACAO.XML.invalido-20240315-143005",
                                            "CONFIGURACAO.XML.invalido-20240315-143005-2"}));
    EXPECT_EQ(test::readFile(cfg + ".invalido-20240315-143005"), "<DATAPACKET Version=\"2.0\"><METADATA>");
    EXPECT_EQ(test::readFile(cfg + ".invalido-20240315-143005-2"), "<DATAPACKET");
    // VERSAO is stored as an empty text rather than null, so the column is still printed. EDTEXTO
    // is absent because its file was damaged afterwards and set aside.
    EXPECT_EQ(rows(), "NOME=VERSAO TEXTO=");
    EXPECT_EQ(prompt->calls().size(), 2);
}

TEST_F(Configuracoes, WriteInterruptedBeforeTheRenameLeavesTheOldFile)
{
    GravaStringConfig("EDTEXTO", "antigo", cfg);
    const QByteArray before = test::readFile(cfg);

    // The hook runs just before the rename, so throwing from it stops the write while the old file
    // is still in place.
    setBeforeRenameHookForTests([](const QString&) { throw std::runtime_error("queda de energia"); });
    EXPECT_THROW(GravaStringConfig("EDTEXTO", "novo", cfg), std::runtime_error);
    // Cleared before anything else is written, since the hook would make later writes throw too.
    setBeforeRenameHookForTests(nullptr);

    EXPECT_EQ(test::readFile(cfg), before);
    EXPECT_EQ(folderEntries(), QStringList{"CONFIGURACAO.XML"});  // no temporary file left behind
    EXPECT_EQ(LerStringConfig("EDTEXTO", cfg, {}), "antigo");

    // A write that cannot happen at all reports it in Portuguese and replaces nothing.
    const QString blocked = terminal.path("CONF/BLOQUEADO/CONFIGURACAO.XML");
    // A folder stands where the file should be, so there is nothing that can be read or replaced.
    // The prompt gives the reason and the exception tells the caller that the settings were not
    // saved.
    QDir().mkpath(blocked);
    try {
        GravaStringConfig("EDTEXTO", "x", blocked);
        ADD_FAILURE() << "wrote over a folder";
    } catch (const SettingsError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("O arquivo \"CONF/BLOQUEADO/CONFIGURACAO.XML\" está danificado e não foi "
                                    "substituído; as configurações não foram gravadas."));
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_TRUE(prompt->texts().last().contains("não é um arquivo comum"));
}

}  // namespace
}  // namespace qvx::settings
