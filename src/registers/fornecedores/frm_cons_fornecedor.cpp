/*
 * Supplies the shared register list with the suppliers' query, the layout of its columns and the
 * function that opens one supplier in its detail form.
 */
#include "registers/fornecedores/frm_cons_fornecedor.h"

#include "registers/fornecedores/frm_detalhe_fornecedor.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// The numbers in both lists are positions in the select, counted from 0: 3 is the computed tipo_p
// and 10 the situation. The eleven captions follow the first list in order. The company number is
// written into the filter text while the form is being built, so the list keeps the company that
// was current then.
TfrmConsFornecedor::TfrmConsFornecedor(QWidget* sender)
    : TfrmConsCadastro(
          sender,
          {QStringLiteral("Fornecedores"), QStringLiteral("frmConsFornecedor"),
           QStringLiteral("select id_fornecedor, nome_fantasia, razao_social,  cast(case when tipo_pessoa='J' then "
                          "'Jurídica' else 'Física' end as varchar(10)) as tipo_p,  cnpj, cpf, nome_contato1, "
                          "telefone1, telefone2, celular1,  cast(fn_situacoes(id_situacao) as varchar(100)) as "
                          "situacao from fornecedor "),
           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 4, 5, 6, 7},
           {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"),
            QStringLiteral("Tipo"), QStringLiteral("CNPJ"), QStringLiteral("CPF"), QStringLiteral("Contato"),
            QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"), QStringLiteral("Celular"),
            QStringLiteral("Status")},
           1, QStringLiteral(" id_empresa=%1").arg(RecProj.iEmp), QStringLiteral("id_fornecedor"),
           [](QWidget* dono, int id) { return new TfrmDetalheFornecedor(dono, id); }})
{
}

}  // namespace qvx::cadastros
