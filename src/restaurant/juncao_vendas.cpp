/*
 * Merges sales by copying their items under new keys into the main sale and deleting the old rows,
 * within one transaction. All locks are taken first, then the main sale's highest item number is
 * read, and then each joined sale is emptied and deleted in turn. The running item number and the
 * fraction group numbering are shared by all the joined sales, so their items do not collide in
 * the main sale. A database error on the way skips the commit and comes back as the result's
 * message.
 */
#include "restaurant/juncao_vendas.h"

#include <algorithm>

#include "sales/venda_item.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

// The columns of an item copied as they stand; the key, the sale, the fraction group and
// the paid flag are set by the join.
const QString kColunasItem = QStringLiteral(
    "mat_001, ite_002, ite_003, desconto, acrescimo, ite_005, sit_001, id_usuario_cancelamento, ite_006, tamanho, "
    "b_venda_tamanho, ite_008, ite_011, ite_013, quantidade_impressao, data_hora_lancamento, "
    "justificativa_cancelamento, gar_001, b_70pc_valor_unit, numero_pedido, b_producao, b_entregue");

QString textoNaoAberta(const VendaJuncao& v)
{
    return QStringLiteral("%1 não está mais aberta: foi fechada, cancelada ou juntada a outra venda depois de "
                          "carregada. Nada foi gravado.")
        .arg(v.descricao);
}

}  // namespace

// The main sale must not also stand in `juntadas`: the loop ends by deleting each joined sale and
// would take the main one with it. An empty list only refreshes the main sale's total.
ResultadoJuncao JuntaVendas(const VendaJuncao& principal, const QList<VendaJuncao>& juntadas, const QString& tipo,
                            db::Connection& c)
{
    const int emp = RecProj.iEmp;
    // The main sale is sorted in with the rest because its lock must take its place in the same
    // order: 12 and 7 joined into 9 are locked as 7, 9, 12.
    QList<VendaJuncao> todas = juntadas;
    todas.append(principal);
    std::sort(todas.begin(), todas.end(),
              [](const VendaJuncao& a, const VendaJuncao& b) { return a.id_venda < b.id_venda; });
    try {
        db::Transaction t(c);
        // one at a time in id order, so two joins over the same sales never wait on each other
        for (const VendaJuncao& v : todas) {
            // State and type are conditions of the locking query itself, so checking and locking
            // are one step.
            const db::Result r = c.exec(
                QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp and ven_024 = :tipo "
                               "  and sit_001 in (8, 21) for update"),
                {{QStringLiteral("venda"), v.id_venda}, {QStringLiteral("emp"), emp}, {QStringLiteral("tipo"), tipo}});
            // Whichever sale fails here, no row has been changed yet.
            if (!r.rowCount())
                return {false, textoNaoAberta(v)};
        }
        // An empty main sale starts at 1. With a highest number of 4, joined items 1 and 3 become
        // 5 and 6: the order stays and the gap closes.
        const db::Result m = c.exec(
            QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem where ven_001 = :venda and emp_001 = :emp"),
            {{QStringLiteral("venda"), principal.id_venda}, {QStringLiteral("emp"), emp}});
        int proximo = m.value(0, 0).toInt() + 1;
        NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(principal.id_venda, c);
        for (const VendaJuncao& v : juntadas) {
            const db::Params daVelha{{QStringLiteral("velha"), v.id_venda}, {QStringLiteral("emp"), emp}};
            // There is no filter on the item's state, so cancelled items move as well and keep
            // their record.
            const db::Result itens = c.exec(
                QStringLiteral("select ite_001, coalesce(item_fracionado, 0) from vendaitem "
                               "where ven_001 = :velha and emp_001 = :emp order by ite_001"),
                daVelha);
            for (int i = 0; i < itens.rowCount(); ++i) {
                const int antigo = itens.value(i, 0).toInt();
                // The old sale's id goes with the group number because two joined sales can each
                // have a group 1, and those must not become one.
                const int grupo = numeracao.grupo(itens.value(i, 1).toInt(), v.id_venda);
                const db::Params p{{QStringLiteral("principal"), principal.id_venda},
                                   {QStringLiteral("novo"), proximo},
                                   {QStringLiteral("grupo"), grupo > 0 ? QVariant(grupo) : QVariant()},
                                   {QStringLiteral("velha"), v.id_venda},
                                   {QStringLiteral("antigo"), antigo},
                                   {QStringLiteral("emp"), emp}};
                // The same column list stands on both sides, so values line up by position and
                // pass from row to row inside the database. The cast gives the group a type when a
                // whole item binds it as null.
                c.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, item_fracionado, ite_012, ") +
                           kColunasItem + QStringLiteral(") select emp_001, :principal, :novo, :grupo::integer, 'N', ") +
                           kColunasItem +
                           QStringLiteral(" from vendaitem where ven_001 = :velha and emp_001 = :emp "
                                          "and ite_001 = :antigo"),
                       p);
                c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                      "select :principal, id_empresa, :novo, id_opcional from vendaitemopcional "
                                      "where id_venda = :velha and id_empresa = :emp and id_vendaitem = :antigo"),
                       p);
                ++proximo;
            }
            const db::Params mover{{QStringLiteral("principal"), principal.id_venda},
                                   {QStringLiteral("velha"), v.id_venda},
                                   {QStringLiteral("emp"), emp}};
            // Payments keep their rows and only change sale; this must come before the deletions,
            // or they would name a sale that is gone.
            c.exec(QStringLiteral("update venda_pag_antecipado set id_venda = :principal "
                                  "where id_venda = :velha and id_empresa = :emp"),
                   mover);
            // Cash lines not flagged antecipado are left as they are.
            c.exec(QStringLiteral("update caixaitem set id_venda = :principal "
                                  "where id_venda = :velha and id_empresa = :emp and antecipado"),
                   mover);
            // Dependent rows go first: add-ons, then items, then the sale.
            c.exec(QStringLiteral("delete from vendaitemopcional where id_venda = :velha and id_empresa = :emp"),
                   daVelha);
            c.exec(QStringLiteral("delete from vendaitem where ven_001 = :velha and emp_001 = :emp"), daVelha);
            c.exec(QStringLiteral("delete from venda where ven_001 = :velha and emp_001 = :emp"), daVelha);
        }
        // The total is refreshed before the commit, so the moved items and the new total become
        // visible together.
        c.exec(QStringLiteral("select fn_calcula_total_venda(:venda, :emp)"),
               {{QStringLiteral("venda"), principal.id_venda}, {QStringLiteral("emp"), emp}});
        t.commit();
        return {true, {}};
    } catch (const db::DbError& e) {
        return {false, QStringLiteral("Não foi possível juntar as vendas. Nada foi gravado. Detalhes:\r\n") +
                           e.message()};
    }
}

}  // namespace qvx::restaurante
