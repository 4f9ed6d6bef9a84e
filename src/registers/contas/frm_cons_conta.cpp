/*
 * Describes the accounts list to TfrmConsCadastro: its query, columns, captions and the register
 * window it opens.
 */
#include "registers/contas/frm_cons_conta.h"

#include "registers/contas/frm_detalhe_conta.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// The column numbers follow the select's order, so reordering it means changing the lists and
// captions too. A null b_pagar or b_receber shows as NÃO, through the else branch. The company
// condition is fixed when the window is built.
TfrmConsConta::TfrmConsConta(QWidget* sender)
    : TfrmConsCadastro(
          sender,
          {QStringLiteral("Contas"), QStringLiteral("frmConsConta"),
           QStringLiteral("select c.id_conta, c.descricao,  cast(case when c.b_pagar then 'SIM' else 'NÃO' end as "
                          "varchar(3))as b_pagar,  cast(case when c.b_receber then 'SIM' else 'NÃO' end as varchar(3)) "
                          "as  b_receber,  cast(fn_situacoes(c.id_situacao) as varchar(100)) as status  from conta  c "),
           {0, 1, 2, 3, 4}, {0, 1},
           {QStringLiteral("Código"), QStringLiteral("Conta"), QStringLiteral("C. Pagar"), QStringLiteral("C. Receber"),
            QStringLiteral("Status")},
           1, QStringLiteral(" id_empresa=%1").arg(RecProj.iEmp), QStringLiteral("id_conta"),
           [](QWidget* dono, int id) { return new TfrmDetalheConta(dono, id); }})
{
}

}  // namespace qvx::cadastros
