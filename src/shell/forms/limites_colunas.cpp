/*
 * Reads a table's numeric limits from information_schema and keeps them in a map that lives as
 * long as the program.
 */
#include "shell/forms/limites_colunas.h"

#include "shell/db/connection.h"
#include "shell/db/db_error.h"

namespace qvx {

QHash<QString, QPair<int, int>> LimitesNumericosDaTabela(const QString& tabela)
{
    static QHash<QString, QHash<QString, QPair<int, int>>> lidos;
    if (tabela.isEmpty())
        return {};
    if (const auto it = lidos.constFind(tabela); it != lidos.constEnd())
        return *it;
    QHash<QString, QPair<int, int>> colunas;
    try {
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select column_name, numeric_precision, numeric_scale from information_schema.columns"
                           " where table_name = :tabela and data_type = 'numeric' and numeric_precision is not null"),
            {{QStringLiteral("tabela"), tabela}});
        for (int l = 0; l < r.rowCount(); ++l)
            colunas.insert(r.text(l, 0), {r.value(l, 1).toInt(), r.value(l, 2).toInt()});
    } catch (const db::DbError&) {
        // Returned without being stored, so a failed read is tried again at the next call; a table
        // with no such columns is stored as empty and not asked for again.
        return {};
    }
    lidos.insert(tabela, colunas);
    return colunas;
}

}  // namespace qvx
