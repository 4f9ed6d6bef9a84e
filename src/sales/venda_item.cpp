/*
 * Writes and cancels the item rows of a sale and hands out the order and group numbers for a batch
 * of items. InsereItemVenda opens no closing check of its own, so its caller must already hold the
 * sale for writing, while CancelaItemVenda takes that hold itself. NumeracaoLoteVenda reads the
 * sale's highest numbers once and then counts in memory, so one instance serves one batch.
 */
#include "sales/venda_item.h"

#include "sales/venda.h"

#include "shell/funcao_db.h"
#include "shell/postings/valores_sql.h"
#include "shell/rec_proj.h"
#include "shell/situacao_venda.h"

namespace qvx {

int InsereItemVenda(const NovoItemVenda& i, Connection& c)
{
    auto insere = [&](int numero) {
        // The amounts are stored as given; the total is not derived here from quantity and price.
        // Empty note and size become NULL. The by-size flag follows the presence of a size unless
        // the caller set it: size "G" with no flag stores true, while an explicit false stays
        // false.
        c.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, "
                              "  desconto, acrescimo, ite_005, sit_001, ite_006, tamanho, b_venda_tamanho, "
                              "  item_fracionado, ite_008, ite_011, ite_012, ite_013, quantidade_impressao, gar_001, "
                              "  numero_pedido, b_70pc_valor_unit) "
                              "values (:emp, :venda, :numero, :produto, :quantidade, :unitario, "
                              "  :desconto, :acrescimo, :total, :situacao, :observacao, :tamanho, :por_tamanho, "
                              "  :fracao, 'N', 'N', 'N', :setor, :impressao, :garcom, :pedido, :setenta)"),
               {{QStringLiteral("emp"), RecProj.iEmp},
                {QStringLiteral("venda"), i.id_venda},
                {QStringLiteral("numero"), numero},
                {QStringLiteral("produto"), i.mat_001},
                {QStringLiteral("quantidade"), i.quantidade},
                {QStringLiteral("unitario"), i.valor_unitario},
                {QStringLiteral("desconto"), i.desconto},
                {QStringLiteral("acrescimo"), i.acrescimo},
                {QStringLiteral("total"), i.valor_total},
                {QStringLiteral("situacao"), CodigoSituacao(SituacaoItemVenda::Ativo)},
                {QStringLiteral("observacao"), i.observacao.isEmpty() ? QVariant() : QVariant(i.observacao)},
                {QStringLiteral("tamanho"), i.tamanho.isEmpty() ? QVariant() : QVariant(i.tamanho)},
                {QStringLiteral("por_tamanho"), i.b_venda_tamanho.value_or(!i.tamanho.isEmpty())},
                {QStringLiteral("fracao"), postings::idOuNulo(i.item_fracionado)},
                {QStringLiteral("setor"), i.setor_impressao},
                {QStringLiteral("impressao"), i.quantidade_impressao},
                {QStringLiteral("garcom"), postings::idOuNulo(i.id_garcom)},
                {QStringLiteral("pedido"), postings::idOuNulo(i.numero_pedido)},
                {QStringLiteral("setenta"), i.b_70pc_valor_unit}});
    };
    // A number chosen by the caller is used as it is, with no other number tried if the insert
    // fails.
    if (i.ite_001 > 0) {
        insere(i.ite_001);
        return i.ite_001;
    }
    // The extra condition makes the numbering restart in each sale; without it items would be
    // numbered across the whole company.
    return InsereComNovoId(QStringLiteral("vendaitem"), QStringLiteral("ite_001"), RecProj.iEmp,
                           QStringLiteral("emp_001"), insere, QStringLiteral("ven_001 = :venda"),
                           {{QStringLiteral("venda"), i.id_venda}}, c);
}

NumeracaoLoteVenda NumeracaoLoteVenda::daVenda(int id_venda, db::Connection& conexao)
{
    // Aggregates give one row even for a sale without items, which yields order 1 and highest
    // group 0. With highest order 4 and group 2 the batch gets order 5, and its first new group is
    // 3.
    const db::Result r = conexao.exec(
        QStringLiteral("select coalesce(max(numero_pedido), 0) + 1, coalesce(max(item_fracionado), 0) "
                       "  from vendaitem where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    NumeracaoLoteVenda n;
    n.numero_pedido_ = r.value(0, 0).toInt();
    n.maior_grupo_ = r.value(0, 1).toInt();
    return n;
}

int NumeracaoLoteVenda::grupo(int grupo_origem, int origem)
{
    // Zero means the item is not part of a group, and InsereItemVenda stores it as NULL.
    if (grupo_origem <= 0)
        return 0;
    const std::pair<int, int> chave{origem, grupo_origem};
    auto it = grupos_.find(chave);
    // The map's size before the insert is the offset. With highest group 2, origin 10 group 1 gets
    // 3, origin 11 group 1 gets 4, and asking again for origin 10 group 1 returns 3. Equal group
    // numbers from different origins therefore stay apart.
    if (it == grupos_.end())
        it = grupos_.insert(chave, maior_grupo_ + int(grupos_.size()) + 1);
    return it.value();
}

bool CancelaItemVenda(int id_venda, int ite_001, int id_usuario)
{
    // a sale whose closing is under way or recorded keeps its items: EscritaVendaRecusada
    bool cancelado = false;
    // The helper's default connection is the main one, which the update also uses; the two must
    // stay the same for the write to be covered by the lock.
    GravaNaVendaOuRecusa(id_venda, [&] {
        // Only an active item matches, so a second cancellation returns false and keeps the user
        // recorded by the first. The sale's total is not recalculated in this function.
        cancelado = db::mainConnection()
                        .exec(QStringLiteral("update vendaitem set sit_001 = :cancelado, id_usuario_cancelamento = :usuario "
                                             "where emp_001 = :emp and ven_001 = :venda and ite_001 = :item "
                                             "  and sit_001 = :ativo"),
                              {{QStringLiteral("cancelado"), CodigoSituacao(SituacaoItemVenda::Cancelado)},
                               {QStringLiteral("usuario"), id_usuario},
                               {QStringLiteral("emp"), RecProj.iEmp},
                               {QStringLiteral("venda"), id_venda},
                               {QStringLiteral("item"), ite_001},
                               {QStringLiteral("ativo"), CodigoSituacao(SituacaoItemVenda::Ativo)}})
                        .rowsAffected() > 0;
    });
    return cancelado;
}

}  // namespace qvx
