/*
 * Adds a confirmed batch of ordered items to an open sale, with every check and write made inside
 * the callback of GravaComVendaTravada. The callback first settles whether the sale may take the
 * batch, then for each item either grows a line found by linhaParaAgrupar or inserts a new line
 * with its add-ons. The production queue and the sale's total come last, because the queue needs
 * the line numbers gathered in the loop and the total needs all the lines in place. A refusal
 * found inside is only remembered there and shown once the callback has ended.
 */
#include "restaurant/itens/lote_itens.h"

#include "platform/prompt.h"
#include "sales/fila_producao.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

db::Params paramsLoteVenda(int id_venda) { return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}}; }

// Takes no lock of its own, so the answer stays true only while the caller holds the sale, as
// GravaLoteItens does.
bool vendaAberta(int id_venda)
{
    return db::mainConnection()
               .exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp "
                                    "  and sit_001 in (8, 21)"),
                     paramsLoteVenda(id_venda))
               .rowCount() > 0;
}

// Matches on the dialog's number of the item, not on ite_001, so it can be asked before the item
// has a row.
bool temOpcionais(const LoteItens& lote, int nro_item)
{
    return std::any_of(lote.opcionais.begin(), lote.opcionais.end(),
                       [&](const OpcionalInserido& o) { return o.nro_item == nro_item; });
}

// The live whole line the item grows, 0 when there is none: an item with an observation or
// add-ons keeps a line of its own, or the kitchen and the receipts would lose them. Only a
// line the sale had before the batch grows (`novas` are the batch's own): the waiter who
// touched a product twice in one order sees two lines, as he entered them.
int linhaParaAgrupar(const LoteItens& lote, const ItemInserido& item, const QList<int>& novas)
{
    // The batch item must be as plain as the query below requires the stored line to be, since
    // either side could bring something the merged line cannot show.
    if (item.item_fracionado > 0 || !item.observacao.trimmed().isEmpty() || item.desconto != 0 ||
        item.acrescimo != 0 || temOpcionais(lote, item.nro_item))
        return 0;
    // The unit price is part of the match: the same product at a new price starts another line
    // instead of repricing the old one. A stored null size counts as an empty one.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select i.ite_001 from vendaitem i "
                       "where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 = 4 and i.mat_001 = :produto "
                       "  and i.ite_003 = :unitario and i.desconto = 0 and i.acrescimo = 0 "
                       "  and coalesce(i.tamanho, '') = :tamanho and coalesce(i.item_fracionado, 0) = 0 "
                       "  and coalesce(trim(i.ite_006), '') = '' "
                       "  and not exists (select 1 from vendaitemopcional o where o.id_venda = i.ven_001 "
                       "                    and o.id_empresa = i.emp_001 and o.id_vendaitem = i.ite_001) "
                       "order by i.ite_001"),
        {{QStringLiteral("venda"), lote.id_venda},
         {QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("produto"), item.id_material},
         {QStringLiteral("unitario"), item.valor_unitario},
         {QStringLiteral("tamanho"), item.tamanho}});
    for (int i = 0; i < r.rowCount(); ++i)
        if (!novas.contains(r.value(i, 0).toInt()))
            return r.value(i, 0).toInt();
    return 0;
}

}  // namespace

bool GravaLoteItens(const LoteItens& lote)
{
    std::optional<QString> recusa;
    const bool gravado = GravaComVendaTravada(lote.id_venda, [&] {
        // The destination is tested first, so a sale that left its table gets that message even
        // when it is also closed.
        if (lote.destino && !VendaAbertaDoDestino(lote.id_venda, *lote.destino))
            recusa = kVendaDestinoAlterada;
        else if (!vendaAberta(lote.id_venda))
            recusa = kVendaNaoAberta;
        if (recusa)
            return;
        db::Connection& c = db::mainConnection();
        NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(lote.id_venda);
        QList<int> escritos;
        QList<int> novas;
        for (const ItemInserido& item : lote.itens) {
            if (lote.agrupar_itens_iguais) {
                if (const int linha = linhaParaAgrupar(lote, item, novas)) {
                    // In an UPDATE the right-hand sides read the old row, so the total must add
                    // the quantity itself: 2 units at 10.00 grown by 1 give 3 and the total of 3
                    // units.
                    c.exec(QStringLiteral("update vendaitem set ite_002 = ite_002 + :quantidade, "
                                          "  quantidade_impressao = quantidade_impressao + :quantidade, "
                                          "  ite_005 = fn_valor_produto(ite_002 + :quantidade, ite_003), ite_008 = 'N' "
                                          "where ven_001 = :venda and emp_001 = :emp and ite_001 = :item"),
                           {{QStringLiteral("quantidade"), item.quantidade},
                            {QStringLiteral("venda"), lote.id_venda},
                            {QStringLiteral("emp"), RecProj.iEmp},
                            {QStringLiteral("item"), linha}});
                    // A grown line is not put in novas, so a later equal item of the batch can
                    // grow it again.
                    escritos << linha;
                    continue;
                }
            }
            NovoItemVenda novo;
            novo.id_venda = lote.id_venda;
            novo.mat_001 = item.id_material;
            novo.quantidade = item.quantidade;
            novo.valor_unitario = item.valor_unitario;
            novo.desconto = item.desconto;
            novo.acrescimo = item.acrescimo;
            novo.valor_total = item.valor_total;
            novo.observacao = item.observacao;
            novo.setor_impressao = item.cod_impressora;
            novo.tamanho = item.tamanho;
            novo.b_venda_tamanho = item.b_venda_tamanho;
            // Parts sharing a group in the dialog must come out sharing one in the sale, or the
            // halves of an item would part.
            novo.item_fracionado = numeracao.grupo(item.item_fracionado);
            novo.quantidade_impressao = item.quantidade;
            novo.id_garcom = lote.id_garcom;
            novo.numero_pedido = numeracao.numero_pedido();
            novo.b_70pc_valor_unit = item.b_70pc_valor_unit;
            // The item goes in before its add-ons because their rows need the number this insert
            // returns.
            const int ite_001 = InsereItemVenda(novo);
            escritos << ite_001;
            novas << ite_001;
            for (const OpcionalInserido& o : lote.opcionais)
                if (o.nro_item == item.nro_item)
                    c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, "
                                          "  id_opcional) values (:venda, :emp, :item, :opcional)"),
                           {{QStringLiteral("venda"), lote.id_venda},
                            {QStringLiteral("emp"), RecProj.iEmp},
                            {QStringLiteral("item"), ite_001},
                            {QStringLiteral("opcional"), o.id_opcional}});
        }
        if (lote.enfileirar)
            EnfileiraItensProducao(lote.id_venda, escritos, c);
        c.exec(QStringLiteral("select fn_calcula_total_venda(:venda, :emp)"), paramsLoteVenda(lote.id_venda));
    });
    // A refusal leaves gravado true, since the callback simply returned early; hence both are
    // tested. When gravado is false, nothing is said here.
    if (gravado && recusa)
        avisar(*recusa);
    return gravado && !recusa;
}

}  // namespace qvx::restaurante
