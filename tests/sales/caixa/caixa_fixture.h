/*
 * Loads a fixed set of rows through SQL, then goes through the program's own reversal code, so a
 * test starts from a session whose totals are known in advance. The rows tie together by
 * hand-written ids: a sale points to its session, its closing to the sale, and a cash line to
 * both. The session is inserted with status 4, has two of its lines reversed, and only then gets
 * status 1 with its counted amounts. Changing an amount or id in one table therefore means
 * following it through the others.
 */
#pragma once
// One closed cash session (1) of March 2026 with sales of every type, supplies, withdrawals,
// other credits and debits and reversals, and the sessions around it for the list's range.
//
//   sale 1  table "MESA 01", paid 20.00 cash + 10.00 credit card; an item discount, a sale
//           discount, a service charge and a couvert
//   sale 2  counter, 8.00 cash, with a fiscal key; its juice returned
//   sale 3  point of sale, 5.00 cash, cancelled: its cash line reversed
//   sale 4  delivery on store credit (25.00), with a driver and the delivery fee
//   sale 5  tab 12: an advance payment of 10.00 cash reversed, 5.00 by meal voucher at the
//           closing, a cancelled item

#include <gtest/gtest.h>

#include "shell/postings/caixa_item.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::caixa::test {

// Returns void because ASSERT_TRUE leaves the function with a plain return. Such a failure ends
// only this load, not the calling test: the session then stays at status 4 without counts, so a
// caller that must not go on has to check HasFatalFailure().
inline void carregaCaixaDeTeste()
{
    using qvx::test::execSql;
    qvx::test::testConnection();
    // Runs before the inserts because they carry company ids 1 and 2 while this function inserts
    // no company row; the only table it empties itself is usuarios.
    qvx::test::empresasLimpas();
    // Amounts agree across tables. Sale 1 has items of 10 and 18, less 3 plus 5, giving 30, paid
    // as 20 + 10; sale 4 is 21 + 4 = 25; sale 5 totals 5 because its item of 8 is cancelled.
    // Sessions 2, 3 and 4 sit on the edges of March: 31 March 21:00 is inside, 1 April 00:00 and
    // 28 February 23:59 are outside. Company 2 also has a session 1, so a query that filters by
    // id_caixa alone picks up a foreign row.
    execSql(QStringLiteral(
        "delete from usuarios;"
        "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_caixa) values (7, 'CAIXA', 'CAIXA', true),"
        "  (8, 'SEM CAIXA', 'SEM', false), (9, 'JOAO ENTREGADOR', 'JOAO', false), (10, 'ANA GARCOM', 'ANA', false);"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado) values "
        "  (1, 1, 'DINHEIRO', 1, false), (2, 1, 'CARTAO CREDITO', 3, false), (3, 1, 'CARTAO DEBITO', 4, false),"
        "  (4, 1, 'CHEQUE', 2, false), (5, 1, 'FIADO', 5, true), (6, 1, 'VALE', 6, false);"
        "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES');"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, cat_001, mat_012, mat_006) values "
        "  (1, 1, 'REFRIGERANTE', '001', 1, 2, null), (2, 1, 'X-BURGER', '002', 2, 5, 3),"
        "  (3, 1, 'SUCO', '003', 1, 3, null);"
        "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (1, 1, 'MESA 01', 1);"
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, cli_012, cli_013, cep_004, cli_008, cli_009,"
        "  cep_003, cidade_desc) values (7, 1, 'MARIA SILVA', 'MARIA SILVA', '11 1111-1111', '11 2222-2222',"
        "  'RUA DAS FLORES', '10', 'CASA 2', 'CENTRO', 'SAO PAULO');"
        "insert into caixa (id_caixa, id_empresa, data_abertura, hora_abertura, valor_inicial, id_usuario,"
        "  id_situacao, terminal, observacao) values "
        "  (1, 1, '2026-03-10 08:00', '08:00', 100, 7, 4, 'CAIXA01', 'TURNO DA NOITE'),"
        "  (2, 1, '2026-03-31 21:00', '21:00', 0, 7, 4, 'CAIXA01', null),"
        "  (3, 1, '2026-04-01 00:00', '00:00', 0, 7, 4, 'CAIXA01', null),"
        "  (4, 1, '2026-02-28 23:59', '23:59', 0, 7, 1, 'CAIXA01', null),"
        "  (1, 2, '2026-03-15 08:00', '08:00', 0, 7, 4, 'OUTRA', null);"
        "insert into venda (ven_001, emp_001, ven_029, ven_004, ven_024, sit_001, cli_001, ven_025, ven_026,"
        "  id_caixa_abertura, b_taxa_entrega, ven_007, ven_008, ven_009, numero_cupom, nro_pessoas, nro_couvert_f,"
        "  valor_couvert_f, id_entregador, ven_038, ven_027) values "
        "  (1, 1, 1, '2026-03-10 12:00', 'M', 1, 7, 1, null, 1, false, 3, 5, 30, 51, 2, 1, 2, null, null, null),"
        "  (2, 1, 2, '2026-03-10 12:30', 'B', 1, null, null, null, 1, false, 0, 0, 8, 55, null, null, null, null,"
        "   '35260300000000000000650010000000551000000550', null),"
        "  (3, 1, 3, '2026-03-10 13:00', 'P', 2, null, null, null, 1, false, 0, 0, 5, 56, null, null, null, null,"
        "   null, 'CLIENTE DESISTIU'),"
        "  (4, 1, 4, '2026-03-10 19:00', 'D', 1, 7, null, null, 1, true, 0, 4, 25, 57, null, null, null, 9,"
        "   null, null),"
        "  (5, 1, 5, '2026-03-10 20:00', 'C', 1, null, null, 12, 1, false, 0, 0, 5, 58, null, null, null, null,"
        "   null, null);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, desconto, ite_005, sit_001,"
        "  gar_001, justificativa_cancelamento) values "
        "  (1, 1, 1, 1, 2, 5, 0, 10, 4, 10, null), (1, 1, 2, 2, 1, 20, 2, 18, 4, 10, null),"
        "  (1, 2, 1, 3, 1, 8, 0, 8, 4, null, null),"
        "  (1, 3, 1, 1, 1, 5, 0, 5, 4, null, null),"
        "  (1, 4, 1, 2, 1, 21, 0, 21, 4, null, null),"
        "  (1, 5, 1, 1, 1, 5, 0, 5, 4, null, null), (1, 5, 2, 3, 1, 8, 0, 8, 2, null, 'PEDIDO ERRADO');"
        "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, sit_001) values "
        "  (1, 1, 1, 30, 1), (2, 1, 2, 8, 1), (3, 1, 3, 5, 2), (4, 1, 4, 25, 1), (5, 1, 5, 5, 1);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003) values "
        "  (1, 1, 1, 1, 1, 20), (1, 1, 2, 1, 2, 10), (1, 2, 1, 1, 1, 8), (1, 3, 1, 1, 1, 5), (1, 4, 1, 1, 5, 25),"
        "  (1, 5, 1, 1, 6, 5);"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao, id_formapgto,"
        "  id_venda, id_encerravenda, item_encerravenda, classificacao, antecipado) values "
        "  (1, 1, 1, 'E', 100, 'ABERTURA', null, null, null, null, null, false),"
        "  (1, 1, 2, 'E', 20, null, 1, 1, 1, 1, 'V', false),"
        "  (1, 1, 3, 'E', 10, null, 2, 1, 1, 2, 'V', false),"
        "  (1, 1, 4, 'E', 8, null, 1, 2, 2, 1, 'V', false),"
        "  (1, 1, 5, 'E', 5, null, 1, 3, 3, 1, 'V', false),"
        "  (1, 1, 6, 'E', 25, null, 5, 4, 4, 1, 'V', false),"
        "  (1, 1, 7, 'E', 10, 'ANTECIPADO', 1, 5, null, null, 'V', true),"
        "  (1, 1, 8, 'E', 5, null, 6, 5, 5, 1, 'V', false),"
        "  (1, 1, 9, 'E', 50, 'REFORCO DE TROCO', null, null, null, null, 'S', false),"
        "  (1, 1, 10, 'E', 12, 'PAGAMENTO CONTA', null, null, null, null, 'C', false),"
        "  (1, 1, 11, 'S', 30, 'SANGRIA', null, null, null, null, 'R', false),"
        "  (1, 1, 12, 'S', 7, 'GAS', null, null, null, null, 'D', false);"
        "insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, quantidade, id_usuario, id_caixa) values "
        "  (2, 1, 1, 1, 7, 1);"
        "insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor) values "
        "  (1, 1, 10, 1, 4), (1, 1, 10, 3, 9);"));
    // the cancelled sale's line and the advance payment come back as reversals
    ASSERT_TRUE(EstornoCaixaItem(1, 5, 1));
    // Lines are picked by their item number in the session: 5 is the 5.00 of sale 3 and 7 the
    // 10.00 advance of sale 5, so renumbering the caixaitem rows would reverse other lines. Cash
    // sales of 20 + 8 + 5 + 10 = 43 come down to 28.
    ASSERT_TRUE(EstornoCaixaItem(1, 7, 1));
    // Comes last, so the reversals are made while the session still has status 4. The counts
    // differ on purpose from what the lines add up to, for instance store credit 40 against 25,
    // which keeps counted and computed figures apart in a test. Without the id_empresa condition,
    // company 2's session 1 would be closed too.
    execSql(QStringLiteral(
        "update caixa set id_situacao = 1, data_fechamento = '2026-03-10 23:00', hora_fechamento = '23:00',"
        "  id_usuario_fechamento = 7, valor_informado_dinheiro = 180, valor_informado_cartao = 60,"
        "  valor_informado_cheque = 0, valor_informado_outros = 10, valor_informado_fiado = 40"
        " where id_caixa = 1 and id_empresa = 1"));
}

}  // namespace qvx::caixa::test
