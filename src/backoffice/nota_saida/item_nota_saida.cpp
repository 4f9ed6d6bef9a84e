/*
 * Supplies what the editing of one outgoing invoice item needs from the database and guards its
 * writing. The two readers turn a single joined row into a struct, or into nothing when no row is
 * found, and take no lock. The record set-up ties together the item's key, its numbering within
 * the invoice and the open-invoice check, which runs on the connection handed to it at write time.
 * That check locks the invoice header, so it protects a write only inside the transaction that
 * makes it.
 */
#include "backoffice/nota_saida/item_nota_saida.h"

#include "shell/db/db_error.h"
#include "shell/forms/registro_cadastro.h"

namespace qvx::backoffice {

// The joins are all inner, so nothing also comes back when the client, the company, or the
// company's city or state has no row, not only when the invoice is unknown.
std::optional<ContextoNotaItem> LeContextoNotaItem(db::Connection& conexao, int idNotaSaida, int idEmpresa)
{
    // The two coalesced comparisons turn an unknown into false: a client with no UF counts as
    // being outside the company's state, and a null tipo_consumidor as not a final consumer. UFs
    // are compared in capitals, so "sp" matches "SP". A null crt_codigo reads as regime 0.
    const db::Result r = conexao.exec(
        QStringLiteral("select coalesce(e.crt_codigo, 0) as regime_empresa, ns.cfop, ns.finalidade, "
                       "  coalesce(upper(est.est_003) = upper(c.uf), false) as mesma_uf, "
                       "  coalesce(ns.tipo_consumidor = 'SIM', false) as consumidor_final "
                       "from nota_saida ns "
                       "  join clientes c on c.cli_001 = ns.id_cliente and c.emp_001 = ns.id_empresa "
                       "  join empresas e on e.emp_001 = ns.id_empresa "
                       "  join cidades cid on cid.cid_001 = e.cid_001 "
                       "  join estados est on est.est_001 = cid.est_001 "
                       "where ns.id_nota_saida = :nota and ns.id_empresa = :emp"),
        {{QStringLiteral("nota"), idNotaSaida}, {QStringLiteral("emp"), idEmpresa}});
    if (r.rowCount() == 0)
        return std::nullopt;
    ContextoNotaItem c;
    c.regime_empresa = r.value(0, r.columnIndex(QStringLiteral("regime_empresa"))).toInt();
    c.cfop_nota = r.value(0, r.columnIndex(QStringLiteral("cfop"))).toString();
    c.finalidade_nota = r.value(0, r.columnIndex(QStringLiteral("finalidade"))).toInt();
    c.mesma_uf_cliente = r.value(0, r.columnIndex(QStringLiteral("mesma_uf"))).toBool();
    c.consumidor_final = r.value(0, r.columnIndex(QStringLiteral("consumidor_final"))).toBool();
    return c;
}

// Only the stock join is outer: a product with no stock row in its own sector still comes back,
// with estoque 0, while one without a matching unit does not.
std::optional<ProdutoNotaItem> LeProdutoNotaItem(db::Connection& conexao, int idMaterial, int idEmpresa)
{
    const db::Result r = conexao.exec(
        QStringLiteral("select m.mat_004 as codigo_material, m.mat_003 as descricao_material, "
                       "  stm.quantidade as estoque, m.ncm, m.sit_001 as id_situacao, u.uni_003 as unidade, "
                       "  m.cst_consumidor as cst, m.cfop_consumidor as cfop, m.cfop_venda_outra_uf, "
                       "  m.cfop_devolucao, m.cfop_devolucao_outra_uf, m.cfop_garantia, m.cfop_garantia_outra_uf, "
                       "  m.cso_codigo as csosn, m.cest, coalesce(m.icms, 0.0) as icms_aliq, "
                       "  coalesce(m.ipi, 0.0) as ipi_aliq, coalesce(m.pis, 0.0) as pis_aliq, "
                       "  coalesce(m.cofins, 0.0) as cofins_aliq, m.mat_008 as valor_unitario, "
                       "  m.pis_codigo_saida, m.cof_codigo_saida, m.codigo_anp "
                       "from materiais m "
                       "  join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
                       "  left join setor_estoque_material stm on stm.id_material = m.mat_001 "
                       "    and stm.id_empresa = m.emp_001 and stm.id_setor = m.id_setor "
                       "where m.mat_001 = :material and m.emp_001 = :emp"),
        {{QStringLiteral("material"), idMaterial}, {QStringLiteral("emp"), idEmpresa}});
    if (r.rowCount() == 0)
        return std::nullopt;
    // The names passed to v are the select's output names, so "cst" is the column cst_consumidor
    // and "cfop" is cfop_consumidor. An alias changed in the query must be changed here too.
    const auto v = [&r](const char* c) { return r.value(0, r.columnIndex(QLatin1String(c))); };
    ProdutoNotaItem p;
    p.codigo_material = v("codigo_material").toString();
    p.descricao_material = v("descricao_material").toString();
    p.estoque = v("estoque").toDouble();
    p.ncm = v("ncm").toString();
    p.id_situacao = v("id_situacao").toInt();
    p.unidade = v("unidade").toString();
    // These four stay QVariant because toInt would turn a null into 0 and make a product without a
    // code look like one with code 0.
    p.cst = v("cst");
    p.csosn = v("csosn");
    p.cst_pis = v("pis_codigo_saida");
    p.cst_cofins = v("cof_codigo_saida");
    p.cest = v("cest").toString();
    p.codigo_anp = v("codigo_anp").toString();
    // Filled by position, so the order here must stay the one in which CfopsProduto takes its
    // values.
    p.cfops = {v("cfop").toString(),          v("cfop_venda_outra_uf").toString(),
               v("cfop_devolucao").toString(), v("cfop_devolucao_outra_uf").toString(),
               v("cfop_garantia").toString(),  v("cfop_garantia_outra_uf").toString()};
    p.icms_aliq = v("icms_aliq").toDouble();
    p.ipi_aliq = v("ipi_aliq").toDouble();
    p.pis_aliq = v("pis_aliq").toDouble();
    p.cofins_aliq = v("cofins_aliq").toDouble();
    p.valor_unitario = v("valor_unitario").toDouble();
    return p;
}

void VerificaNotaSaidaAberta(db::Connection& conexao, int idNotaSaida, int idEmpresa)
{
    // "for update" holds the header row until the transaction ends, so the state read here cannot
    // change between the check and the item's write.
    const db::Result r = conexao.exec(
        QStringLiteral("select id_situacao from nota_saida where id_nota_saida = :nota and id_empresa = :emp for update"),
        {{QStringLiteral("nota"), idNotaSaida}, {QStringLiteral("emp"), idEmpresa}});
    // An invoice that does not exist for this company gets the same refusal as one whose state is
    // not 0. P0001 is PostgreSQL's code for an exception raised by a function.
    if (r.rowCount() == 0 || r.value(0, 0).toInt() != 0)
        throw db::DbError(QStringLiteral("P0001"), kNotaSaidaNaoEditavel);
}

void ConfiguraRegistroItemNota(RegistroCadastro& registro, int idNotaSaida, int idEmpresa)
{
    registro.setTabela(QStringLiteral("nota_saida_item"),
                       {QStringLiteral("item"), QStringLiteral("id_nota_saida"), QStringLiteral("id_empresa")});
    registro.setSql(QStringLiteral("select * from nota_saida_item "
                                   "where item = :item and id_nota_saida = :id_nota_saida and id_empresa = :id_empresa"));
    registro.numeraAoInserir(QStringLiteral("item"), QStringLiteral("id_empresa"),
                             QStringLiteral("id_nota_saida = :nota_do_item"),
                             {{QStringLiteral("nota_do_item"), idNotaSaida}});
    // The ids are captured by value because the check runs at a later write, when this function's
    // parameters are gone.
    registro.verificaAoGravar(
        [idNotaSaida, idEmpresa](db::Connection& conexao) { VerificaNotaSaidaAberta(conexao, idNotaSaida, idEmpresa); });
}

}  // namespace qvx::backoffice
