#pragma once
// A company with the small registers a product needs: units 1 UN and 2 KG, categories 1
// BEBIDAS and 2 LANCHES, sector 1 (made with the company) and sector 2 COZINHA, and the
// login state on company 1 (user 7, who may use the product register) with a scripted
// prompt.

#include <gtest/gtest.h>

#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::test {

class CadastrosProduto : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values "
            "  (1, 1, 'UNIDADE', 'UN'), (2, 1, 'QUILO', 'KG'), (1, 2, 'OUTRA', 'OU');"
            "insert into categoria (cat_001, emp_001, cat_002) values "
            "  (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES'), (1, 2, 'BEBIDAS DA OUTRA');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (2, 1, 'COZINHA');"
            "delete from usuarios;"
            "insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_acesso_produtos) "
            "  values (7, 'CAIXA', 'caixa', 4, true);"));
    }

    // A product of company 1 in category 1, unit 1, sector 1.
    static void produto(int id, const QString& codigo, const QString& descricao, int categoria = 1)
    {
        testConnection().exec(QStringLiteral("insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, "
                                             "  uni_001, id_setor, mat_008) "
                                             "values (:id, 1, :codigo, :descricao, :categoria, 1, 1, 10)"),
                              {{"id", id}, {"codigo", codigo}, {"descricao", descricao}, {"categoria", categoria}});
    }

    PromptScope prompt_;
};

}  // namespace qvx::test
