/*
 * Builds the text character by character: "A" gives "A " and a carriage return gives "#13 ". The
 * backquote is coded too, and an empty answer stays empty.
 */
#include "platform/resposta_balanca.h"

namespace qvx::dispositivos {

QString ConverteRespostaBalanca(const QString& resposta)
{
    QString out;
    for (QChar ch : resposta) {
        const char16_t c = ch.unicode();
        const bool plain = c == u' ' || c == u'!' || (c >= u'#' && c <= u'&') || (c >= u'(' && c <= u'_') ||
                           (c >= u'a' && c <= u'~');
        out += plain ? QString(ch) + QLatin1Char(' ') : QStringLiteral("#%1 ").arg(int(c));
    }
    return out;
}

}  // namespace qvx::dispositivos
