#pragma once
// Column values of a data packet as attribute texts and back, one pair per field type.
// Private to the packet reader and writer.

#include <QString>
#include <QVariant>
#include <optional>

#include "shell/settings/data_packet.h"

namespace qvx::settings::detail {

QString fieldTypeName(FieldType type);
std::optional<FieldType> fieldTypeFromName(const QString& name);

// The attribute text of a non-null value.
QString valueText(FieldType type, const QVariant& value);
// The value of an attribute text; nothing when the text does not fit the type.
std::optional<QVariant> valueFromText(FieldType type, const QString& text);

}  // namespace qvx::settings::detail
