/*
 * Moves items between open sales, by merging whole sales into one, by passing chosen items to
 * another sale, or by changing the table a sale is on without touching its items. Each operation
 * runs in one transaction that first locks the sale rows and checks their state and any closing
 * under way, and only then reads, copies and deletes. A refusal leaves before the commit, so
 * nothing is kept, and the caller gets false with a text to show. The two copying paths number the
 * new rows after the highest item of the receiving sale, renumber fraction groups through
 * NumeracaoLoteVenda, and recalculate totals last.
 */
#include "restaurant/itens/juncao_vendas.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <optional>

#include "platform/brformat.h"
#include "platform/rounding.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "shell/protecao.h"

namespace qvx::restaurante {
namespace {

// The columns every copy takes as they stand.
const QStringList kJuncaoColunasComuns{
    QStringLiteral("mat_001"),  QStringLiteral("ite_002"), QStringLiteral("ite_003"), QStringLiteral("ite_005"),
    QStringLiteral("ite_006"),  QStringLiteral("gar_001"), QStringLiteral("ite_013"), QStringLiteral("ite_011"),
    QStringLiteral("ite_008"),  QStringLiteral("tamanho"), QStringLiteral("b_venda_tamanho"),
    QStringLiteral("quantidade_impressao"), QStringLiteral("desconto"), QStringLiteral("acrescimo")};
// Carried by the Comandas and Transferencia copies. A Juncao copy leaves them out of its insert,
// so the new row gets the table's defaults for them.
const QStringList kJuncaoColunasPedido{QStringLiteral("b_70pc_valor_unit"), QStringLiteral("numero_pedido"),
                                 QStringLiteral("b_producao"), QStringLiteral("b_entregue")};

// The lock query only tells that no row matched, not why, so one text covers every cause.
QString textoNaoAberta(const VendaJuncao& v)
{
    return QStringLiteral("%1 não está mais aberta: foi fechada, cancelada ou juntada a outra venda depois de "
                          "carregada. Nada foi gravado.")
        .arg(v.descricao);
}

// The same joined list goes into both the insert's column list and its select list, which keeps
// each value under its own column.
QString juncaoVendasLista(const QStringList& colunas) { return colunas.join(QStringLiteral(", ")); }

}  // namespace

// The list must not name a column that the caller's insert already sets, because SQL rejects a
// column named twice. Juncao therefore lacks sit_001, which its insert writes as 4, and Comandas
// lacks ite_012, which its insert writes as 'N'. Transferencia sets neither by hand and copies
// both. Check the matching insert before adding a column here.
QStringList ColunasCopiadasItem(ModoCopiaItem modo)
{
    QStringList c = kJuncaoColunasComuns;
    switch (modo) {
    // This mode copies items in whatever state they are, so the state travels together with the
    // user and reason of a cancellation.
    case ModoCopiaItem::Comandas:
        c << QStringLiteral("sit_001") << QStringLiteral("id_usuario_cancelamento")
          << QStringLiteral("data_hora_lancamento") << QStringLiteral("justificativa_cancelamento") << kJuncaoColunasPedido;
        break;
    case ModoCopiaItem::Juncao:
        c << QStringLiteral("ite_012");
        break;
    case ModoCopiaItem::Transferencia:
        c << QStringLiteral("ite_012") << QStringLiteral("sit_001") << kJuncaoColunasPedido;
        break;
    }
    return c;
}

QString TextoTransferenciaAntecipado(double antecipado)
{
    return QStringLiteral("Não será possível fazer a tranferência destes itens pois esta venda já recebeu R$%1 de "
                          "valor antecipado e os itens restantes têm valor inferior!")
        .arg(br::formatFloat(QStringLiteral("0.00"), antecipado));
}

// Copies the items of each sale in juntadas into principal, moves their advance payments, then
// deletes the emptied sales. principal must not also be in juntadas, as its row would be deleted
// with them. modo must be Comandas or Juncao: the Transferencia list names ite_012, which the
// insert used for every mode but Juncao already sets.
ResultadoJuncao JuntaVendas(const VendaJuncao& principal, const QList<VendaJuncao>& juntadas, const QString& tipo,
                            db::Connection& c, ModoCopiaItem modo)
{
    const QString colunas = juncaoVendasLista(ColunasCopiadasItem(modo));
    const bool mesas = modo == ModoCopiaItem::Juncao;
    const int emp = RecProj.iEmp;
    // principal is sorted in with the others rather than locked first. Merging 40 and 12 into 30
    // locks 12, 30, 40, whichever sale receives the items. juntadas keeps the caller's order, and
    // that order decides the new item numbers.
    QList<VendaJuncao> todas = juntadas;
    todas.append(principal);
    std::sort(todas.begin(), todas.end(),
              [](const VendaJuncao& a, const VendaJuncao& b) { return a.id_venda < b.id_venda; });
    try {
        db::Transaction t(c);
        // one at a time in id order, so two joins over the same sales never wait on each other
        for (const VendaJuncao& v : todas) {
            // The row stays locked until the transaction ends, so the state checked here still
            // holds during the copy. A sale of another ven_024 than tipo also matches no row and
            // is refused with the same text.
            const db::Result r = c.exec(
                QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp and ven_024 = :tipo "
                               "  and sit_001 in (8, 21) for update"),
                {{QStringLiteral("venda"), v.id_venda}, {QStringLiteral("emp"), emp}, {QStringLiteral("tipo"), tipo}});
            if (!r.rowCount())
                return {false, textoNaoAberta(v)};
            // a sale whose closing is under way neither takes nor gives items
            if (const std::optional<QString> recusa = RecusaEscritaVenda(v.id_venda, c))
                return {false, *recusa};
        }
        // Read after the lock and over items in every state, so the number of a cancelled item is
        // not reused. With 7 as the highest number the copies start at 8; a sale without items
        // gives 0 and they start at 1.
        const db::Result m = c.exec(
            QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem where ven_001 = :venda and emp_001 = :emp"),
            {{QStringLiteral("venda"), principal.id_venda}, {QStringLiteral("emp"), emp}});
        int proximo = m.value(0, 0).toInt() + 1;
        // One numbering object serves the whole merge. Groups are looked up with the id of the
        // sale they came from, because two merged sales may both have a group 1 and their parts
        // must not end up in one group.
        NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(principal.id_venda, c);
        for (const VendaJuncao& v : juntadas) {
            const db::Params daVelha{{QStringLiteral("velha"), v.id_venda}, {QStringLiteral("emp"), emp}};
            // Juncao takes only the items in state 4; the other mode takes them all.
            const db::Result itens = c.exec(
                QStringLiteral("select ite_001, coalesce(item_fracionado, 0) from vendaitem "
                               "where ven_001 = :velha and emp_001 = :emp") +
                    (mesas ? QStringLiteral(" and sit_001 = 4") : QString()) + QStringLiteral(" order by ite_001"),
                daVelha);
            for (int i = 0; i < itens.rowCount(); ++i) {
                const int antigo = itens.value(i, 0).toInt();
                const int grupo = numeracao.grupo(itens.value(i, 1).toInt(), v.id_venda);
                // An item outside any fraction group is stored with a null item_fracionado, not 0.
                const db::Params p{{QStringLiteral("principal"), principal.id_venda},
                                   {QStringLiteral("novo"), proximo},
                                   {QStringLiteral("grupo"), grupo > 0 ? QVariant(grupo) : QVariant()},
                                   {QStringLiteral("velha"), v.id_venda},
                                   {QStringLiteral("antigo"), antigo},
                                   {QStringLiteral("emp"), emp}};
                if (mesas)
                    c.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, item_fracionado, sit_001, ") +
                               colunas + QStringLiteral(") select emp_001, :principal, :novo, :grupo::integer, 4, ") +
                               colunas +
                               QStringLiteral(" from vendaitem where ven_001 = :velha and emp_001 = :emp "
                                              "and ite_001 = :antigo"),
                           p);
                else
                    c.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, item_fracionado, ite_012, ") +
                               colunas + QStringLiteral(") select emp_001, :principal, :novo, :grupo::integer, 'N', ") +
                               colunas +
                               QStringLiteral(" from vendaitem where ven_001 = :velha and emp_001 = :emp "
                                              "and ite_001 = :antigo"),
                           p);
                // The add-ons are attached to the item's new number, so proximo may advance only
                // after both inserts.
                c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                      "select :principal, id_empresa, :novo, id_opcional from vendaitemopcional "
                                      "where id_venda = :velha and id_empresa = :emp and id_vendaitem = :antigo"),
                       p);
                ++proximo;
            }
            const db::Params mover{{QStringLiteral("principal"), principal.id_venda},
                                   {QStringLiteral("velha"), v.id_venda},
                                   {QStringLiteral("emp"), emp}};
            // Advances and their cash entries are pointed at principal before the old sale is
            // deleted, so the money already received follows the items. Cash entries not marked
            // antecipado are left as they are.
            c.exec(QStringLiteral("update venda_pag_antecipado set id_venda = :principal "
                                  "where id_venda = :velha and id_empresa = :emp"),
                   mover);
            c.exec(QStringLiteral("update caixaitem set id_venda = :principal "
                                  "where id_venda = :velha and id_empresa = :emp and antecipado"),
                   mover);
            c.exec(QStringLiteral("delete from vendaitemopcional where id_venda = :velha and id_empresa = :emp"),
                   daVelha);
            // Removes every item row of the old sale, including those a Juncao merge did not copy
            // because they were not in state 4.
            c.exec(QStringLiteral("delete from vendaitem where ven_001 = :velha and emp_001 = :emp"), daVelha);
            c.exec(QStringLiteral("delete from venda where ven_001 = :velha and emp_001 = :emp"), daVelha);
        }
        // Runs once, after all the sales are in, and before the commit so that items and total
        // become visible together.
        c.exec(QStringLiteral("select fn_calcula_total_venda(:venda, :emp)"),
               {{QStringLiteral("venda"), principal.id_venda}, {QStringLiteral("emp"), emp}});
        t.commit();
        return {true, {}};
    } catch (const db::DbError& e) {
        // The transaction object has already gone out of scope when this handler runs, so the
        // merge is undone as a whole, including sales already copied in earlier rounds of the
        // loop.
        return {false, QStringLiteral("Não foi possível juntar as vendas. Nada foi gravado. Detalhes:\r\n") +
                           TextoDoErro(e)};
    }
}

namespace {

// Locks the sales in id order and checks each still open (8 or 21); the first that is not.
// Throws VendaSendoEncerrada when a closing holds one of them.
std::optional<VendaJuncao> juncaoVendasTrava(db::Connection& c, QList<VendaJuncao> vendas)
{
    // The list is taken by value, so sorting it does not disturb the caller's order.
    std::sort(vendas.begin(), vendas.end(),
              [](const VendaJuncao& a, const VendaJuncao& b) { return a.id_venda < b.id_venda; });
    for (const VendaJuncao& v : vendas) {
        // Needs a transaction opened by the caller, since the row locks last only as long as it
        // does.
        if (!c.exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp "
                                   "and sit_001 in (8, 21) for update"),
                    {{QStringLiteral("venda"), v.id_venda}, {QStringLiteral("emp"), RecProj.iEmp}})
                 .rowCount())
            return v;
        // A refusal leaves here as an exception, unlike RecusaEscritaVenda in JuntaVendas, which
        // returns its text; the caller needs a handler for it.
        ExigeEscritaVenda(v.id_venda, c);
    }
    return std::nullopt;
}

// An item changed meanwhile: the copy stops and its transaction is rolled back.
struct ItemAlteradoNaJuncao {
    // Shown to the user as it stands.
    QString mensagem;
};

}  // namespace

// Moves the ticked items, and the rest of their fraction groups, from origem to destino. The
// origin sale is kept even when no item remains in it, and its advance payments stay with it,
// which is why the remaining value is checked before anything is copied.
ResultadoJuncao TransfereItens(const VendaJuncao& origem, const VendaJuncao& destino, const QList<int>& itens,
                               db::Connection& c)
{
    const int emp = RecProj.iEmp;
    try {
        db::Transaction t(c);
        if (const auto fechada = juncaoVendasTrava(c, {origem, destino}))
            return {false, textoNaoAberta(*fechada)};
        const db::Params daOrigem{{QStringLiteral("venda"), origem.id_venda}, {QStringLiteral("emp"), emp}};
        // the origin's live items under the lock, with their groups
        const db::Result vivos = c.exec(QStringLiteral("select ite_001, coalesce(item_fracionado, 0), ite_005 "
                                                       "from vendaitem where ven_001 = :venda and emp_001 = :emp "
                                                       "and sit_001 = 4 order by ite_001"),
                                        daOrigem);
        // Both maps are keyed by item number. QMap iterates in key order, so the moved items keep
        // their relative order in the destination however itens was sorted, and a number repeated
        // in itens is moved once.
        QMap<int, int> grupoDe;
        QMap<int, double> valorDe;
        for (int i = 0; i < vivos.rowCount(); ++i) {
            grupoDe.insert(vivos.value(i, 0).toInt(), vivos.value(i, 1).toInt());
            valorDe.insert(vivos.value(i, 0).toInt(), vivos.value(i, 2).toDouble());
        }
        QSet<int> grupos;
        for (int item : itens) {
            // An item missing from the map is gone or no longer in state 4, and one such item
            // refuses the whole transfer.
            if (!grupoDe.contains(item))
                return {false, QStringLiteral("O item %1 de %2 foi alterado em outro terminal depois de carregado. "
                                              "Nada foi transferido.")
                                   .arg(item)
                                   .arg(origem.descricao)};
            // Group 0 stands for no group; collecting it would tie unrelated items together.
            if (grupoDe.value(item) > 0)
                grupos.insert(grupoDe.value(item));
        }
        // the other parts of a fraction group go with the ticked one, before the advance check
        QList<int> movidos;
        double restante = 0;
        // With items 1 and 4 ungrouped and 2 and 3 in group 5, ticking only 2 moves 2 and 3, and
        // restante adds up ite_005 of 1 and 4.
        for (auto i = grupoDe.cbegin(); i != grupoDe.cend(); ++i) {
            if (itens.contains(i.key()) || (i.value() > 0 && grupos.contains(i.value())))
                movidos.append(i.key());
            else
                restante += valorDe.value(i.key());
        }
        const double antecipado =
            c.exec(QStringLiteral("select coalesce(sum(valor), 0) from venda_pag_antecipado "
                                  "where id_venda = :venda and id_empresa = :emp and id_situacao = 4"),
                   daOrigem)
                .value(0, 0)
                .toDouble();
        // Compared in rounded cents, so the tiny errors of summing doubles cannot refuse an exact
        // match. With 50.00 advanced, 50.00 remaining passes and 49.99 is refused. Without an
        // advance every item may leave.
        if (antecipado > 0 && roundCents(restante) < roundCents(antecipado))
            return {false, TextoTransferenciaAntecipado(antecipado)};

        const QString colunas = juncaoVendasLista(ColunasCopiadasItem(ModoCopiaItem::Transferencia));
        // The destination is locked by now, and cancelled items count too, as in JuntaVendas.
        int proximo = c.exec(QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem "
                                            "where ven_001 = :venda and emp_001 = :emp"),
                             {{QStringLiteral("venda"), destino.id_venda}, {QStringLiteral("emp"), emp}})
                          .value(0, 0)
                          .toInt() +
                      1;
        NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(destino.id_venda, c);
        for (int antigo : movidos) {
            // grupo receives the old group and the origin's id, so parts that shared a group in
            // the origin are looked up alike and stay together in the destination.
            const int grupo = numeracao.grupo(grupoDe.value(antigo), origem.id_venda);
            const db::Params p{{QStringLiteral("destino"), destino.id_venda},
                               {QStringLiteral("novo"), proximo},
                               {QStringLiteral("grupo"), grupo > 0 ? QVariant(grupo) : QVariant()},
                               {QStringLiteral("origem"), origem.id_venda},
                               {QStringLiteral("antigo"), antigo},
                               {QStringLiteral("emp"), emp}};
            c.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, item_fracionado, ") + colunas +
                       QStringLiteral(") select emp_001, :destino, :novo, :grupo::integer, ") + colunas +
                       QStringLiteral(" from vendaitem where ven_001 = :origem and emp_001 = :emp "
                                      "and ite_001 = :antigo"),
                   p);
            c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                  "select :destino, id_empresa, :novo, id_opcional from vendaitemopcional "
                                  "where id_venda = :origem and id_empresa = :emp and id_vendaitem = :antigo"),
                   p);
            c.exec(QStringLiteral("delete from vendaitemopcional where id_venda = :origem and id_empresa = :emp "
                                  "and id_vendaitem = :antigo"),
                   p);
            // The state is tested again in the delete itself. Any count other than one means the
            // row is not the one read above, and the throw also undoes the copy just inserted.
            if (c.exec(QStringLiteral("delete from vendaitem where ven_001 = :origem and emp_001 = :emp "
                                      "and ite_001 = :antigo and sit_001 = 4"),
                       p)
                    .rowsAffected() != 1)
                throw ItemAlteradoNaJuncao{
                    QStringLiteral("O item %1 de %2 foi alterado em outro terminal. Nada foi transferido.")
                        .arg(antigo)
                        .arg(origem.descricao)};
            ++proximo;
        }
        // Both sales changed, so both totals are taken again.
        for (int venda : {origem.id_venda, destino.id_venda})
            c.exec(QStringLiteral("select fn_calcula_total_venda(:venda, :emp)"),
                   {{QStringLiteral("venda"), venda}, {QStringLiteral("emp"), emp}});
        t.commit();
        return {true, {}};
    } catch (const ItemAlteradoNaJuncao& e) {
        return {false, e.mensagem};
    } catch (const EscritaVendaRecusada& e) {
        return {false, e.texto()};
    } catch (const db::DbError& e) {
        return {false, QStringLiteral("Não foi possível transferir os itens. Nada foi gravado. Detalhes:\r\n") +
                           TextoDoErro(e)};
    }
}

// Only the table number of the sale changes; items, add-ons and payments stay under the same sale
// id. A destination equal to the origin is refused as not free, because the sale itself is found
// there.
ResultadoJuncao MoveVendaMesa(int id_venda, int mesa_origem, int mesa_destino, db::Connection& c)
{
    const int emp = RecProj.iEmp;
    const QString naoMovida = QStringLiteral("A mesa %1 não está mais livre: foi aberta ou reservada em outro "
                                             "terminal. Nada foi alterado.");
    try {
        db::Transaction t(c);
        const db::Params p{{QStringLiteral("venda"), id_venda},
                           {QStringLiteral("origem"), mesa_origem},
                           {QStringLiteral("destino"), mesa_destino},
                           {QStringLiteral("emp"), emp}};
        // The origin table is part of the condition, so a sale that another terminal has already
        // moved is refused instead of being moved again from an outdated screen.
        if (!c.exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp and ven_024 = 'M' "
                                   "and ven_025 = :origem and sit_001 in (8, 21) for update"),
                    p)
                 .rowCount())
            return {false, QStringLiteral("A venda desta mesa foi alterada em outro terminal. Nada foi alterado.")};
        if (const std::optional<QString> recusa = RecusaEscritaVenda(id_venda, c))
            return {false, *recusa};
        // the destination row locked: two moves to one table wait for each other
        const db::Result m = c.exec(QStringLiteral("select mes_003 from mesa where mes_001 = :destino and emp_001 = :emp "
                                                   "and sit_001 = 4 for update"),
                                    p);
        // The second query runs only when the table row was found. State 19 also counts as
        // occupying the table, although a sale in that state cannot itself be moved. The message
        // shows mes_003 when the row was read and the id passed in otherwise.
        if (!m.rowCount() || c.exec(QStringLiteral("select 1 from venda where emp_001 = :emp and ven_024 = 'M' "
                                                   "and ven_025 = :destino and sit_001 in (8, 19, 21)"),
                                    p)
                                 .rowCount())
            return {false, naoMovida.arg(m.rowCount() ? m.value(0, 0).toInt() : mesa_destino)};
        c.exec(QStringLiteral("update venda set ven_025 = :destino where ven_001 = :venda and emp_001 = :emp"), p);
        t.commit();
        return {true, {}};
    } catch (const db::DbError& e) {
        // A sale that reaches the table after the check above can still make the write break a
        // unique constraint; this is reported as a table no longer free, not as a database error.
        if (e.isUniqueViolation())
            return {false, naoMovida.arg(mesa_destino)};
        return {false, QStringLiteral("Não foi possível transferir a venda. Nada foi gravado. Detalhes:\r\n") +
                           e.message()};
    }
}

}  // namespace qvx::restaurante
