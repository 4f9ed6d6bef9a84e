/*
 * Sets up the general record picker for the login company's customers and turns its result into an
 * optional customer number.
 */
#include "sales/seletores/busca_cliente.h"

#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"

namespace qvx {

std::optional<int> BuscaClienteAtivo(QWidget* pai)
{
    // The positions 2, 3 and 4 count from zero in the select list and pair with the three titles,
    // so a column added before them shifts both.
    TfrmBuscaRegistro busca(
        pai,
        QStringLiteral("select c.cli_001, c.emp_001, c.cli_002, c.cli_012, coalesce(c.cidade_desc, d.cid_002) as "
                       "cidade from clientes c left join cidades d on c.cid_001 = d.cid_001"),
        {2, 3, 4}, {QStringLiteral("Nome"), QStringLiteral("Telefone"), QStringLiteral("Cidade")}, 0, 0,
        QStringLiteral(" c.sit_001=4 and c.emp_001=:emp_busca"), 0, 0, false, {},
        {{QStringLiteral("emp_busca"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() != 1)
        return std::nullopt;
    return busca.valor_retorno.toInt();
}

}  // namespace qvx
