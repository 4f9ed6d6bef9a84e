/*
 * Records a movement of a bank account and carries its value into the account's running balance.
 * The insert and the balance update share one transaction on the main connection, so the row and
 * the balance change together. The direction code is upper-cased once and serves both statements,
 * so the stored type and the sign of the balance change agree.
 */
#include "shell/postings/conta_corrente.h"

#include "shell/funcao_db.h"
#include "shell/postings/valores_sql.h"

namespace qvx {

using postings::idOuNulo;
using postings::momentoOuNulo;

int InserirMovimentoContaCorrente(const MovimentoContaCorrente& m)
{
    Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    // A lower-case "e" counts as an entry too: 100.00 with "e" is stored as "E" and adds 100.00,
    // while "s" becomes "S" and subtracts it.
    const QString tipo = m.tipo_movimento.toUpper();
    const db::Result r = c.exec(QStringLiteral("insert into movimentocontacorrente (id_empresa, id_contacorrente, id_cpagar, id_creceber, "
                          "  valor, tipo_movimento, id_usuario, observacao, data) "
                          "values (:emp, :conta, :cpagar, :creceber, :valor, :tipo, :usuario, :observacao, "
                          "  coalesce(:data::timestamp, localtimestamp(0))) returning id_movimento"),
           {{QStringLiteral("emp"), m.id_empresa},
            {QStringLiteral("conta"), m.id_contacorrente},
            {QStringLiteral("cpagar"), idOuNulo(m.id_cpagar)},
            {QStringLiteral("creceber"), idOuNulo(m.id_creceber)},
            {QStringLiteral("valor"), m.valor},
            {QStringLiteral("tipo"), tipo},
            {QStringLiteral("usuario"), m.id_usuario},
            {QStringLiteral("observacao"), m.observacao},
            {QStringLiteral("data"), momentoOuNulo(m.data)}});
    // An empty balance counts as 0, so no movement is lost from it.
    c.exec(QStringLiteral("update contacorrente set saldo = coalesce(saldo, 0) + :delta::numeric "
                          "where id_contacorrente = :conta and id_empresa = :emp"),
           {{QStringLiteral("delta"), tipo == QLatin1String("E") ? m.valor : -m.valor},
            {QStringLiteral("conta"), m.id_contacorrente},
            {QStringLiteral("emp"), m.id_empresa}});
    transacao.commit();
    // r still holds the insert's returned key; the balance update's own result is not kept.
    return r.value(0, 0).toInt();
}

}  // namespace qvx
