#pragma once
// What the restaurant tests share: a clean database with the login on company 1, a
// terminal of its own, scripted prompts and dialogs, and a small menu: pizzas and esfihas
// of two categories, two pizzas sold by size, an inactive product, add-ons and a table.

#include <gtest/gtest.h>

#include <functional>

#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::teste {

class Restaurante : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        test::execSql(QStringLiteral(
            "delete from usuarios where usu_001 in (7, 8);"
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA'), (8, 'GERENTE JOAO');"
            "insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, "
            "  tamanho_extra) values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'PIZZAS'), (2, 1, 'ESFIHAS');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, mat_021, sit_001, "
            "  b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g) values "
            "  (1, 1, 'CALABRESA', '101', 30, 1, 2, 4, false, null, null, null, null),"
            "  (2, 1, 'MUSSARELA', '102', 20, 1, 2, 4, false, null, null, null, null),"
            "  (3, 1, 'ESFIHA DE CARNE', '201', 20, 2, 3, 4, false, null, null, null, null),"
            "  (4, 1, 'REFRIGERANTE', '301', 3.33, 2, 0, 4, false, null, null, null, null),"
            "  (5, 1, 'PORTUGUESA', '103', 40, 1, 2, 4, true, 'G', 25, 35, 45),"
            "  (6, 1, 'FRANGO', '104', 38, 1, 2, 4, true, 'G', 22, 32, 42),"
            "  (7, 1, 'BORDA RECHEADA', '105', 5, 1, 2, 4, false, null, null, null, null),"
            "  (8, 1, 'SABOR ANTIGO', '106', 12, 1, 2, 3, false, null, null, null, null),"
            "  (9, 1, 'QUATRO QUEIJOS', '107', 28, 1, 2, 4, false, null, null, null, null);"
            "insert into opcional (id_opcional, descricao, valor, id_empresa, id_situacao) values "
            "  (1, 'BACON', 3.00, 1, 4), (2, 'CATUPIRY', 2.50, 1, 4), (3, 'CHEDDAR', 2.00, 1, 4),"
            "  (4, 'CEBOLA ANTIGA', 1.00, 1, 3), (5, 'DA OUTRA EMPRESA', 1.00, 2, 4);"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (5, 1, 'MESA 05', 5);"));
    }

    // The cashier CAIXA (user 7) may sell at tables, tabs and the counter: the closing reads
    // his rights again as it records.
    static void acessoAsVendas()
    {
        test::execSql(QStringLiteral("update usuarios set sit_001 = 4, b_acesso_venda_mesa = true, "
                                     "  b_acesso_venda_comanda = true, b_acesso_venda_balcao = true where usu_001 = 7"));
    }

    static void configura(const QString& chave, bool valor)
    {
        GravaBooelanConfig(chave, valor, settings::caminhoConfiguracaoTerminal());
    }

    // A sale of the kind given, numbered 12 to the customer, on table 5 or tab 40.
    static void venda(int id, const QString& tipo)
    {
        test::testConnection().exec(
            QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026) "
                           "values (:id, 1, :tipo::varchar, 8, 12, case when :tipo::varchar = 'M' then 5 end, "
                           "  case when :tipo::varchar = 'C' then 40 end)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("tipo"), tipo}});
    }

    // The items of every sale, one "sale:item:state:qty:price:discount:total:obs" each.
    static QString itens()
    {
        return test::texto(QStringLiteral(
            "select coalesce(string_agg(concat_ws(':', ven_001, ite_001, sit_001, ite_002, ite_003, desconto, "
            "  round(ite_005, 2), coalesce(ite_006, '')), ' ' order by ven_001, ite_001), '') from vendaitem"));
    }

    // The add-ons of every item, "item:add-on" by item and add-on.
    static QString opcionais()
    {
        return test::texto(QStringLiteral(
            "select coalesce(string_agg(id_vendaitem || ':' || id_opcional, ' ' order by id_vendaitem, id_opcional), "
            "  '') from vendaitemopcional"));
    }

    // Runs `f` as another terminal: `outro`, its own connection, is the program's for the while.
    static void comoOutroTerminal(db::Connection& outro, const std::function<void()>& f)
    {
        db::Connection& principal = db::mainConnection();
        db::setMainConnection(&outro);
        try {
            f();
        } catch (...) {
            db::setMainConnection(&principal);
            throw;
        }
        db::setMainConnection(&principal);
    }

    QStringList mensagens()
    {
        const QStringList t = prompt_->texts();
        prompt_->clear();
        return t;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
};

}  // namespace qvx::teste
