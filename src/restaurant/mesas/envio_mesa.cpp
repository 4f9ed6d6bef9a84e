/*
 * Carries a table's launch list through the item actions dialog and on into the sale. Live rows go
 * out as dialog rows, the confirmed result comes back into the list, and the sending later writes
 * that list under the sale's lock, with the add-ons after the items, because they need the numbers
 * the sale gave to new rows. Item numbers belong to the list until then and are translated only
 * while writing. Both sending functions answer with the same result type: a refusal is shown to
 * the user here, while a database error is only returned as text.
 */
#include "restaurant/mesas/envio_mesa.h"

#include <QHash>
#include <algorithm>
#include <QSet>

#include "platform/prompt.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/lote_itens.h"
#include "sales/fila_producao.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/db_error.h"
#include "shell/db/result.h"
#include "shell/rec_proj.h"
#include "shell/db/recusa_banco.h"

namespace qvx::restaurante {
namespace {

// The discount as a percentage of the gross value, surcharge included: 20 off 2 x 45 + 10 gives 20
// / 100 = 20%. A zero price gives 0 even when there is a surcharge, and a zero base gives 0 rather
// than a division by zero.
double envioMesaDescontoPerc(double desconto, double quantidade, double preco, double acrescimo)
{
    const double base = quantidade * preco + acrescimo;
    return preco == 0 || base == 0 ? 0.0 : desconto / base * 100.0;
}

}  // namespace

// Only live rows go to the dialog, so a row already cancelled on the list cannot be edited or
// cancelled again there. nro_item is the list's own number, and it is the key by which
// AplicaItensAcoesLancamento finds the row afterwards.
QList<ItemVendaAcao> ItensAcaoDoLancamento(const LancamentoMesa& lancamento, int id_venda, const QString& tipoVenda)
{
    QList<ItemVendaAcao> itens;
    for (const ItemLancamento* l : lancamento.itensVivos()) {
        ItemVendaAcao a;
        a.id_empresa = RecProj.iEmp;
        a.id_venda = id_venda;
        a.nro_item = l->nro_item;
        // The old and the current quantity start out equal; only an edit makes them differ.
        a.qtdevenda = a.qtdevenda_old = l->item.quantidade;
        a.vlrvenda = l->item.valor_unit;
        a.descricao_item = l->item.descricao;
        a.observacao = l->item.observacao;
        a.data_hora_lancamento = l->data_lancamento;
        a.cod_status = l->cod_status;
        a.desconto = l->item.desconto;
        a.acrescimo = l->acrescimo;
        a.desconto_perc = envioMesaDescontoPerc(a.desconto, a.qtdevenda, a.vlrvenda, a.acrescimo);
        a.valor_total = a.valor_total_calc = l->item.valor_total;
        a.id_material = l->item.id_material;
        // Zero means the row belongs to no fraction group; such a row keeps the defaults of both
        // fraction fields.
        if (l->item_fracionado > 0) {
            a.item_fracionado = l->item_fracionado;
            a.fracionado = QStringLiteral("SIM");
        }
        a.tipo_venda = tipoVenda;
        itens << a;
    }
    return itens;
}

// The add-ons of the whole list are handed over, not those of one item, because the result
// replaces the list's add-ons as a whole. id_vendaitem still holds the list's item number here.
QList<OpcionalItemVenda> OpcionaisAcaoDoLancamento(const LancamentoMesa& lancamento, int id_venda)
{
    QList<OpcionalItemVenda> opcionais;
    for (const OpcionalLancamento& o : lancamento.opcionais())
        opcionais << OpcionalItemVenda{id_venda, RecProj.iEmp, o.id_vendaitem, o.id_opcional, o.valor, o.descricao};
    return opcionais;
}

void AplicaItensAcoesLancamento(LancamentoMesa& lancamento, int modo, const RetornoItensAcoes& r)
{
    const bool totais = modo == kModoQuantidade || modo == kModoDesconto || modo == kModoOpcionais;
    if (r.confirmado) {
        switch (modo) {
        case kModoQuantidade:
        case kModoDesconto:
            for (const ItemVendaAcao& a : r.itens) {
                // The row is looked up read-only first, so altera is called just for a row whose
                // values really differ. A dialog row with no match in the list is skipped.
                const auto antes = std::find_if(lancamento.itens().begin(), lancamento.itens().end(),
                                                [&](const ItemLancamento& l) { return l.nro_item == a.nro_item; });
                if (antes == lancamento.itens().end())
                    continue;
                // In discount mode a different quantity is neither compared nor copied; the
                // discount alone decides.
                const bool muda = antes->item.desconto != a.desconto ||
                                  (modo == kModoQuantidade && antes->item.quantidade != a.qtdevenda);
                if (!muda)
                    continue;
                lancamento.altera(a.nro_item, [&](ItemLancamento& l) {
                    // This must run before the new quantity is stored, as it needs the old one.
                    // With 3 ordered and 1 still to print, a change to 5 leaves 1 + 5 - 3 = 3 to
                    // print; a change to 1 gives -1, which is held at 0.
                    if (modo == kModoQuantidade) {
                        // what the kitchen has still to print follows the change
                        l.quantidade_impressao = std::max(0.0, l.quantidade_impressao + a.qtdevenda - l.item.quantidade);
                        l.item.quantidade = a.qtdevenda;
                    }
                    l.item.desconto = a.desconto;
                    l.item.valor_total = a.valor_total_calc;
                });
            }
            break;
        case kModoObservacao:
            for (const ItemVendaAcao& a : r.itens) {
                const auto antes = std::find_if(lancamento.itens().begin(), lancamento.itens().end(),
                                                [&](const ItemLancamento& l) { return l.nro_item == a.nro_item; });
                if (antes != lancamento.itens().end() && antes->item.observacao != a.observacao)
                    lancamento.altera(a.nro_item, [&](ItemLancamento& l) { l.item.observacao = a.observacao; });
            }
            break;
        // The list's add-ons are replaced as a whole, so r.opcionais has to bring those of every
        // item: an item missing from it loses its add-ons, and an empty list removes them all.
        case kModoOpcionais: {
            QList<OpcionalLancamento> opcionais;
            for (const OpcionalItemVenda& o : r.opcionais)
                opcionais << OpcionalLancamento{o.id_vendaitem, o.id_opcional, o.valor, o.descricao};
            lancamento.substituiOpcionais(opcionais);
            break;
        }
        case kModoCancelamento: {
            // The targets are gathered before any row is altered, because cancelling changes the
            // very status that itensVivos selects by.
            QList<int> alvo;
            // item_exclusao has two meanings. With the flag set, a value of 2 takes every live row
            // of fraction group 2; without it, only the row numbered 2.
            for (const ItemLancamento* l : lancamento.itensVivos())
                if (r.flag_exclusao_fracionado ? l->item_fracionado == r.item_exclusao : l->nro_item == r.item_exclusao)
                    alvo << l->nro_item;
            // One reason serves all the targets: the last one not empty among their dialog rows is
            // copied to every part of the group.
            QString justificativa;
            for (const ItemVendaAcao& a : r.itens)
                if (alvo.contains(a.nro_item) && !a.justificativa_cancelamento.isEmpty())
                    justificativa = a.justificativa_cancelamento;
            // The rows stay in the list with their new status. The sending drops those that were
            // never stored and updates the ones the sale already holds.
            for (int nro : alvo)
                lancamento.altera(nro, [&](ItemLancamento& l) {
                    l.cod_status = 2;
                    l.justificativa_cancelamento = justificativa;
                });
            break;
        }
        default: break;
        }
    }
    if (totais)
        lancamento.recalculaTotais();
}

// The exemptions are tested first, so a waiter who is also an administrator may cancel, and so may
// any waiter while chaveSenha is false. Only with the key set does garcom choose between refusal
// and confirmation.
GuardaCancelamento GuardaCancelamentoItem(bool master, bool administrador, bool garcom, bool chaveSenha)
{
    if (master || administrador || !chaveSenha)
        return GuardaCancelamento::Permitido;
    return garcom ? GuardaCancelamento::Recusado : GuardaCancelamento::ConfirmaSenha;
}

// The lambda does all the writing while the sale is held and fills res as it goes; the code after
// it turns refusals and errors into the final answer. A row changed elsewhere is no failure: the
// rest of the launch is still written.
ResultadoEnvioMesa GravaLancamentoMesa(int id_venda, const LancamentoMesa& lancamento, bool enfileirar,
                                       db::Connection& c, const std::optional<DestinoVenda>& destino)
{
    ResultadoEnvioMesa res;
    // Two refusals are kept apart: recusa comes from the function that locks the sale, naoAberta
    // from the check made inside the lock.
    std::optional<QString> naoAberta;
    std::optional<QString> recusa;
    try {
        recusa = GravaComVendaTravadaOuRecusa(
            id_venda,
            [&] {
                // Checked with the sale locked and before the first write, so leaving the lambda
                // here leaves nothing to undo.
                if ((naoAberta = RecusaLancamentoMesa(id_venda, destino, c)))
                    return;
                NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(id_venda, c);
                // If the list's row 3 becomes item 12 of the sale, this holds 3 -> 12, and the
                // add-ons of row 3 are inserted for item 12.
                QHash<int, int> numeros;  // the list's item number -> the sale's
                QSet<int> ignorados;      // rows changed elsewhere: their add-ons stay too
                for (const ItemLancamento& l : lancamento.itens()) {
                    const bool cancelado = l.cod_status != 4;
                    if (!l.gravado) {
                        // never sent: a row cancelled on the list never reaches the sale
                        if (cancelado)
                            continue;
                        NovoItemVenda n;
                        n.id_venda = id_venda;
                        n.mat_001 = l.item.id_material;
                        n.quantidade = l.item.quantidade;
                        n.valor_unitario = l.item.valor_unit;
                        n.desconto = l.item.desconto;
                        n.acrescimo = l.acrescimo;
                        n.valor_total = l.item.valor_total;
                        // An observation of blanks only is passed as a null string; one with text
                        // goes as typed, outer spaces included.
                        n.observacao = l.item.observacao.trimmed().isEmpty() ? QString() : l.item.observacao;
                        n.setor_impressao = l.item.setor;
                        n.tamanho = l.item.tamanho;
                        n.b_venda_tamanho = l.item.b_venda_tamanho;
                        // The list's group number is translated as well, so that parts of one
                        // fraction stay together under a group of the sale.
                        n.item_fracionado = numeracao.grupo(l.item_fracionado);
                        n.quantidade_impressao = l.quantidade_impressao;
                        n.id_garcom = l.item.id_garcom;
                        n.numero_pedido = numeracao.numero_pedido();
                        n.b_70pc_valor_unit = l.item.b_70pc_valor_unit;
                        const int numero = InsereItemVenda(n, c);
                        numeros.insert(l.nro_item, numero);
                        // The insert above is given neither of these two values, so a row where
                        // either differs from "N" gets them in a second statement, addressed by
                        // its new number.
                        if (l.ite_011 != QLatin1String("N") || l.ite_008 != QLatin1String("N"))
                            c.execPrepared(QStringLiteral("update vendaitem set ite_011 = :fila, ite_008 = :impresso "
                                                  "where ven_001 = :venda and emp_001 = :emp and ite_001 = :item"),
                                   {{QStringLiteral("fila"), l.ite_011},
                                    {QStringLiteral("impresso"), l.ite_008},
                                    {QStringLiteral("venda"), id_venda},
                                    {QStringLiteral("emp"), RecProj.iEmp},
                                    {QStringLiteral("item"), numero}});
                        continue;
                    }
                    // A stored row keeps its number. It is entered before the check for changes
                    // because the add-ons of an unchanged row also look their item up here.
                    numeros.insert(l.nro_item, l.nro_item);
                    // Rows not touched on the list are not written back, so what another terminal
                    // did to them stays.
                    if (!l.alterado)
                        continue;
                    // The condition sit_001 = 4 tests the stored status, not the new one: a live
                    // row can be set to cancelled here, but one no longer live matches nothing.
                    // The cancelling user is recorded only when the new status is 2; otherwise the
                    // stored value is kept.
                    const db::Result r = c.exec(
                        QStringLiteral("update vendaitem set ite_002 = :quantidade, ite_005 = :total, "
                                       "  ite_006 = :observacao, ite_008 = :impresso, sit_001 = :situacao, "
                                       "  ite_011 = :fila, ite_013 = :setor, desconto = :desconto, "
                                       "  quantidade_impressao = :impressao, acrescimo = :acrescimo, "
                                       "  justificativa_cancelamento = :justificativa, "
                                       "  id_usuario_cancelamento = case when :situacao = 2 then :usuario "
                                       "    else id_usuario_cancelamento end "
                                       "where ven_001 = :venda and emp_001 = :emp and ite_001 = :item and sit_001 = 4"),
                        {{QStringLiteral("quantidade"), l.item.quantidade},
                         {QStringLiteral("total"), l.item.valor_total},
                         {QStringLiteral("observacao"),
                          l.item.observacao.trimmed().isEmpty() ? QVariant() : QVariant(l.item.observacao)},
                         {QStringLiteral("impresso"), l.ite_008},
                         {QStringLiteral("situacao"), l.cod_status},
                         {QStringLiteral("fila"), l.ite_011},
                         {QStringLiteral("setor"), l.item.setor},
                         {QStringLiteral("desconto"), l.item.desconto},
                         {QStringLiteral("impressao"), l.quantidade_impressao},
                         {QStringLiteral("acrescimo"), l.acrescimo},
                         {QStringLiteral("justificativa"), l.justificativa_cancelamento.isEmpty()
                                                               ? QVariant()
                                                               : QVariant(l.justificativa_cancelamento)},
                         {QStringLiteral("usuario"), RecProj.iUsuario},
                         {QStringLiteral("venda"), id_venda},
                         {QStringLiteral("emp"), RecProj.iEmp},
                         {QStringLiteral("item"), l.nro_item}});
                    // No row matched, so the item is gone or no longer live. It is reported, and
                    // its add-ons are skipped below in both the delete and the insert.
                    if (r.rowsAffected() == 0) {
                        ignorados.insert(l.nro_item);
                        res.avisos << QStringLiteral("O item %1 (%2) foi alterado em outro terminal e não foi gravado.")
                                          .arg(l.nro_item)
                                          .arg(l.item.descricao);
                    }
                }
                if (lancamento.opcionaisAlterados()) {
                    // Only the add-ons of the list's own written rows are replaced: an item
                    // another waiter added meanwhile keeps its add-ons.
                    for (const ItemLancamento& l : lancamento.itens())
                        if (l.gravado && !ignorados.contains(l.nro_item))
                            c.exec(QStringLiteral("delete from vendaitemopcional where id_venda = :venda "
                                                  "and id_empresa = :emp and id_vendaitem = :item"),
                                   {{QStringLiteral("venda"), id_venda},
                                    {QStringLiteral("emp"), RecProj.iEmp},
                                    {QStringLiteral("item"), l.nro_item}});
                    for (const OpcionalLancamento& o : lancamento.opcionais()) {
                        // A row cancelled before it was ever sent has no entry in numeros, so its
                        // add-ons are dropped with it.
                        if (!numeros.contains(o.id_vendaitem) || ignorados.contains(o.id_vendaitem))
                            continue;
                        c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, "
                                              "id_opcional) values (:venda, :emp, :item, :opcional)"),
                               {{QStringLiteral("venda"), id_venda},
                                {QStringLiteral("emp"), RecProj.iEmp},
                                {QStringLiteral("item"), numeros.value(o.id_vendaitem)},
                                {QStringLiteral("opcional"), o.id_opcional}});
                    }
                }
                // Queued after the inserts and updates, so the new rows and the changed print
                // quantities are already in place when the queue is built.
                if (enfileirar)
                    res.enfileirados = EnfileiraVendaProducao(id_venda, c);
                // Last, because new, changed and cancelled rows all bear on the total.
                AtualizaTotalVenda(id_venda, c);
            },
            c);
        // This covers only the lock's own refusal. When naoAberta was set, gravado is true for a
        // moment and is put back to false below.
        res.gravado = !recusa;
    } catch (const db::DbError& e) {
        // Notices and the queued count may already have been filled in before the error; they
        // describe work that did not stay, so they are cleared. erroMostrado remains false, which
        // leaves the message for the caller to show.
        res.gravado = false;
        res.avisos.clear();
        res.enfileirados = 0;
        res.erro = db::MensagemFalhaGravacao(QStringLiteral("Não foi possível lançar os itens; nada foi gravado e os "
                                                            "itens continuam pendentes."),
                                             e);
        return res;
    }
    // The message waits until the locking call has returned, so the dialog is not opened from
    // inside the lambda. erroMostrado tells the caller not to show the text again.
    if (recusa || naoAberta) {
        // shown here, as the other writers of the sale show it
        res.gravado = false;
        res.erro = recusa ? *recusa : *naoAberta;
        res.erroMostrado = true;
        avisar(res.erro);
    }
    return res;
}

// Changes no item of the launch list: it queues what the sale already holds. As in
// GravaLancamentoMesa, a refusal is shown here and flagged, while a database error comes back as
// text with erroMostrado false.
ResultadoEnvioMesa EnfileiraPendentesMesa(int id_venda, db::Connection& c)
{
    ResultadoEnvioMesa res;
    std::optional<QString> recusa;
    try {
        recusa = GravaComVendaTravadaOuRecusa(id_venda, [&] { res.enfileirados = EnfileiraVendaProducao(id_venda, c); }, c);
        res.gravado = !recusa;
    } catch (const db::DbError& e) {
        res.gravado = false;
        res.erro = db::MensagemFalhaGravacao(QStringLiteral("Não foi possível enviar os itens à cozinha."), e);
        return res;
    }
    if (recusa) {
        avisar(*recusa);
        res.erro = *recusa;
        res.erroMostrado = true;
    }
    return res;
}

}  // namespace qvx::restaurante
