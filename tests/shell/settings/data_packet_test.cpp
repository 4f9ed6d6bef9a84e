// The data packet: hand-made files in the shapes the Windows program writes them (a pending
// change log, character references, date-times, widths, Windows-1252 text), round trips,
// and the files it must refuse.

#include <QDir>
#include <gtest/gtest.h>

#include "shell/settings/data_packet.h"
#include "support/qt_print.h"
#include "support/temp_terminal.h"

namespace qvx::settings {
namespace {

// The folder comes from the QVX_FIXTURES_DIR macro, which has to expand to a string literal
// because QStringLiteral accepts nothing else. The bytes are returned undecoded, so the packet
// reader has to settle the encoding itself.
QByteArray fixture(const char* name)
{
    return test::readFile(QDir(QStringLiteral(QVX_FIXTURES_DIR)).filePath(QString::fromLatin1(name)));
}

// The row whose NOME is `key`, as "column=value" texts of its non-null columns.
QStringList rowOf(const DataPacket& p, const QString& key)
{
    // findRow reports an unknown key with a negative row. It is turned into a one-entry marker
    // list, so a missing row shows up readably in a failed comparison and callers may use last()
    // without meeting an empty list.
    const int row = p.findRow(p.fieldIndex(QStringLiteral("NOME")), key);
    if (row < 0)
        return {QStringLiteral("<sem linha>")};
    QStringList out;
    for (int f = 0; f < p.fields().size(); ++f) {
        // An invalid QVariant is how the packet represents null. Such a column is left out
        // altogether, whereas empty text is valid and would appear as "TEXTO=".
        const QVariant v = p.value(row, f);
        if (!v.isValid())
            continue;
        // QVariant's own date text is not the packet's form, so date-times go through
        // packetDateTimeText. 14:30:05.123 on 15 March 2024 gives 20240315T14:30:05123, the
        // milliseconds following the seconds with no separator.
        const QString text = v.typeId() == QMetaType::QDateTime ? packetDateTimeText(v.toDateTime()) : v.toString();
        // Entries follow the order of the packet's fields, not of the attributes in the file. The
        // tests that call last() rely on this: they get the last non-null column.
        out << p.fields()[f].name + QLatin1Char('=') + text;
    }
    return out;
}

// Keys come in row order with duplicates kept, so comparing this list checks the order and the
// number of rows as well as their names.
QStringList keys(const DataPacket& p)
{
    QStringList out;
    for (int row = 0; row < p.rowCount(); ++row)
        out << p.value(row, QStringLiteral("NOME")).toString();
    return out;
}

// A failed ASSERT leaves only this helper, not the test that called it. The two ASSERTs come first
// because the loops take their bounds from `a` and use them to index `b`.
void expectSamePacket(const DataPacket& a, const DataPacket& b)
{
    ASSERT_EQ(a.fields(), b.fields());
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (int row = 0; row < a.rowCount(); ++row)
        for (int f = 0; f < a.fields().size(); ++f)
            EXPECT_EQ(a.value(row, f), b.value(row, f)) << "row " << row << " field " << f;
}

TEST(PacoteDados, ChangeLogIsAppliedWhileReading)
{
    const DataPacket p = DataPacket::fromXml(fixture("change_log.xml"));

    // Deleted rows are gone (also one that was modified first); each modified row stands
    // where its original stood; insertions keep their place.
    EXPECT_EQ(keys(p), (QStringList{"CKUTILIZAGAVETA", "CXMODOIMPCAIXA", "VERSAO", "EDTEXTO", "NOVO"}));
    // The whole row is compared, so this also proves that NUMERO, TEXTO and DATA are null here,
    // not just that LOGICO is right.
    EXPECT_EQ(rowOf(p, "CKUTILIZAGAVETA"), (QStringList{"NOME=CKUTILIZAGAVETA", "LOGICO=true"}));
    EXPECT_EQ(rowOf(p, "EDTEXTO"), (QStringList{"NOME=EDTEXTO", "NUMERO=3", "TEXTO=depois"}));
    EXPECT_EQ(rowOf(p, "NOVO"), (QStringList{"NOME=NOVO", "NUMERO=2", "DATA=20240315T14:30:05123"}));
    EXPECT_EQ(rowOf(p, "VERSAO"), (QStringList{"NOME=VERSAO", "TEXTO=2.5.0.1"}));
}

TEST(PacoteDados, ModificationWithoutLogEntryReplacesThePreviousRow)
{
    // PARAMS carries no CHANGE_LOG, so only the order of the rows links the change to its
    // original. The RowState 8 row names just TEXTO; its NOME has to come from the RowState 1 row
    // directly before it.
    const QByteArray xml =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW RowState=\"1\" NOME=\"A\" TEXTO=\"velho\"/><ROW RowState=\"8\" TEXTO=\"novo\"/><ROW NOME=\"B\"/>"
        "</ROWDATA></DATAPACKET>";
    const DataPacket p = DataPacket::fromXml(xml);
    // Three ROW elements give two rows: "velho" and "novo" merge into A, and B, which has no
    // RowState, stays a row of its own.
    EXPECT_EQ(keys(p), (QStringList{"A", "B"}));
    EXPECT_EQ(rowOf(p, "A"), (QStringList{"NOME=A", "TEXTO=novo"}));
}

TEST(PacoteDados, CharacterReferencesAndAttributeWhitespace)
{
    const DataPacket p = DataPacket::fromXml(fixture("escapes.xml"));
    EXPECT_EQ(rowOf(p, "MARCAS").last(), "TEXTO=<b> & \"aspas\" 'simples'");
    // An XML reader turns a literal line break inside an attribute into a blank. Carriage return
    // and line feed survive only as character references, which are exempt from that
    // normalisation.
    EXPECT_EQ(rowOf(p, "LINHAS").last(), "TEXTO=um\r\ndois\ntrês");
    EXPECT_EQ(rowOf(p, "CAMINHO").last(), "TEXTO=C:\\Dorvaquine\\CONF\tfim");
    // Written without references, tab and line feed are blanks to any XML reader.
    EXPECT_EQ(rowOf(p, "LITERAL").last(), "TEXTO=a b c");
}

TEST(PacoteDados, DateTimesBooleansNumbersAndWidths)
{
    const DataPacket p = DataPacket::fromXml(fixture("datetime_widths.xml"));
    // The third member is the declared width in characters, the limit that fitted() applies
    // further down.
    EXPECT_EQ(p.fields()[0], (Field{"NOME", FieldType::String, 50}));
    EXPECT_EQ(p.fields()[2], (Field{"TEXTO", FieldType::String, 120}));
    EXPECT_EQ(p.fields()[1].type, FieldType::Float);
    EXPECT_EQ(p.fields()[3].type, FieldType::Boolean);
    EXPECT_EQ(p.fields()[4].type, FieldType::DateTime);

    // Column 0 is NOME, as the first check on the fields has established, so findRow can search it
    // by index.
    const auto date = [&](const char* key) {
        return p.value(p.findRow(0, QString::fromLatin1(key)), QStringLiteral("DATA")).toDateTime();
    };
    EXPECT_EQ(date("COMPLETA"), QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5, 123)));
    EXPECT_EQ(date("BISSEXTO"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
    // A value with a date but no time must read as midnight, not as null or as an invalid
    // date-time.
    EXPECT_EQ(date("SODATA"), QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    EXPECT_EQ(date("ORIGEM"), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // "true" is QVariant's text for the boolean, whatever spelling the file uses.
    EXPECT_EQ(rowOf(p, "MINUSCULO").last(), "LOGICO=true");
    // 1500 and -0.125 (minus one eighth) are exact in binary, so comparing doubles for equality is
    // sound here.
    EXPECT_EQ(p.value(p.findRow(0, QStringLiteral("EXPOENTE")), 1).toDouble(), 1500.0);
    EXPECT_EQ(p.value(p.findRow(0, QStringLiteral("NEGATIVO")), 1).toDouble(), -0.125);

    // Column 2 is TEXTO with width 120, so 130 characters lose their last 10. "CURTO" has 5
    // characters against a width of 50 and comes back unchanged, without padding.
    EXPECT_EQ(p.fitted(2, QString(130, QLatin1Char('x'))).size(), 120);
    EXPECT_EQ(p.fitted(0, QStringLiteral("CURTO")), "CURTO");
}

TEST(PacoteDados, SingleByteTextOfTheWindowsProgram)
{
    // One expected list serves all three files, so the encoding has to be recognised correctly
    // each time. The ellipsis, curly quotes and euro sign matter most: Windows-1252 puts them in
    // 0x80 to 0x9F, where Latin-1 has control codes, so decoding as Latin-1 would fail.
    const QStringList expected = {"TEXTO=Impressão em andamento… aguarde", "TEXTO=Taxa de serviço “opcional” € 10%",
                                  "TEXTO=ÁÉÍÓÚ áéíóú ãõ ç ª º"};
    for (const char* name : {"windows1252.xml", "windows1252_declared.xml", "utf8_undeclared.xml"}) {
        const DataPacket p = DataPacket::fromXml(fixture(name));
        EXPECT_EQ((QStringList{rowOf(p, "EDECFMSGAGUARDE").last(), rowOf(p, "EDMENSAGEMTXSERVICOPDV").last(),
                               rowOf(p, "ACENTOS").last()}),
                  expected)
            << name;
    }
}

TEST(PacoteDados, RoundTripKeepsEveryRowAndValue)
{
    for (const char* name : {"change_log.xml", "escapes.xml", "datetime_widths.xml", "windows1252.xml"}) {
        const DataPacket first = DataPacket::fromXml(fixture(name));
        // The change log was already applied when `first` was read, so what must survive is the
        // resulting rows, not the log or the bytes of the fixture.
        expectSamePacket(first, DataPacket::fromXml(first.toXml()));
    }

    // Every escape, text beyond the 16-bit range, empty text apart from null, extremes.
    DataPacket p({{"NOME", FieldType::String, 50}, {"NUMERO", FieldType::Float}, {"TEXTO", FieldType::String, 500},
                  {"LOGICO", FieldType::Boolean}, {"DATA", FieldType::DateTime}});
    // Values stand in field order: NOME, NUMERO, TEXTO, LOGICO, DATA. A bare QVariant() is null.
    const QList<QVariantList> rows = {
        {QString("<&>\"'"), 0.1, QString("a\r\nb\tc\\d"), true, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6))},
        {QString("VAZIO"), QVariant(), QString(""), false, QVariant()},
        {QString("NULO"), -1e300, QVariant(), QVariant(), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {QString::fromUtf8("Emoji 😀 ç"), 2.675, QString::fromUtf8("€ “x” 😀"), QVariant(), QVariant()},
    };
    for (const auto& values : rows) {
        const int row = p.appendRow();
        for (int f = 0; f < values.size(); ++f)
            p.setValue(row, f, values[f]);
    }
    // The text itself is checked as well as the round trip, since a writer and a reader that
    // shared the same mistake would still agree with each other.
    const QByteArray xml = p.toXml();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"));
    EXPECT_TRUE(xml.contains("TEXTO=\"a&#13;&#10;b&#9;c&#92;d\""));
    EXPECT_TRUE(xml.contains("NOME=\"&lt;&amp;&gt;&quot;&apos;\""));
    // Milliseconds are padded to three digits: 5 seconds and 6 milliseconds become "05006".
    EXPECT_TRUE(xml.contains("DATA=\"20240102T03:04:05006\""));
    // 2.675 has no exact binary form, so the writer must produce a short text that reads back to
    // the same double, not a long expansion of its digits.
    EXPECT_TRUE(xml.contains("NUMERO=\"2.675\""));
    const DataPacket back = DataPacket::fromXml(xml);
    expectSamePacket(p, back);
    EXPECT_TRUE(back.value(1, 2).isValid());   // empty text stays text
    EXPECT_FALSE(back.value(2, 2).isValid());  // null stays null
}

TEST(PacoteDados, RefusesWhatIsNoPacket)
{
    const QByteArray fields =
        "<METADATA><FIELDS><FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"LOGICO\" fieldtype=\"boolean\"/></FIELDS><PARAMS/></METADATA>";
    // Wraps rows in an otherwise valid packet, so that a case built with it fails only because of
    // its rows.
    const auto packet = [&](const QByteArray& rows) {
        return "<DATAPACKET Version=\"2.0\">" + fields + "<ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
    };
    // A valid packet that two cases spoil. The closing tags take 23 bytes, so cutting 20 leaves
    // "</R", an end in the middle of a tag; the other case appends a second root element.
    const QByteArray whole = packet("<ROW NOME=\"A\" LOGICO=\"TRUE\"/>");
    // `reason` is a fragment to be found in the message, not the full text. The UTF-16 case passes
    // its length of 6 because the bytes contain NULs, at which a plain literal would be cut off.
    // In the single-byte case, 0xE7 opens a three-byte sequence in UTF-8, but a quote follows it.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "o arquivo está vazio"},
        {"blanks", "  \r\n", "o arquivo está vazio"},
        {"truncated", whole.left(whole.size() - 20), "o arquivo termina antes do fim"},
        {"not xml", "NOME=CKUTILIZAGAVETA\r\n", "XML mal formado"},
        {"other root", "<nfeProc versao=\"4.00\"/>", "não é um pacote de dados"},
        {"other version", "<DATAPACKET Version=\"1.0\"/>", "versão de pacote de dados não suportada"},
        {"no metadata", "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>", "elemento inesperado"},
        {"entity declared", "<!DOCTYPE DATAPACKET [<!ENTITY x \"xxxxxxxx\">]>" + packet("<ROW NOME=\"&x;\"/>"),
         "DTD"},
        {"external entity", packet("<ROW NOME=\"&ext;\"/>"), "XML mal formado"},
        {"unknown type", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"F\" fieldtype=\"nested\"/>"
                         "</FIELDS></METADATA></DATAPACKET>",
         "tipo de campo não suportado"},
        {"unknown column", packet("<ROW NOME=\"A\" SENHA=\"x\"/>"), "coluna desconhecida \"SENHA\""},
        {"bad boolean", packet("<ROW NOME=\"A\" LOGICO=\"SIM\"/>"), "valor inválido para o campo LOGICO"},
        {"bad change log", packet("<ROW RowState=\"8\" NOME=\"A\"/>"), "registro alterado sem o original"},
        {"log out of range", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"NOME\" "
                             "fieldtype=\"string\"/></FIELDS><PARAMS CHANGE_LOG=\"5 0 4\"/></METADATA>"
                             "<ROWDATA/></DATAPACKET>",
         "CHANGE_LOG"},
        {"declared utf-8, single-byte text", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + packet("<ROW NOME=\"\xE7\"/>"),
         "UTF-8"},
        {"utf-16", QByteArray("\xFF\xFE<\0D\0", 6), "codificação"},
        {"trailing element", whole + "<DATAPACKET Version=\"2.0\"/>", "XML mal formado"},
    };
    for (const auto& c : cases) {
        try {
            // The call must throw; reaching the next line means the bytes were accepted. Neither
            // failure stops the loop, so one run reports on all the cases.
            DataPacket::fromXml(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const PacketError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.reason)))
                << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace qvx::settings
