/*
 * Decodes Windows-1252 bytes into a QString through the shared table, whose code points each fit
 * one UTF-16 unit.
 */
#include "platform/windows1252.h"

#include "platform/text/win1252.h"

namespace qvx::windows1252 {

QString decode(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes)
        text += QChar(static_cast<char16_t>(win1252::toCodePoint(static_cast<unsigned char>(c))));
    return text;
}

}  // namespace qvx::windows1252
