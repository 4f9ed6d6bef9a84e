#pragma once
// The single-byte Windows-1252 code page, in which the Windows programs this system
// replaces wrote their files (legacy settings files among them).

#include <QByteArray>
#include <QString>

namespace qvx::windows1252 {

// Every byte decodes to one character (the five unassigned bytes to the C1 controls of
// the same value, as Windows itself does), so decoding never fails.
QString decode(const QByteArray& bytes);

}  // namespace qvx::windows1252
