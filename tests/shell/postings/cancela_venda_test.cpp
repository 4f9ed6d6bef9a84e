/*
 * Cancels sales through CancelaVenda against a test database, then reads the tables back with SQL
 * to check what was written, what stayed as it was and what the user was told. A test seeds its
 * rows, puts a scripted prompt in place for its scope, runs the cancel and compares either chosen
 * columns or a text snapshot taken before and after. The stock exits in the seed go through
 * InserirMovimentoProduto, so the reversal meets rows written by the posting code itself. Expected
 * strings hold exact ids, item numbers and balances, so a change to the seed reaches many of them.
 */
#include <gtest/gtest.h>

#include "shell/funcao_db.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// Sale 1 of company 1: a pizza (with its recipe) and a soda, 100.00 paid half in cash and
// half on store credit in open session 1, with two receivables of the store credit, one
// of them already paid. Sale 2 and company 2 stand beside it and must not move.
class CancelaVendaTest : public ::testing::Test {
protected:
    // The exits come after the inserts because saida explodes the recipe, and so needs the
    // products, ingredients and their sectors in place.
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        execSql(QStringLiteral(
            "insert into materiais (mat_001, emp_001, mat_003, id_setor) values (1, 1, 'PIZZA', 2), (2, 1, 'SODA', 1);"
            "insert into composicao (id_composicao, id_empresa, valor_custo, id_setor) values (10, 1, 4, 5), (11, 1, 1, 6);"
            "insert into materiais_composicao values (1, 1, 10, 0.200), (1, 1, 11, 1.000);"
            "insert into formapgto (for_001, emp_001, for_002, b_fiado) values (1, 1, 'DINHEIRO', false), "
            "  (2, 1, 'FIADO', true);"
            "insert into clientes (cli_001, emp_001, saldo_atual, limite_credito) values (5, 1, -50.00, 200);"
            "insert into caixa (id_caixa, id_empresa, id_situacao) values (1, 1, 4), (2, 1, 1);"
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_027, ven_009, cli_001) values "
            "  (1, 1, 1, 'P', 1, 'Balcão 3', 100, 5), (2, 1, 2, 'P', 1, null, 10, null);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005) values "
            "  (1, 1, 1, 1, 2, 40, 80), (1, 1, 2, 2, 1, 20, 20), (1, 2, 1, 2, 1, 10, 10);"
            "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, for_001) values (1, 1, 1, 100, 1), "
            "  (2, 1, 2, 10, 1);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003) values "
            "  (1, 1, 1, 1, 1, 50), (1, 1, 2, 2, 2, 50), (1, 2, 1, 1, 1, 10);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao, id_formapgto, "
            "  id_venda, id_encerravenda, item_encerravenda, classificacao) values "
            "  (1, 1, 1, 'E', 100, 'abertura', null, null, null, null, null),"
            "  (1, 1, 2, 'E', 50, '', 1, 1, 1, 1, 'V'),"
            "  (1, 1, 3, 'E', 50, '', 2, 1, 1, 2, 'V'),"
            "  (1, 1, 4, 'E', 10, '', 1, 2, 2, 1, 'V');"
            "insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, "
            "  observacao, data, id_venda) values (1, 5, 7, 50, 'S', 'Venda 1', localtimestamp, 1);"
            "insert into creceber (id_creceber, id_empresa, id_venda, id_situacao) values (1, 1, 1, 4), (2, 1, 1, 7), "
            "  (3, 1, 2, 4);"
            "insert into creceber_parcela (parcela, id_creceber, id_empresa, id_situacao) values "
            "  (1, 1, 1, 4), (1, 2, 1, 4), (2, 2, 1, 2), (1, 3, 1, 4);"));
        // The closings' stock exits, as the closing posts them.
        saida(1, 2, 2, 1, 1);
        // Both sales take one soda from sector 1, which leaves -2 there. Cancelling sale 1 must
        // give back one and no more.
        saida(2, 1, 1, 1, 2);
        saida(2, 1, 1, 2, 1);
    }

    // Posts one exit as a closing does. With movimenta_composicao set, 2 pizzas also take 2 x
    // 0.200 = 0.4 of ingredient 10 and 2 x 1.000 = 2 of ingredient 11; the soda has no recipe and
    // moves alone. The observation matters, because the reversal repeats it after its own prefix.
    static void saida(int produto, double quantidade, int setor, int venda, int item)
    {
        MovimentoProduto m;
        m.id_produto = produto;
        m.quantidade = quantidade;
        m.tipo_mov = QStringLiteral("S");
        m.observacao = QStringLiteral("Venda %1").arg(venda);
        m.id_venda = venda;
        m.id_vendaitem = item;
        m.movimenta_composicao = true;
        m.id_setor_movimento = setor;
        InserirMovimentoProduto(m);
    }

    // Everything the cancellation may touch, as one text to compare before and after.
    static QString retrato()
    {
        // Each string_agg has its own order by, so equal data gives equal text whatever order the
        // rows are read in. The cash and movement tables enter as row counts, while stock and
        // customer balances enter by value. concat_ws skips nulls, so a cancelling user that gets
        // filled in lengthens the text and shows up as a difference.
        return texto(QStringLiteral(
            "select concat_ws(' / ',"
            " (select string_agg(concat_ws('|', ven_001, sit_001, ven_027, usu_001_2, usu_001_3), ';' order by ven_001) from venda),"
            " (select string_agg(enc_001 || ':' || sit_001, ';' order by enc_001) from encerravenda),"
            " (select string_agg(id_creceber || ':' || id_situacao, ';' order by id_creceber) from creceber),"
            " (select string_agg(id_creceber || '.' || parcela || ':' || id_situacao, ';' order by id_creceber, parcela) from creceber_parcela),"
            " (select count(*) from caixaitem), (select count(*) from movimentoestoque),"
            " (select count(*) from movimento_estoque_composicao), (select count(*) from movimentocontacliente),"
            " (select string_agg(id_material || '@' || id_setor || '=' || quantidade, ';' order by id_material, id_setor) from setor_estoque_material),"
            " (select string_agg(id_composicao || '@' || id_setor || '=' || quantidade::float8, ';' order by id_composicao) from setor_estoque_composicao),"
            " (select saldo_atual from clientes where cli_001 = 5))"));
    }
};

// Turns on all three reversals, so every kind of posting the sale made has to be answered, while
// sale 2 serves as the control row in the checks.
TEST_F(CancelaVendaTest, FullCancellationUndoesEveryPosting)
{
    test::PromptScope prompt;
    // 100 of opening + 50 in cash + 10 of sale 2 = 160.
    EXPECT_DOUBLE_EQ(numero("select fn_saldo_caixa(1, 1)"), 160.0);  // the store-credit line brings no money

    // The spaces around the justification must be trimmed: it is joined to the existing "Balcão 3"
    // with a single space.
    ASSERT_TRUE(CancelaVenda(1, 9, QStringLiteral("  Cliente desistiu "), true, true, true));
    // An ASSERT, because the lines below index the first call and would read past an empty list.
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Venda cancelada com sucesso!"));
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Informacao);

    // the sale, its closing, its receivables (the paid one too) and their open receipts
    EXPECT_EQ(texto("select concat_ws('|', sit_001, usu_001_2, usu_001_3, ven_027, dat_001_2 = dat_001_3) "
                    "from venda where ven_001 = 1 and emp_001 = 1"),
              "2|9|9|Balcão 3 Cliente desistiu|t");
    // DataServer reads the database's clock, not this machine's. The two seconds cover the time
    // between the cancel and this check.
    EXPECT_LE(std::abs(test::momento("select dat_001_3 from venda where ven_001 = 1").secsTo(DataServer())), 2);
    EXPECT_EQ(texto("select string_agg(enc_001 || ':' || sit_001, ';' order by enc_001) from encerravenda"), "1:2;2:1");
    EXPECT_EQ(texto("select string_agg(concat_ws(':', id_creceber, id_situacao, id_usuario_cancelamento, "
                    "data_cancelamento is not null), ';' order by id_creceber) from creceber"),
              "1:2:9:t;2:2:9:t;3:4:f");
    // Receipt 2.2 was already in state 2 in the seed and stays so; 1.1 and 2.1 go from 4 to 2, and
    // 3.1 belongs to sale 2.
    EXPECT_EQ(texto("select string_agg(id_creceber || '.' || parcela || ':' || id_situacao, ';' "
                    "order by id_creceber, parcela) from creceber_parcela"),
              "1.1:2;2.1:2;2.2:2;3.1:4");

    // both payment lines reversed in the open session; the other sale's line stays
    EXPECT_EQ(texto("select string_agg(concat_ws('|', item, tipo_movimento, classificacao, valor, observacao, "
                    "id_formapgto, id_venda, id_encerravenda, item_encerravenda), ';' order by item) "
                    "from caixaitem where item > 4"),
              "5|S|E|50.00|Estorno do movimento 2|1|1|1|1;6|S|E|50.00|Estorno do movimento 3|2|1|1|2");
    // Only the cash reversal counts: 160 - 50 = 110. The store-credit reversal is ignored just as
    // its entry was, or the balance would drop to 60.
    EXPECT_DOUBLE_EQ(numero("select fn_saldo_caixa(1, 1)"), 110.0);

    // the stock comes back in, ingredients included, in the sectors it left
    EXPECT_EQ(texto("select string_agg(concat_ws('|', id_material, quantidade::float8, id_setor, id_usuario, "
                    "id_venda, id_vendaitem, observacao), ';' order by id_movimento) "
                    "from movimentoestoque where tipo_movimento = 'E'"),
              "1|2|2|9|1|1|ESTORNO DE VENDA Venda 1;2|1|1|9|1|2|ESTORNO DE VENDA Venda 1");
    // The recipe is exploded again on the way back: 2 x 0.200 = 0.4 into sector 5 and 2 x 1.000 =
    // 2 into sector 6.
    EXPECT_EQ(texto("select string_agg(concat_ws('|', id_composicao, quantidade::float8, id_setor, id_venda), ';' "
                    "order by id_composicao) from movimento_estoque_composicao where tipo_movimento = 'E'"),
              "10|0.4|5|1;11|2|6|1");
    // Pizza in sector 2: -2 + 2 = 0. Soda in sector 1: -2 + 1 = -1.
    EXPECT_EQ(texto("select string_agg(id_material || '@' || id_setor || '=' || quantidade, ';' "
                    "order by id_material, id_setor) from setor_estoque_material"),
              "1@2=0.000;2@1=-1.000");  // product 2 keeps the other sale's exit
    EXPECT_EQ(texto("select string_agg(quantidade::float8::text, ';' order by id_composicao) from setor_estoque_composicao"),
              "0;0");

    // the store credit is credited back in the name of who confirmed the cancel, not of the
    // logged user (7)
    EXPECT_EQ(texto("select concat_ws('|', id_cliente, tipo_movimento, valor, observacao, id_usuario, id_venda, "
                    "lancamento_manual) from movimentocontacliente where tipo_movimento = 'E'"),
              "5|E|50.00|Estono de venda|9|1|f");
    EXPECT_EQ(texto("select string_agg(coalesce(id_usuario::text, '-'), ';' order by item) from caixaitem where item > 4"),
              "9;9");
    // -50 + 50 = 0: the reversal moves the balance as well as adding its row.
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 5 and emp_001 = 1"), 0.0);
}

// The sale's cash lies in two sessions, the second closed since: its line is answered in
// the open session, the closed one stays as counted, and each reversal bears who confirmed.
TEST_F(CancelaVendaTest, ALineOfAClosedSessionIsReversedInTheOpenOne)
{
    execSql(QStringLiteral("update caixaitem set id_caixa = 2 where item = 3"));
    // Casting the whole row to text before hashing takes in every column, so any edit to the
    // closed session's line changes the result.
    const QString fechado = texto("select string_agg(md5(ci::text), ';' order by item) from caixaitem ci where id_caixa = 2");
    // With 7 as the logged user, the 9 expected on the reversals can only come from the argument.
    RecProj.iUsuario = 7;
    test::PromptScope prompt;
    // Of the three flags only the first is on, and that is the one that asks for the cash
    // reversal.
    ASSERT_TRUE(CancelaVenda(1, 9, QStringLiteral("Erro"), true, false, false));
    // A line reversed within its own session has no caixa_estornado. For the line of session 2
    // that column holds 2 and the text adds "do caixa 2", since item numbers repeat between
    // sessions and 3 alone would not identify it.
    EXPECT_EQ(texto("select string_agg(concat_ws('|', id_caixa || '.' || item, tipo_movimento, valor, observacao, "
                    "item_estornado, coalesce(caixa_estornado::text, '-'), id_usuario), ';' order by id_caixa, item) "
                    "from caixaitem where observacao like 'Estorno%'"),
              "1.5|S|50.00|Estorno do movimento 2|2|-|9;1.6|S|50.00|Estorno do movimento 3 do caixa 2|3|2|9");
    EXPECT_EQ(texto("select string_agg(md5(ci::text), ';' order by item) from caixaitem ci where id_caixa = 2"), fechado);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Venda cancelada com sucesso!")});

    // a line is reversed once, wherever its reversal went
    EXPECT_FALSE(EstornoCaixaItem(2, 3, 1, 9, 1));
    EXPECT_FALSE(EstornoCaixaItem(2, 3, 1));  // its own session is closed
}

// None of the sale's sessions is open any more: the cancel goes through and says so.
TEST_F(CancelaVendaTest, CashOnlyInClosedSessionsIsReportedNotHidden)
{
    // Session 1 is still open here but no longer holds a line of sale 1. No reversal is posted
    // there, so an open session is used only when the sale itself has a line in it.
    execSql(QStringLiteral("update caixaitem set id_caixa = 2 where id_venda = 1"));
    test::PromptScope prompt;
    ASSERT_TRUE(CancelaVenda(1, 9, QStringLiteral("Erro"), true, false, false));
    EXPECT_EQ(inteiro("select count(*) from caixaitem where observacao like 'Estorno%'"), 0);
    // The notice follows the success message, and the list comparison fixes that order. The outer
    // parentheses keep the commas of the braced list from splitting the macro's arguments.
    EXPECT_EQ(prompt->texts(),
              (QStringList{QStringLiteral("Venda cancelada com sucesso!"),
                           QStringLiteral("Os lançamentos de caixa da venda 1 estão em caixas já fechados e não foram "
                                          "estornados.")}));
}

TEST_F(CancelaVendaTest, WithoutReversalsOnlyTheRecordsAreCancelled)
{
    test::PromptScope prompt;
    // With all three flags off the row counts must equal the seed: four cash lines, no stock entry
    // and the one customer movement. The closing still goes to state 2, as that does not depend on
    // a flag.
    ASSERT_TRUE(CancelaVenda(1, 9, QStringLiteral("Erro"), false, false, false));
    EXPECT_EQ(inteiro("select count(*) from caixaitem"), 4);
    EXPECT_EQ(inteiro("select count(*) from movimentoestoque where tipo_movimento = 'E'"), 0);
    EXPECT_EQ(inteiro("select count(*) from movimentocontacliente"), 1);
    EXPECT_EQ(inteiro("select sit_001 from encerravenda where enc_001 = 1"), 2);
}

TEST_F(CancelaVendaTest, AnEmptyJustificationChangesNothing)
{
    const QString antes = retrato();
    test::PromptScope prompt;
    // One scripted answer for each round of the loop: the first is only spaces, the second stands
    // for a closed box. Both must count as no justification.
    prompt->type(QStringLiteral("   "));
    prompt->type(std::nullopt);  // the box cancelled
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(CancelaVenda(1, 9, QStringLiteral("  "), true, true, true));
    // Each round makes two calls, the input box and then the notice. Inputs therefore sit at 0 and
    // 2, and notices at 1 and 3.
    ASSERT_EQ(prompt->calls().size(), 4);
    EXPECT_EQ(prompt->calls()[0].kind, test::PromptCall::Kind::Input);
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Justificativa da Inativação da Venda"));
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Venda: 1"));
    for (int i : {1, 3}) {
        EXPECT_EQ(prompt->calls()[i].text, QStringLiteral("É necessário uma justificativa!"));
        EXPECT_EQ(prompt->calls()[i].title, QStringLiteral("Atenção"));
        EXPECT_EQ(prompt->calls()[i].icon, PromptIcon::Informacao);
    }
    EXPECT_EQ(retrato(), antes);
}

TEST_F(CancelaVendaTest, TheJustificationDialogCanBePluggedIn)
{
    test::PromptScope prompt;
    QStringList pedido;
    // Stands in for the built-in input box and is asked because the justification passed in is
    // empty. It records its three arguments in pedido, which it captures by reference, and its
    // answer is trimmed like a typed one.
    const ChamaJustificativa dialogo = [&](const QString& janela, const QString& titulo, const QString& corpo) {
        pedido << janela << titulo << corpo;
        return QStringLiteral("  Troca de mesa  ");
    };
    ASSERT_TRUE(CancelaVenda(2, 9, QString(), false, false, false, dialogo));
    EXPECT_EQ(pedido, QStringList({"Justificativa da Inativação da Venda", "Venda", "2"}));
    // Sale 2 had a null ven_027, so the justification stands alone with no leading space.
    EXPECT_EQ(texto("select ven_027 from venda where ven_001 = 2"), "Troca de mesa");
}

TEST_F(CancelaVendaTest, AFailureHalfWayLeavesNothingPosted)
{
    // Taken before the trigger exists, so it describes the seed that the failed cancel has to
    // return to.
    const QString antes = retrato();
    // The store-credit reversal comes after the sale, receivables, cash and stock were written.
    execSql(QStringLiteral(
        "create function falha_conta() returns trigger language plpgsql as "
        "$$ begin if new.tipo_movimento = 'E' then raise exception 'conta indisponível'; end if; return new; end $$;"
        "create trigger falha_conta before insert on movimentocontacliente for each row execute function falha_conta();"));
    test::PromptScope prompt;
    EXPECT_THROW(CancelaVenda(1, 9, QStringLiteral("Erro"), true, true, true), db::DbError);
    // Removed before the checks, because a trigger is part of the schema and would otherwise go on
    // refusing 'E' movements in later tests.
    execSql(QStringLiteral("drop trigger falha_conta on movimentocontacliente; drop function falha_conta();"));

    // The success message must not appear before the last posting has gone through, so a failure
    // leaves no call at all.
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_EQ(retrato(), antes);
    // The failed call has to close the transaction it opened; a depth left above 0 would draw
    // later work on this shared connection into it.
    EXPECT_EQ(test::testConnection().transactionDepth(), 0);
}

TEST_F(CancelaVendaTest, ASaleIsCancelledOnlyOnce)
{
    test::PromptScope prompt;
    ASSERT_TRUE(CancelaVenda(1, 9, QStringLiteral("Erro"), true, true, true));
    const QString depois = retrato();
    // Drops the success message of the first cancel, so that texts() below holds only the two
    // refusals.
    prompt->clear();
    EXPECT_FALSE(CancelaVenda(1, 9, QStringLiteral("De novo"), true, true, true));
    EXPECT_FALSE(CancelaVenda(99, 9, QStringLiteral("Erro"), true, true, true));
    EXPECT_EQ(prompt->texts(), QStringList({QStringLiteral("A venda 1 já está cancelada!"),
                                            QStringLiteral("Venda 99 não encontrada!")}));
    EXPECT_EQ(retrato(), depois);
}

TEST_F(CancelaVendaTest, RunsInsideTheCallersTransaction)
{
    const QString antes = retrato();
    test::PromptScope prompt;
    {
        // Never committed, so it rolls back when the block ends. CancelaVenda has returned true by
        // then, which shows that its own success does not make the work permanent inside an outer
        // transaction.
        db::Transaction chamador(test::testConnection());
        ASSERT_TRUE(CancelaVenda(1, 9, QStringLiteral("Erro"), true, true, true));
    }  // the caller's work failed after it: the cancellation goes back with it
    EXPECT_EQ(retrato(), antes);
}

TEST_F(CancelaVendaTest, TheObservationKeepsItsWidth)
{
    execSql(QStringLiteral("update venda set ven_027 = repeat('x', 195) where ven_001 = 1"));
    test::PromptScope prompt;
    ASSERT_TRUE(CancelaVenda(1, 9, QStringLiteral("Cliente desistiu"), false, false, false));
    // 195 characters + 1 space + 4 letters = 200: the joined text is cut at 200, and what was
    // there before is kept ahead of the new justification.
    EXPECT_EQ(texto("select ven_027 from venda where ven_001 = 1"), QString(195, 'x') + " Clie");
}

}  // namespace
}  // namespace qvx
