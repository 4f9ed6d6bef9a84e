/*
 * Builds the texts that explain why a sale without items, or one holding advances, cannot go on,
 * both quoting the amount summed by one shared query.
 */
#include "restaurant/fechamento/antecipados_venda.h"

#include "platform/brformat.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

// The active advances of the sale, summed; 0 when none.
double antecipadosAtivosVenda(int id_venda)
{
    // Only advances in situation 4 of the login company count; the coalesce gives 0 instead of
    // null when there are none.
    return db::mainConnection()
        .exec(QStringLiteral("select coalesce(sum(valor), 0) from venda_pag_antecipado where id_venda = :venda "
                             "  and id_situacao = 4 and id_empresa = :emp"),
              {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}})
        .value(0, 0)
        .toDouble();
}

}  // namespace

QString TextoVendaSemItens(int id_venda)
{
    const QString texto = QStringLiteral("Esta venda não possui itens!");
    // An id of 0 or less skips the query.
    const double antecipado = id_venda > 0 ? antecipadosAtivosVenda(id_venda) : 0.0;
    // With no advance the short sentence is enough; with 50.00 advanced, the amount and the two
    // ways out are added.
    if (antecipado <= 0)
        return texto;
    return texto + QStringLiteral("\r\nEla tem %1 de pagamento antecipado: para cancelá-la, estorne o pagamento "
                                  "antecipado em \"Pagamento parcial [F10]\"; ou lance os itens e feche a venda.")
                       .arg(br::money(antecipado));
}

QString TextoVendaComAntecipado(int id_venda)
{
    // The amount is read again at this moment, not passed in by the caller.
    return QStringLiteral("A venda não pode ser cancelada pois já recebeu pagamento antecipado de %1! Estorne o "
                          "pagamento antecipado em \"Pagamento parcial [F10]\" e cancele a venda novamente.")
        .arg(br::money(antecipadosAtivosVenda(id_venda)));
}

}  // namespace qvx::restaurante
