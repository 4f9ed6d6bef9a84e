/*
 * Loads the live items of a sale and its add-ons, changes them in memory and writes the changes
 * back. The Carrega functions fill the lists; the Aplica, Adiciona and Remove functions change
 * only those lists, returning a refusal text where typed input can be wrong. The Grava functions
 * and CancelaItens each open one transaction and follow the same order: lock the sale, check that
 * it may be written, lock the items against the kitchen's pass, write, commit. A refusal on the
 * way is thrown before the commit. Items that share an item_fracionado value form one composition
 * and take add-ons and cancellation together.
 */
#include "restaurant/itens/itens_acoes.h"

#include <QStringList>
#include <algorithm>

#include "platform/brformat.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"
#include "shell/situacao_venda.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::restaurante {
namespace {

// Every statement here goes through this one connection, which is what puts the helpers' locks and
// the writes in the same transaction.
db::Connection& conexao() { return db::mainConnection(); }

// The amount a discount is measured against, surcharge included: 2 units at 10.00 with a surcharge
// of 3.00 give 23.00.
double bruto(const ItemVendaAcao& item) { return item.qtdevenda * item.vlrvenda + item.acrescimo; }

// Inside the writer's transaction: the sale row locked, then the hold against its closing,
// which also refuses a sale no longer open (VendaSendoEncerrada while a closing has the
// sale, VendaNaoAberta once it is closed: a window opened before another terminal closed
// the table writes nothing).
void travaVendaItens(int id_venda)
{
    // The row lock lasts until the transaction ends, so this has to run inside one. It waits for
    // another holder, unlike the item locks taken later.
    conexao().exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp for update"),
                   {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // Asked after the lock, so that another terminal holding the sale row has finished before the
    // sale's state is judged.
    ExigeEscritaVenda(id_venda, conexao());
}

// Writes the numbers as a PostgreSQL array literal for the ::integer[] casts: 4, 7 and 9 become
// {4,7,9}. Integers need no quoting, and an empty list gives {}.
QString listaItens(const QList<int>& itens)
{
    QStringList t;
    for (int i : itens)
        t << QString::number(i);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Inside the writer's transaction, after the sale's lock: the items it writes locked without
// waiting. One the kitchen's pass has claimed (a living station's claim: its time not over,
// its session there) or holds at this moment is refused at once, never waited for.
void exigeItensForaDaCozinha(int id_venda, const QList<int>& itens)
{
    // No items means nothing to lock, and neither query is run.
    if (itens.isEmpty())
        return;
    const db::Params p{{QStringLiteral("emp"), RecProj.iEmp},
                       {QStringLiteral("venda"), id_venda},
                       {QStringLiteral("itens"), listaItens(itens)}};
    // Only a lock held by someone else becomes ItemSendoImpresso; other database errors go on
    // unchanged. In PostgreSQL the failed statement leaves the transaction aborted, so the writer
    // can't go on after either of them.
    try {
        conexao().exec(QStringLiteral("select ite_001 from vendaitem "
                                      " where emp_001 = :emp and ven_001 = :venda and ite_001 = any(:itens::integer[]) "
                                      " order by ite_001 for no key update nowait"),
                       p);
    } catch (const db::DbError& e) {
        if (e.isLockNotAvailable())
            throw ItemSendoImpresso();
        throw;
    }
    // locked now: no station claims them until this transaction ends (its claim skips them)
    const db::Result r = conexao().exec(
        QStringLiteral("select count(*) from vendaitem "
                       " where emp_001 = :emp and ven_001 = :venda and ite_001 = any(:itens::integer[]) "
                       "   and fila_reserva is not null and fila_reserva_ate > clock_timestamp() "
                       "   and fn_fila_sessao_viva(fila_reserva_pid, fila_reserva_sessao)"),
        p);
    // One claim still in force refuses the whole set. The query compares with clock_timestamp()
    // because now() stands still at the transaction's start, and the wait for the sale's lock may
    // have used up the claim's time since then.
    if (r.value(0, 0).toInt() > 0)
        throw ItemSendoImpresso();
}

// Runs `gravar` for every item in one transaction, under the locks of the items' sale and of
// the items themselves.
template <class F>
void gravaPorItem(const QList<ItemVendaAcao>& itens, F gravar)
{
    // Locks come first and writes last. An exception from a lock or from gravar leaves before the
    // commit, so the items are written together or not at all.
    db::Transaction transacao(conexao());
    // The distinct sales of the list, each locked once: items of sales 7, 7 and 9 take two sale
    // locks.
    QList<int> vendas;
    for (const ItemVendaAcao& item : itens)
        if (!vendas.contains(item.id_venda)) {
            vendas << item.id_venda;
            travaVendaItens(item.id_venda);
        }
    // A second pass, so the sale locks are all held before the first item lock is tried. The items
    // are then checked sale by sale, since an item number identifies a row only within its sale.
    for (int venda : vendas) {
        QList<int> daVenda;
        for (const ItemVendaAcao& item : itens)
            if (item.id_venda == venda)
                daVenda << item.nro_item;
        exigeItensForaDaCozinha(venda, daVenda);
    }
    // Reached once no item was refused; gravar runs in the order of the caller's list.
    for (const ItemVendaAcao& item : itens)
        gravar(item);
    transacao.commit();
}

// The names here are the placeholders of kOndeItem, so the two change together. Writers add their
// own values to a copy of these.
db::Params chaveItem(const ItemVendaAcao& item)
{
    return {{QStringLiteral("emp"), RecProj.iEmp},
            {QStringLiteral("id_venda"), item.id_venda},
            {QStringLiteral("nro_item"), item.nro_item}};
}

// The full key of one item. Leaving out a part of it would make an update reach items of other
// sales or companies.
const QString kOndeItem = QStringLiteral(" where emp_001=:emp and ven_001=:id_venda and ite_001=:nro_item");

}  // namespace

// Returns the live items in item order, with the table's name or the COMANDA number as their
// place. The mesa join is a left one, so a sale without a table still brings its items. Besides
// the columns it fills the working fields that the edits start from.
QList<ItemVendaAcao> CarregaItensVenda(int id_venda)
{
    const db::Result r = conexao().exec(
        QStringLiteral("select i.emp_001, i.ven_001, i.ite_001, i.ite_002, i.ite_003, left(m.mat_003, 50), "
                       "  coalesce(i.ite_006, ''), i.data_hora_lancamento, i.sit_001, fn_situacoes(i.sit_001), "
                       "  i.desconto, i.ite_005, i.mat_001, i.item_fracionado, coalesce(i.acrescimo, 0), v.ven_024, "
                       "  left(case when v.ven_024 = 'M' then ms.mes_002 "
                       "            else 'COMANDA ' || coalesce(v.ven_026::text, '') end, 40), "
                       "  v.ven_029, coalesce(i.justificativa_cancelamento, '') "
                       "from vendaitem i "
                       "join venda v on v.ven_001 = i.ven_001 and v.emp_001 = i.emp_001 "
                       "join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                       "left join mesa ms on ms.mes_001 = v.ven_025 and ms.emp_001 = v.emp_001 "
                       "where i.ven_001 = :venda and i.emp_001 = :emp and ")
            + CondicaoSituacaoEmAberto(QStringLiteral("i.sit_001")) + QStringLiteral(" order by i.ite_001"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    QList<ItemVendaAcao> itens;
    for (int row = 0; row < r.rowCount(); ++row) {
        int c = 0;
        // Each call reads the next column, so the assignments below must keep the order of the
        // select list. A column added to one needs its reading at the same place in the other.
        const auto proximo = [&] { return r.value(row, c++); };
        ItemVendaAcao i;
        i.id_empresa = proximo().toInt();
        i.id_venda = proximo().toInt();
        i.nro_item = proximo().toInt();
        i.qtdevenda = proximo().toDouble();
        i.vlrvenda = proximo().toDouble();
        i.descricao_item = proximo().toString();
        i.observacao = proximo().toString();
        i.data_hora_lancamento = proximo().toDateTime();
        i.cod_status = proximo().toInt();
        i.status = proximo().toString();
        i.desconto = proximo().toDouble();
        i.valor_total = proximo().toDouble();
        i.id_material = proximo().toInt();
        // A null group stays an empty optional, which the rest of the code takes as an item that
        // is not part of a composition.
        const QVariant grupo = proximo();
        if (!grupo.isNull())
            i.item_fracionado = grupo.toInt();
        i.acrescimo = proximo().toDouble();
        i.tipo_venda = proximo().toString();
        i.descricao_mesa = proximo().toString();
        i.nro_venda = proximo().toInt();
        i.justificativa_cancelamento = proximo().toString();
        i.fracionado = i.item_fracionado ? QStringLiteral("SIM") : QString();
        // The quantity to go back to when AplicaQuantidade refuses a text or gets an empty one.
        i.qtdevenda_old = i.qtdevenda;
        // The percentage is derived from the stored money: 2 units at 10.00 with 5.00 off give 5 /
        // 20 * 100 = 25. Zero quantity or price gives 0 instead of a division by zero. It needs
        // acrescimo already read, since bruto adds it.
        i.desconto_perc = i.qtdevenda == 0.0 || i.vlrvenda == 0.0 ? 0.0 : i.desconto / bruto(i) * 100.0;
        // Starts as the stored total, so an item that is written without being edited keeps it.
        i.valor_total_calc = i.valor_total;
        itens << i;
    }
    return itens;
}

// Brings the add-ons of all the sale's items, whatever the items' status. GravaOpcionais replaces
// them all, so the list it is given has to start out this complete.
QList<OpcionalItemVenda> CarregaOpcionaisVenda(int id_venda)
{
    const db::Result r = conexao().exec(
        QStringLiteral("select vo.id_venda, vo.id_empresa, vo.id_vendaitem, vo.id_opcional, coalesce(o.valor, 0), "
                       "  coalesce(o.descricao, '') "
                       "from vendaitemopcional vo join opcional o on o.id_opcional = vo.id_opcional "
                       "where vo.id_venda = :venda and vo.id_empresa = :emp "
                       "order by vo.id_vendaitem, o.descricao"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    QList<OpcionalItemVenda> opcionais;
    // The values follow the field order of OpcionalItemVenda: sale, company, item, add-on, price
    // and description.
    for (int row = 0; row < r.rowCount(); ++row)
        opcionais << OpcionalItemVenda{r.value(row, 0).toInt(), r.value(row, 1).toInt(), r.value(row, 2).toInt(),
                                       r.value(row, 3).toInt(), r.value(row, 4).toDouble(), r.text(row, 5)};
    return opcionais;
}

QList<OpcionalDisponivel> CarregaOpcionaisDisponiveis(int id_material)
{
    // A product the register gave add-ons of its own is offered those (no crust for a
    // burger); one without a list, every active add-on of the company.
    const db::Result r = conexao().exec(
        QStringLiteral("select o.id_opcional, coalesce(o.descricao, ''), coalesce(o.valor, 0) from opcional o "
                       "where o.id_empresa = :emp and o.id_situacao = 4 "
                       "  and (not exists (select 1 from opicional_produto p "
                       "                   where p.produto = :produto and p.empresa = :emp) "
                       "       or exists (select 1 from opicional_produto p where p.produto = :produto "
                       "                  and p.empresa = :emp and p.opcional = o.id_opcional)) "
                       "order by o.descricao, o.id_opcional"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("produto"), id_material}});
    QList<OpcionalDisponivel> opcionais;
    for (int row = 0; row < r.rowCount(); ++row)
        opcionais << OpcionalDisponivel{r.value(row, 0).toInt(), r.text(row, 1), r.value(row, 2).toDouble()};
    return opcionais;
}

// Passes the percentage, quantity, price and surcharge to CalculaDescontoItem, along with desconto
// and valor_total_calc, the two figures the writers later save. An item with no positive quantity
// is left as it was.
void CalculaDescontoTotal(ItemVendaAcao& item)
{
    if (item.qtdevenda <= 0.0)
        return;
    CalculaDescontoItem(item.desconto_perc, item.qtdevenda, item.vlrvenda, item.acrescimo, item.desconto,
                        item.valor_total_calc);
}

// Takes a discount typed in money and returns nullopt when it was accepted, or the text of the
// refusal, in which case the item is unchanged.
std::optional<QString> AplicaDescontoValor(ItemVendaAcao& item, const QString& texto)
{
    const double b = bruto(item);
    // The discount may go from zero up to the gross amount, and an empty text counts as zero. The
    // max keeps the upper limit from falling below zero when the gross amount is negative.
    const RegraNumero regra = RegraNumero(QStringLiteral("Desconto (R$)"), 2).maximo(std::max(0.0, b)).vazioEZero();
    const std::optional<double> desconto = regra.valor(texto);
    if (!desconto)
        return regra.motivo(texto);
    const double d = *desconto;
    // The percentage must be set before the recalculation below, which works from it. On a gross
    // amount of 50.00, a typed 12,50 becomes 25%. A gross amount of zero or less gives 0 and
    // avoids the division.
    item.desconto_perc = b <= 0.0 || d == 0.0 ? 0.0 : d / b * 100.0;
    item.desconto = d;
    CalculaDescontoTotal(item);
    return std::nullopt;
}

// Takes a typed quantity and returns nullopt when it was accepted, or the refusal to show. Each
// refusal first puts qtdevenda_old back, so the item doesn't keep a quantity that was turned down.
std::optional<QString> AplicaQuantidade(ItemVendaAcao& item, const QString& texto)
{
    // An emptied field is no error: it restores the earlier quantity.
    if (texto.trimmed().isEmpty()) {
        item.qtdevenda = item.qtdevenda_old;
        return std::nullopt;
    }
    const std::optional<double> quantidade = br::parseNumber(texto.trimmed());
    // A part of a composition accepts only the quantity it already has: with 0.5 stored, 0,5
    // passes and 1 is refused. A text that can't be read is an empty optional, which differs from
    // any number, so it is refused here too.
    if (item.item_fracionado && quantidade != item.qtdevenda_old) {
        item.qtdevenda = item.qtdevenda_old;
        return QStringLiteral("Este item faz parte de uma composição (item fracionado), não é possível alterar sua "
                              "quantidade!");
    }
    // Zero and negative numbers get their own message before the column rule is asked.
    if (quantidade && *quantidade <= 0.0) {
        item.qtdevenda = item.qtdevenda_old;
        return QStringLiteral("Quantidade inválida!");
    }
    // what the quantity column cannot keep, or no number the rule reads ("1 000"), is refused
    // with its reason, never taken cut
    const RegraNumero regra =
        RegraNumero(QStringLiteral("Quantidade"), 3).coluna(QStringLiteral("vendaitem"), QStringLiteral("ite_002"));
    if (const QString motivo = regra.motivo(texto); !motivo.isEmpty()) {
        item.qtdevenda = item.qtdevenda_old;
        return motivo;
    }
    // The rule's reading serves as a fallback for a text it accepts but parseNumber could not
    // read.
    const std::optional<double> lida = quantidade ? quantidade : regra.valor(texto);
    // The same test again, because a value that came from the rule has not been through the check
    // above.
    if (!lida || *lida <= 0.0) {
        item.qtdevenda = item.qtdevenda_old;
        return QStringLiteral("Quantidade inválida!");
    }
    // qtdevenda_old is not moved along, so a later refusal or empty text goes back to the loaded
    // quantity, not to the last accepted one.
    item.qtdevenda = *lida;
    CalculaDescontoTotal(item);
    return std::nullopt;
}

// Gives the item numbers an action has to cover: the item alone, or all the items in the list with
// the same group. If items 4 and 5 share group 2, asking for either gives 4 and 5.
QList<int> ItensDoGrupo(const QList<ItemVendaAcao>& itens, const ItemVendaAcao& item)
{
    if (!item.item_fracionado)
        return {item.nro_item};
    QList<int> grupo;
    for (const ItemVendaAcao& i : itens)
        if (i.item_fracionado == item.item_fracionado)
            grupo << i.nro_item;
    return grupo;
}

// An add-on counts once per item: the pair of item and add-on is the key, whatever the quantity.
bool TemOpcional(const QList<OpcionalItemVenda>& opcionais, int nro_item, int id_opcional)
{
    for (const OpcionalItemVenda& o : opcionais)
        if (o.id_vendaitem == nro_item && o.id_opcional == id_opcional)
            return true;
    return false;
}

// An add-on chosen for one part of a composition goes to its other parts as well, with the price
// and description it was offered with. The list changes only in memory until GravaOpcionais.
void AdicionaOpcional(QList<OpcionalItemVenda>& opcionais, const QList<ItemVendaAcao>& itens,
                      const ItemVendaAcao& item, const OpcionalDisponivel& opcional)
{
    // If the chosen item already has the add-on, nothing is done for the rest of the group either.
    if (TemOpcional(opcionais, item.nro_item, opcional.id_opcional))
        return;
    // Parts that already have it are skipped, so the group doesn't end up with a duplicate.
    for (const int nro : ItensDoGrupo(itens, item))
        if (!TemOpcional(opcionais, nro, opcional.id_opcional))
            opcionais << OpcionalItemVenda{item.id_venda, item.id_empresa, nro, opcional.id_opcional, opcional.valor,
                                           opcional.descricao};
}

// The counterpart of AdicionaOpcional: the add-on leaves all the parts of the composition, not
// just the chosen one. If none has it, the list stays as it is.
void RemoveOpcional(QList<OpcionalItemVenda>& opcionais, const QList<ItemVendaAcao>& itens,
                    const ItemVendaAcao& item, int id_opcional)
{
    const QList<int> grupo = ItensDoGrupo(itens, item);
    opcionais.removeIf([&](const OpcionalItemVenda& o) {
        return o.id_opcional == id_opcional && grupo.contains(o.id_vendaitem);
    });
}

// Returns copies in the order of the full list, so changing the result doesn't change the sale's
// add-ons.
QList<OpcionalItemVenda> OpcionaisDoItem(const QList<OpcionalItemVenda>& opcionais, int nro_item)
{
    QList<OpcionalItemVenda> doItem;
    for (const OpcionalItemVenda& o : opcionais)
        if (o.id_vendaitem == nro_item)
            doItem << o;
    return doItem;
}

// Writes the observation alone; discounts, quantities and totals edited in the same list are not
// saved by this.
void GravaObservacoes(const QList<ItemVendaAcao>& itens)
{
    gravaPorItem(itens, [](const ItemVendaAcao& item) {
        conexao().exec(QStringLiteral("update vendaitem set ite_006=:obs") + kOndeItem,
                       db::Params(chaveItem(item)).set(QStringLiteral("obs"), item.observacao));
    });
}

// Discount and total are saved in one statement, as calculated in memory. They have to come from
// the same recalculation, since nothing is computed again here.
void GravaDescontos(const QList<ItemVendaAcao>& itens)
{
    gravaPorItem(itens, [](const ItemVendaAcao& item) {
        conexao().exec(QStringLiteral("update vendaitem set desconto=:desconto, ite_005=:valor_total") + kOndeItem,
                       db::Params(chaveItem(item))
                           .set(QStringLiteral("desconto"), item.desconto)
                           .set(QStringLiteral("valor_total"), item.valor_total_calc));
    });
}

void GravaQuantidades(const QList<ItemVendaAcao>& itens)
{
    // the printing flags stay: a changed item is not sent to the kitchen again
    gravaPorItem(itens, [](const ItemVendaAcao& item) {
        // The one quantity goes to both ite_002 and quantidade_impressao, so the two stay equal.
        // Discount and total go along because both depend on the quantity.
        conexao().exec(QStringLiteral("update vendaitem set ite_002=:quantidade, quantidade_impressao=:quantidade, "
                                      "desconto=:desconto, ite_005=:valor_total")
                           + kOndeItem,
                       db::Params(chaveItem(item))
                           .set(QStringLiteral("quantidade"), item.qtdevenda)
                           .set(QStringLiteral("desconto"), item.desconto)
                           .set(QStringLiteral("valor_total"), item.valor_total_calc));
    });
}

// Replaces all the add-ons of the sale with the given list, so a partial list drops what it leaves
// out and an empty one removes them all. It then recalculates the surcharges and totals in the
// database.
void GravaOpcionais(int id_venda, const QList<OpcionalItemVenda>& opcionais)
{
    db::Transaction transacao(conexao());
    travaVendaItens(id_venda);
    // the items whose add-ons are there or come: their ticket would print them
    const db::Result comOpcionais = conexao().exec(
        QStringLiteral("select distinct id_vendaitem from vendaitemopcional where id_venda=:venda and id_empresa=:emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // The union of both sides: with add-ons saved on items 1 and 3 and a list for 3 and 4, items
    // 1, 3 and 4 are checked. Item 1 counts because it is about to lose its add-ons.
    QList<int> tocados;
    for (int i = 0; i < comOpcionais.rowCount(); ++i)
        tocados << comOpcionais.value(i, 0).toInt();
    for (const OpcionalItemVenda& o : opcionais)
        if (!tocados.contains(o.id_vendaitem))
            tocados << o.id_vendaitem;
    std::sort(tocados.begin(), tocados.end());
    exigeItensForaDaCozinha(id_venda, tocados);
    // Deleted only after the item locks were obtained, so a ticket being printed doesn't lose its
    // add-ons midway.
    conexao().exec(QStringLiteral("delete from vendaitemopcional where id_venda=:venda and id_empresa=:emp"),
                   {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // The rows go under the sale given to the function, not under the id_venda each entry carries.
    for (const OpcionalItemVenda& o : opcionais)
        conexao().exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                      "values (:venda, :emp, :item, :opcional)"),
                       {{QStringLiteral("venda"), id_venda},
                        {QStringLiteral("emp"), RecProj.iEmp},
                        {QStringLiteral("item"), o.id_vendaitem},
                        {QStringLiteral("opcional"), o.id_opcional}});
    // The add-ons are charged: each live item's surcharge is its quantity times the sum of
    // its add-ons' prices, and its total follows, in the same transaction.
    conexao().exec(QStringLiteral(
                       "update vendaitem i set acrescimo = a.acrescimo, "
                       "  ite_005 = fn_valor_produto(i.ite_002, i.ite_003) + a.acrescimo - coalesce(i.desconto, 0) "
                       "from (select v.ite_001, round(v.ite_002 * coalesce((select sum(o.valor) "
                       "        from vendaitemopcional vo join opcional o on o.id_opcional = vo.id_opcional "
                       "        where vo.id_venda = v.ven_001 and vo.id_empresa = v.emp_001 "
                       "          and vo.id_vendaitem = v.ite_001), 0), 2) as acrescimo "
                       "      from vendaitem v where v.ven_001 = :venda and v.emp_001 = :emp "
                       "        and v.sit_001 not in (0, 1, 2, 3)) a "
                       "where i.ven_001 = :venda and i.emp_001 = :emp and i.ite_001 = a.ite_001"),
                   {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // By now an item with quantity 2 and add-ons of 3.00 and 1.50 has a surcharge of 2 * 4.50 =
    // 9.00, and one left without add-ons has zero. The discount keeps its money value and is
    // subtracted from the new total. Items with status 0 to 3 keep their figures.
    transacao.commit();
}

// Cancels a single item or the whole composition it belongs to, recording the user and the
// justification. The rows are marked, not deleted.
void CancelaItens(int id_venda, const ItemVendaAcao& item, int id_usuario, const QString& justificativa)
{
    // This column and the value bound to :qual must be chosen alike: item 5 of group 3 searches
    // item_fracionado = 3, while an item 5 without a group searches ite_001 = 5.
    const QString qual = item.item_fracionado ? QStringLiteral("item_fracionado = :qual") : QStringLiteral("ite_001 = :qual");
    db::Transaction transacao(conexao());
    travaVendaItens(id_venda);
    // The group is read from the database under the sale's lock, not from the caller's list, which
    // may have been loaded before other changes.
    const db::Result grupo = conexao().exec(
        QStringLiteral("select ite_001 from vendaitem where emp_001 = :emp and ven_001 = :venda and ") + qual +
            QStringLiteral(" and ") + CondicaoSituacaoEmAberto(QStringLiteral("sit_001")) +
            QStringLiteral(" order by ite_001"),
        {{QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("venda"), id_venda},
         {QStringLiteral("qual"), item.item_fracionado.value_or(item.nro_item)}});
    QList<int> itens;
    for (int i = 0; i < grupo.rowCount(); ++i)
        itens << grupo.value(i, 0).toInt();
    // If the kitchen has one part of the composition, the whole cancellation is refused, so it
    // can't be left half cancelled.
    exigeItensForaDaCozinha(id_venda, itens);
    // Repeats the live condition of the select, so items no longer live keep the user and
    // justification they already have. An empty justification is stored as null, which
    // CarregaItensVenda reads as an empty text. If no live item matched, this changes nothing.
    conexao().exec(QStringLiteral("update vendaitem set sit_001 = :cancelado, id_usuario_cancelamento = :usuario, "
                                  "  justificativa_cancelamento = :justificativa "
                                  "where emp_001 = :emp and ven_001 = :venda and ")
                       + qual + QStringLiteral(" and ") + CondicaoSituacaoEmAberto(QStringLiteral("sit_001")),
                   {{QStringLiteral("cancelado"), CodigoSituacao(SituacaoItemVenda::Cancelado)},
                    {QStringLiteral("usuario"), id_usuario},
                    {QStringLiteral("justificativa"), justificativa.isEmpty() ? QVariant() : QVariant(justificativa)},
                    {QStringLiteral("emp"), RecProj.iEmp},
                    {QStringLiteral("venda"), id_venda},
                    {QStringLiteral("qual"), item.item_fracionado.value_or(item.nro_item)}});
    transacao.commit();
}

}  // namespace qvx::restaurante
