/*
 * Table orders are turned into sale lines along two paths. In the direct one, a typed code is
 * looked up, the resulting item is priced and discounted, and it is written at once under the
 * sale's lock, with the sale's total recomputed in the same step. In the other, LancamentoMesa
 * collects items in memory, shows them as grid rows and writes nothing to the database itself.
 * Both paths can merge an equal plain item into an existing line and give the parts of a
 * fractional item a common group number. The list's grid rows are positions into its item and
 * add-on containers, so they are rebuilt after each change.
 */
#include "restaurant/mesas/pedido_mesa.h"

#include <algorithm>
#include <cmath>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "platform/valor_produto.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"
#include "shell/situacao_venda.h"

namespace qvx::restaurante {
namespace {

// The lateral `ult` takes the sale's highest line number whatever that line's state, so a
// cancelled line still holds its number. On a sale without lines ultimo_item is 0. The proposed
// waiter is that of the last line, or, when there is none, the lowest-numbered user in state 4
// with the waiter function. If several products share the code, the lowest mat_001 wins.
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

// "Pizza" with size name "Grande" gives "Pizza (Grande)". The query in LancamentoMesa::carrega
// builds the same form in SQL, so the two must change together.
QString pedidoMesaNomeTamanho(const QString& nome, const QString& tamanho)
{
    return nome + QStringLiteral(" (") + tamanho + QStringLiteral(")");
}

// Common base of both direct writes. The whole quantity is put down for printing because the line
// is new. The fraction group is not set here; GravaFracionadoMesa adds it.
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
    n.quantidade_impressao = i.quantidade;
    n.id_garcom = i.id_garcom;
    n.b_70pc_valor_unit = i.b_70pc_valor_unit;
    return n;
}

}  // namespace

// The code is trimmed and uppercased first, so " gg " selects GG. The table points at this
// object's own size names and copies their prices, so both must be filled before the call, as
// BuscaProdutoMesa does.
void ProdutoMesa::escolheTamanho(const QString& tamanho)
{
    const QString t = tamanho.trimmed().toUpper();
    struct Opcao {
        const char* codigo;
        const QString* nome;
        double preco;
    };
    const Opcao opcoes[] = {{"P", &descricao_p, valor_tam_p},
                            {"M", &descricao_m, valor_tam_m},
                            {"G", &descricao_g, valor_tam_g},
                            {"GG", &descricao_gg, valor_tam_gg},
                            {"E", &descricao_extra, valor_tam_extra}};
    // Stored before the search, so an unknown code is kept here too; BuscaProdutoMesa tests this
    // field after the call.
    tamanho_padrao = t;
    for (const Opcao& o : opcoes)
        if (t == QLatin1String(o.codigo)) {
            descricao = *o.nome;
            valor_unit = o.preco;
            return;
        }
    // Only the name is reset on an unknown code. After G and then an unknown code, the product has
    // its plain name but still G's price.
    descricao = descricao_old;
}

std::optional<ProdutoMesa> BuscaProdutoMesa(const QString& codigo, int id_venda, db::Connection& c)
{
    const db::Result r = c.exec(kSqlProdutoMesa, {{QStringLiteral("codigo"), codigo.trimmed()},
                                                  {QStringLiteral("venda"), id_venda},
                                                  {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return std::nullopt;
    // Columns are found by name, so the select list may be reordered, but a renamed column or
    // alias must be changed here as well.
    const auto v = [&](const char* nome) { return r.value(0, r.columnIndex(QString::fromLatin1(nome))); };
    const auto t = [&](const char* nome) { return r.text(0, r.columnIndex(QString::fromLatin1(nome))); };
    ProdutoMesa p;
    p.id_material = v("mat_001").toInt();
    // descricao follows the chosen size, while descricao_old stays the plain name from which the
    // five size names below are built and to which escolheTamanho returns.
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
        // For a base price of 30.00, a G price of 45.00 and default size G, valor_unit becomes
        // 45.00 while valor_unit_old stays 30.00. The call also changes the name, which is why it
        // was saved above and is put back below.
        p.escolheTamanho(t("tamanho_padrao"));
        if (!QStringList{QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG"),
                         QStringLiteral("E")}
                 .contains(p.tamanho_padrao))
            p.valor_unit = p.valor_unit_old;
        p.descricao = nome;
    }
    return p;
}

// Without a promotion for the category the item keeps the discount and total it came with. An item
// that does get a discount can no longer be grouped, since AgrupaveisMesa asks for a discount of
// exactly zero.
void AplicaPromocaoMesa(const QString& tipoVenda, ItemPedidoMesa& item)
{
    double percentual = 0;
    if (!BuscaPromocao(tipoVenda, item.id_categoria, percentual))
        return;
    CalculaDescontoItem(percentual, item.quantidade, item.valor_unit, 0, item.desconto, item.valor_total);
}

// Prices are doubles, so they count as equal when less than half a cent apart: 10.00 matches
// 10.004 but not 10.01. An observation of blanks only counts as none. Add-ons, fraction groups and
// cancelled rows are not visible from here; LancamentoMesa::adiciona tests those itself.
bool AgrupaveisMesa(const ItemPedidoMesa& novo, const ItemPedidoMesa& linha)
{
    return novo.id_material == linha.id_material && std::abs(novo.valor_unit - linha.valor_unit) < 0.005 &&
           novo.tamanho == linha.tamanho && novo.desconto == 0 && linha.desconto == 0 &&
           novo.observacao.trimmed().isEmpty() && linha.observacao.trimmed().isEmpty();
}

// Meant to run inside the lock that also covers the write; checked earlier, the sale could be
// closed or moved between the check and the write.
std::optional<QString> RecusaLancamentoMesa(int id_venda, const std::optional<DestinoVenda>& destino, db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select sit_001 from venda where ven_001 = :venda and emp_001 = :emp"),
                                {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // A sale that does not exist for the company is refused like a closed one. This test comes
    // first, so a sale that is both closed and moved is reported as not open.
    if (!r.rowCount() || r.value(0, 0).toInt() != CodigoSituacao(SituacaoVenda::Aberta))
        return kVendaNaoAberta;
    if (destino && !VendaAbertaDoDestino(id_venda, *destino, c))
        return kVendaDestinoAlterada;
    return std::nullopt;
}

// The lambda runs within GravaComVendaTravada and cannot return a reason, so a refusal is passed
// out through `recusa`, captured by reference. The call may then report success although nothing
// was written, which is why both values decide the result.
bool GravaItemMesa(int id_venda, const ItemPedidoMesa& item, bool agrupar, db::Connection& c,
                   const std::optional<DestinoVenda>& destino)
{
    std::optional<QString> recusa;
    const bool gravou = GravaComVendaTravada(
        id_venda,
        [&] {
            // The single = is intended: it keeps the reason and enters the branch only when there
            // is one.
            if ((recusa = RecusaLancamentoMesa(id_venda, destino, c)))
                return;
            int linha = 0;
            // The new item's own discount and observation are tested here, and the query asks the
            // same of the stored line. It also leaves out parts of fractional items and lines with
            // an add-on charge, and takes the lowest-numbered match. 0 in `linha` means no match,
            // so the item is inserted.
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
            // SQL evaluates the right-hand sides on the old row, so the value must add the
            // quantity again: a line of 2 at 10.00 growing by 1 gets quantity 3 and the value of 3
            // × 10.00. Adding in the database, not to a quantity read earlier, keeps another
            // waiter's increase. Both flags go back to 'N', and a null print quantity counts as
            // zero.
            if (linha > 0)
                c.exec(QStringLiteral("update vendaitem set ite_002 = ite_002 + :quantidade, "
                                      "quantidade_impressao = coalesce(quantidade_impressao, 0) + :quantidade, "
                                      "ite_011 = 'N', ite_008 = 'N', ite_005 = fn_valor_produto(ite_002 + :quantidade, ite_003) "
                                      "where mat_001 = :produto and ite_001 = :item and emp_001 = :emp "
                                      "and ven_001 = :venda"),
                       {{QStringLiteral("quantidade"), item.quantidade},
                        {QStringLiteral("produto"), item.id_material},
                        {QStringLiteral("item"), linha},
                        {QStringLiteral("emp"), RecProj.iEmp},
                        {QStringLiteral("venda"), id_venda}});
            else
                InsereItemVenda(pedidoMesaNovoItem(id_venda, item), c);
            // Needed after the update as well as the insert, and kept inside the lock so that the
            // total matches the lines written with it.
            AtualizaTotalVenda(id_venda, c);
        },
        c);
    // The message waits until the locked write has returned, so an unanswered prompt does not hold
    // up other users of the sale. When the write itself fails, no message is given here.
    if (gravou && recusa)
        informar(*recusa);
    return gravou && !recusa;
}

// The result can go to GravaFracionadoMesa or to LancamentoMesa::adicionaFracionado. A part counts
// as sold by size exactly when it carries a size code.
std::vector<ItemPedidoMesa> ItensDoFracionadoMesa(const QList<ParteItemFracionado>& partes, const QString& tipoVenda,
                                                  int id_garcom)
{
    std::vector<ItemPedidoMesa> itens;
    for (const ParteItemFracionado& p : partes) {
        ItemPedidoMesa i;
        i.id_material = p.id_material;
        i.descricao = p.descricao;
        i.quantidade = p.quantidade;
        i.valor_unit = p.valor_unit;
        i.valor_total = p.valor_linha();
        i.observacao = p.observacao;
        i.setor = p.cod_impressora;
        i.tamanho = p.tamanho;
        i.b_venda_tamanho = !p.tamanho.isEmpty();
        i.id_garcom = id_garcom;
        i.id_categoria = p.id_categoria;
        i.b_70pc_valor_unit = p.b_70pc_valor_unit;
        // Comes last because it reads the category, quantity and price set above and may replace
        // the total taken from valor_linha().
        AplicaPromocaoMesa(tipoVenda, i);
        itens.push_back(i);
    }
    return itens;
}

bool GravaFracionadoMesa(int id_venda, const std::vector<ItemPedidoMesa>& partes, db::Connection& c,
                         const std::optional<DestinoVenda>& destino)
{
    // An empty composition returns before the lock is taken, and without a message.
    if (partes.empty())
        return false;
    std::optional<QString> recusa;
    const bool gravou = GravaComVendaTravada(
        id_venda,
        [&] {
            if ((recusa = RecusaLancamentoMesa(id_venda, destino, c)))
                return;
            // The numbering is read after the lock is held, so two launches cannot work out the
            // same group. One group number is taken before the loop and shared by all the parts.
            // Having a group also keeps the parts from being grown later by GravaItemMesa, which
            // looks for lines where item_fracionado is null.
            NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(id_venda, c);
            const int grupo = numeracao.grupo(1);
            for (const ItemPedidoMesa& parte : partes) {
                NovoItemVenda n = pedidoMesaNovoItem(id_venda, parte);
                n.item_fracionado = grupo;
                n.b_venda_tamanho = !parte.tamanho.isEmpty();
                InsereItemVenda(n, c);
            }
            AtualizaTotalVenda(id_venda, c);
        },
        c);
    if (gravou && recusa)
        informar(*recusa);
    return gravou && !recusa;
}

LancamentoMesa::LancamentoMesa(QObject* parent) : QAbstractTableModel(parent) {}

// Cancelled rows count too, so a number is not given out twice. With ultimoItem 5 and rows 6 and 7
// on the list the result is 8; with an empty list it is 6.
int LancamentoMesa::proximoNumero(int ultimoItem) const
{
    int n = ultimoItem;
    for (const ItemLancamento& l : itens_)
        n = std::max(n, l.nro_item);
    return n + 1;
}

// The pointers lead into itens_ and hold only until the list is extended, reloaded or cleared.
std::vector<const ItemLancamento*> LancamentoMesa::itensVivos() const
{
    std::vector<const ItemLancamento*> vivos;
    for (const ItemLancamento& l : itens_)
        if (l.cod_status == 4)
            vivos.push_back(&l);
    return vivos;
}

// Must follow every change to the items or add-ons, because linhas_ stores positions in those
// containers and old positions could point to the wrong entry or past the end. The model reset
// makes attached views read everything again and invalidates the indexes they held.
void LancamentoMesa::remonta()
{
    beginResetModel();
    linhas_.clear();
    for (size_t i = 0; i < itens_.size(); ++i) {
        const ItemLancamento& l = itens_[i];
        if (l.cod_status != 4)
            continue;
        linhas_.push_back({i, -1});
        if (!l.item.observacao.trimmed().isEmpty())
            linhas_.push_back({i, 0});
        // n counts through all add-ons, not just this item's, so the stored detail is a 1-based
        // position in opcionais_. If the add-ons belong to items 1, 2 and 1, item 1 gets details 1
        // and 3, and data() reads them at positions 0 and 2.
        int n = 0;
        for (const OpcionalLancamento& o : opcionais_) {
            ++n;
            if (o.id_vendaitem == l.nro_item)
                linhas_.push_back({i, n});
        }
    }
    endResetModel();
}

// Grouping takes the first row in list order that fits. Without one, or without `agrupar`, a new
// row is added that is not yet marked as held by the sale.
void LancamentoMesa::adiciona(const ItemPedidoMesa& item, bool agrupar, int ultimoItem)
{
    pendente_ = true;
    if (agrupar)
        for (ItemLancamento& l : itens_) {
            // A row with add-ons must not grow: recalculaTotais charges add-ons for the row's
            // whole quantity, so the added units would be charged for extras they were not ordered
            // with.
            const bool semOpcionais = std::none_of(opcionais_.begin(), opcionais_.end(),
                                                   [&](const OpcionalLancamento& o) { return o.id_vendaitem == l.nro_item; });
            if (l.cod_status == 4 && l.item_fracionado == 0 && semOpcionais && AgrupaveisMesa(item, l.item)) {
                l.item.quantidade += item.quantidade;
                l.quantidade_impressao += item.quantidade;
                // The two totals are simply added, 20.00 and 10.00 giving 30.00. recalculaTotais
                // later derives the total afresh from the whole quantity.
                l.item.valor_total += item.valor_total;
                // the kitchen prints the added quantity again
                l.ite_011 = l.ite_008 = QStringLiteral("N");
                l.alterado = true;
                remonta();
                return;
            }
        }
    ItemLancamento l;
    l.item = item;
    l.nro_item = proximoNumero(ultimoItem);
    l.quantidade_impressao = item.quantidade;
    l.data_lancamento = QDateTime::currentDateTime();
    itens_.push_back(l);
    remonta();
}

// The group is one above the highest on the list, cancelled rows included: groups 1 and 2 lead to
// 3, and a list without fractions starts at 1. Whole items hold 0 and so do not affect it.
void LancamentoMesa::adicionaFracionado(const std::vector<ItemPedidoMesa>& partes, int ultimoItem)
{
    int grupo = 0;
    for (const ItemLancamento& l : itens_)
        grupo = std::max(grupo, l.item_fracionado);
    ++grupo;
    for (const ItemPedidoMesa& parte : partes) {
        ItemLancamento l;
        l.item = parte;
        l.item.b_venda_tamanho = !parte.tamanho.isEmpty();
        // Asked again for each part, after the previous one was appended, so the numbers run on:
        // ultimoItem 4 and three parts on an empty list give 5, 6 and 7.
        l.nro_item = proximoNumero(ultimoItem);
        l.item_fracionado = grupo;
        l.quantidade_impressao = parte.quantidade;
        l.data_lancamento = QDateTime::currentDateTime();
        itens_.push_back(l);
    }
    // Work already waiting stays pending, and an empty composition does not make the list pending
    // by itself.
    pendente_ = pendente_ || !partes.empty();
    remonta();
}

// Everything on the list is dropped first, entries not yet sent included, so a caller that wants
// to keep them must check pendente() beforehand.
void LancamentoMesa::carrega(int id_venda, db::Connection& c)
{
    itens_.clear();
    opcionais_.clear();
    pendente_ = opcionaisAlterados_ = false;
    if (id_venda > 0) {
        const db::Params p{{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
        // The columns are read by position below, 0 to 19, so a change in the select list must be
        // repeated there. An item sold by size shows its size name; if the company has no name for
        // it, the inner coalesce leaves the plain product name instead of turning the whole text
        // null.
        const db::Result r = c.exec(QStringLiteral(R"(
select i.ite_001, i.mat_001,
  m.mat_003 || case when coalesce(i.b_venda_tamanho, false) then coalesce(' (' || case i.tamanho
    when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g
    when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end || ')', '') else '' end as descricao,
  i.ite_002, i.ite_003, i.ite_005, coalesce(i.desconto, 0) as desconto, coalesce(i.ite_006, '') as ite_006,
  coalesce(i.ite_013, 0) as ite_013, coalesce(i.tamanho, '') as tamanho, coalesce(i.b_venda_tamanho, false) as por_tamanho,
  coalesce(i.gar_001, 0) as gar_001, coalesce(i.b_70pc_valor_unit, false) as setenta, coalesce(m.cat_001, 0) as cat_001,
  coalesce(i.item_fracionado, 0) as item_fracionado, coalesce(i.quantidade_impressao, 0) as impressao,
  i.data_hora_lancamento, coalesce(i.ite_011, 'N') as ite_011, coalesce(i.ite_008, 'N') as ite_008,
  coalesce(i.acrescimo, 0) as acrescimo
from vendaitem i
join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001
left join desc_tamanho_material d on d.id_empresa = i.emp_001
where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 = 4
order by i.ite_001)"),
                                    p);
        for (int k = 0; k < r.rowCount(); ++k) {
            ItemLancamento l;
            // Tells the rows the sale already holds from those entered afterwards; adiciona and
            // adicionaFracionado leave it false.
            l.gravado = true;
            l.nro_item = r.value(k, 0).toInt();
            l.item.id_material = r.value(k, 1).toInt();
            l.item.descricao = r.text(k, 2);
            l.item.quantidade = r.value(k, 3).toDouble();
            l.item.valor_unit = r.value(k, 4).toDouble();
            l.item.valor_total = r.value(k, 5).toDouble();
            l.item.desconto = r.value(k, 6).toDouble();
            l.item.observacao = r.text(k, 7);
            l.item.setor = r.value(k, 8).toInt();
            l.item.tamanho = r.text(k, 9);
            l.item.b_venda_tamanho = r.value(k, 10).toBool();
            l.item.id_garcom = r.value(k, 11).toInt();
            l.item.b_70pc_valor_unit = r.value(k, 12).toBool();
            l.item.id_categoria = r.value(k, 13).toInt();
            l.item_fracionado = r.value(k, 14).toInt();
            l.quantidade_impressao = r.value(k, 15).toDouble();
            l.data_lancamento = r.value(k, 16).toDateTime();
            l.ite_011 = r.text(k, 17);
            l.ite_008 = r.text(k, 18);
            l.acrescimo = r.value(k, 19).toDouble();
            itens_.push_back(l);
        }
        // Add-ons are read for the whole sale, not only for live items; one whose item was not
        // loaded matches no row and is not shown. Price and name come from the add-on's own
        // record, with a missing price counting as zero.
        const db::Result o = c.exec(QStringLiteral(
                                        "select vo.id_vendaitem, vo.id_opcional, coalesce(o.valor, 0), o.descricao "
                                        "from vendaitemopcional vo join opcional o on o.id_opcional = vo.id_opcional "
                                        "where vo.id_venda = :venda and vo.id_empresa = :emp "
                                        "order by vo.id_vendaitem, o.descricao"),
                                    p);
        for (int k = 0; k < o.rowCount(); ++k)
            opcionais_ << OpcionalLancamento{o.value(k, 0).toInt(), o.value(k, 1).toInt(), o.value(k, 2).toDouble(),
                                             o.text(k, 3)};
    }
    remonta();
}

// Leaves the same state as loading sale 0, but needs no connection.
void LancamentoMesa::limpa()
{
    itens_.clear();
    opcionais_.clear();
    pendente_ = opcionaisAlterados_ = false;
    remonta();
}

// The parameter hides the method's name inside the body, so the call below runs the caller's
// function and is no recursion. That function must not add or remove rows, because the row
// reference is used after it returns. Setting cod_status to another value than 4 takes the row off
// the grid at the rebuild while it stays in itens(). An unknown number returns false and leaves
// the list not marked pending.
bool LancamentoMesa::altera(int nro_item, const std::function<void(ItemLancamento&)>& altera)
{
    for (ItemLancamento& l : itens_)
        if (l.nro_item == nro_item) {
            altera(l);
            l.alterado = true;
            pendente_ = true;
            remonta();
            return true;
        }
    return false;
}

// Replaces the add-ons of all items at once, so the caller must pass those of untouched items too
// or they are lost. Totals keep their old values until recalculaTotais is called.
void LancamentoMesa::substituiOpcionais(const QList<OpcionalLancamento>& opcionais)
{
    opcionais_ = opcionais;
    opcionaisAlterados_ = true;
    pendente_ = true;
    remonta();
}

// For 2 units at 10.00 with add-ons of 1.50 and 0.50 and a discount of 3.00, the extras are 2 ×
// 2.00 = 4.00 and the total is 4.00 + 20.00 − 3.00 = 21.00.
void LancamentoMesa::recalculaTotais()
{
    for (ItemLancamento& l : itens_) {
        if (l.cod_status != 4)
            continue;
        double soma = 0;
        for (const OpcionalLancamento& o : opcionais_)
            if (o.id_vendaitem == l.nro_item)
                soma += o.valor;
        // The add-on prices are summed first and rounded once after multiplying, not one by one. A
        // half cent goes to the even side: 0.5 × 0.25 = 0.125 becomes 0.12.
        const double acrescimo = roundCents(l.item.quantidade * soma);
        // the line is what the document states: vProd rounded once, plus extras, less its discount
        const double total =
            roundCents(acrescimo + ValorProduto(l.item.quantidade, l.item.valor_unit) - l.item.desconto);
        // Only rows whose amounts really differ are marked changed, so repeated calls do not mark
        // the rest. The pending flag is not touched here.
        if (acrescimo != l.acrescimo || total != l.item.valor_total) {
            l.acrescimo = acrescimo;
            l.item.valor_total = total;
            l.alterado = true;
        }
    }
    remonta();
}

// A row outside the grid, such as the -1 of an empty selection, gives null. The pointer holds only
// until the list changes.
const ItemLancamento* LancamentoMesa::itemDaLinha(int linha) const
{
    return linha >= 0 && linha < int(linhas_.size()) ? &itens_[linhas_[size_t(linha)].item] : nullptr;
}

// Qt asks table models to report no rows or columns beneath a valid parent, since cells have no
// children.
int LancamentoMesa::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(linhas_.size()); }
int LancamentoMesa::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kNumColunas; }

QVariant LancamentoMesa::data(const QModelIndex& index, int role) const
{
    // The row is checked against the current grid because an index may come from before the list
    // shrank.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= int(linhas_.size()))
        return {};
    const LinhaGrade& g = linhas_[size_t(index.row())];
    const ItemLancamento& l = itens_[g.item];
    // An observation row fills only the product column; an add-on row below also shows its price.
    // Quantity and total stay blank on both, as those belong to the item's own row.
    if (g.detalhe == 0)
        return index.column() == kProduto ? QVariant(QStringLiteral("Obs: ") + l.item.observacao.trimmed()) : QVariant();
    if (g.detalhe > 0) {
        const OpcionalLancamento& o = opcionais_.at(g.detalhe - 1);
        if (index.column() == kProduto)
            return QStringLiteral("Opc: ") + o.descricao;
        return index.column() == kValor ? QVariant(br::number(o.valor, 2)) : QVariant();
    }
    // Quantities show three decimals, since an item may be weighed or be a fraction, and amounts
    // show two. The waiter column gives the user's number, not the name.
    switch (index.column()) {
    case kProduto: return l.item.descricao;
    case kValor: return br::number(l.item.valor_unit, 2);
    case kQtde: return br::number(l.item.quantidade, 3);
    case kTotal: return br::number(l.item.valor_total, 2);
    case kGarcom: return l.item.id_garcom;
    default: return {};
    }
}

QVariant LancamentoMesa::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and roles other than the display text get an empty value.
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
