/*
 * The duplicate check is one query that cleans the stored document and compares it with the typed
 * one, put through ApenasNumero first.
 */
#include "registers/fornecedores/fornecedor.h"

#include "shell/db/connection.h"
#include "shell/ufuncoes.h"

namespace qvx::cadastros {

std::optional<QString> fornecedorComDocumento(Documento documento, const QString& digitos, int idEmpresa, int proprio)
{
    // compared for equality on the cleaned texts, so a typed "%" or "_" is no wildcard
    const QString sql =
        documento == Documento::Cnpj
            ? QStringLiteral("select id_fornecedor || ' - ' || coalesce(nome_fantasia, '') from fornecedor "
                             "where id_empresa = :empresa and id_fornecedor <> :proprio "
                             "and regexp_replace(cnpj, '[ ./-]', '', 'g') = :digitos order by id_fornecedor limit 1")
            : QStringLiteral("select id_fornecedor || ' - ' || coalesce(nome_fantasia, '') from fornecedor "
                             "where id_empresa = :empresa and id_fornecedor <> :proprio "
                             "and regexp_replace(cpf, '[ ./-]', '', 'g') = :digitos order by id_fornecedor limit 1");
    const db::Result r = db::mainConnection().exec(sql, {{QStringLiteral("empresa"), idEmpresa},
                                                         {QStringLiteral("proprio"), proprio},
                                                         {QStringLiteral("digitos"), ApenasNumero(digitos)}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

}  // namespace qvx::cadastros
