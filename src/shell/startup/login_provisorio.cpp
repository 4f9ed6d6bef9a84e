/*
 * Makes the company with the lowest emp_001 the current one by putting its number and name in
 * RecProj. With no company it warns and returns false, leaving those fields as they were.
 */
#include "shell/startup/login_provisorio.h"

#include "platform/prompt.h"
#include "shell/db/query.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/rec_proj.h"

namespace qvx {

bool loginProvisorio(TfrmMenu& menu)
{
    db::Query empresa(menu.conexao);
    empresa.setSql(QStringLiteral("select emp_001, emp_002 from empresas order by emp_001 limit 1"));
    empresa.open();
    if (empresa.isEmpty()) {
        avisar(QStringLiteral("Nenhuma empresa cadastrada no banco de dados."));
        return false;
    }
    RecProj.iEmp = empresa.fieldByName(QStringLiteral("emp_001")).asInteger();
    RecProj.sEmp = empresa.fieldByName(QStringLiteral("emp_002")).asString();
    return true;
}

}  // namespace qvx
