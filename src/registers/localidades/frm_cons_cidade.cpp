/*
 * Supplies the shared register list with the query of cities and their states, its captions and
 * the function that opens one city.
 */
#include "registers/localidades/frm_cons_cidade.h"

#include "registers/localidades/frm_detalhe_cidade.h"

namespace qvx::cadastros {

// The captions follow positions 0 to 3 of the select. The inner join leaves out a city whose state
// is not found.
TfrmConsCidade::TfrmConsCidade(QWidget* sender)
    : TfrmConsCadastro(sender,
                       {QStringLiteral("Cidades"), QStringLiteral("frmConsCidade"),
                        QStringLiteral("select c.cid_001, c.cid_002, c.cid_003, e.est_003 from cidades c "
                                       "join estados e on c.est_001=e.est_001"),
                        {0, 1, 2, 3}, {1, 2},
                        {QStringLiteral("Código"), QStringLiteral("Cidade"), QStringLiteral("Código IBGE"),
                         QStringLiteral("UF")},
                        0, QString(), QStringLiteral("cid_001"),
                        [](QWidget* dono, int id) { return new TfrmDetalheCidade(dono, id); },
                        false})
{
}

}  // namespace qvx::cadastros
