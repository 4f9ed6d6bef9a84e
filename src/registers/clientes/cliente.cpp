/*
 * Runs the customer form's queries on the main connection, each one bound to named parameters. The
 * lookups made while typing return an empty optional when no row matches, so the caller can tell
 * "not found" from an empty text. The four history queries share doCliente and return their rows
 * as they come, with the column order the form's grids and sums rely on.
 */
#include "registers/clientes/cliente.h"

#include "shell/db/connection.h"

namespace qvx::cadastros {
namespace {

// Binds both :cliente and :empresa, so a statement passed here has to use these two names.
db::Result doCliente(const QString& sql, int idCliente, int idEmpresa)
{
    return db::mainConnection().exec(sql, {{QStringLiteral("cliente"), idCliente}, {QStringLiteral("empresa"), idEmpresa}});
}

}  // namespace

// When several customers share the document, the one with the lowest number is returned. A
// customer whose cli_004 is null does not match, since the comparison is then null. The coalesce
// keeps the result from turning null when the name is.
std::optional<QString> clienteComDocumento(const QString& documento, int idEmpresa, int proprio)
{
    // compared for equality on the cleaned texts, so a typed "%" or "_" is no wildcard
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cli_001 || ' - ' || coalesce(cli_002, '') from clientes "
                       "where emp_001 = :empresa and cli_001 <> :proprio "
                       "and regexp_replace(cli_004, '[ ./-]', '', 'g') = regexp_replace(:documento, '[ ./-]', '', 'g') "
                       "order by cli_001 limit 1"),
        {{QStringLiteral("empresa"), idEmpresa},
         {QStringLiteral("proprio"), proprio},
         {QStringLiteral("documento"), documento}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

// The district's state is not tested, so the code of an inactive one still gives its name.
std::optional<QString> nomeBairro(int idBairro, int idEmpresa)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select bai_002 from bairro where emp_001 = :empresa and bai_001 = :bairro"),
        {{QStringLiteral("empresa"), idEmpresa}, {QStringLiteral("bairro"), idBairro}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

QString textoSituacao(int situacao)
{
    return db::mainConnection()
        .exec(QStringLiteral("select cast(fn_situacoes(:situacao) as varchar(100))"),
              {{QStringLiteral("situacao"), situacao}})
        .text(0, 0);
}

// creceber holds a row per receivable, and the grouping folds rows of one sale with the same day
// and valor_nota into one. A sale of 300 split into three such receivables appears once with 300,
// which lets the form add up the column.
db::Result historicoCompras(int idCliente, int idEmpresa)
{
    return doCliente(QStringLiteral("select id_venda, to_char(data, 'dd/mm/yyyy') as dia, valor_nota from creceber "
                                    "where id_cliente = :cliente and id_empresa = :empresa "
                                    "group by id_venda, valor_nota, to_char(data, 'dd/mm/yyyy') order by id_venda"),
                     idCliente, idEmpresa);
}

db::Result produtosComprados(int idCliente, int idEmpresa)
{
    return doCliente(QStringLiteral("select m.mat_001, m.mat_003, round(i.ite_002, 2) as ite_002, i.ite_003, i.ite_005 "
                                    "from venda v join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 "
                                    "join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                                    "where v.cli_001 = :cliente and v.emp_001 = :empresa order by m.mat_001"),
                     idCliente, idEmpresa);
}

// The null in valor is taken as 0 for the remainder; state 4 picks the open receivables, as 7 does
// for the paid ones below.
db::Result contasAReceber(int idCliente, int idEmpresa)
{
    return doCliente(QStringLiteral("select id_venda, to_char(data_vencimento, 'dd/mm/yyyy') as vencimento, valor, "
                                    "valor_pago, coalesce(valor, 0) - valor_pago as restante from creceber "
                                    "where id_cliente = :cliente and id_empresa = :empresa and id_situacao = 4 "
                                    "order by id_venda"),
                     idCliente, idEmpresa);
}

db::Result contasRecebidas(int idCliente, int idEmpresa)
{
    return doCliente(QStringLiteral("select id_venda, to_char(data_vencimento, 'dd/mm/yyyy') as vencimento, valor_nota, "
                                    "data_pagamento from creceber "
                                    "where id_cliente = :cliente and id_empresa = :empresa and id_situacao = 7 "
                                    "order by id_venda"),
                     idCliente, idEmpresa);
}

}  // namespace qvx::cadastros
