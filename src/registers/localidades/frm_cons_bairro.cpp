/*
 * Supplies the shared register list with the districts' query, its column layout and the function
 * that opens one district.
 */
#include "registers/localidades/frm_cons_bairro.h"

#include "registers/localidades/frm_detalhe_bairro.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// Positions count the select from 0: emp_001 at 1 and sit_001 at 4 are read but have no caption,
// so "Status" belongs to position 5, the situation's text.
TfrmConsBairro::TfrmConsBairro(QWidget* sender)
    : TfrmConsCadastro(sender,
                       {QStringLiteral("Bairro"), QStringLiteral("frmConsBairro"),
                        QStringLiteral("select bai_001, emp_001, bai_002, bai_003,sit_001,  fn_situacoes(sit_001) as "
                                       "situacao_desc from bairro"),
                        {0, 2, 3, 5}, {0, 2, 3},
                        {QStringLiteral("Código"), QStringLiteral("Bairro"), QStringLiteral("Taxa"),
                         QStringLiteral("Status")},
                        1, QStringLiteral(" emp_001=%1").arg(RecProj.iEmp), QStringLiteral("bai_001"),
                        [](QWidget* dono, int id) { return new TfrmDetalheBairro(dono, id); }})
{
}

}  // namespace qvx::cadastros
