/*
 * Sets up the list of optional items by handing the base class its query, columns, headings and
 * company filter. The status text is worked out by the query itself, through fn_situacoes, not in
 * this class.
 */
#include "registers/opcionais/frm_cons_opcionais.h"

namespace qvx::cadastros {

TfrmConsOpcionais::TfrmConsOpcionais(QWidget* sender)
    : ListaCadastro(sender,
                    QStringLiteral(" select id_opcional, descricao, valor,  cast(fn_situacoes(id_situacao) as "
                                   "varchar(200)) as staus_desc from opcional"),
                    {0, 1, 2, 3}, {0, 1, 2},
                    {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"),
                     QStringLiteral("Status")},
                    1, filtroEmpresa("id_empresa"))
{
    setObjectName(QStringLiteral("frmConsOpcionais"));
    setWindowTitle(QStringLiteral("Consulta de Opcionais"));
}

}  // namespace qvx::cadastros
