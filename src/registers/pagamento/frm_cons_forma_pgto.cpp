/*
 * Configures the search window for payment forms through one description given to the base class,
 * which receives the select, the columns, the company filter fixed at construction and the key
 * for_001. The closing lambda opens the detail window for an id.
 */
#include "registers/pagamento/frm_cons_forma_pgto.h"

#include "registers/pagamento/frm_detalhe_forma_pgto.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

TfrmConsFormaPgto::TfrmConsFormaPgto(QWidget* sender)
    : TfrmConsCadastro(
          sender,
          {QStringLiteral("Formas de Pagamento"), QStringLiteral("frmConsFormaPgto"),
           QStringLiteral("select for_001, for_002, cast(fn_situacoes(sit_001)  as varchar(100)) as desc_status "
                          "from formapgto"),
           {0, 1, 2}, {0, 1}, {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Status")}, 1,
           QStringLiteral(" emp_001=%1").arg(RecProj.iEmp), QStringLiteral("for_001"),
           [](QWidget* dono, int id) { return new TfrmDetalheFormaPgto(dono, id); }})
{
}

}  // namespace qvx::cadastros
