/*
 * Copies typed text into a like pattern in one pass, escaping special characters as it goes: 50%
 * under Contains becomes %50\%%.
 */
#include "shell/db/like_pattern.h"

namespace qvx::db {

QString likePattern(const QString& text, LikeMatch match)
{
    QString pattern;
    pattern.reserve(text.size() + 4);
    if (match == LikeMatch::Contains)
        pattern += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

}  // namespace qvx::db
