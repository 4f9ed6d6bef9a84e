/*
 * Builds the list of quotes or platform orders for a mode, reads one row's items, decides whether
 * a row may be chosen and cancels platform orders. A mode is plain data made by the four factory
 * functions, and ListaOrcamentos turns it into SQL conditions, adding a parameter along with each
 * optional clause. Cancelling only changes status_ifood, and the list requires 'A' there, so a
 * cancelled order disappears from the next listing.
 */
#include "sales/orcamentos/consulta_orcamento.h"

#include "sales/orcamentos/orcamento.h"
#include "shell/db/connection.h"
#include "shell/db/like_pattern.h"

namespace qvx::orcamentos {

bool ModoConsultaOrcamento::plataforma() const { return vendedorIfood == kVendedorPlataforma; }

ModoConsultaOrcamento ModoPendentes() { return {kPendente, kParaPdv, 0}; }
ModoConsultaOrcamento ModoFechadosPdv() { return {kFechadoComoVenda, kParaPdv, 0}; }
ModoConsultaOrcamento ModoFechadosNotaFiscal() { return {kFechadoComoVenda, kParaNotaFiscal, 0}; }
// The destination given here does not filter anything, because ListaOrcamentos skips the
// tipo_fechamento clause for platform modes.
ModoConsultaOrcamento ModoPedidosPlataforma() { return {kFechadoComoVenda, kParaPdv, kVendedorPlataforma}; }

db::Result ListaOrcamentos(const ModoConsultaOrcamento& modo, int idEmpresa, CampoBuscaOrcamento campo,
                           const QString& texto)
{
    db::Params params{{QStringLiteral("situacao"), modo.situacao},
                      {QStringLiteral("empresa"), idEmpresa},
                      {QStringLiteral("plataforma"), kVendedorPlataforma}};
    QString sql = QStringLiteral(
        "select o.id_orcamento, c.cli_003 as nome_cliente, o.data, o.data_validade, o.valor_total, o.id_empresa, "
        "o.id_cliente, o.id_usuario, o.valor_desconto, o.valor_acrescimo, o.id_situacao, o.tipo_fechamento "
        "from orcamento o join clientes c on c.cli_001 = o.id_cliente and c.emp_001 = o.id_empresa "
        "where o.id_situacao = :situacao and o.id_empresa = :empresa and o.status_ifood = 'A' ");
    // The same platform user either selects or excludes rows, so platform orders never mix with
    // the shop's own quotes. A row with a null id_usuario matches neither comparison and is not
    // listed.
    sql += modo.plataforma() ? QStringLiteral("and o.id_usuario = :plataforma ")
                             : QStringLiteral("and o.id_usuario <> :plataforma ");
    // a quote closed as sale goes to one destination only
    if (modo.situacao == kFechadoComoVenda && !modo.plataforma()) {
        sql += QStringLiteral("and o.tipo_fechamento = :tipo ");
        params.set(QStringLiteral("tipo"), modo.tipo_finalizacao);
    }
    if (!texto.isEmpty()) {
        if (campo == CampoBuscaOrcamento::Codigo) {
            bool ok = false;
            // Text that is not a whole number, such as 12a, searches for quote 0 rather than
            // dropping the clause, which would list everything as if no search had been typed.
            const int numero = texto.trimmed().toInt(&ok);
            sql += QStringLiteral("and o.id_orcamento = :numero ");
            params.set(QStringLiteral("numero"), ok ? numero : 0);
        } else {
            // Both sides are uppercased so the search ignores case, and the text may appear
            // anywhere in the name.
            sql += QStringLiteral("and upper(coalesce(c.cli_003, '')) like upper(:nome) ");
            params.set(QStringLiteral("nome"), db::likePattern(texto, db::LikeMatch::Contains));
        }
    }
    sql += QStringLiteral("order by o.data");
    return db::mainConnection().exec(sql, params);
}

db::Result ItensListaOrcamento(int idOrcamento, int idEmpresa)
{
    // The inner join leaves out an item whose material is not registered in the same company.
    return db::mainConnection().exec(
        QStringLiteral("select i.id_material, m.mat_003, i.quantidade, i.valor_unitario, i.valor_total "
                       "from orcamento_item i join materiais m on m.mat_001 = i.id_material and m.emp_001 = "
                       "i.id_empresa where i.id_orcamento = :id and i.id_empresa = :empresa and i.quantidade > 0 "
                       "and i.valor_total > 0 order by i.item"),
        {{QStringLiteral("id"), idOrcamento}, {QStringLiteral("empresa"), idEmpresa}});
}

std::optional<QString> RecusaEscolhaOrcamento(const ModoConsultaOrcamento& modo, const QDate& dataValidade,
                                              const QDate& hoje)
{
    // Only quotes already closed as a sale can be refused as expired; pending ones stay selectable
    // whatever their date. The expiry day itself is still good: a quote valid until the 10th
    // passes on the 10th and is refused on the 11th. A missing date never expires.
    if (modo.situacao == kFechadoComoVenda && dataValidade.isValid() && dataValidade < hoje)
        return QStringLiteral("Este orçamento já está vencido!");
    return std::nullopt;
}

bool CancelaPedidoPlataforma(int idOrcamento, int idEmpresa)
{
    // The count covers rows matched, so cancelling an order that is already 'I' also returns true;
    // false means the company has no quote with that number.
    return db::mainConnection()
               .exec(QStringLiteral(" update orcamento set status_ifood = 'I'  where id_orcamento =:id_orcamento "
                                    "and id_empresa=:emp"),
                     {{QStringLiteral("id_orcamento"), idOrcamento}, {QStringLiteral("emp"), idEmpresa}})
               .rowsAffected() > 0;
}

}  // namespace qvx::orcamentos
