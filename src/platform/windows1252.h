#pragma once
// The single-byte Windows-1252 code page: files written by the Windows programs this
// system replaces (legacy settings files), and receipt printers set to that code page.

#include <QByteArray>
#include <QString>

namespace qvx::windows1252 {

// Every byte decodes to one character (the five unassigned bytes to the C1 controls of
// the same value, as Windows itself does), so decoding never fails.
QString decode(const QByteArray& bytes);

// Characters outside the code page become `replacement`.
QByteArray encode(const QString& text, char replacement = '?');

}  // namespace qvx::windows1252
