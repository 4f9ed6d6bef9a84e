/*
 * Scans SQL text once, left to right, and builds a copy in which a :name has become $k. Where a
 * quoted run, comment or dollar-quoted body begins, the scan copies it whole and jumps past its
 * end, so a colon inside it is not taken for a parameter. The cached variant wraps this scan and
 * shares one immutable result among its callers, with a mutex guarding the map.
 */
#include "shell/db/named_params.h"

#include <QHash>
#include <mutex>

namespace qvx::db {
namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Index just past a quoted run that starts at i with the quote character q ('' escapes).
int skipQuoted(const QString& s, int i, QChar q)
{
    for (int j = i + 1; j < s.size(); ++j) {
        if (s[j] == q) {
            // A doubled quote stays inside the run: in 'it''s' the pair is stepped over and the
            // run ends after the last quote.
            if (j + 1 < s.size() && s[j + 1] == q) {
                ++j;
                continue;
            }
            return j + 1;
        }
    }
    // An unclosed run reaches the end of the text, which also ends the caller's loop.
    return s.size();
}

// A dollar-quote tag at i ("$$" or "$tag$"), or an empty string when there is none.
QString dollarTag(const QString& s, int i)
{
    int j = i + 1;
    // A digit stops the tag, so a positional $1 is not taken for the start of a dollar quote.
    while (j < s.size() && isNameChar(s[j]) && !s[j].isDigit())
        ++j;
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return s.mid(i, j - i + 1);
    return {};
}

}  // namespace

TranslatedSql translateNamedParams(const QString& sql)
{
    TranslatedSql out;
    QString text;
    text.reserve(sql.size() + 8);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = skipQuoted(sql, i, c);
            text += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            text += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            text += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('$') && !dollarTag(sql, i).isEmpty()) {
            const QString tag = dollarTag(sql, i);
            int end = sql.indexOf(tag, i + tag.size());
            end = end < 0 ? n : end + tag.size();
            text += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            // Both colons are consumed together; otherwise the second one in x::int would start a
            // parameter named INT.
            text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            int index = out.names.indexOf(name);
            // A known name reuses its position: :a + :b + :A gives $1 + $2 + $1, with names A and
            // B.
            if (index < 0) {
                out.names.append(name);
                index = out.names.size() - 1;
            }
            text += QLatin1Char('$') + QString::number(index + 1);
            i = j;
        } else {
            text += c;
            ++i;
        }
    }
    out.text = text.toUtf8();
    return out;
}

std::shared_ptr<const TranslatedSql> translateCached(const QString& sql)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const TranslatedSql>> cache;
    constexpr int kMaxEntries = 1024;
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.constFind(sql); it != cache.constEnd())
            return it.value();
    }
    // Translated outside the lock, so two threads may do the same text at once; the later insert
    // replaces an equal result.
    auto translated = std::make_shared<const TranslatedSql>(translateNamedParams(sql));
    std::lock_guard lock(mutex);
    // A full map is emptied whole; results already handed out live on through their shared_ptr.
    if (cache.size() >= kMaxEntries)
        cache.clear();
    cache.insert(sql, translated);
    return translated;
}

}  // namespace qvx::db
