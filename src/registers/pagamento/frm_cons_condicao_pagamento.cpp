/*
 * Configures the search window for payment conditions by handing the base class one description:
 * titles, the select with its column positions and captions, the filter and the key column. The
 * closing lambda builds the detail window for the id it is given.
 */
#include "registers/pagamento/frm_cons_condicao_pagamento.h"

#include "registers/pagamento/frm_detalhe_condicao_pagamento.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// The company number is put into the filter text when the window is built.
TfrmConsCondicaoPagamento::TfrmConsCondicaoPagamento(QWidget* sender)
    : TfrmConsCadastro(sender,
                       {QStringLiteral("Condição de Pagamento"), QStringLiteral("frmConsCondicaoPagamento"),
                        QStringLiteral(" select id_condicaopagamento, descricao, numero_parcelas,  "
                                       "fn_situacoes(id_situacao) as desc_situacao  from condicaopagamento"),
                        {0, 1, 2, 3}, {0, 1},
                        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Nro. Parcelas"),
                         QStringLiteral("Status")},
                        1, QStringLiteral(" id_empresa=%1").arg(RecProj.iEmp), QStringLiteral("id_condicaopagamento"),
                        [](QWidget* dono, int id) { return new TfrmDetalheCondicaoPagamento(dono, id); }})
{
}

}  // namespace qvx::cadastros
