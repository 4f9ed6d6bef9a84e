/*
 * Sets up the shared list for units of measure: the query, three captions in column order and the
 * filter on emp_001 for the company.
 */
#include "registers/produtos/frm_cons_unidade.h"

namespace qvx::cadastros {

TfrmConsUnidade::TfrmConsUnidade(QWidget* sender)
    : ListaCadastro(sender, QStringLiteral(" select uni_001,uni_002,uni_003 from unidades "), {0, 1, 2}, {0, 1, 2},
                    {QStringLiteral("Código"), QStringLiteral("Unidade"), QStringLiteral("Sigla")}, 1,
                    filtroEmpresa("emp_001"))
{
    setObjectName(QStringLiteral("frmConsUnidade"));
    setWindowTitle(QStringLiteral("Unidades de Medida"));
}

}  // namespace qvx::cadastros
