/*
 * Reads a sale's total, looks for its receivable and marks it pre-closed, each with a single
 * statement limited to the login company.
 */
#include "shell/postings/venda_postings.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx {

double TotalItensVenda(int iVenda)
{
    double total = 0.0;
    BuscaCampo(total, QStringLiteral("SELECT fn_total_itens_venda(:venda, :emp) AS VLR"), {}, false,
               {{QStringLiteral("venda"), iVenda}, {QStringLiteral("emp"), RecProj.iEmp}});
    return total > 0 ? total : 0.0;
}

bool VerificaContasReceber(int iVenda)
{
    return Exists_Record(db::mainConnection(), QStringLiteral("creceber"),
                         {QStringLiteral("id_venda"), QStringLiteral("id_empresa")}, {iVenda, RecProj.iEmp});
}

bool MudaStatusVendaImpresso(int iVenda)
{
    // The state is tested inside the update itself, so no other terminal can change it between
    // test and write. Printing again a sale already at 21 still matches: it renews the time and
    // user and returns true.
    return db::mainConnection().exec(
        QStringLiteral("update venda set sit_001 = :situacao, dat_001_2 = localtimestamp(0), usu_001_2 = :usuario "
                       "where ven_001 = :venda and emp_001 = :emp and sit_001 in (8, :situacao)"),
        {{QStringLiteral("situacao"), situacao::kPreFechada},
         {QStringLiteral("usuario"), RecProj.iUsuario},
         {QStringLiteral("venda"), iVenda},
         {QStringLiteral("emp"), RecProj.iEmp}}).rowsAffected() > 0;
}

}  // namespace qvx
