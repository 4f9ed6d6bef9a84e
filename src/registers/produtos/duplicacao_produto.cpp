/*
 * Copies a product to a new id in one transaction: its materiais row by way of a temporary table,
 * then its recipe lines, then its opening stock. The later inserts depend on the id and row made
 * first, since the stock's sector is read back from the new row. A product without a sector gets
 * no balance row.
 */
#include "registers/produtos/duplicacao_produto.h"

#include "shell/db/connection.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

int duplicaProduto(int idOrigem, const DadosDuplicacao& dados)
{
    db::Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    const int id = InsereComNovoId(QStringLiteral("materiais"), QStringLiteral("mat_001"), RecProj.iEmp,
                                   QStringLiteral("emp_001"), [&](int novo) {
        // The whole source row, whatever columns the table has, with the typed values over it.
        c.exec(QStringLiteral("create temporary table qvx_produto_duplicado on commit drop as "
                              " select * from materiais where mat_001 = :origem and emp_001 = :emp"),
               {{QStringLiteral("origem"), idOrigem}, {QStringLiteral("emp"), RecProj.iEmp}});
        // Columns not named here keep the source's values. The table holds only the source row, so
        // no where clause is needed; a null mtp_001 becomes 1.
        c.exec(QStringLiteral("update qvx_produto_duplicado set mat_001 = :novo, dat_001_1 = now()::timestamp(0), "
                              " usu_001_1 = :usuario, mat_012 = :custo, mat_008 = :preco, mat_018 = :margem, "
                              " valor_tabela2 = :prazo, mat_003 = :descricao, mat_004 = :codigo, "
                              " valor_atacado = :atacado, mtp_001 = coalesce(mtp_001, 1)"),
               {{QStringLiteral("novo"), novo},
                {QStringLiteral("usuario"), RecProj.iUsuario},
                {QStringLiteral("custo"), dados.custo},
                {QStringLiteral("preco"), dados.preco},
                {QStringLiteral("margem"), dados.margem},
                {QStringLiteral("prazo"), dados.prazo},
                {QStringLiteral("descricao"), dados.descricao},
                {QStringLiteral("codigo"), dados.codigo},
                {QStringLiteral("atacado"), dados.atacado}});
        // select * pairs columns by position, which holds because the temporary table took its
        // column order from materiais itself.
        c.exec(QStringLiteral("insert into materiais select * from qvx_produto_duplicado"));
        // On commit drop would keep the name taken until the transaction ends, so a second create
        // before then would fail.
        c.exec(QStringLiteral("drop table qvx_produto_duplicado"));
    });
    // Only the owning product changes: a source with three recipe lines gives the new product
    // three, with the same id_composicao and quantities.
    c.exec(QStringLiteral("insert into materiais_composicao (id_material, id_empresa, id_composicao, quantidade) "
                          " select :novo, id_empresa, id_composicao, quantidade from materiais_composicao "
                          "  where id_material = :origem and id_empresa = :emp"),
           {{QStringLiteral("novo"), id}, {QStringLiteral("origem"), idOrigem}, {QStringLiteral("emp"), RecProj.iEmp}});
    // the balance is set directly: a duplicate starts its stock without a movement
    c.exec(QStringLiteral("insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
                          " select mat_001, id_setor, emp_001, :estoque from materiais "
                          "  where mat_001 = :novo and emp_001 = :emp and id_setor is not null"),
           {{QStringLiteral("novo"), id}, {QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("estoque"), dados.estoque}});
    transacao.commit();
    return id;
}

}  // namespace qvx::cadastros
