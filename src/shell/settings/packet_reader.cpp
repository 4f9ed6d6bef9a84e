// Reading a data packet: the text's encoding, the XML structure, the column values and the
// pending change log.

#include <QBitArray>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include "platform/windows1252.h"
#include "shell/settings/data_packet.h"
#include "shell/settings/packet_values.h"

namespace qvx::settings {
namespace {

// Change-log states of a row, as bits: 1 original (superseded by the modification that
// links to it), 2 deleted, 4 inserted, 8 modified.
constexpr int kStateDeleted = 2;
constexpr int kStateModified = 8;

[[noreturn]] void fail(const QString& reason) { throw PacketError(reason.toStdString()); }

// With the Stateless flag a sequence cut short at the end of the bytes counts as an error, instead
// of being held back for a next call.
QString strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        fail(QStringLiteral("o texto não está na codificação UTF-8 declarada"));
    return text;
}

// For documents that declare no encoding: a failure here selects Windows-1252, where strictUtf8
// would refuse the file.
bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(bytes);  // the decoder works when its result is taken
    return !decoder.hasError();
}

// The document as text. Files of the Windows program declare nothing and are single-byte.
QString decodeDocument(QByteArray bytes)
{
    // Trimmed for this test only, so a file of blanks is reported as empty and not as malformed
    // XML.
    if (bytes.trimmed().isEmpty())
        fail(QStringLiteral("o arquivo está vazio"));
    // A UTF-8 byte order mark settles the encoding before any declaration is looked at. Its three
    // bytes are dropped from the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return strictUtf8(bytes.mid(3));
    // The first two are the UTF-16 byte order marks; two zero bytes are how big-endian UTF-32
    // begins its mark. The explicit length is needed because a plain literal would end at the
    // first zero.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0\0", 2)))
        fail(QStringLiteral("a codificação do texto não é suportada"));

    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*?\bencoding\s*=\s*["']([^"']*)["'])"));
    // Latin-1 maps every byte to one character, so the search works before the encoding is known.
    // The declaration has to end within the first 256 bytes to be found.
    const auto m = declaration.match(QString::fromLatin1(bytes.left(256)));
    // The bytes C3 A7 are valid UTF-8 and give "ç". A lone E7 between ASCII letters is not, so the
    // whole text is read as Windows-1252, where E7 is "ç" as well.
    if (!m.hasMatch())
        return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : windows1252::decode(bytes);

    const QString encoding = m.captured(1).toLower();
    if (encoding == QLatin1String("utf-8") || encoding == QLatin1String("utf8"))
        return strictUtf8(bytes);
    // ISO-8859-1 shares the Windows-1252 decoder: the two differ only in 80 to 9F, where
    // ISO-8859-1 has control characters.
    if (encoding == QLatin1String("windows-1252") || encoding == QLatin1String("cp1252")
        || encoding == QLatin1String("iso-8859-1") || encoding == QLatin1String("latin1"))
        return windows1252::decode(bytes);
    fail(QStringLiteral("a codificação \"%1\" não é suportada").arg(m.captured(1)));
}

// One ROW element as read, before the change log is applied. A state of 0 means the row gave none,
// which lets previousRecords fill it from the log.
struct ParsedRow {
    QVariantList values;
    QBitArray present;  // which columns the row carries (a modification carries only its changes)
    int state = 0;
};

// Reads one document in a single pass and is used once, since its members are never reset. read
// walks the stream, collecting fields_, rows_ and changeLog_, and applyChangeLog then builds the
// packet from them. The position in xml_ is shared: readMetadata, readFields and readRows are
// entered on their element's start and leave on its end. Bad input throws PacketError, so no
// partly built packet is returned.
class PacketReader {
public:
    explicit PacketReader(const QString& text) : xml_(text) {}

    DataPacket read()
    {
        expectElement(QStringLiteral("DATAPACKET"), QStringLiteral("não é um pacote de dados (DATAPACKET)"));
        const QString version = xml_.attributes().value(QLatin1String("Version")).toString();
        if (version != QLatin1String("2.0"))
            fail(QStringLiteral("versão de pacote de dados não suportada: \"%1\"").arg(version));

        // METADATA has to come first because rows are parsed by its fields, and neither element
        // may repeat. ROWDATA may be absent, which gives a packet without rows.
        bool sawMetadata = false;
        while (nextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("METADATA") && !sawMetadata) {
                readMetadata();
                sawMetadata = true;
            } else if (name == QLatin1String("ROWDATA") && sawMetadata && !sawRows_) {
                readRows();
                sawRows_ = true;
            } else {
                failUnexpected();
            }
        }
        if (!sawMetadata)
            fail(QStringLiteral("falta a descrição dos campos (METADATA)"));
        // Nothing but comments may follow the packet.
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement)
                fail(QStringLiteral("há conteúdo depois do pacote de dados"));
            checkToken(token);
        }
        checkXmlError();
        return applyChangeLog();
    }

private:
    [[noreturn]] void failUnexpected()
    {
        fail(QStringLiteral("elemento inesperado \"%1\" na linha %2").arg(xml_.name().toString()).arg(xml_.lineNumber()));
    }

    void checkXmlError()
    {
        if (!xml_.hasError())
            return;
        // A truncated file gets its own message; other errors are reported with their position.
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QStringLiteral("o arquivo termina antes do fim (está incompleto)"));
        fail(QStringLiteral("XML mal formado na linha %1, coluna %2").arg(xml_.lineNumber()).arg(xml_.columnNumber()));
    }

    // Reader errors come first, since after one the token carries no content to judge.
    // QXmlStreamReader resolves the predefined entities itself, so an EntityReference token stands
    // for one it could not resolve. Comments and blanks between elements pass.
    void checkToken(QXmlStreamReader::TokenType token)
    {
        checkXmlError();
        if (token == QXmlStreamReader::DTD)
            fail(QStringLiteral("declarações de DTD não são aceitas"));
        if (token == QXmlStreamReader::EntityReference)
            fail(QStringLiteral("referências a entidades não são aceitas"));
        if (token == QXmlStreamReader::Characters && !xml_.isWhitespace())
            fail(QStringLiteral("texto inesperado na linha %1").arg(xml_.lineNumber()));
    }

    // Moves to the next child element of the current one: true on its start, false at the
    // end of the current element.
    bool nextChild()
    {
        for (;;) {
            const auto token = xml_.readNext();
            checkToken(token);
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
            if (token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid)
                fail(QStringLiteral("o arquivo termina antes do fim (está incompleto)"));
        }
    }

    void expectElement(const QString& name, const QString& reason)
    {
        if (!nextChild() || xml_.name() != name)
            fail(reason);
    }

    // Call it only after the element's attributes are read: it moves the reader from the start tag
    // to the end tag, where they are no longer available.
    void expectNoChildren()
    {
        if (nextChild())
            failUnexpected();
    }

    void readMetadata()
    {
        bool sawFields = false;
        while (nextChild()) {
            const auto name = xml_.name();
            if (name == QLatin1String("FIELDS") && !sawFields) {
                readFields();
                sawFields = true;
            } else if (name == QLatin1String("PARAMS")) {
                // Kept as text for now, because its record numbers can only be checked once the
                // rows have been counted in previousRecords.
                changeLog_ = xml_.attributes().value(QLatin1String("CHANGE_LOG")).toString();
                expectNoChildren();
            } else {
                failUnexpected();
            }
        }
        if (!sawFields)
            fail(QStringLiteral("falta a lista de campos (FIELDS)"));
    }

    void readFields()
    {
        while (nextChild()) {
            if (xml_.name() != QLatin1String("FIELD"))
                failUnexpected();
            const auto attrs = xml_.attributes();
            Field field;
            field.name = attrs.value(QLatin1String("attrname")).toString();
            const QString typeName = attrs.value(QLatin1String("fieldtype")).toString();
            const auto type = detail::fieldTypeFromName(typeName);
            // The name is checked before the type so that the message about an unsupported type
            // can name the field.
            if (field.name.isEmpty())
                fail(QStringLiteral("campo sem nome na linha %1").arg(xml_.lineNumber()));
            if (!type)
                fail(QStringLiteral("tipo de campo não suportado: \"%1\" (campo %2)").arg(typeName, field.name));
            // readRows takes an attribute called RowState as the row's state, so a column of that
            // name could never be filled. Two fields of one name would likewise compete for a
            // single attribute.
            if (field.name == QLatin1String("RowState") || fieldIndex_.contains(field.name))
                fail(QStringLiteral("campo repetido ou reservado: %1").arg(field.name));
            field.type = *type;
            if (attrs.hasAttribute(QLatin1String("WIDTH"))) {
                bool ok = false;
                field.width = attrs.value(QLatin1String("WIDTH")).toInt(&ok);
                if (!ok || field.width < 0)
                    fail(QStringLiteral("largura inválida no campo %1").arg(field.name));
            }
            // The size before the append is the position the field is about to get. The same
            // number indexes `values` and `present` in each row.
            fieldIndex_.insert(field.name, static_cast<int>(fields_.size()));
            fields_.append(field);
            expectNoChildren();
        }
    }

    void readRows()
    {
        while (nextChild()) {
            if (xml_.name() != QLatin1String("ROW"))
                failUnexpected();
            ParsedRow row;
            // Sized before the attributes are read, so a column the row does not mention stays an
            // invalid QVariant, which is null, with its bit clear.
            row.values.resize(fields_.size());
            row.present.resize(static_cast<qsizetype>(fields_.size()));
            for (const auto& attr : xml_.attributes()) {
                const QString name = attr.name().toString();
                if (name == QLatin1String("RowState")) {
                    bool ok = false;
                    row.state = attr.value().toInt(&ok);
                    if (!ok || row.state < 0)
                        fail(QStringLiteral("RowState inválido na linha %1").arg(xml_.lineNumber()));
                    continue;
                }
                // An undeclared column refuses the whole packet; if it were skipped, its value
                // would vanish at the next save.
                const auto it = fieldIndex_.constFind(name);
                if (it == fieldIndex_.constEnd())
                    fail(QStringLiteral("a linha %1 traz a coluna desconhecida \"%2\"").arg(xml_.lineNumber()).arg(name));
                const Field& field = fields_[*it];
                const auto value = detail::valueFromText(field.type, attr.value().toString());
                if (!value)
                    fail(QStringLiteral("valor inválido para o campo %1 na linha %2").arg(field.name).arg(xml_.lineNumber()));
                row.values[*it] = *value;
                row.present.setBit(*it);
            }
            rows_.append(row);
            expectNoChildren();
        }
    }

    // Links "record previous-record state" of the change log; 1-based record numbers in
    // document order, 0 for no previous record.
    QList<int> previousRecords()
    {
        const int count = static_cast<int>(rows_.size());
        // Slot 0 stays unused so that record numbers index this list directly, while rows_ needs
        // record - 1.
        QList<int> previous(count + 1, 0);
        const QStringList numbers = changeLog_.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (numbers.size() % 3 != 0)
            fail(QStringLiteral("registro de alterações (CHANGE_LOG) incompleto"));
        for (qsizetype i = 0; i < numbers.size(); i += 3) {
            bool ok1 = false, ok2 = false, ok3 = false;
            const int record = numbers[i].toInt(&ok1);
            const int prior = numbers[i + 1].toInt(&ok2);
            const int state = numbers[i + 2].toInt(&ok3);
            // A link must point to an earlier record. That rules out cycles, so the walk along a
            // chain in applyChangeLog is sure to end.
            if (!ok1 || !ok2 || !ok3 || record < 1 || record > count || prior < 0 || prior >= record)
                fail(QStringLiteral("registro de alterações (CHANGE_LOG) inválido"));
            previous[record] = prior;
            // The row's own RowState wins; the log supplies a state only where the row has 0.
            if (rows_[record - 1].state == 0)
                rows_[record - 1].state = state;
        }
        // A modification the log does not link replaces the row just before it.
        for (int record = 1; record <= count; ++record)
            if ((rows_[record - 1].state & kStateModified) && previous[record] == 0) {
                if (record == 1)
                    fail(QStringLiteral("registro alterado sem o original"));
                // With two rows, the second marked RowState 8 and no log, previous[2] becomes 1
                // and the second row is applied over the first. Record 1 has nothing before it,
                // hence the refusal above.
                previous[record] = record - 1;
            }
        return previous;
    }

    // Each record and its later versions form a chain; the chain's last version, over the
    // columns its earlier versions kept, is the row shown, unless the chain was deleted.
    DataPacket applyChangeLog()
    {
        const int count = static_cast<int>(rows_.size());
        // Has to run before the chains are walked, because it also fills in the row states that
        // the walk tests.
        const QList<int> previous = previousRecords();
        // The links turned round, from a record to the version that follows it; 0 ends the chain.
        QList<int> next(count + 1, 0);
        for (int record = 1; record <= count; ++record) {
            const int prior = previous[record];
            if (prior == 0)
                continue;
            // A record can have one successor only. Two modifications of the same record would
            // fork the chain and leave no single last version.
            if (next[prior] != 0)
                fail(QStringLiteral("registro de alterações (CHANGE_LOG) inválido"));
            next[prior] = record;
        }

        DataPacket packet(fields_);
        // Walking only from records without a predecessor puts each result in its original's
        // place. With three rows and record 3 modifying record 1, the chain 1, 3 comes out first
        // and record 2 second.
        for (int first = 1; first <= count; ++first) {
            if (previous[first] != 0)
                continue;
            QVariantList values(fields_.size());
            bool deleted = false;
            for (int record = first; record != 0; record = next[record]) {
                const ParsedRow& version = rows_[record - 1];
                // A deletion mark on one version drops the entire chain, whatever the other
                // versions hold.
                deleted = deleted || (version.state & kStateDeleted);
                // A version without the modified bit sets every column, nulls included; a modified
                // one sets only those it carries. An original with A="x" and B="y" followed by a
                // modification with just B="z" gives A="x" and B="z".
                const bool whole = !(version.state & kStateModified);
                for (qsizetype f = 0; f < fields_.size(); ++f)
                    if (whole || version.present.testBit(f))
                        values[f] = version.values[f];
            }
            if (deleted)
                continue;
            const int row = packet.appendRow();
            // A column that no version filled is still an invalid QVariant here, which setValue
            // stores as null.
            for (int f = 0; f < static_cast<int>(fields_.size()); ++f)
                packet.setValue(row, f, values[f]);
        }
        return packet;
    }

    QXmlStreamReader xml_;
    QList<Field> fields_;
    QHash<QString, int> fieldIndex_;
    QList<ParsedRow> rows_;
    QString changeLog_;
    bool sawRows_ = false;
};

}  // namespace

DataPacket DataPacket::fromXml(const QByteArray& bytes)
{
    // The text is decoded before the XML is parsed, so decodeDocument alone decides the encoding.
    // Each call builds a new PacketReader.
    return PacketReader(decodeDocument(bytes)).read();
}

}  // namespace qvx::settings
