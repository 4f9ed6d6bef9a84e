/*
 * Finds the closed sales that can be returned, prices the chosen items and books the return.
 * ItensVendaDevolucao feeds both the list on the screen and the booking, and both price their
 * lines through valorRecebido and ValorDevolucao, so the same data gives the same cents on either
 * side. The list is a working copy held in memory; EfetuaDevolucao locks the sale, reads the items
 * again and recomputes the lines before it writes. Money is shared out as differences of rounded
 * running totals, and quantities are compared as whole thousandths.
 */
#include "sales/devolucoes/devolucao.h"

#include <cmath>

#include "platform/brformat.h"
#include "platform/rounding.h"
#include "shell/db/connection.h"
#include "shell/db/like_pattern.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/conta_cliente.h"
#include "shell/postings/movimento_produto.h"
#include "shell/situacoes.h"

namespace qvx::devolucoes {

namespace {

// Returned so far of one sale item.
const QString kDevolvido = QStringLiteral(
    "(select coalesce(sum(d.quantidade), 0) from devolucaoitem d where d.id_venda = i.ven_001 and "
    "d.id_empresa = i.emp_001 and d.id_vendaitem = i.ite_001)");
// Items that can be returned: neither being typed, cancelled nor inactivated.
const QString kItemDevolvivel = QStringLiteral("i.sit_001 not in (0, 2, 3)");
// What the sale received beside its items: the couvert and a delivery's fee (every surcharge
// of a delivery beyond its couvert: the delivery closing keeps the fee in the service-fee
// column as well), each less its share of a sale discount, which the closing takes over
// items, fees and couvert alike (what was paid over what was charged).
const QString kValorDaVenda = QStringLiteral(
    "round((coalesce(v.valor_couvert_m, 0) + coalesce(v.valor_couvert_f, 0) + case when v.ven_024 = 'D' "
    "then greatest(coalesce(v.ven_008, 0) - coalesce(v.valor_couvert_m, 0) - coalesce(v.valor_couvert_f, 0), 0) "
    "else 0 end) * case when coalesce(v.ven_007, 0) > 0 and coalesce(v.ven_009, 0) + v.ven_007 > 0 "
    "then coalesce(v.ven_009, 0) / (coalesce(v.ven_009, 0) + v.ven_007) else 1 end, 2)");

// Text that is not a whole number, or does not fit an int, becomes 0, so the search compares with
// 0 instead of failing.
int numeroDoTermo(const QString& termo)
{
    bool ok = false;
    const int numero = termo.trimmed().toInt(&ok);
    return ok ? numero : 0;
}

// Quantities are typed and stored with three decimals: compared and shown in them.
double milesimos(double quantidade) { return roundDecimal(quantidade, 3); }
// Whole thousandths compare exactly: 0.1 + 0.2 and 0.3 are different doubles, but both give 300.
qint64 emMilesimos(double quantidade) { return std::llround(quantidade * 1000); }

QString tres(double valor) { return br::formatFloat(QStringLiteral("0.000"), valor); }

}  // namespace

db::Result VendasParaDevolucao(int idEmpresa, const QDate& inicio, const QDate& fim, CampoBuscaVenda campo,
                               const QString& termo)
{
    // The upper bound is the day after fim, compared with a strict less-than, so sales at any hour
    // of the last day are included: for a fim of 10 March the test is before 11 March at midnight.
    db::Params params{{QStringLiteral("empresa"), idEmpresa},
                      {QStringLiteral("inicio"), inicio},
                      {QStringLiteral("fim"), fim.addDays(1)}};
    QString condicao;
    switch (campo) {
    case CampoBuscaVenda::Cliente:
        // A sale without a customer has a null name here, which LIKE does not match; coalesce
        // compares it as empty text instead.
        condicao = QStringLiteral("upper(coalesce(c.cli_002, '')) like upper(:termo)");
        params.set(QStringLiteral("termo"), db::likePattern(termo, db::LikeMatch::Contains));
        break;
    case CampoBuscaVenda::NumeroVenda:
    case CampoBuscaVenda::Cupom: {
        const QString coluna = campo == CampoBuscaVenda::Cupom ? QStringLiteral("v.numero_cupom")
                                                                : QStringLiteral("v.ven_029");
        // With nothing typed the search lists the sales that have such a number, leaving out those
        // where it is null or 0.
        if (termo.trimmed().isEmpty()) {
            condicao = coluna + QStringLiteral(" > 0");
        } else {
            condicao = coluna + QStringLiteral(" = :numero");
            params.set(QStringLiteral("numero"), numeroDoTermo(termo));
        }
        break;
    }
    }
    // A sale qualifies as soon as one item has something left: 2 sold and 1 returned is enough.
    // kItemDevolvivel and kDevolvido refer to the sale item as i, so that alias has to stay. The
    // left join keeps sales without a customer, and the id breaks ties between sales of the same
    // moment.
    return db::mainConnection().exec(
        QStringLiteral("select v.ven_029 as nro_venda, v.numero_cupom, v.ven_004 as data_venda, c.cli_002 as "
                       "nome_cliente, v.ven_009 as valor_venda, case v.ven_024 when 'M' then 'Mesa' when 'B' then "
                       "'Balcão' when 'C' then 'Comanda' when 'D' then 'Delivery' when 'P' then 'PDV' else 'Outro' "
                       "end as tipo_venda, u.usu_002 as responsavel, v.ven_001 as id_venda, v.cli_001 as id_cliente "
                       "from venda v join usuarios u on u.usu_001 = v.usu_001_1 "
                       "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                       "where v.emp_001 = :empresa and v.sit_001 = 1 and v.ven_004 >= :inicio and v.ven_004 < :fim "
                       "and exists (select 1 from vendaitem i where i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 "
                       "and ") +
            kItemDevolvivel + QStringLiteral(" and i.ite_002 - ") + kDevolvido + QStringLiteral(" > 0) and ") +
            condicao + QStringLiteral(" order by v.ven_004 desc, v.ven_001 desc"),
        params);
}

// Items already returned in full stay in the result with 0 available, because leaving them out
// would change the totals by which the sale's value is shared. EfetuaDevolucao reads ite_001 and
// ite_002 by position, so they must remain the first and third columns.
db::Result ItensVendaDevolucao(int idEmpresa, int idVenda)
{
    // The window sums run over the rows the where clause keeps, so cancelled items weigh nothing
    // in the shares. Item totals of 10, 20 and 30 give total_itens 60 on the three rows and
    // itens_anteriores 0, 10 and 30. For valor_da_venda, a couvert of 10 and a delivery fee of 5
    // on a sale with 90 paid and 10 discounted come to 15 * 90 / 100 = 13.50. The fragments need
    // the aliases i and v.
    return db::mainConnection().exec(
        QStringLiteral("select i.ite_001, m.mat_003, i.ite_002, i.ite_003, i.ite_006, i.desconto, i.ite_005, "
                       "i.mat_001, i.item_fracionado, i.tamanho, ") +
            kDevolvido + QStringLiteral(" as quantidade_devolvida, i.ite_002 - ") + kDevolvido +
            QStringLiteral(" as quantidade_disponivel, m.id_setor, v.cli_001, "
                           // what the items received, shared among them (ValorRecebidoItem): the
                           // sale's value less the couvert and the delivery fee, which are the
                           // sale's own and come back only with the whole sale (valor_da_venda)
                           "greatest(coalesce(v.ven_009, sum(i.ite_005) over ()) - ") + kValorDaVenda +
            QStringLiteral(", 0) as valor_venda, ") + kValorDaVenda +
            QStringLiteral(" as valor_da_venda, "
                           "sum(i.ite_002 - ") + kDevolvido + QStringLiteral(") over () as disponivel_venda, "
                           "sum(i.ite_005) over () as total_itens, "
                           "coalesce(sum(i.ite_005) over (order by i.ite_001 rows between unbounded preceding "
                           "  and 1 preceding), 0) as itens_anteriores "
                           "from vendaitem i "
                           "join venda v on v.ven_001 = i.ven_001 and v.emp_001 = i.emp_001 "
                           "join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                           "where i.emp_001 = :empresa and i.ven_001 = :venda and ") +
            kItemDevolvivel + QStringLiteral(" order by i.ite_001"),
        {{QStringLiteral("empresa"), idEmpresa}, {QStringLiteral("venda"), idVenda}});
}

std::optional<int> FormaPagamentoDevolucao(int idEmpresa)
{
    // When several forms are marked for returns the lowest id is taken, so the choice does not
    // vary between calls.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select for_001 from formapgto where emp_001=:empresa and b_devolucao order by for_001 limit 1"),
        {{QStringLiteral("empresa"), idEmpresa}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.value(0, 0).toInt();
}

double ValorUnitarioDevolucao(double totalItem, double quantidadeVendida)
{
    // This rounded figure must not be multiplied back into a total: 10.00 over 3 units shows 3.33,
    // yet returning the three gives 10.00, not 9.99. An item sold with quantity 0 shows 0.
    return quantidadeVendida == 0 ? 0.0 : roundCents(totalItem / quantidadeVendida);
}

double ValorRecebidoItem(double valorVenda, double totalItens, double itensAnteriores, double totalItem)
{
    // Items that add up to zero have no proportion to share by, and dividing by their total would
    // not give a usable number.
    if (totalItens == 0)
        return 0.0;
    const auto parte = [&](double itens) { return roundCents(valorVenda * itens / totalItens); };
    // With 100.00 received for three items of 10.00, the running shares are 33.33, 66.67 and
    // 100.00, so the items get 33.33, 33.34 and 33.33. Rounding each share on its own would lose a
    // cent. The outer rounding removes the binary residue of the subtraction.
    return roundCents(parte(itensAnteriores + totalItem) - parte(itensAnteriores));
}

double ValorDevolucao(double recebidoItem, double quantidadeVendida, double devolvidaAntes, double quantidade)
{
    if (quantidadeVendida == 0)
        return 0.0;
    const auto parte = [&](double unidades) { return roundCents(recebidoItem * unidades / quantidadeVendida); };
    // An item that received 10.00 for 3 units, returned one at a time, gives 3.33, 3.34 and 3.33,
    // which is 10.00 in the end. Nothing here caps the quantity at what was sold; excede does that
    // for the callers.
    return roundCents(parte(devolvidaAntes + quantidade) - parte(devolvidaAntes));
}

namespace {

// Expects a row of ItensVendaDevolucao, since the columns are looked up by the names that query
// gives them.
double valorRecebido(const db::Result& itens, int linha)
{
    const auto valor = [&](const char* coluna) {
        return itens.value(linha, itens.columnIndex(QLatin1String(coluna))).toDouble();
    };
    return ValorRecebidoItem(valor("valor_venda"), valor("total_itens"), valor("itens_anteriores"), valor("ite_005"));
}

}  // namespace

bool ListaDevolucao::seleciona(const db::Result& itens, int linha)
{
    const auto valor = [&](const char* coluna) { return itens.value(linha, itens.columnIndex(QLatin1String(coluna))); };
    const int item = valor("ite_001").toInt();
    // One line per item is a rule the checks rely on: confere and EfetuaDevolucao compare each
    // line with the whole remainder of its item, so two lines of 2 units would each pass against 2
    // available.
    for (const LinhaDevolucao& l : linhas_)
        if (l.id_vendaitem == item)
            return false;
    LinhaDevolucao l;
    l.id_vendaitem = item;
    l.descricao = valor("mat_003").toString();
    l.quantidade_devolucao = valor("quantidade_disponivel").toDouble();
    l.quantidade_dev_anterior = valor("quantidade_devolvida").toDouble();
    l.quantidade = valor("ite_002").toDouble();
    // The order matters from here on: the unit value and the line's total are both worked out from
    // valor_recebido and the quantities set above.
    l.valor_recebido = valorRecebido(itens, linha);
    l.valor_unitario = ValorUnitarioDevolucao(l.valor_recebido, l.quantidade);
    l.id_material = valor("mat_001").toInt();
    l.id_setor = valor("id_setor").toInt();
    l.valor_total = ValorDevolucao(l.valor_recebido, l.quantidade, l.quantidade_dev_anterior, l.quantidade_devolucao);
    linhas_ << l;
    // Both figures belong to the sale and repeat on each row of the query, so it does not matter
    // which item sets them. The list holds a single pair, and so has to be filled from one sale.
    valorDaVenda_ = valor("valor_da_venda").toDouble();
    disponivelVenda_ = valor("disponivel_venda").toDouble();
    return true;
}

void ListaDevolucao::remove(int indice)
{
    // An index outside the list is ignored. The sale's two figures stay after a removal, which
    // does no harm: an emptied list does not count as a whole return.
    if (indice >= 0 && indice < linhas_.size())
        linhas_.removeAt(indice);
}

void ListaDevolucao::setQuantidade(int indice, double quantidade)
{
    if (indice < 0 || indice >= linhas_.size())
        return;
    LinhaDevolucao& l = linhas_[indice];
    // With 2.5 sold and 1 returned before, a quantity of 0 becomes 1.5. Rounding to thousandths
    // clears the residue of the subtraction. A quantity above the remainder is kept as given and
    // is refused later by confere.
    l.quantidade_devolucao = quantidade > 0 ? quantidade : milesimos(l.quantidade - l.quantidade_dev_anterior);
    l.valor_total = ValorDevolucao(l.valor_recebido, l.quantidade, l.quantidade_dev_anterior, l.quantidade_devolucao);
}

double ListaDevolucao::total() const
{
    double soma = 0;
    for (const LinhaDevolucao& l : linhas_)
        soma += l.valor_total;
    // The sale's own charges are added once, not per line, and drop out again as soon as a line is
    // removed or reduced.
    if (DevolveVendaInteira(linhas_, disponivelVenda_))
        soma += valorDaVenda_;
    return roundCents(soma);
}

bool DevolveVendaInteira(const QList<LinhaDevolucao>& linhas, double disponivelVenda)
{
    // Lines of 2 and 1.5 units make 3500, which matches a sale with 3.5 left. Comparing sums is
    // enough as long as no line exceeds its own item: the sums can then be equal only if every
    // item is returned in full. A sale with nothing left answers false, so its couvert and fee are
    // not given back again.
    qint64 devolvidas = 0;
    for (const LinhaDevolucao& l : linhas)
        devolvidas += emMilesimos(l.quantidade_devolucao);
    return !linhas.isEmpty() && emMilesimos(disponivelVenda) > 0 && devolvidas == emMilesimos(disponivelVenda);
}

namespace {

std::optional<QString> excede(int item, double quantidade, double disponivel)
{
    // In plain doubles 3 - 2.7 falls just short of 0.3, and a return of 0.3 would be refused; as
    // thousandths both sides are 300.
    if (emMilesimos(quantidade) <= emMilesimos(disponivel))
        return std::nullopt;
    return QStringLiteral("Não é possível fazer a devolução do item %1 pois a quantidade informada (%2) é maior que a "
                          "disponível para devolução (%3)")
        .arg(item)
        .arg(tres(milesimos(quantidade)), tres(milesimos(disponivel)));
}

}  // namespace

std::optional<QString> ListaDevolucao::confere() const
{
    if (linhas_.isEmpty())
        return QStringLiteral("Nenhum item informado!");
    // The first line in excess decides the message. The remainder used is the one read when the
    // item was selected, so EfetuaDevolucao repeats the test on fresh figures.
    for (const LinhaDevolucao& l : linhas_)
        if (auto recusa = excede(l.id_vendaitem, l.quantidade_devolucao, l.quantidade - l.quantidade_dev_anterior))
            return recusa;
    return std::nullopt;
}

namespace {

// The sale's row locked: a return or a cancellation of the same sale on another terminal
// waits here until this one ends, and one that came first is seen.
void travaVendaFechada(db::Connection& c, const Devolucao& d)
{
    // The row lock lasts as long as the surrounding transaction, so the caller must have opened
    // one. The second column is the number shown in the messages: ven_029, or the sale's id when
    // that is null or 0.
    const db::Result venda =
        c.exec(QStringLiteral("select sit_001, coalesce(nullif(ven_029, 0), ven_001) from venda "
                              "where ven_001 = :venda and emp_001 = :empresa for update"),
               {{QStringLiteral("venda"), d.id_venda}, {QStringLiteral("empresa"), d.id_empresa}});
    // Without a row there is no number to read, so the message names the id that was asked for.
    const QString numero = venda.rowCount() ? venda.text(0, 1) : QString::number(d.id_venda);
    if (venda.rowCount() && venda.value(0, 0).toInt() == situacao::kFechado) {
        // an NFC-e of the sale being issued (its attempt recorded, its fate not yet known)
        // carries the quantities sold: the return waits until it is settled
        if (c.exec(QStringLiteral("select 1 from nfce_emissao where id_venda = :venda and id_empresa = :empresa "
                                  "  and estado = 'pendente'"),
                   {{QStringLiteral("venda"), d.id_venda}, {QStringLiteral("empresa"), d.id_empresa}})
                .rowCount())
            throw DevolucaoRecusada(QStringLiteral("A NFC-e da venda %1 está sendo emitida; nada foi devolvido. "
                                                   "Tente novamente quando a emissão terminar.")
                                        .arg(numero));
        return;
    }
    // A cancelled sale gets its own message; a sale in another state, or one not found for the
    // company, gets the general one below.
    if (venda.rowCount() && venda.value(0, 0).toInt() == situacao::kCancelado)
        throw DevolucaoRecusada(
            QStringLiteral("A venda %1 foi cancelada em outro terminal; nada foi devolvido.").arg(numero));
    throw DevolucaoRecusada(QStringLiteral("A venda %1 não está mais fechada; nada foi devolvido.").arg(numero));
}

}  // namespace

double EfetuaDevolucao(const Devolucao& devolucao)
{
    db::Connection& c = db::mainConnection();
    // Opened before the lock and committed as the last step, so a refusal thrown anywhere between
    // leaves with nothing committed.
    db::Transaction transacao(c);
    travaVendaFechada(c, devolucao);
    // quantities and values again under the lock: a return recorded meanwhile moved both
    Devolucao d = devolucao;
    // This has to follow the lock: read before it, the quantities could miss a return that another
    // terminal was just finishing.
    const db::Result itens = ItensVendaDevolucao(d.id_empresa, d.id_venda);
    const int colunaDisponivel = itens.columnIndex(QStringLiteral("quantidade_disponivel"));
    const int colunaDevolvida = itens.columnIndex(QStringLiteral("quantidade_devolvida"));
    for (LinhaDevolucao& l : d.linhas) {
        int linha = -1;
        // The row is found by item id, not by position, since the list keeps the order in which
        // items were selected. Column 0 is ite_001.
        for (int i = 0; i < itens.rowCount(); ++i)
            if (itens.value(i, 0).toInt() == l.id_vendaitem)
                linha = i;
        // An item the query no longer offers counts as 0 available, so a line asking for at least
        // a thousandth of it is refused just below.
        const double disponivel = linha >= 0 ? itens.value(linha, colunaDisponivel).toDouble() : 0.0;
        if (auto recusa = excede(l.id_vendaitem, l.quantidade_devolucao, disponivel))
            throw DevolucaoRecusada(*recusa);
        if (linha < 0) {  // nothing of an item no longer offered
            l.valor_total = 0;
            continue;
        }
        // The line's previous quantities and values are replaced, not merged, so what the caller
        // computed does not reach the tables.
        l.quantidade_dev_anterior = itens.value(linha, colunaDevolvida).toDouble();
        l.quantidade = itens.value(linha, 2).toDouble();
        l.valor_recebido = valorRecebido(itens, linha);
        l.valor_total = ValorDevolucao(l.valor_recebido, l.quantidade, l.quantidade_dev_anterior, l.quantidade_devolucao);
    }
    // the couvert and the delivery fee come back with the last of the sale's goods
    const auto daVenda = [&](const char* coluna) {
        return itens.rowCount() ? itens.value(0, itens.columnIndex(QLatin1String(coluna))).toDouble() : 0.0;
    };
    // Putting the charges on the last line keeps the stored rows adding up to the amount given
    // back: lines of 30.00 and 20.00 with 10.00 of couvert are stored as 30.00 and 30.00. last()
    // needs a line to exist, and an empty list has already answered false.
    if (DevolveVendaInteira(d.linhas, daVenda("disponivel_venda")))
        d.linhas.last().valor_total = roundCents(d.linhas.last().valor_total + daVenda("valor_da_venda"));

    double valor = 0;
    for (const LinhaDevolucao& l : d.linhas)
        valor += l.valor_total;
    valor = roundCents(valor);
    // what is booked is what the screen showed: a return recorded meanwhile moved it
    if (d.valor_mostrado && std::llround(*d.valor_mostrado * 100) != std::llround(valor * 100))
        throw DevolucaoRecusada(QStringLiteral("O valor desta devolução mudou em outro terminal: agora é %1 (a tela "
                                               "mostrava %2). Nada foi devolvido; confira os itens e confirme "
                                               "novamente.")
                                    .arg(br::money(valor), br::money(*d.valor_mostrado)));
    const QString observacao = d.observacao.trimmed().isEmpty()
                                   ? QStringLiteral("Devolução de itens da venda ") + QString::number(d.id_venda)
                                   : d.observacao.trimmed();
    // One moment is shared by the account movement and the stock entries; the devolucaoitem rows
    // take the database's clock instead.
    const QDateTime agora = QDateTime::currentDateTime();
    // Stays 0 for a cash refund, which is stored below as a null movement.
    int movimento = 0;
    if (d.credito_cliente) {
        MovimentoContaCliente m;
        m.id_empresa = d.id_empresa;
        m.id_cliente = d.id_cliente;
        m.id_usuario = d.id_usuario;
        m.valor = valor;
        m.tipo_movimento = QStringLiteral("E");
        m.observacao = observacao;
        m.data = agora;
        m.id_venda = d.id_venda;
        // The credit is inserted before the returned items because their rows carry its id.
        movimento = InserirMovimentoContaCliente(m);
    } else {
        // the refund is paid from the drawer: only from one that holds it, as a withdrawal
        try {
            // Checked with the final amount and before the withdrawal is inserted. The shortage is
            // turned into DevolucaoRecusada, so the caller shows it like the other refusals; other
            // exceptions pass through unchanged.
            ExigeDinheiroCaixa(c, d.id_empresa, d.id_caixa, valor);
        } catch (const DinheiroInsuficiente& e) {
            throw DevolucaoRecusada(QStringLiteral("O caixa não tem dinheiro suficiente para esta devolução!\r\n"
                                                   "Dinheiro no caixa: %1\r\nValor da devolução: %2\r\n"
                                                   "Nada foi devolvido.")
                                        .arg(br::money(e.disponivel()), br::money(valor)));
        }
        CaixaItem linha;
        linha.id_caixa = d.id_caixa;
        linha.id_formapgto = d.id_formapgto_devolucao;
        linha.valor = valor;
        linha.tipo_mov = QStringLiteral("S");
        linha.obs = observacao;
        linha.classificacao_mov = classificacao_caixa::kOutroDebito;
        InserirCaixaItem(linha);
    }
    for (const LinhaDevolucao& l : d.linhas) {
        // These rows are what kDevolvido sums, so the next reading of the sale has that much less
        // available. A credit leaves the payment form null, and a cash refund leaves the movement
        // null.
        c.exec(QStringLiteral(" insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, data, quantidade, "
                              "id_usuario, id_caixa, valor, id_formapgto, credito_cliente, id_movimento)  values (:venda, :empresa, "
                              ":item, localtimestamp, :quant, :usuario, :id_caixa, :valor, :forma, :credito, "
                              ":movimento)"),
               {{QStringLiteral("valor"), l.valor_total},
                {QStringLiteral("movimento"), movimento > 0 ? QVariant(movimento) : QVariant()},
                {QStringLiteral("forma"), d.credito_cliente ? QVariant() : QVariant(d.id_formapgto_devolucao)},
                {QStringLiteral("credito"), d.credito_cliente},
                {QStringLiteral("venda"), d.id_venda},
                {QStringLiteral("empresa"), d.id_empresa},
                {QStringLiteral("item"), l.id_vendaitem},
                {QStringLiteral("quant"), l.quantidade_devolucao},
                {QStringLiteral("usuario"), d.id_usuario},
                {QStringLiteral("id_caixa"), d.id_caixa}});
        MovimentoProduto m;
        // Product and sector come from the caller's line; the reading under the lock refreshed
        // quantities and values, not these two.
        m.id_produto = l.id_material;
        m.quantidade = l.quantidade_devolucao;
        m.tipo_mov = QStringLiteral("E");
        m.observacao = observacao;
        m.id_usuario = d.id_usuario;
        m.movimenta_composicao = true;
        m.data_movimento = agora;
        m.id_setor_movimento = l.id_setor;
        InserirMovimentoProduto(m);
    }
    // Committing releases the sale's row, and a return waiting on it then reads the quantities
    // including this one.
    transacao.commit();
    return valor;
}

}  // namespace qvx::devolucoes
