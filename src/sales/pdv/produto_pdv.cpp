/*
 * Looks up one product for entry in a sale and turns the single row found into a ProdutoPdv. Both
 * public searches share one statement and differ only in the condition put into it and in the
 * parameter that condition binds. The row is read strictly by position: LeColunasProduto takes the
 * leading columns and returns where it stopped, and leProdutoPdv goes on from there. The select
 * list and the two readers must therefore change together, because a column moved in one place
 * shifts the fields after it without an error.
 */
#include "sales/pdv/produto_pdv.h"

#include "shell/db/connection.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/tipo_venda.h"

namespace qvx::pdv {

// Reads row 0 without checking that it exists, so the caller must have seen a row first. With
// fifteen columns read, the result is 15, the index at which a caller's own extra columns begin.
int LeColunasProduto(const db::Result& r, ProdutoPdv& p)
{
    int c = 0;
    p.id_material = r.value(0, c++).toInt();
    p.descricao = r.value(0, c++).toString();
    p.id_situacao = r.value(0, c++).toInt();
    p.unidade = r.value(0, c++).toString();
    p.valor_unit = r.value(0, c++).toDouble();
    p.valor_unit_prazo = r.value(0, c++).toDouble();
    p.cod_ref = r.value(0, c++).toString();
    p.ultimo_item = r.value(0, c++).toInt();
    p.cod_impressora = r.value(0, c++).toInt();
    p.tamanho_padrao = r.value(0, c++).toString();
    p.b_venda_tamanho = r.value(0, c++).toBool();
    p.b_peso_balanca = r.value(0, c++).toBool();
    p.tara_balanca = r.value(0, c++).toDouble();
    p.id_categoria = r.value(0, c++).toInt();
    p.b_exige_alterar_preco_venda = r.value(0, c++).toBool();
    return c;
}

namespace {

// The lookup's statement for the product that `condicao` names.
QString sqlProdutoPdv(const QString& condicao)
{
    // The last item number is taken over the sale's items in any state, while the quantity in the
    // sale sums live items only. In the stock subquery false sorts before true, so the product's
    // own sector comes first and then the lowest sector number. Codes stored as 007 and 7 both
    // match 7: the higher state wins, then the lower mat_001. The two-argument arg replaces both
    // markers in one pass, so a percent sign inside the promotion's SQL is not taken for a marker.
    return QStringLiteral(
               "select m.mat_001, m.mat_003, m.sit_001, u.uni_003, coalesce(m.mat_008, 0), "
               "       coalesce(m.valor_tabela2, 0), trim(leading '0' from m.mat_004), "
               "       (select coalesce(max(i.ite_001), 0) from vendaitem i "
               "         where i.emp_001 = m.emp_001 and i.ven_001 = :venda), "
               "       m.mat_021, m.tamanho_padrao, m.b_venda_tamanho, m.b_peso_balanca, "
               "       coalesce(m.tara_balanca, 0), coalesce(m.cat_001, 0), m.b_exige_alterar_preco_venda, "
               "       m.b_venda_atacado, m.quantidade_atacado, m.valor_atacado, "
               "       coalesce((select s.quantidade from setor_estoque_material s "
               "                  where s.id_material = m.mat_001 and s.id_empresa = m.emp_001 "
               "                  order by s.id_setor is distinct from m.id_setor, s.id_setor limit 1), 0), "
               "       e.config_vende_estoque_negativo, "
               "       (select coalesce(sum(i.ite_002), 0) from vendaitem i "
               "         where i.emp_001 = m.emp_001 and i.ven_001 = :venda and i.mat_001 = m.mat_001 "
               "           and i.sit_001 = :vivo), "
               "       (%1) "
               "  from materiais m "
               "  join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
               "  join desc_tamanho_material d on d.id_empresa = m.emp_001 "
               "  join empresas e on e.emp_001 = m.emp_001 "
               " where m.emp_001 = :emp and %2 "
               "   and m.sit_001 in (:ativa, :inativa) "
               " order by m.sit_001 desc, m.mat_001 limit 1")
        .arg(SqlDescontoPromocao(CodigoTipoVenda(TipoVenda::Pdv), QStringLiteral("m.cat_001")), condicao);
}

// `nome` must be the placeholder used in the condition built into `sql`; the other bindings are
// the same for both searches. With id_venda 0 the sale's subqueries find no items if no sale has
// that number, and their coalesce gives 0.
std::optional<ProdutoPdv> leProdutoPdv(const QString& sql, const QString& nome, const QVariant& valor, int id_venda)
{
    const db::Result r = db::mainConnection().execPrepared(sql, {{QStringLiteral("emp"), RecProj.iEmp},
                                                         {nome, valor},
                                                         {QStringLiteral("venda"), id_venda},
                                                         {QStringLiteral("vivo"), situacao::kAtivo},
                                                         {QStringLiteral("ativa"), situacao::kAtivo},
                                                         {QStringLiteral("inativa"), situacao::kInativo}});
    if (r.rowCount() == 0)
        return std::nullopt;
    ProdutoPdv p;
    int c = LeColunasProduto(r, p);
    p.b_venda_atacado = r.value(0, c++).toBool();
    p.quantidade_atacado = r.value(0, c++).toDouble();
    p.valor_atacado = r.value(0, c++).toDouble();
    p.estoque = r.value(0, c++).toDouble();
    p.proibe_estoque_negativo = r.value(0, c++).toBool();
    p.quantidade_na_venda = r.value(0, c++).toDouble();
    // Null is kept apart from zero: no promotion leaves the optional empty, while a promotion of 0
    // percent fills it, and ValoresDoItem chooses its path by that presence.
    const QVariant promocao = r.value(0, c++);
    if (!promocao.isNull())
        p.desconto_promocao = promocao.toDouble();
    return p;
}

}  // namespace

std::optional<ProdutoPdv> BuscaProdutoPdv(const QString& codigo, int id_venda)
{
    // The code is matched as the index materiais_codigo_sem_zeros is written; the sale's
    // items are reached by their key.
    static const QString sql = sqlProdutoPdv(QStringLiteral("trim(leading '0' from m.mat_004) = :codigo"));
    // Only the stored code is trimmed here, so a `codigo` of 007 would find nothing where 7
    // matches.
    return leProdutoPdv(sql, QStringLiteral("codigo"), codigo, id_venda);
}

std::optional<ProdutoPdv> BuscaProdutoPdvPorId(int id_material, int id_venda)
{
    // The text is built on the first call and reused, which works because the product and the sale
    // arrive as bindings.
    static const QString sql = sqlProdutoPdv(QStringLiteral("m.mat_001 = :material"));
    return leProdutoPdv(sql, QStringLiteral("material"), id_material, id_venda);
}

}  // namespace qvx::pdv
