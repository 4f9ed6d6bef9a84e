/*
 * Describes the customer list to the generic register list: the query, the columns to show with
 * their captions, the company filter and the function that opens a customer. Column 1, emp_001, is
 * left out of the visible ones, so the seven captions pair with indexes 0 and 2 to 7.
 */
#include "registers/clientes/frm_cons_cliente.h"

#include "registers/clientes/frm_detalhe_cliente.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

TfrmConsCliente::TfrmConsCliente(QWidget* sender)
    : TfrmConsCadastro(
          sender,
          {QStringLiteral("Clientes"), QStringLiteral("frmConsCliente"),
           QStringLiteral("select cli_001, emp_001, Cli_002,  CLI_012, CLI_013, codigo_fidelidade, cidade_desc,  "
                          "cast(fn_situacoes(SIT_001) as varchar(100)) as situacao from clientes"),
           {0, 2, 3, 4, 5, 6, 7}, {0, 2, 3, 4, 5, 6},
           {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
            QStringLiteral("Cód. Fidelidade"), QStringLiteral("Cidade"), QStringLiteral("Status")},
           1, QStringLiteral(" emp_001=%1").arg(RecProj.iEmp), QStringLiteral("cli_001"),
           [](QWidget* dono, int id) -> QDialog* { return TfrmDetalheCliente::Create(dono, id); }})
{
}

}  // namespace qvx::cadastros
