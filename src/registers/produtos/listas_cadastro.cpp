/*
 * Turns database rows into code and text pairs for choice lists. Most lists go through lerLista,
 * which expects the code in the first column and the text in the second; the company's lists bind
 * :emp through daEmpresa, while the tax tables take no parameter. listaTamanhos reads its row
 * directly, because there the entries are columns.
 */
#include "registers/produtos/listas_cadastro.h"

#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

// Rows of (code, text) into a list.
Lista lerLista(const QString& sql, const db::Params& params = {})
{
    const db::Result r = db::mainConnection().exec(sql, params);
    Lista lista;
    for (int i = 0; i < r.rowCount(); ++i)
        lista.append({r.value(i, 0), r.text(i, 1)});
    return lista;
}

// Reads the login company at each call, so a list follows the company in force when it is asked
// for.
db::Params daEmpresa() { return {{QStringLiteral("emp"), RecProj.iEmp}}; }

}  // namespace

Lista listaUnidades()
{
    return lerLista(QStringLiteral("select uni_001, uni_003 || ' - ' || uni_002 from unidades "
                                   " where sit_001 = 4 and emp_001 = :emp order by uni_001"),
                    daEmpresa());
}

// The code after the name gives categories of equal name a fixed order.
Lista listaCategorias()
{
    return lerLista(QStringLiteral("select cat_001, cat_002 from categoria "
                                   " where sit_001 = 4 and emp_001 = :emp order by cat_002, cat_001"),
                    daEmpresa());
}

Lista listaSetores()
{
    return lerLista(QStringLiteral("select id_setor, descricao from setor_estoque "
                                   " where id_empresa = :emp order by id_setor"),
                    daEmpresa());
}

// Turns one row of five columns into five entries. Column c gets code c, so the select and codigos
// must keep the same order: tamanho_gg is column 3 and pairs with "GG".
Lista listaTamanhos()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra "
                       "  from desc_tamanho_material where id_empresa = :emp"),
        daEmpresa());
    Lista lista;
    if (r.rowCount() == 0)
        return lista;
    const QStringList codigos{QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG"),
                              QStringLiteral("E")};
    for (int c = 0; c < codigos.size(); ++c)
        lista.append({codigos[c], r.text(0, c)});
    return lista;
}

// The type only picks the query; each one returns code and label, sorted by code through "order by
// 1".
Lista listaFiscal(TabelaFiscal tabela)
{
    QString sql;
    switch (tabela) {
    case TabelaFiscal::Origem:
        sql = QStringLiteral("select orm_codigo, orm_codigo || ' - ' || orm_descricao from origem_mercadoria order by 1");
        break;
    case TabelaFiscal::CstIcms:
        sql = QStringLiteral("select icm_codigo, icm_codigo || ' - ' || icm_descricao from cst_icms order by 1");
        break;
    case TabelaFiscal::Csosn:
        sql = QStringLiteral("select cso_codigo, cso_codigo || ' - ' || cso_descricao from csosn_icms order by 1");
        break;
    case TabelaFiscal::CstPis:
        sql = QStringLiteral("select pis_codigo, pis_codigo || ' - ' || pis_descricao from cst_pis order by 1");
        break;
    case TabelaFiscal::CstCofins:
        sql = QStringLiteral("select cof_codigo, cof_codigo || ' - ' || cof_descricao from cst_cofins order by 1");
        break;
    case TabelaFiscal::Cfop:
        sql = QStringLiteral("select cfop_codigo, cfop_codigo || ' - ' || cfop_descricao from cfop order by 1");
        break;
    }
    // The first entry has a null code, which lets a choice of no code be told apart from the
    // table's codes.
    Lista lista{{QVariant(), kItemNenhum}};
    lista.append(lerLista(sql));
    return lista;
}

}  // namespace qvx::cadastros
