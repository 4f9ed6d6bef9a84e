/*
 * Keeps rows of QVariants under a list of typed fields and writes them as packet XML. setValue
 * checks each value against its field and normalises it, and toXml relies on that when it asks
 * valueText for the text of a non-null cell. load checks the path and reads the bytes before
 * handing them to fromXml, while save passes the result of toXml to writeFileAtomically.
 */
#include "shell/settings/data_packet.h"

#include <QFile>
#include <QFileInfo>

#include "shell/settings/atomic_file.h"
#include "shell/settings/packet_values.h"

namespace qvx::settings {
namespace {

// Null never gets here, because setValue handles an invalid QVariant first. Integers pass for a
// Float field since normalised converts them afterwards; a QDateTime must also hold a valid date.
bool fitsType(FieldType type, const QVariant& value)
{
    switch (type) {
    case FieldType::String: return value.typeId() == QMetaType::QString;
    case FieldType::Float:
        return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
               || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Float;
    case FieldType::Boolean: return value.typeId() == QMetaType::Bool;
    case FieldType::DateTime: return value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid();
    }
    return false;
}

// Gives a Float field one stored type: an int 3 is held as the double 3.0.
QVariant normalised(FieldType type, const QVariant& value)
{
    return type == FieldType::Float ? QVariant(value.toDouble()) : value;
}

// Characters XML 1.0 can carry at all.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendEscaped(QString& out, const QString& text)
{
    // Goes by code points and not UTF-16 units, so a character above U+FFFF, two units in a
    // QString, is tested and written as one.
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case U'&': out += QLatin1String("&amp;"); break;
        case U'<': out += QLatin1String("&lt;"); break;
        case U'>': out += QLatin1String("&gt;"); break;
        case U'"': out += QLatin1String("&quot;"); break;
        case U'\'': out += QLatin1String("&apos;"); break;
        // An XML reader turns a raw tab or line break inside an attribute into a space; a numeric
        // reference brings the character back unchanged.
        case U'\r': out += QLatin1String("&#13;"); break;
        case U'\n': out += QLatin1String("&#10;"); break;
        case U'\t': out += QLatin1String("&#9;"); break;
        case U'\\': out += QLatin1String("&#92;"); break;
        case U'\uFEFF': out += QLatin1String("&#65279;"); break;  // the XML reader drops it when written as is
        default:
            if (isXmlChar(c))
                out += QString::fromUcs4(&c, 1);
        }
    }
}

void appendAttribute(QString& out, const QString& name, const QString& value)
{
    out += QLatin1Char(' ') + name + QLatin1String("=\"");
    appendEscaped(out, value);
    out += QLatin1Char('"');
}

}  // namespace

DataPacket::DataPacket(QList<Field> fields) : fields_(std::move(fields)) {}

int DataPacket::fieldIndex(const QString& name) const
{
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool DataPacket::hasField(const QString& name, FieldType type) const
{
    const int i = fieldIndex(name);
    return i >= 0 && fields_[i].type == type;
}

// Both positions must exist. The overload that takes a name checks only the field, so the row is
// the caller's duty there too.
QVariant DataPacket::value(int row, int field) const { return rows_.at(row).at(field); }

QVariant DataPacket::value(int row, const QString& field) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw std::invalid_argument("campo inexistente no pacote: " + field.toStdString());
    return value(row, f);
}

void DataPacket::setValue(int row, int field, const QVariant& value)
{
    QVariant& cell = rows_[row][field];
    // Null is accepted for every field type, hence this branch stands before the type check.
    if (!value.isValid()) {
        cell = QVariant();
        return;
    }
    const FieldType type = fields_.at(field).type;
    if (!fitsType(type, value))
        throw std::invalid_argument("valor de tipo errado para o campo " + fields_.at(field).name.toStdString());
    cell = normalised(type, value);
}

void DataPacket::setValue(int row, const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw std::invalid_argument("campo inexistente no pacote: " + field.toStdString());
    setValue(row, f, value);
}

int DataPacket::appendRow()
{
    // The list starts with one invalid QVariant per field, so each row is as long as fields_;
    // value, setValue and toXml index by field on that basis.
    rows_.append(QVariantList(fields_.size()));
    return rowCount() - 1;
}

// The rows after it move up by one, so positions past `row` that were obtained earlier no longer
// hold.
void DataPacket::removeRow(int row) { rows_.removeAt(row); }

int DataPacket::findRow(int field, const QVariant& value) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant& cell = rows_[row][field];
        // The validity test keeps null cells out of the search: looking for an invalid QVariant
        // gives -1.
        if (cell.isValid() && cell == value)
            return row;
    }
    return -1;
}

QString DataPacket::fitted(int field, const QString& text) const
{
    const int width = fields_.at(field).width;
    if (width <= 0 || text.size() <= width)
        return text;
    // Never split a character beyond the 16-bit range.
    const int cut = text.at(width - 1).isHighSurrogate() ? width - 1 : width;
    // Width counts UTF-16 units. With width 3, "ab" plus an emoji is four units and the third is
    // the emoji's first half, so the cut falls at 2 and leaves "ab".
    return text.left(cut);
}

QByteArray DataPacket::toXml() const
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    out += QLatin1String("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const Field& field : fields_) {
        out += QLatin1String("<FIELD");
        appendAttribute(out, QStringLiteral("attrname"), field.name);
        appendAttribute(out, QStringLiteral("fieldtype"), detail::fieldTypeName(field.type));
        // A width of 0 means none was declared, and the reader gives 0 again when the attribute is
        // absent.
        if (field.type == FieldType::String && field.width > 0)
            appendAttribute(out, QStringLiteral("WIDTH"), QString::number(field.width));
        out += QLatin1String("/>");
    }
    out += QLatin1String("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    for (const QVariantList& row : rows_) {
        out += QLatin1String("<ROW");
        // A null cell writes no attribute at all, while an empty text still writes one; that keeps
        // the two apart in the file.
        for (qsizetype f = 0; f < fields_.size(); ++f)
            if (row[f].isValid())
                appendAttribute(out, fields_[f].name, detail::valueText(fields_[f].type, row[f]));
        out += QLatin1String("/>");
    }
    out += QLatin1String("</ROWDATA></DATAPACKET>\n");
    return out.toUtf8();
}

DataPacket DataPacket::load(const QString& path)
{
    QFile file(path);
    const QFileInfo info(path);
    // Asked before isFile, which follows links and would accept one that points to a regular file.
    if (info.isSymLink())
        throw PacketError("é um link simbólico, não um arquivo comum");
    if (!info.isFile())
        throw PacketError(info.exists() ? "não é um arquivo comum" : "o arquivo não existe");
    if (!file.open(QIODevice::ReadOnly))
        throw PacketError("o arquivo não pôde ser aberto para leitura");
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself and returns what it got, so the error state is what
    // reveals a short read.
    if (file.error() != QFileDevice::NoError)
        throw PacketError("o arquivo não pôde ser lido até o fim");
    return fromXml(bytes);
}

void DataPacket::save(const QString& path) const { writeFileAtomically(path, toXml()); }

}  // namespace qvx::settings
