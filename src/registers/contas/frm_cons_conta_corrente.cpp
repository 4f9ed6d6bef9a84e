/*
 * Describes the bank account list to TfrmConsCadastro: its query, columns, captions and the
 * register window it opens.
 */
#include "registers/contas/frm_cons_conta_corrente.h"

#include "registers/contas/frm_detalhe_conta_corrente.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// All six columns are shown and the first four can be filtered, which leaves out the balance and
// status. The positions follow the select's order. atualizaAposNovo is not given, so it stays true
// and the rows are read again after "Novo".
TfrmConsContaCorrente::TfrmConsContaCorrente(QWidget* sender)
    : TfrmConsCadastro(sender,
                       {QStringLiteral("Conta Corrente"), QStringLiteral("frmConsContaCorrente"),
                        QStringLiteral(" select id_contacorrente,  agencia, conta, banco, saldo,  "
                                       "cast(fn_situacoes(id_situacao) as varchar(100)) as status from contacorrente "),
                        {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3},
                        {QStringLiteral("Código"), QStringLiteral("Agência"), QStringLiteral("Conta"),
                         QStringLiteral("Banco"), QStringLiteral("Saldo"), QStringLiteral("Status")},
                        1, QStringLiteral(" id_empresa=%1").arg(RecProj.iEmp), QStringLiteral("id_contacorrente"),
                        [](QWidget* dono, int id) { return new TfrmDetalheContaCorrente(dono, id); }})
{
}

}  // namespace qvx::cadastros
