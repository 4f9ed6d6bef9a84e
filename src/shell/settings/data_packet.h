#pragma once
// The client-dataset XML data packet: the file format of the terminal's settings file,
// the per-form settings files, the server file and the printer profiles.
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0">
//     <METADATA>
//       <FIELDS><FIELD attrname="NOME" fieldtype="string" WIDTH="50"/>...</FIELDS>
//       <PARAMS CHANGE_LOG="1 0 4"/>
//     </METADATA>
//     <ROWDATA><ROW RowState="4" NOME="VERSAO" TEXTO="1.0"/>...</ROWDATA>
//   </DATAPACKET>
//
// (written on one line). Each non-null column of a row is an attribute named after its
// field. Field types: "string" (with its WIDTH in characters), "r8" (a double written with
// a point), "boolean" ("TRUE"/"FALSE") and "dateTime" (yyyymmddThh:nn:sssss, the seconds
// followed by three digits of milliseconds; a bare yyyymmdd is read as midnight).
//
// Reading: files written by the Windows program carry no encoding declaration and hold
// single-byte Windows-1252 text; a file without a declaration is read as UTF-8 when it is
// valid UTF-8 and as Windows-1252 otherwise; a declared "UTF-8", "windows-1252" or
// "ISO-8859-1" is honoured. No DTD, no entity other than the five predefined ones, no
// network: anything else refuses the file. A pending change log (rows marked "RowState":
// 1 original, 2 deleted, 4 inserted, 8 modified, linked by the PARAMS "CHANGE_LOG" triples
// "record previous-record state") is applied while reading, so a packet always holds the
// rows as the log leaves them: deleted rows gone, each modified row in its original's
// place carrying the columns it changed over those it kept.
//
// Writing: UTF-8 with its declaration, no change log, every row whole. "&", "<", ">", the
// quotes, carriage return, line feed, tab and backslash become character references;
// control characters that XML 1.0 cannot carry are left out.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

#include "shell/settings/settings_error.h"

namespace qvx::settings {

enum class FieldType { String, Float, Boolean, DateTime };

struct Field {
    QString name;
    FieldType type = FieldType::String;
    int width = 0;  // strings: the declared width in characters (0 when the file gives none)

    friend bool operator==(const Field&, const Field&) = default;
};

// A file that is not a readable data packet; what() is a Portuguese reason that can be
// shown to the user after the file's name ("o arquivo termina antes do fim", ...).
class PacketError : public SettingsError {
public:
    using SettingsError::SettingsError;
};

class DataPacket {
public:
    DataPacket() = default;
    explicit DataPacket(QList<Field> fields);

    const QList<Field>& fields() const { return fields_; }
    // Position of the field named exactly `name`; -1 when there is none.
    int fieldIndex(const QString& name) const;
    // True when the packet has a field of that name and type (widths may differ).
    bool hasField(const QString& name, FieldType type) const;

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // A null column is an invalid QVariant; otherwise QString, double, bool or QDateTime
    // after the field's type.
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const;
    // Stores a value of the field's type (an int or a float converts for "r8"); an invalid
    // QVariant makes the column null. Texts are stored whole: cutting them to the field's
    // width is the caller's rule (see fitted()). A value of another type is a programming
    // error and throws std::invalid_argument.
    void setValue(int row, int field, const QVariant& value);
    void setValue(int row, const QString& field, const QVariant& value);
    // Appends a row with every column null and returns its position.
    int appendRow();
    void removeRow(int row);
    // The first row whose column equals `value` exactly (texts case-sensitively); -1 when none.
    int findRow(int field, const QVariant& value) const;

    // `text` cut to the width of a string field (whole when the field declares none).
    QString fitted(int field, const QString& text) const;

    // Throws PacketError.
    static DataPacket fromXml(const QByteArray& bytes);
    QByteArray toXml() const;

    // Reads a file; throws PacketError when it is missing, cannot be read or is no packet.
    static DataPacket load(const QString& path);
    // Writes the file atomically (a temporary file in the same folder, then a rename), so
    // an interrupted write leaves the previous file as it was. Throws FileWriteError.
    void save(const QString& path) const;

private:
    QList<Field> fields_;
    QList<QVariantList> rows_;
};

// Date-time text of the packet: yyyymmddThh:nn:sssss.
QString packetDateTimeText(const QDateTime& value);

}  // namespace qvx::settings
