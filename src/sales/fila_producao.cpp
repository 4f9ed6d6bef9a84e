/*
 * Flags rows of vendaitem as queued for production printing, either a chosen list of items or
 * whatever the sale still has unprinted. Each function is a single update on the caller's
 * connection, so the flags commit or roll back with the caller's own transaction.
 */
#include "sales/fila_producao.h"

#include <QStringList>

#include "shell/db/result.h"
#include "shell/rec_proj.h"

namespace qvx {

int EnfileiraItensProducao(int id_venda, const QList<int>& itens, db::Connection& conexao)
{
    // An empty list sends no statement.
    if (itens.isEmpty())
        return 0;
    QStringList numeros;
    for (int item : itens)
        numeros << QString::number(item);
    // The item numbers travel as one array parameter: 3 and 7 become {3,7}. Resetting ite_008 to
    // 'N' queues an item again even when it was already printed.
    return conexao
        .execPrepared(QStringLiteral("update vendaitem set ite_011 = 'S', ite_008 = 'N' "
                             "where emp_001 = :emp and ven_001 = :venda and ite_001 = any(:itens::integer[])"),
              {{QStringLiteral("emp"), RecProj.iEmp},
               {QStringLiteral("venda"), id_venda},
               {QStringLiteral("itens"), QStringLiteral("{%1}").arg(numeros.join(QLatin1Char(',')))}})
        .rowsAffected();
}

// Leaves ite_008 alone and filters on it, so printed items are not sent twice. Items already
// queued match again and are included in the count.
int EnfileiraVendaProducao(int id_venda, db::Connection& conexao)
{
    return conexao
        .execPrepared(QStringLiteral("update vendaitem set ite_011 = 'S' "
                             "where ven_001 = :venda and emp_001 = :emp and ite_008 = 'N'"),
              {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}})
        .rowsAffected();
}

}  // namespace qvx
