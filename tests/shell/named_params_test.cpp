/*
 * Checks that translateNamedParams() turns :name markers into $1, $2 and so on, and leaves casts,
 * quoted text, comments, dollar-quoted bodies and array slices untouched.
 */
#include <gtest/gtest.h>

#include "shell/db/named_params.h"

namespace qvx::db {
namespace {

TEST(NamedParams, TranslatesToPositionalInOrderOfFirstAppearance)
{
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    } cases[] = {
        {"select * from t where a = :A and b = :b", "select * from t where a = $1 and b = $2", {"A", "B"}},
        {"where a = :emp or b = :EMP", "where a = $1 or b = $1", {"EMP"}},
        {"select x::integer, ':nao' from t where y = :sim", "select x::integer, ':nao' from t where y = $1", {"SIM"}},
        {"select \"a:b\" from t -- :comentario\n where z = :z", "select \"a:b\" from t -- :comentario\n where z = $1", {"Z"}},
        {"select /* :c */ $$ :corpo $$, 'it''s :x' , :y", "select /* :c */ $$ :corpo $$, 'it''s :x' , $1", {"Y"}},
        {"select arr[1:2] from t", "select arr[1:2] from t", {}},
    };
    // Names come back in upper case, one entry per distinct name: ":emp" and ":EMP" share $1 and
    // yield a single "EMP".
    for (const auto& c : cases) {
        const TranslatedSql t = translateNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.text.toStdString(), c.text) << c.sql;
        EXPECT_EQ(t.names, c.names) << c.sql;
    }
}

}  // namespace
}  // namespace qvx::db
