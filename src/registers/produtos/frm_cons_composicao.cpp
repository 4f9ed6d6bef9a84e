/*
 * Sets up the shared list for ingredients, filtered on id_empresa, with captions in the order of
 * the selected columns. The status is selected as the text fn_situacoes returns for id_situacao,
 * so the list receives a description and not the number.
 */
#include "registers/produtos/frm_cons_composicao.h"

namespace qvx::cadastros {

TfrmConsComposicao::TfrmConsComposicao(QWidget* sender)
    : ListaCadastro(sender,
                    QStringLiteral(" SELECT id_composicao, descricao, valor_custo, estoque_minimo,  "
                                   "cast(fn_situacoes(id_situacao) as varchar(200)) as staus_desc FROM composicao"),
                    {0, 1, 2, 3, 4}, {0, 1},
                    {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor Custo"),
                     QStringLiteral("Estoque Min."), QStringLiteral("Status")},
                    1, filtroEmpresa("id_empresa"))
{
    setObjectName(QStringLiteral("frmConsComposicao"));
    setWindowTitle(QStringLiteral("Consulta Ingrediente/Item de Composição"));
}

}  // namespace qvx::cadastros
