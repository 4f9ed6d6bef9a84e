/*
 * Loads the company's receipt header with one query by company id.
 */
#include "shell/printing/empresa_cupom_pos.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx {

CupomPOSEmpresa CarregaEmpresaCupomPOS(db::Connection& conexao, int idEmpresa)
{
    auto q = CriaUniQuery(conexao);
    if (!ExecutaConsultaSQL(*q, kSqlEmpresa, Params{{QStringLiteral("EMP"), idEmpresa}}))
        return {};
    auto campo = [&q](const char* nome) { return q->fieldByName(QString::fromLatin1(nome)).asString(); };
    // Values fill CupomPOSEmpresa by position; all are QString, so reordering its fields would
    // misplace them without a compile error.
    return {campo("emp_003"), campo("emp_004"), campo("cep_004"), campo("emp_007"), campo("cep_003"), campo("emp_013")};
}

}  // namespace qvx
