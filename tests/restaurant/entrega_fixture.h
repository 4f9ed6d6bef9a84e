/*
 * Puts the rows a delivery closing needs on top of the shared restaurant fixture and gives its
 * tests short ways to read the outcome. SetUp writes the forms, register, customer and order by
 * SQL, then adds the items and the total through the sales functions, so the order must exist
 * before its items and the items before the total. The helpers look at order 70 alone: one loads
 * its delivery summary through the restaurant code, the others query the tables and return compact
 * text or a number to compare.
 */
#pragma once
// A delivery order to close: the restaurant's menu, cash, card and store-credit forms, an
// open cash register, a customer with a credit limit and order 70 of 42.00 in the kitchen
// (state 8), delivered by driver 9.

#include "restaurant/entrega/entrega_fechamento.h"
#include "restaurante_fixture.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/rec_proj.h"

namespace qvx::teste {

// Keys of the formapgto rows inserted in SetUp; 14 is the one with b_fiado set, tied to account
// 20.
constexpr int kEntDinheiro = 11, kEntCredito = 13, kEntFiado = 14;
constexpr int kEntVenda = 70;
constexpr int kEntEntregador = 9;

class Entrega : public Restaurante {
protected:
    void SetUp() override
    {
        // The base goes first: the update of company 1 below would change nothing if that row did
        // not exist yet.
        Restaurante::SetUp();
        // User 9 is deleted before being inserted as a driver, so an earlier row with that key
        // cannot make the insert fail. The customer owes 0 with a limit of 100, so the whole 42.00
        // fits on store credit.
        test::execSql(QStringLiteral(
            "delete from usuarios where usu_001 = 9;"
            "update empresas set b_pdv_coletivo = true where emp_001 = 1;"
            "insert into usuarios (usu_001, usu_002, sit_001, b_funcao_entregador) values (9, 'ZECA MOTO', 4, true);"
            "insert into conta (id_conta, id_empresa, descricao) values (20, 1, 'VENDAS A PRAZO');"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, id_conta) values "
            "  (11, 1, 'DINHEIRO', 1, false, false, null), (13, 1, 'CARTAO VISA', 3, false, false, null),"
            "  (14, 1, 'FIADO', 5, true, false, 20);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual, limite_credito, b_limite_fiado, "
            "  cli_004, cep_004, cli_008, cep_003, cidade_desc, cli_012) values "
            "  (1, 1, 'MARIA SILVA', 'MARIA SILVA', 0, 100, true, '', 'RUA DAS FLORES', '10', 'CENTRO', "
            "   'SAO PAULO', '11 1111-1111');"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, b_taxa_entrega) "
            "values (70, 1, 'D', 8, 21, 1, true);"));
        // Has to name the register row inserted above, id_caixa 1.
        RecProj.iIDCaixa = 1;
        // 30.00 + 12.00
        for (const auto& [produto, preco] : {std::pair{1, 30.0}, std::pair{9, 12.0}}) {
            NovoItemVenda n;
            n.id_venda = kEntVenda;
            n.mat_001 = produto;
            n.quantidade = 1;
            n.valor_unitario = preco;
            n.valor_total = preco;
            InsereItemVenda(n);
        }
        AtualizaTotalVenda(kEntVenda);
    }

    static restaurante::ResumoEntrega resumo()
    {
        const std::optional<restaurante::ResumoEntrega> r = restaurante::CarregaResumoEntrega(kEntVenda, 1);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A missing order fails the test and yields a default summary instead of reading an
        // empty optional.
        EXPECT_TRUE(r.has_value());
        return r.value_or(restaurante::ResumoEntrega{});
    }

    // "form:value:authorisation" of the order's active plan rows
    static QString plano()
    {
        // concat_ws skips nulls, so the coalesce keeps the third field: a row without
        // authorisation ends in a colon. No rows at all give an empty string.
        return test::texto(QStringLiteral(
            "select coalesce(string_agg(concat_ws(':', id_formapgto, valor, coalesce(observacao, '')), ' ' "
            "  order by id_venda_pag_antecipado), '') from venda_pag_antecipado where id_venda = 70 and id_situacao = 4"));
    }

    // "item:form:value:change" of the order's closing
    static QString pagamentos()
    {
        return test::texto(QStringLiteral(
            "select coalesce(string_agg(concat_ws(':', i.ite_001, i.id_formapgto, i.ite_003, i.troco_dinheiro), ' ' "
            "  order by i.ite_001), '') from encerravendaitem i join encerravenda e "
            "  on e.enc_001 = i.enc_001 and e.emp_001 = i.emp_001 where e.ven_001 = 70"));
    }

    // "kind:form:value:closing item" of the order's cash lines
    static QString caixa()
    {
        return test::texto(QStringLiteral(
            "select coalesce(string_agg(concat_ws(':', tipo_movimento, id_formapgto, valor, "
            "  coalesce(item_encerravenda::text, '-')), ' ' order by item), '') from caixaitem where id_venda = 70"));
    }

    static int situacao() { return test::inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 70")); }
};

}  // namespace qvx::teste
