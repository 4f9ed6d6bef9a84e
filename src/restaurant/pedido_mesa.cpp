/*
 * Looks up products for a table's order and records the ordered items, either straight into the
 * sale or in a pending list. BuscaProdutoMesa supplies name, price, sizes and waiter, and
 * AplicaPromocaoMesa may then discount the item built from them. GravaItemMesa and
 * GravaFracionadoMesa write under the sale's lock, check there that it is still open and refresh
 * its total last. LancamentoMesa keeps items in memory as a table model, with the same grouping
 * idea and its own numbering, until limpa empties it.
 */
#include "restaurant/pedido_mesa.h"

#include <algorithm>
#include <cmath>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"
#include "shell/situacao_venda.h"

namespace qvx::restaurante {
namespace {

const QString kPedidoMesaVendaFechada = QStringLiteral("A venda não está aberta!");

// The lateral joins are "on true", so a sale without items still finds the product, with
// ultimo_item 0. The waiter is the one on the sale's last item, or else the first active user with
// the waiter function. The unit and size-name joins are inner: without those rows the product is
// not found. If several products share a code, the lowest mat_001 wins.
const QString kSqlProdutoMesa = QStringLiteral(R"(
select m.mat_001, m.mat_003, m.sit_001, uni.uni_003, m.mat_008, m.mat_004,
  coalesce(m.mat_021, 0) as cod_impressora, m.tamanho_padrao, coalesce(m.b_venda_tamanho, false) as b_venda_tamanho,
  m.valor_tam_p, m.valor_tam_m, m.valor_tam_g, m.valor_tam_gg, m.valor_tam_extra,
  coalesce(m.b_peso_balanca, false) as b_peso_balanca, coalesce(m.tara_balanca, 0) as tara_balanca, m.cat_001,
  coalesce(m.b_exige_alterar_preco_venda, false) as b_exige_alterar_preco_venda,
  coalesce(m.b_exige_70pc_valor_unit, false) as b_exige_70pc_valor_unit,
  d.tamanho_p, d.tamanho_m, d.tamanho_g, d.tamanho_gg, d.tamanho_extra,
  coalesce(ult.ite_001, 0) as ultimo_item,
  coalesce(ult.gar_001, g.usu_001) as id_garcom,
  coalesce((select u.usu_002 from usuarios u where u.usu_001 = ult.gar_001), g.usu_002) as nome_garcom
from materiais m
join unidades uni on uni.emp_001 = m.emp_001 and uni.uni_001 = m.uni_001
join desc_tamanho_material d on d.id_empresa = m.emp_001
left join lateral (select i.ite_001, i.gar_001 from vendaitem i
  where i.ven_001 = :venda and i.emp_001 = m.emp_001 order by i.ite_001 desc limit 1) ult on true
left join lateral (select u.usu_001, u.usu_002 from usuarios u
  where u.b_funcao_garcom and u.sit_001 = 4 order by u.usu_001 limit 1) g on true
where m.mat_004 = :codigo and m.emp_001 = :emp and m.sit_001 in (3, 4)
order by m.mat_001
limit 1
)");

// "Pizza" with the size name "Grande" becomes "Pizza (Grande)".
QString pedidoMesaNomeTamanho(const QString& nome, const QString& tamanho)
{
    return nome + QStringLiteral(" (") + tamanho + QStringLiteral(")");
}

// The sale locked by GravaComVendaTravada is read again: only an open sale takes items.
bool pedidoMesaVendaAberta(int id_venda, db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select sit_001 from venda where ven_001 = :venda and emp_001 = :emp"),
                                {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // A sale that is not found for this company counts as not open.
    return r.rowCount() > 0 && r.value(0, 0).toInt() == CodigoSituacao(SituacaoVenda::Aberta);
}

NovoItemVenda pedidoMesaNovoItem(int id_venda, const ItemPedidoMesa& i)
{
    NovoItemVenda n;
    n.id_venda = id_venda;
    n.mat_001 = i.id_material;
    n.quantidade = i.quantidade;
    n.valor_unitario = i.valor_unit;
    n.desconto = i.desconto;
    n.valor_total = i.valor_total;
    n.observacao = i.observacao;
    n.setor_impressao = i.setor;
    n.tamanho = i.tamanho;
    n.b_venda_tamanho = i.b_venda_tamanho;
    // A new line starts with its whole quantity here; GravaItemMesa adds to both quantities when
    // it later merges into the line.
    n.quantidade_impressao = i.quantidade;
    n.id_garcom = i.id_garcom;
    n.b_70pc_valor_unit = i.b_70pc_valor_unit;
    return n;
}

}  // namespace

void ProdutoMesa::escolheTamanho(const QString& tamanho)
{
    // Normalised so that " gg " matches "GG"; the comparison below is exact.
    const QString t = tamanho.trimmed().toUpper();
    struct Opcao {
        const char* codigo;
        const QString* nome;
        double preco;
    };
    // The names are held by pointer into this object, which is enough because the table lives only
    // for this call.
    const Opcao opcoes[] = {{"P", &descricao_p, valor_tam_p},
                            {"M", &descricao_m, valor_tam_m},
                            {"G", &descricao_g, valor_tam_g},
                            {"GG", &descricao_gg, valor_tam_gg},
                            {"E", &descricao_extra, valor_tam_extra}};
    tamanho_padrao = t;
    for (const Opcao& o : opcoes)
        if (t == QLatin1String(o.codigo)) {
            descricao = *o.nome;
            valor_unit = o.preco;
            return;
        }
    // An unknown or empty code restores the plain name but leaves valor_unit as it was;
    // tamanho_padrao keeps the unmatched code.
    descricao = descricao_old;
}

std::optional<ProdutoMesa> BuscaProdutoMesa(const QString& codigo, int id_venda, db::Connection& c)
{
    const db::Result r = c.exec(kSqlProdutoMesa, {{QStringLiteral("codigo"), codigo.trimmed()},
                                                  {QStringLiteral("venda"), id_venda},
                                                  {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return std::nullopt;
    // Columns are fetched by name, so the select list may be reordered, but an alias renamed there
    // has to be renamed here too.
    const auto v = [&](const char* nome) { return r.value(0, r.columnIndex(QString::fromLatin1(nome))); };
    const auto t = [&](const char* nome) { return r.text(0, r.columnIndex(QString::fromLatin1(nome))); };
    ProdutoMesa p;
    p.id_material = v("mat_001").toInt();
    // The _old copies keep the plain name and base price, because escolheTamanho overwrites the
    // working ones.
    p.descricao = p.descricao_old = t("mat_003");
    p.descricao_p = pedidoMesaNomeTamanho(p.descricao_old, t("tamanho_p"));
    p.descricao_m = pedidoMesaNomeTamanho(p.descricao_old, t("tamanho_m"));
    p.descricao_g = pedidoMesaNomeTamanho(p.descricao_old, t("tamanho_g"));
    p.descricao_gg = pedidoMesaNomeTamanho(p.descricao_old, t("tamanho_gg"));
    p.descricao_extra = pedidoMesaNomeTamanho(p.descricao_old, t("tamanho_extra"));
    p.situacao = v("sit_001").toInt();
    p.unidade = t("uni_003");
    p.valor_unit = p.valor_unit_old = v("mat_008").toDouble();
    p.cod_ref = t("mat_004");
    p.cod_impressora = v("cod_impressora").toInt();
    p.b_venda_tamanho = v("b_venda_tamanho").toBool();
    p.valor_tam_p = v("valor_tam_p").toDouble();
    p.valor_tam_m = v("valor_tam_m").toDouble();
    p.valor_tam_g = v("valor_tam_g").toDouble();
    p.valor_tam_gg = v("valor_tam_gg").toDouble();
    p.valor_tam_extra = v("valor_tam_extra").toDouble();
    p.b_peso_balanca = v("b_peso_balanca").toBool();
    p.tara_balanca = v("tara_balanca").toDouble();
    p.id_categoria = v("cat_001").toInt();
    p.b_exige_alterar_preco_venda = v("b_exige_alterar_preco_venda").toBool();
    p.b_exige_70pc_valor_unit = v("b_exige_70pc_valor_unit").toBool();
    p.ultimo_item = v("ultimo_item").toInt();
    p.id_garcom = v("id_garcom").toInt();
    p.nome_garcom = t("nome_garcom");
    if (p.b_venda_tamanho) {
        // The default size's price; its name stays the plain one until a size is chosen.
        const QString nome = p.descricao;
        // This call sets name and price together, hence the saved name put back below: a product
        // with default "M" leaves with valor_tam_m as its price and no size in its name.
        p.escolheTamanho(t("tamanho_padrao"));
        if (!QStringList{QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG"),
                         QStringLiteral("E")}
                 .contains(p.tamanho_padrao))
            p.valor_unit = p.valor_unit_old;
        p.descricao = nome;
    }
    return p;
}

void AplicaPromocaoMesa(const QString& tipoVenda, ItemPedidoMesa& item)
{
    double percentual = 0;
    // Without a promotion the item is left untouched, so its total must already be filled in. With
    // one, a resulting discount keeps the item from being grouped, so the promotion belongs before
    // adiciona or GravaItemMesa.
    if (!BuscaPromocao(tipoVenda, item.id_categoria, percentual))
        return;
    CalculaDescontoItem(percentual, item.quantidade, item.valor_unit, 0, item.desconto, item.valor_total);
}

bool AgrupaveisMesa(const ItemPedidoMesa& novo, const ItemPedidoMesa& linha)
{
    // Prices match within half a cent: 10.00 and 10.004 group, 10.00 and 10.01 do not. Discounted
    // or annotated items stay apart because a merged line has room for only one discount and one
    // note. GravaItemMesa states a similar rule in SQL for saved lines, so the two should change
    // together.
    return novo.id_material == linha.id_material && std::abs(novo.valor_unit - linha.valor_unit) < 0.005 &&
           novo.tamanho == linha.tamanho && novo.desconto == 0 && linha.desconto == 0 &&
           novo.observacao.trimmed().isEmpty() && linha.observacao.trimmed().isEmpty();
}

bool GravaItemMesa(int id_venda, const ItemPedidoMesa& item, bool agrupar, db::Connection& c)
{
    // Starts true so that a save failing before the check runs is not reported to the user as a
    // closed sale.
    bool aberta = true;
    const bool gravou = GravaComVendaTravada(
        id_venda,
        [&] {
            // Checked inside the locked block, because another terminal may have closed the sale
            // since the screen showed it.
            aberta = pedidoMesaVendaAberta(id_venda, c);
            if (!aberta)
                return;
            // Zero means no line to merge into, which leads to the insert below.
            int linha = 0;
            if (agrupar && item.desconto == 0 && item.observacao.trimmed().isEmpty()) {
                // A live whole line without discount, observation or add-ons, of the same
                // product, price and size.
                const db::Result r = c.exec(
                    QStringLiteral("select ite_001 from vendaitem where ven_001 = :venda and emp_001 = :emp "
                                   "and mat_001 = :produto and ite_003 = :preco and coalesce(desconto, 0) = 0 "
                                   "and coalesce(acrescimo, 0) = 0 and coalesce(tamanho, '') = :tamanho "
                                   "and item_fracionado is null and coalesce(trim(ite_006), '') = '' "
                                   "and sit_001 = 4 order by ite_001 limit 1"),
                    {{QStringLiteral("venda"), id_venda},
                     {QStringLiteral("emp"), RecProj.iEmp},
                     {QStringLiteral("produto"), item.id_material},
                     {QStringLiteral("preco"), item.valor_unit},
                     {QStringLiteral("tamanho"), item.tamanho}});
                if (r.rowCount() > 0)
                    linha = r.value(0, 0).toInt();
            }
            // Quantity and total are added to the stored values: a line of 2 for 20.00 that
            // receives 1 for 10.00 becomes 3 for 30.00. The two 'N' flags are set again along with
            // the raised printing quantity, since the line now holds something new.
            if (linha > 0)
                c.exec(QStringLiteral("update vendaitem set ite_002 = ite_002 + :quantidade, "
                                      "quantidade_impressao = coalesce(quantidade_impressao, 0) + :quantidade, "
                                      "ite_011 = 'N', ite_008 = 'N', ite_005 = ite_005 + :total "
                                      "where mat_001 = :produto and ite_001 = :item and emp_001 = :emp "
                                      "and ven_001 = :venda"),
                       {{QStringLiteral("quantidade"), item.quantidade},
                        {QStringLiteral("total"), item.valor_total},
                        {QStringLiteral("produto"), item.id_material},
                        {QStringLiteral("item"), linha},
                        {QStringLiteral("emp"), RecProj.iEmp},
                        {QStringLiteral("venda"), id_venda}});
            else
                InsereItemVenda(pedidoMesaNovoItem(id_venda, item), c);
            // Has to follow the insert or update, so that the new amount is counted in the sale's
            // total.
            AtualizaTotalVenda(id_venda, c);
        },
        c);
    if (gravou && !aberta)
        informar(kPedidoMesaVendaFechada);
    // False covers both a failed save and a sale that was no longer open; only the second is
    // announced here.
    return gravou && aberta;
}

bool GravaFracionadoMesa(int id_venda, const std::vector<ItemPedidoMesa>& partes, db::Connection& c)
{
    // Nothing to write: returns before taking the lock and without a message.
    if (partes.empty())
        return false;
    bool aberta = true;
    const bool gravou = GravaComVendaTravada(
        id_venda,
        [&] {
            aberta = pedidoMesaVendaAberta(id_venda, c);
            if (!aberta)
                return;
            // The group number is taken once, inside the locked block, and shared by all parts; it
            // is what ties the lines together as one fractional item.
            NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(id_venda, c);
            const int grupo = numeracao.grupo(1);
            for (const ItemPedidoMesa& parte : partes) {
                NovoItemVenda n = pedidoMesaNovoItem(id_venda, parte);
                n.item_fracionado = grupo;
                // For a part the size text decides this flag, replacing the value copied from the
                // item; adicionaFracionado applies the same rule.
                n.b_venda_tamanho = !parte.tamanho.isEmpty();
                InsereItemVenda(n, c);
            }
            AtualizaTotalVenda(id_venda, c);
        },
        c);
    if (gravou && !aberta)
        informar(kPedidoMesaVendaFechada);
    return gravou && aberta;
}

LancamentoMesa::LancamentoMesa(QObject* parent) : QAbstractTableModel(parent) {}

int LancamentoMesa::proximoNumero(int ultimoItem) const
{
    // Counts on from the higher of the saved and pending numbers: with 5 saved and 6 and 7 pending
    // the next is 8.
    int n = ultimoItem;
    for (const ItemLancamento& l : itens_)
        n = std::max(n, l.nro_item);
    return n + 1;
}

void LancamentoMesa::adiciona(const ItemPedidoMesa& item, bool agrupar, int ultimoItem)
{
    if (agrupar)
        for (size_t i = 0; i < itens_.size(); ++i) {
            ItemLancamento& l = itens_[i];
            // A group of 0 marks a whole item. Parts of a fractional item are never merged into,
            // as that would upset the shares of their group.
            if (l.item_fracionado == 0 && AgrupaveisMesa(item, l.item)) {
                l.item.quantidade += item.quantidade;
                l.quantidade_impressao += item.quantidade;
                l.item.valor_total += item.valor_total;
                // The merged row keeps its number and launch time; views are told to redraw it
                // across all columns.
                Q_EMIT dataChanged(index(int(i), 0), index(int(i), kNumColunas - 1));
                return;
            }
        }
    ItemLancamento l;
    l.item = item;
    l.nro_item = proximoNumero(ultimoItem);
    l.quantidade_impressao = item.quantidade;
    l.data_lancamento = QDateTime::currentDateTime();
    // The row range must be announced before the vector grows; first and last are both the current
    // size because one row is appended.
    beginInsertRows({}, int(itens_.size()), int(itens_.size()));
    itens_.push_back(l);
    endInsertRows();
}

void LancamentoMesa::adicionaFracionado(const std::vector<ItemPedidoMesa>& partes, int ultimoItem)
{
    // Groups are numbered within the pending list, from 1 since 0 means a whole item. They are
    // separate from the numbers GravaFracionadoMesa takes from the sale.
    int grupo = 0;
    for (const ItemLancamento& l : itens_)
        grupo = std::max(grupo, l.item_fracionado);
    ++grupo;
    for (const ItemPedidoMesa& parte : partes) {
        ItemLancamento l;
        l.item = parte;
        l.item.b_venda_tamanho = !parte.tamanho.isEmpty();
        // Each part is stored before the next one asks for a number, so two parts after item 4 get
        // 5 and 6.
        l.nro_item = proximoNumero(ultimoItem);
        l.item_fracionado = grupo;
        l.quantidade_impressao = parte.quantidade;
        l.data_lancamento = QDateTime::currentDateTime();
        beginInsertRows({}, int(itens_.size()), int(itens_.size()));
        itens_.push_back(l);
        endInsertRows();
    }
}

void LancamentoMesa::limpa()
{
    // A full reset makes attached views drop their old indexes and selection.
    beginResetModel();
    itens_.clear();
    endResetModel();
}

// The table is flat: Qt expects no children under a valid index.
int LancamentoMesa::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(itens_.size()); }
int LancamentoMesa::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kNumColunas; }

QVariant LancamentoMesa::data(const QModelIndex& index, int role) const
{
    // Roles other than display give nothing, so alignment and colours are left to the view.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= int(itens_.size()))
        return {};
    const ItemLancamento& l = itens_[size_t(index.row())];
    switch (index.column()) {
    case kProduto: return l.item.descricao;
    case kValor: return br::number(l.item.valor_unit, 2);
    // Three decimals, as quantities go down to thousandths, while money shows two.
    case kQtde: return br::number(l.item.quantidade, 3);
    case kTotal: return br::number(l.item.valor_total, 2);
    // The waiter's id is shown here, not the name.
    case kGarcom: return l.item.id_garcom;
    default: return {};
    }
}

QVariant LancamentoMesa::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header gets no text, so rows carry no numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kProduto: return QStringLiteral("Produto");
    case kValor: return QStringLiteral("Valor");
    case kQtde: return QStringLiteral("Qtde.");
    case kTotal: return QStringLiteral("Total");
    case kGarcom: return QStringLiteral("Garçom");
    default: return {};
    }
}

}  // namespace qvx::restaurante
