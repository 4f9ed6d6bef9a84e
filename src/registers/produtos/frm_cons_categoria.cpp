/*
 * Sets up the shared list for categories with its query, two captions and the filter on emp_001;
 * the constructor is all it adds.
 */
#include "registers/produtos/frm_cons_categoria.h"

namespace qvx::cadastros {

TfrmConsCategoria::TfrmConsCategoria(QWidget* sender)
    : ListaCadastro(sender, QStringLiteral("select cat_001,cat_002 from categoria"), {0, 1}, {0, 1},
                    {QStringLiteral("Código"), QStringLiteral("Descrição")}, 1, filtroEmpresa("emp_001"))
{
    setObjectName(QStringLiteral("frmConsCategoria"));
    setWindowTitle(QStringLiteral("Categoria"));
}

}  // namespace qvx::cadastros
