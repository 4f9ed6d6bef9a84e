/*
 * Sets up the shared list for stock sectors with its query, three captions and the filter on
 * id_empresa. The status is selected as the text from fn_situacoes, not as the number.
 */
#include "registers/produtos/frm_cons_setor.h"

namespace qvx::cadastros {

TfrmConsSetor::TfrmConsSetor(QWidget* sender)
    : ListaCadastro(sender,
                    QStringLiteral("select id_setor, descricao,  cast(fn_situacoes(id_situacao) as varchar(100)) as "
                                   "situacao  from setor_estoque"),
                    {0, 1, 2}, {0, 1}, {QStringLiteral("Código"), QStringLiteral("Setor"), QStringLiteral("Status")}, 1,
                    filtroEmpresa("id_empresa"))
{
    setObjectName(QStringLiteral("frmConsSetor"));
    setWindowTitle(QStringLiteral("Setores de Estoque"));
}

}  // namespace qvx::cadastros
