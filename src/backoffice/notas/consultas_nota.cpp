#include "backoffice/notas/consultas_nota.h"

#include "shell/db/connection.h"

namespace qvx::backoffice {

std::optional<QString> DescricaoCfop(db::Connection& conexao, const QString& cfop)
{
    const db::Result r = conexao.exec(QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"),
                                      {{QStringLiteral("cfop"), cfop.trimmed()}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.value(0, 0).toString();
}

}  // namespace qvx::backoffice
