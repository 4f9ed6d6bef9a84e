/*
 * Fetches a product with one query and unpacks its single row into the record the entry screen
 * works on. The select list and the reads after it are tied by position: LeColunasProduto fills
 * the leading columns and returns the index of the next, and from there the stock, the company
 * switch, the promotion and the five caption and price pairs are read in turn. A column added or
 * moved in the SQL must be added or moved in the reads as well.
 */
#include "sales/balcao/produto_balcao.h"

#include "shell/db/connection.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/tipo_venda.h"

namespace qvx::balcao {

const ProdutoBalcao::Tamanho* ProdutoBalcao::tamanho(const QString& codigo) const
{
    // The match is exact and case-sensitive. The pointer goes into the list itself, so it holds
    // only while the record lives and its sizes are unchanged.
    for (const Tamanho& t : tamanhos)
        if (t.codigo == codigo)
            return &t;
    return nullptr;
}

std::optional<ProdutoBalcao> BuscaProdutoBalcao(const QString& codigo, int id_venda)
{
    // The stock prefers the row of the product's own sector, since false sorts before true, then
    // the lowest sector: with rows for 1 and 4 and a product of sector 4, it is 4's. The plain
    // joins mean that a product without its unit or the company's size captions is not found.
    static const QString sql =
        QStringLiteral(
            "select m.mat_001, m.mat_003, m.sit_001, u.uni_003, coalesce(m.mat_008, 0), "
            "       coalesce(m.valor_tabela2, 0), m.mat_004, "
            "       (select coalesce(max(i.ite_001), 0) from vendaitem i "
            "         where i.emp_001 = m.emp_001 and i.ven_001 = :venda), "
            "       coalesce(m.mat_021, 0), m.tamanho_padrao, m.b_venda_tamanho, m.b_peso_balanca, "
            "       coalesce(m.tara_balanca, 0), coalesce(m.cat_001, 0), m.b_exige_alterar_preco_venda, "
            "       coalesce((select s.quantidade from setor_estoque_material s "
            "                  where s.id_material = m.mat_001 and s.id_empresa = m.emp_001 "
            "                  order by s.id_setor is distinct from m.id_setor, s.id_setor limit 1), 0), "
            "       e.config_vende_estoque_negativo, (%1), "
            "       d.tamanho_p, coalesce(m.valor_tam_p, 0), d.tamanho_m, coalesce(m.valor_tam_m, 0), "
            "       d.tamanho_g, coalesce(m.valor_tam_g, 0), d.tamanho_gg, coalesce(m.valor_tam_gg, 0), "
            "       d.tamanho_extra, coalesce(m.valor_tam_extra, 0) "
            "  from materiais m "
            "  join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
            "  join desc_tamanho_material d on d.id_empresa = m.emp_001 "
            "  join empresas e on e.emp_001 = m.emp_001 "
            " where m.emp_001 = :emp and m.mat_004 = :codigo "
            " order by m.mat_001 limit 1")
            .arg(SqlDescontoPromocao(CodigoTipoVenda(TipoVenda::Balcao), QStringLiteral("m.cat_001")));
    const db::Result r = db::mainConnection().exec(
        sql, {{QStringLiteral("emp"), RecProj.iEmp},
              {QStringLiteral("codigo"), codigo},
              {QStringLiteral("venda"), id_venda},
              {QStringLiteral("ativa"), situacao::kAtivo}});
    if (r.rowCount() == 0)
        return std::nullopt;
    ProdutoBalcao p;
    int c = pdv::LeColunasProduto(r, p);
    p.estoque = r.value(0, c++).toDouble();
    p.proibe_estoque_negativo = r.value(0, c++).toBool();
    const QVariant promocao = r.value(0, c++);
    if (!promocao.isNull())
        p.desconto_promocao = promocao.toDouble();
    // Same order as the SQL's pairs, the extra size going under "E". "Pizza" with the caption
    // "Grande" becomes "Pizza (Grande)".
    for (const char* codigoTamanho : {"P", "M", "G", "GG", "E"}) {
        const QString legenda = r.value(0, c++).toString();
        const double valor = r.value(0, c++).toDouble();
        p.tamanhos.append({QString::fromLatin1(codigoTamanho),
                           p.descricao + QStringLiteral(" (") + legenda + QStringLiteral(")"), valor});
    }
    return p;
}

}  // namespace qvx::balcao
