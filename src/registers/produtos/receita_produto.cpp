/*
 * Keeps the ingredient lines of a product's recipe in materiais_composicao, limited to the login
 * company. An ingredient is first looked up with BuscaIngredienteReceita, and its optional result
 * can go straight into InsereItemReceita, which refuses an empty one. Inserting and deleting act
 * on the database at once, so LinhasReceita shows the new state on its next call.
 */
#include "registers/produtos/receita_produto.h"

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

std::optional<IngredienteReceita> BuscaIngredienteReceita(int id_composicao)
{
    // The left join keeps an ingredient whose unit is missing, and a null cost is returned as 0.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.id_composicao, c.descricao, u.uni_003, coalesce(c.valor_custo, 0) "
                       "  from composicao c "
                       "  left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa "
                       " where c.id_composicao = :id and c.id_empresa = :emp"),
        {{QStringLiteral("id"), id_composicao}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        informar(QStringLiteral("Item não encontrado!"));
        return std::nullopt;
    }
    return IngredienteReceita{r.value(0, 0).toInt(), r.text(0, 1), r.text(0, 2), r.value(0, 3).toDouble()};
}

ResultadoItemReceita InsereItemReceita(int id_material, const std::optional<IngredienteReceita>& ingrediente,
                                       double quantidade)
{
    if (!ingrediente) {
        informar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        return ResultadoItemReceita::SemIngrediente;
    }
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with 0 and negative numbers. Exactly 999999 is still accepted.
    if (!(quantidade > 0.0) || quantidade > kQuantidadeMaximaReceita) {
        informar(QStringLiteral("Quantidade inválida!"));
        return ResultadoItemReceita::QuantidadeInvalida;
    }
    db::Connection& conexao = db::mainConnection();
    // One set of values serves both statements, so the delete and the insert address the same
    // line.
    const db::Params linha{{QStringLiteral("material"), id_material},
                           {QStringLiteral("emp"), RecProj.iEmp},
                           {QStringLiteral("composicao"), ingrediente->id_composicao},
                           {QStringLiteral("quantidade"), quantidade}};
    // The old line and the new one land together: a failed insert keeps the old quantity.
    db::Transaction troca(conexao);
    // Deleting first means adding an ingredient twice replaces its quantity instead of summing: 2
    // and then 3 leaves 3. When there is no earlier line, the delete simply removes nothing.
    conexao.exec(QStringLiteral("delete from materiais_composicao "
                                " where id_material = :material and id_empresa = :emp and id_composicao = :composicao"),
                 linha);
    conexao.exec(QStringLiteral("insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao) "
                                "values (:material, :emp, :quantidade, :composicao)"),
                 linha);
    troca.commit();
    return ResultadoItemReceita::Inserido;
}

// False covers two cases, a user who answered No and a line that no longer existed.
bool ExcluiItemReceita(int id_material, int id_composicao)
{
    if (!perguntarSimNao(QStringLiteral("Deseja excluir o registro? Esta ação não pode ser desfeita!")))
        return false;
    return db::mainConnection()
               .exec(QStringLiteral("delete from materiais_composicao "
                                    " where id_material = :material and id_empresa = :emp and id_composicao = :composicao"),
                     {{QStringLiteral("material"), id_material},
                      {QStringLiteral("emp"), RecProj.iEmp},
                      {QStringLiteral("composicao"), id_composicao}})
               .rowsAffected() > 0;
}

db::Result LinhasReceita(int id_material)
{
    // The inner join drops lines whose ingredient is not registered in the same company. A cost of
    // 2.50 and a quantity of 0.4 give custo_total 1.00; with a null cost valor_custo stays null
    // while custo_total is 0. No order is requested, so callers must not rely on one.
    return db::mainConnection().exec(
        QStringLiteral("select mc.id_composicao, c.descricao, mc.quantidade, u.uni_003, c.valor_custo, "
                       "       coalesce(c.valor_custo * mc.quantidade, 0) as custo_total "
                       "  from materiais_composicao mc "
                       "  join composicao c on c.id_composicao = mc.id_composicao and c.id_empresa = mc.id_empresa "
                       "  left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa "
                       " where mc.id_material = :material and mc.id_empresa = :emp"),
        {{QStringLiteral("material"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
}

}  // namespace qvx::cadastros
