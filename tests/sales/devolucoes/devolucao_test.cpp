/*
 * Tests returning sold items, from the search for a sale to the stored postings and the two
 * dialogs. A return starts as rows read from the sale, which a ListaDevolucao collects and checks,
 * and EfetuaDevolucao then checks them again and writes stock, money and return lines. The data
 * tests call these functions directly, while the dialog tests reach them through Confirma.
 * Expected values are mostly read back from the tables with SQL. Each test starts from the same
 * five sales, and item 2 of sale 1, 1.5 kg at 20.00, is the one used most.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include "sales/devolucoes/devolucao.h"
#include "sales/devolucoes/frm_controle_devolucao_devolucao_itens.h"
#include "sales/devolucoes/frm_controle_devolucao_fechamento.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_model.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::devolucoes {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// Rebuilds the tables before each test and offers helpers for searching, selecting items and
// filling a return. The helpers assume company 1, user 7 and cash session 1, the ones SetUp
// creates.
class DevolucaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // The dialogs read the open session from this global, and tests that set it to 0 depend on
        // its being restored here.
        RecProj.iIDCaixa = 1;
        // The rows differ where the search has to tell them apart: sale 4 has situation 0, sale 5
        // falls on 1 April, and the name JOSE_100% contains both LIKE wildcards. Item 1 of sale 1
        // is stored at 3.3333 each but 10 in total, so the unit price times the quantity does not
        // give the total.
        execSql(QStringLiteral(
            "delete from usuarios;"
            "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_devolucao) values (7, 'CAIXA', 'CAIXA', true),"
            "  (8, 'SAIU', 'SAIU', false);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual) values "
            "  (7, 1, 'MARIA SILVA', 'MARIA SILVA', 0), (8, 1, 'JOSE_100%', 'JOSE_100%', 0);"
            "insert into materiais (mat_001, emp_001, mat_003, id_setor) values (1, 1, 'CAMISETA', 1), "
            "  (2, 1, 'QUEIJO KG', 1);"
            "insert into formapgto (for_001, emp_001, for_002, b_devolucao) values (1, 1, 'DINHEIRO', false), "
            "  (5, 1, 'DEVOLUCAO', true);"
            "insert into caixa (id_caixa, id_empresa, id_situacao, terminal) values (1, 1, 4, 'CAIXA01');"
            // sale 1: 3 shirts for 10.00, 1.5 kg of cheese, a cancelled shirt
            "insert into venda (ven_001, emp_001, ven_029, numero_cupom, ven_004, usu_001_1, ven_024, sit_001, "
            "  cli_001, ven_009) values "
            "  (1, 1, 1, 11, '2026-03-10 10:00', 7, 'P', 1, 7, 40),"
            "  (2, 1, 2, 12, '2026-03-11 10:00', 7, 'B', 1, 8, 5),"
            "  (3, 1, 3, null, '2026-03-12 10:00', 8, 'M', 1, null, 5),"
            "  (4, 1, 4, 14, '2026-03-12 11:00', 7, 'P', 0, 7, 5),"
            "  (5, 1, 5, 15, '2026-04-01 11:00', 7, 'P', 1, 7, 5);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "  (1, 1, 1, 1, 3, 3.3333, 10, 4), (1, 1, 2, 2, 1.5, 20, 30, 4), (1, 1, 3, 1, 1, 5, 5, 2),"
            "  (1, 2, 1, 1, 1, 5, 5, 4), (1, 3, 1, 1, 1, 5, 5, 4), (1, 4, 1, 1, 1, 5, 5, 4),"
            "  (1, 5, 1, 1, 1, 5, 5, 4);"));
        execSql(QStringLiteral("delete from usuarios where usu_001 = 8"));  // sale 3's creator is gone
    }

    // Searches March 2026 and joins the sale ids in result order, so an expected "2,1" also fixes
    // that the newer sale comes first.
    static QString vendas(CampoBuscaVenda campo, const QString& termo)
    {
        const db::Result r = VendasParaDevolucao(1, QDate(2026, 3, 1), QDate(2026, 3, 31), campo, termo);
        QStringList ids;
        for (int i = 0; i < r.rowCount(); ++i)
            ids << r.text(i, r.columnIndex("id_venda"));
        return ids.join(',');
    }

    // The numbers are row positions in the item query, counted from 0, not item numbers: {1} picks
    // the cheese of sale 1.
    static ListaDevolucao listaDaVenda(int venda, const QList<int>& linhas)
    {
        const db::Result itens = ItensVendaDevolucao(1, venda);
        ListaDevolucao lista;
        for (int linha : linhas)
            lista.seleciona(itens, linha);
        return lista;
    }

    // Always fills in sale 1 and customer 7; a test returning another sale overwrites id_venda
    // afterwards. With credito true the value goes to the customer's account, with false it is
    // paid from the cash session.
    static Devolucao devolucao(const ListaDevolucao& lista, bool credito)
    {
        Devolucao d;
        d.id_empresa = 1;
        d.id_venda = 1;
        d.id_usuario = 7;
        d.id_caixa = 1;
        d.credito_cliente = credito;
        d.id_cliente = 7;
        d.id_formapgto_devolucao = 5;
        d.linhas = lista.linhas();
        return d;
    }
};

TEST_F(DevolucaoTest, SearchListsClosedSalesWithSomethingReturnable)
{
    EXPECT_EQ(vendas(CampoBuscaVenda::NumeroVenda, "  "), "2,1");  // blank: every sale number
    EXPECT_EQ(vendas(CampoBuscaVenda::NumeroVenda, "2"), "2");
    // Text that is not a number finds nothing when searching by sale number, and raises no error.
    EXPECT_EQ(vendas(CampoBuscaVenda::NumeroVenda, "dois"), "");
    EXPECT_EQ(vendas(CampoBuscaVenda::Cupom, "11"), "1");
    // The customer search ignores case and matches inside the name.
    EXPECT_EQ(vendas(CampoBuscaVenda::Cliente, "silva"), "1");
    EXPECT_EQ(vendas(CampoBuscaVenda::Cliente, "_100%"), "2");
    // As a wildcard pattern, O_E would match the OSE in JOSE.
    EXPECT_EQ(vendas(CampoBuscaVenda::Cliente, "O_E"), "");  // "_" is no wildcard
    // One day serves as both ends of the range and still finds the sale made at 10:00, so the last
    // day counts in full.
    const db::Result r = VendasParaDevolucao(1, QDate(2026, 3, 11), QDate(2026, 3, 11), CampoBuscaVenda::Cliente, "");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.text(0, r.columnIndex("tipo_venda")), "Balcão");
    EXPECT_EQ(r.text(0, r.columnIndex("responsavel")), "CAIXA");

    // every unit of sale 2 returned: it leaves the list
    ListaDevolucao lista = listaDaVenda(2, {0});
    // Sale 2 has a single unit, so this one row returns all of it.
    Devolucao d = devolucao(lista, true);
    d.id_venda = 2;
    EfetuaDevolucao(d);
    EXPECT_EQ(vendas(CampoBuscaVenda::NumeroVenda, ""), "1");
}

TEST_F(DevolucaoTest, ItemsOfferedWithUnitValuesAndReturnableQuantities)
{
    const db::Result itens = ItensVendaDevolucao(1, 1);
    ASSERT_EQ(itens.rowCount(), 2);  // the cancelled item is not offered
    ListaDevolucao lista;
    EXPECT_TRUE(lista.seleciona(itens, 0));
    EXPECT_FALSE(lista.seleciona(itens, 0));  // chosen twice: one row
    EXPECT_TRUE(lista.seleciona(itens, 1));
    ASSERT_EQ(lista.linhas().size(), 2);
    const LinhaDevolucao& camisa = lista.linhas()[0];
    // The unit value is rounded to 3.33, and three times that is only 9.99. The line total must
    // therefore come from what the sale received, not from this figure.
    EXPECT_DOUBLE_EQ(camisa.valor_unitario, 3.33);
    EXPECT_DOUBLE_EQ(camisa.quantidade_devolucao, 3);
    // all three units give back the whole 10.00 the sale received for them
    EXPECT_DOUBLE_EQ(camisa.valor_total, 10.00);
    // 10.00 for the shirts plus 1.5 x 20.00 = 30.00 for the cheese.
    EXPECT_DOUBLE_EQ(lista.total(), 40.00);
    lista.remove(1);
    EXPECT_DOUBLE_EQ(lista.total(), 10.00);
    // An empty optional means there is no objection; otherwise confere returns the message to
    // show.
    EXPECT_EQ(lista.confere(), std::nullopt);
    lista.remove(0);
    EXPECT_EQ(lista.confere(), QStringLiteral("Nenhum item informado!"));
}

TEST_F(DevolucaoTest, PartialReturnsLeaveTheRestAndRefuseMore)
{
    ListaDevolucao lista = listaDaVenda(1, {1});
    // Takes 0.5 of the 1.5 kg, so 1.0 is left for the next selection.
    lista.setQuantidade(0, 0.5);
    EfetuaDevolucao(devolucao(lista, true));

    ListaDevolucao resto = listaDaVenda(1, {1});
    EXPECT_DOUBLE_EQ(resto.linhas()[0].quantidade_devolucao, 1.0);
    resto.setQuantidade(0, 1.01);
    // The 2 in the message is not the row's position in this list, where the cheese is alone at
    // position 0. Quantities are written with three decimals and a comma.
    const QString mensagem = QStringLiteral(
        "Não é possível fazer a devolução do item 2 pois a quantidade informada (1,010) é maior que a disponível "
        "para devolução (1,000)");
    EXPECT_EQ(resto.confere(), mensagem);
    // the same check runs again inside the return, against what is stored
    try {
        EfetuaDevolucao(devolucao(resto, true));
        ADD_FAILURE() << "returned more than was left";
    } catch (const DevolucaoRecusada& e) {
        // Both checks must word the refusal alike, since the user may meet it before or after the
        // closing dialog.
        EXPECT_EQ(e.mensagem(), mensagem);
    }
    resto.setQuantidade(0, 0);  // 0: all that is left
    EXPECT_DOUBLE_EQ(resto.linhas()[0].quantidade_devolucao, 1.0);
    // 1.0 kg at 20.00.
    EXPECT_DOUBLE_EQ(resto.linhas()[0].valor_total, 20.0);
    EfetuaDevolucao(devolucao(resto, true));
    // The two returns stay separate rows; the second does not add to the first.
    EXPECT_EQ(texto("select string_agg(quantidade::text, ',' order by data, quantidade) from devolucaoitem"),
              "0.500,1.000");

    // a fully returned item can still be chosen, with nothing to return
    ListaDevolucao nada = listaDaVenda(1, {1});
    EXPECT_DOUBLE_EQ(nada.linhas()[0].quantidade_devolucao, 0);
    // A quantity of 0 passes the check because it does not exceed the 0 that is left.
    EXPECT_EQ(nada.confere(), std::nullopt);
}

TEST_F(DevolucaoTest, StoreCreditAndCashRefundPostings)
{
    ListaDevolucao lista = listaDaVenda(1, {1});
    lista.setQuantidade(0, 1.25);  // 25.00
    EfetuaDevolucao(devolucao(lista, true));
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 7 and emp_001 = 1"), 25.0);
    // The credit is an entry of type E on the customer's account, tied to the sale and to the user
    // who made the return.
    EXPECT_EQ(texto("select concat_ws('|', tipo_movimento, valor, observacao, id_venda, id_usuario) "
                    "from movimentocontacliente"),
              "E|25.00|Devolução de itens da venda 1|1|7");
    // Store credit leaves the cash session untouched.
    EXPECT_EQ(inteiro("select count(*) from caixaitem"), 0);
    // The goods come back into stock as an entry in the item's sector, whichever way the money is
    // returned.
    EXPECT_EQ(texto("select concat_ws('|', id_material, quantidade, tipo_movimento, id_setor, id_usuario) "
                    "from movimentoestoque"),
              "2|1.25|E|1|7");
    EXPECT_EQ(texto("select concat_ws('|', id_venda, id_vendaitem, quantidade, id_usuario, id_caixa) from devolucaoitem"),
              "1|2|1.250|7|1");

    // a cash refund is paid only from a drawer that holds it: this one opened with exactly the refund
    execSql(QStringLiteral("truncate movimentocontacliente; update clientes set saldo_atual = 0;"
                           "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao, "
                           "  classificacao) values (1, 1, 1, 'E', 5, 'Abertura', 'S')"));
    // The list is read again after the first return, so it offers only the remaining 1.5 - 1.25 =
    // 0.25 kg, worth 5.00.
    ListaDevolucao caixa = listaDaVenda(1, {1});
    caixa.setQuantidade(0, 0.25);  // 5.00
    Devolucao d = devolucao(caixa, false);
    d.observacao = QStringLiteral("  troca  ");
    EfetuaDevolucao(d);
    // concat_ws skips nulls, so the opening line, which has no payment form, shows one field fewer
    // than the refund line. The note is stored without its surrounding spaces.
    EXPECT_EQ(texto("select string_agg(concat_ws('|', tipo_movimento, classificacao, valor, id_formapgto, observacao), "
                    "',' order by item) from caixaitem"),
              "E|S|5.00|Abertura,S|D|5.00|5|troca");
    // 5.00 at opening less the 5.00 refunded.
    EXPECT_DOUBLE_EQ(numero("select fn_dinheiro_caixa(1, 1)"), 0.0);  // the refund left the drawer
    EXPECT_EQ(inteiro("select count(*) from movimentocontacliente"), 0);
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 7 and emp_001 = 1"), 0.0);
}

TEST_F(DevolucaoTest, AFailureAfterTheFirstPostingLeavesNothing)
{
    // The trigger makes the insert of the return line fail, so whatever was posted before it has
    // to be undone.
    execSql(QStringLiteral(
        "create function falha_devolucao() returns trigger language plpgsql as "
        "$$ begin raise exception 'disco cheio'; end $$;"
        "create trigger falha_devolucao before insert on devolucaoitem for each row execute function falha_devolucao()"));
    ListaDevolucao lista = listaDaVenda(1, {0, 1});
    // EXPECT_THROW lets the test go on after a failure, so the trigger and its function are still
    // dropped below and do not break other tests.
    EXPECT_THROW(EfetuaDevolucao(devolucao(lista, true)), db::DbError);
    execSql(QStringLiteral("drop trigger falha_devolucao on devolucaoitem; drop function falha_devolucao()"));
    // A transaction left open would keep the connection inside it for everything that follows.
    EXPECT_EQ(db::mainConnection().transactionDepth(), 0);
    // Adding the three counts is enough: none can be negative, so a sum of 0 means that each table
    // is empty.
    EXPECT_EQ(inteiro("select count(*) from movimentocontacliente") + inteiro("select count(*) from devolucaoitem") +
                  inteiro("select count(*) from movimentoestoque"),
              0);
    EXPECT_DOUBLE_EQ(numero("select coalesce(saldo_atual, 0) from clientes where cli_001 = 7 and emp_001 = 1"), 0.0);
}

TEST_F(DevolucaoTest, TwoTerminalsReturningTheLastUnitMakeOneReturn)
{
    // Read before the other terminal writes, so this list still offers all three units.
    ListaDevolucao lista = listaDaVenda(1, {0});  // the three shirts, read by both terminals
    // the other terminal is in the middle of its return of the same units
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("begin"));
    // Locks the sale's row until the commit. The return below has to wait on it, and the line
    // inserted next stays invisible to other connections until then.
    outro.exec(QStringLiteral("select 1 from venda where ven_001 = 1 and emp_001 = 1 for update"));
    outro.exec(QStringLiteral("insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, quantidade, id_usuario, "
                              "id_caixa) values (1, 1, 1, 3, 7, 1)"));
    // Written by the thread and read only after join, so it needs no lock of its own.
    std::optional<QString> recusa;
    std::thread esteTerminal([&] {
        try {
            EfetuaDevolucao(devolucao(lista, true));
        } catch (const DevolucaoRecusada& e) {
            recusa = e.mensagem();
        }
    });
    // Gives the thread time to reach the locked row. If it gets there later, it finds the
    // committed return and is refused just the same, so the result does not hang on the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    outro.exec(QStringLiteral("commit"));
    esteTerminal.join();
    ASSERT_TRUE(recusa.has_value());
    // Nothing is left because the available quantity is read after the wait, not taken from the
    // list read earlier.
    EXPECT_TRUE(recusa->contains("(3,000) é maior que a disponível para devolução (0,000)")) << recusa->toStdString();
    // The one stored row is the other terminal's.
    EXPECT_EQ(texto("select count(*) || '|' || sum(quantidade) from devolucaoitem"), "1|3.000");
    EXPECT_EQ(inteiro("select count(*) from movimentocontacliente"), 0);
}

TEST_F(DevolucaoTest, RefundPaymentForm)
{
    EXPECT_EQ(FormaPagamentoDevolucao(1), 5);
    // The forms were created for company 1 only, so company 2 has none to offer.
    EXPECT_EQ(FormaPagamentoDevolucao(2), std::nullopt);
}

TEST_F(DevolucaoTest, ItemsDialogRefusesToOpenWithoutWhatItNeeds)
{
    test::PromptScope prompt;
    // Each call lacks just one thing, and it is put right before the next call. The three messages
    // therefore belong to the three causes in order: no cash session, no refund payment form, no
    // items.
    RecProj.iIDCaixa = 0;
    EXPECT_EQ(TfrmControleDevolucaoDevolucaoItens::Cria(nullptr, 7, 1), nullptr);
    RecProj.iIDCaixa = 1;
    execSql(QStringLiteral("update formapgto set b_devolucao = false"));
    EXPECT_EQ(TfrmControleDevolucaoDevolucaoItens::Cria(nullptr, 7, 1), nullptr);
    execSql(QStringLiteral("update formapgto set b_devolucao = true where for_001 = 5"));
    EXPECT_EQ(TfrmControleDevolucaoDevolucaoItens::Cria(nullptr, 7, 4711), nullptr);
    EXPECT_EQ(prompt->texts(), (QStringList{"Não existe caixa aberto para o usuário CAIXA!",
                                            "Forma de pagamento devolução não encontrada(o)!",
                                            "Não foram encontrados itens nesta venda!"}));
}

TEST_F(DevolucaoTest, ItemsDialogReturnsThroughTheClosingChoice)
{
    test::PromptScope prompt;
    test::ModalScope modais;
    auto itens = TfrmControleDevolucaoDevolucaoItens::Cria(nullptr, 7, 1);
    ASSERT_NE(itens, nullptr);
    EXPECT_EQ(itens->windowTitle(), "Seleção de itens - Devolução");
    // Confirming an empty list stops at the message, before any closing dialog opens.
    itens->Confirma();
    EXPECT_EQ(prompt->texts(), QStringList{"Nenhum item informado!"});
    // Selecionar takes the current row of the upper grid, here the cheese. The second call finds
    // it already chosen and adds no row.
    itens->grItens->setCurrentIndex(itens->dsItens->index(1, 0));
    itens->Selecionar();
    itens->Selecionar();
    ASSERT_EQ(itens->grDevolucao->rowCount(), 1);
    // Column 2 holds the quantity and column 3 the value. Setting the text has the same effect as
    // typing: 0.5 x 20.00 gives 10,00 in the row and in the total.
    itens->grDevolucao->item(0, 2)->setText(QStringLiteral("0,5"));
    EXPECT_EQ(itens->grDevolucao->item(0, 3)->text(), "10,00");
    EXPECT_EQ(itens->lbTotal->text(), "Total Devolução: 10,00");

    // cancelled closing: nothing written
    modais.answer([](QDialog&) { return int(QDialog::Rejected); });
    itens->Confirma();
    EXPECT_EQ(inteiro("select count(*) from devolucaoitem"), 0);

    // store credit without a customer is refused, then given to customer 8
    modais.answerAs<TfrmControleDevolucaoFechamento>([](TfrmControleDevolucaoFechamento& f) {
        EXPECT_EQ(f.windowTitle(), "Finalizar devolução");
        EXPECT_EQ(f.lbValor->text(), "R$ 10,00");
        EXPECT_EQ(f.lbNomeCliente->text(), "MARIA SILVA");
        f.edCliente->setText(QStringLiteral("4711"));
        // Called directly in place of the focus leaving the field. An unknown code resets the
        // customer to 0, so the confirmation that follows is refused and Tag stays 0.
        f.ClienteExit();
        EXPECT_EQ(f.id_cliente(), 0);
        f.Confirma();
        EXPECT_EQ(f.Tag(), 0);
        f.edCliente->setText(QStringLiteral("8"));
        f.ClienteExit();
        f.Confirma();
    });
    prompt->clear();
    itens->Confirma();
    // The first message comes from the refused attempt inside the closing dialog, the second from
    // the return itself.
    EXPECT_EQ(prompt->texts(), (QStringList{"Cliente não informado!", "Devolução efetuada com sucesso!"}));
    EXPECT_EQ(itens->Tag(), 1);
    EXPECT_TRUE(itens->credito);
    EXPECT_DOUBLE_EQ(itens->valor, 10.0);
    // The dialog passes on the customer chosen at closing, not the one who made the purchase, and
    // the credit goes to that account.
    EXPECT_EQ(itens->id_cliente, 8);
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 8 and emp_001 = 1"), 10.0);
}

// A quantity typed into the return grid: taken as typed, or refused at "Confirma" naming the
// item and the field, with nothing returned; never 0.
TEST_F(DevolucaoTest, AQuantityTypedInTheGridIsTakenAsTypedOrRefusedByName)
{
    test::PromptScope prompt;
    test::ModalScope modais;
    auto itens = TfrmControleDevolucaoDevolucaoItens::Cria(nullptr, 7, 1);
    ASSERT_NE(itens, nullptr);
    itens->grItens->setCurrentIndex(itens->dsItens->index(1, 0));
    itens->Selecionar();
    ASSERT_EQ(itens->grDevolucao->rowCount(), 1);
    const QString campo = QStringLiteral("Item %1: O campo \"Qtde. Devolução\" ").arg(itens->grDevolucao->item(0, 0)->text());
    // Each text breaks one rule: a dot as decimal separator, an exponent, letters, a minus sign,
    // and a fourth decimal. The refusal must name the rule that was broken.
    const struct {
        const char* texto;
        QString recusa;
    } casos[] = {
        {"2.50", campo + QStringLiteral("não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os "
                                        "milhares (1.234,56).")},
        {"1e3", campo + QStringLiteral("aceita só números, como 1.234,56.")},
        {"abc", campo + QStringLiteral("aceita só números, como 1.234,56.")},
        {"-5", campo + QStringLiteral("não aceita números negativos.")},
        {"0,5555", campo + QStringLiteral("aceita no máximo 3 casas decimais.")},
    };
    // Refused texts must not move the total, so it is remembered before the first one is typed.
    const QString total = itens->lbTotal->text();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        prompt->clear();
        // The text is only typed here; the refusal is expected at Confirma, with the closing
        // dialog never opening.
        itens->grDevolucao->item(0, 2)->setText(QString::fromUtf8(c.texto));
        itens->Confirma();
        EXPECT_EQ(prompt->texts(), QStringList{c.recusa});
        EXPECT_EQ(modais.opened(), QStringList{});
        EXPECT_EQ(itens->lbTotal->text(), total);
        EXPECT_EQ(itens->grDevolucao->item(0, 2)->text(), QString::fromUtf8(c.texto));  // kept as typed
    }
    // A valid quantity after the refused ones is taken up at once: 0.5 x 20.00 is 10,00.
    itens->grDevolucao->item(0, 2)->setText(QStringLiteral("0,5"));
    EXPECT_EQ(itens->lbTotal->text(), "Total Devolução: 10,00");
    EXPECT_EQ(inteiro("select count(*) from devolucaoitem"), 0);
}

// Under the return list, the current row field by field; it follows the row chosen and the
// quantity typed.
TEST_F(DevolucaoTest, TheCurrentReturnRowIsShownUnderTheList)
{
    test::PromptScope prompt;
    auto itens = TfrmControleDevolucaoDevolucaoItens::Cria(nullptr, 7, 1);
    ASSERT_NE(itens, nullptr);
    // Joins the five fields so that one comparison covers the whole panel. With no row chosen only
    // the four separators remain.
    const auto painel = [&] {
        return QStringList{itens->edItemAtual->text(), itens->edQtdeVendaAtual->text(), itens->edValorUnitAtual->text(),
                           itens->edValorDevAtual->text(), itens->edQtdeDevAtual->text()}
            .join(QLatin1Char('|'));
    };
    EXPECT_EQ(painel(), "||||");
    QStringList legendas;
    // A caption is found through its buddy, which ties the label to the right field. Looping over
    // the fields first keeps the expected order independent of the order in which the labels were
    // created.
    for (QLineEdit* e : {itens->edItemAtual, itens->edQtdeVendaAtual, itens->edValorUnitAtual, itens->edValorDevAtual,
                         itens->edQtdeDevAtual})
        for (QLabel* l : itens->findChildren<QLabel*>())
            if (l->buddy() == e)
                legendas << l->text();
    EXPECT_EQ(legendas, (QStringList{"Item", "Qtde. Venda", "Valor Unit. ", "Valor Dev. ", "Qtde. Dev."}));

    itens->Selecionar();
    itens->grItens->setCurrentIndex(itens->dsItens->index(1, 0));
    itens->Selecionar();
    // Adding the second item leaves the first one current. Its 10,00 is again the sale's amount,
    // not 3 x 3,33.
    EXPECT_EQ(painel(), "1|3,000|3,33|10,00|3,000");
    // Moving to the second row makes the panel show the cheese, and the quantity typed next
    // changes both its value and its returned quantity.
    itens->grDevolucao->setCurrentCell(1, 1);
    EXPECT_EQ(painel(), "2|1,500|20,00|30,00|1,500");
    itens->grDevolucao->item(1, 2)->setText(QStringLiteral("0,5"));
    EXPECT_EQ(painel(), "2|1,500|20,00|10,00|0,500");
    // Removes the current row, the second, and the panel falls back to the remaining item.
    itens->Remover();
    EXPECT_EQ(painel().section(QLatin1Char('|'), 0, 0), "1");
}

// Another terminal returned part of the item while the dialog was open: the refusal says so
// and reloads the dialog's list, the line keeping what is left of the item, so the
// confirmation it asks for goes through instead of being refused again on the old figures.
TEST_F(DevolucaoTest, ARefusedReturnReloadsItsListForTheNextConfirmation)
{
    test::PromptScope prompt;
    test::ModalScope modais;
    auto itens = TfrmControleDevolucaoDevolucaoItens::Cria(nullptr, 7, 1);
    ASSERT_NE(itens, nullptr);
    itens->grItens->setCurrentIndex(itens->dsItens->index(1, 0));  // 1,5 kg of cheese, 30,00
    itens->Selecionar();
    ASSERT_EQ(itens->grDevolucao->rowCount(), 1);
    EXPECT_EQ(itens->lbTotal->text(), "Total Devolução: 30,00");
    // 1 kg given back on another terminal meanwhile
    execSql(QStringLiteral("insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, data, quantidade, "
                           "  id_usuario, id_caixa, valor, credito_cliente) "
                           "values (1, 1, 2, localtimestamp, 1, 7, 1, 20, true)"));
    // Used for both attempts, because each confirmation opens a new closing dialog in which the
    // customer is entered again.
    const auto aoCliente = [](TfrmControleDevolucaoFechamento& f) {
        f.edCliente->setText(QStringLiteral("7"));
        f.ClienteExit();
        f.Confirma();
    };
    // Queued before Confirma, which does not return until the closing dialog has been answered.
    modais.answerAs<TfrmControleDevolucaoFechamento>(aoCliente);
    itens->Confirma();
    ASSERT_EQ(prompt->texts().size(), 1);
    // Tag 0 marks the return as not done, so the same dialog can be confirmed again.
    EXPECT_EQ(itens->Tag(), 0);
    // The row counted is the other terminal's, inserted above.
    EXPECT_EQ(inteiro("select count(*) from devolucaoitem"), 1) << "nothing of this return written";
    // the list as the sale now stands: the half kilo that is left
    ASSERT_EQ(itens->grDevolucao->rowCount(), 1);
    // 1.5 kg sold less 1 kg returned leaves 0.5 kg at 20.00.
    EXPECT_EQ(itens->lbTotal->text(), "Total Devolução: 10,00");

    prompt->clear();
    modais.answerAs<TfrmControleDevolucaoFechamento>(aoCliente);
    itens->Confirma();
    EXPECT_EQ(prompt->texts(), QStringList{"Devolução efetuada com sucesso!"});
    EXPECT_EQ(itens->Tag(), 1);
    // 1 kg from the other terminal and 0.5 kg from here add up to exactly what was sold.
    EXPECT_EQ(numero("select sum(quantidade) from devolucaoitem where id_vendaitem = 2"), 1.5);
}

TEST_F(DevolucaoTest, CashRefundNeedsAnOpenCashSession)
{
    test::PromptScope prompt;
    // Built directly with a value of 25 and no customer, to test the closing choice without a sale
    // behind it. Store credit is selected at first.
    TfrmControleDevolucaoFechamento f(nullptr, 25, 0);
    EXPECT_TRUE(f.rbCredito->isChecked());
    EXPECT_TRUE(f.edCliente->isEnabled());
    f.rbCaixa->setChecked(true);
    // A cash refund needs no customer, so the field is locked once cash is chosen.
    EXPECT_FALSE(f.edCliente->isEnabled());
    // Without an open session there is no drawer to pay from, so Confirma leaves Tag at 0. With
    // the session back, the same dialog accepts the confirmation.
    RecProj.iIDCaixa = 0;
    f.Confirma();
    EXPECT_EQ(f.Tag(), 0);
    RecProj.iIDCaixa = 1;
    f.mmObservacao->setPlainText(QStringLiteral("  troca de tamanho "));
    f.Confirma();
    EXPECT_EQ(f.Tag(), 1);
    EXPECT_FALSE(f.credito());
    EXPECT_EQ(f.observacao(), "troca de tamanho");
}

}  // namespace
}  // namespace qvx::devolucoes
