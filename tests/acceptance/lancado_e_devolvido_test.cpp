// What a return or a cancellation gives back is what was posted, and a figure a dialog read
// is checked again when it is spent: each chain runs the program's own routines on a real
// database from two connections (this terminal and another one) and is one row of one
// table, with the figures before and after (stock, each session's drawer by fn_saldo_caixa,
// the lines of both sessions, each customer's balance, open receivables, session 1's stored
// total) and what the terminal was told. The figures expected are the plain bookkeeping of
// each chain, worked out in its comment; in every row each customer's balance is also the
// sum of their movements, and what they owe is an open receivable.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/contas_receber.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "sales/caixa/movimentos_forma.h"
#include "sales/caixa/sessao_caixa.h"
#include "sales/devolucoes/devolucao.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/parcelas_fiado.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/conta_cliente.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/outro_terminal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using devolucoes::Devolucao;
using devolucoes::DevolucaoRecusada;
using devolucoes::EfetuaDevolucao;
using devolucoes::ItensVendaDevolucao;
using devolucoes::ListaDevolucao;
using test::execSql;
using test::texto;

// These ids are written out again as literals in the SQL of base(), figuras() and several chains,
// so a change here has to be made there too. kDevolucao is the row of formapgto with b_devolucao
// set, and kFiado the one with b_fiado set.
constexpr int kDinheiro = 1, kFiado = 2, kDevolucao = 6;
constexpr int kMaria = 7, kJoao = 8;
const QString kJustificativa = QStringLiteral("Cliente desistiu da compra");

// A closed sale as its closing leaves it: items of material 1 out of stock, the sale's
// couvert, service fee and delivery fee kept on it, one payment line in `caixa`.
struct VendaLancada {
    // Goes into both ven_001 and ven_029, and the messages the chains expect name the sale by it.
    int id = 1;
    QString tipo = QStringLiteral("P");
    QList<QPair<double, double>> itens;  // quantity, unit price
    // Stands on its own and is not computed from itens: whoever fills the struct has to set it.
    // vendaFechada books a difference from what was charged as discount or surcharge, so leaving
    // it at 0 turns the whole sale into a discount.
    double recebido = 0;
    int forma = kDinheiro;
    // 0 is stored as null in cli_001. A kFiado sale needs a real customer, because the receivable
    // and the account movement are both written for this id.
    int cliente = kMaria;  // 0: none
    int caixa = 1;
    double couvert = 0;
    double taxaServico = 0;
    // Only the fact that a delivery fee exists gets a column of its own (b_taxa_entrega); the
    // amount reaches the database solely as part of the sale's surcharge.
    double taxaEntrega = 0;
};

class LancadoEDevolvido : public ::testing::Test {
protected:
    // Gives the test its two database connections, both with the same settings, and stops the
    // program's clock at 10:00 on the day the closed sales are dated (09:00). The localtimestamp
    // in the SQL is still evaluated by the database.
    void SetUp() override
    {
        test::testConnection();
        outro_.open(test::testDatabaseSettings());
        environment::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
    }
    // The clock is process-wide state, so leaving it fixed would carry over into whatever test
    // runs next.
    void TearDown() override { environment::resetClock(); }

    // Two customers (MARIA with a 500.00 limit), cash, store-credit and refund forms (the
    // refund form grouped apart from cash, as the shop's own is), session 1 open with no
    // line and session 2 of the other terminal open with 100.00.
    static void base()
    {
        // The inserts below use fixed ids and, apart from the user, have no conflict clause. They
        // therefore depend on this call having cleared what the previous table row left, since
        // base() runs once per row.
        test::empresasLimpas();
        // Global session state that gravaFiado() and devolve() read at the moment they are called.
        // A chain that works as another session gets it through noOutroTerminal(), not by passing
        // a session to those helpers.
        RecProj.iIDCaixa = 1;
        RecProj.iUsuario = 7;
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002, usu_003) values (7, 'CAIXA', 'caixa') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual, limite_credito, b_limite_fiado) "
            "  values (7, 1, 'MARIA SILVA', 'MARIA', 0, 500, true), (8, 1, 'JOÃO SOUZA', 'JOÃO', 0, 0, false);"
            "insert into materiais (mat_001, emp_001, mat_003, id_setor) values (1, 1, 'CAMISETA', 1);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) values "
            "  (1, 1, 'DINHEIRO', 1, false, false), (2, 1, 'FIADO', 5, true, false), "
            "  (6, 1, 'DEVOLUÇÃO', 5, false, true);"
            "insert into caixa (id_caixa, id_empresa, id_situacao, terminal, id_usuario, valor_inicial) values "
            "  (1, 1, 4, 'CAIXA01', 7, 0), (2, 1, 4, 'CAIXA02', 7, 100);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao, classificacao) "
            "  values (2, 1, 1, 'E', 100, 'Abertura', 'S');"));
    }

    // Writes the finished sale straight into the tables instead of running a closing: the sale,
    // its cash line, then each item with its stock movement, and for store credit the receivable
    // and the customer's debit. Stock and customer movements go through the program's own
    // routines, so the balances derived from them follow.
    static void vendaFechada(const VendaLancada& v)
    {
        double itens = 0;
        for (const auto& [quantidade, preco] : v.itens)
            itens += quantidade * preco;
        // What the sale should have cost. With items 20 + 30, couvert 20 and service 5 this is 75;
        // received 75 gives discount 0 and surcharge 25. Had 70 been received, the discount would
        // be 5 and the surcharge still 25.
        const double cobrado = itens + v.couvert + v.taxaServico + v.taxaEntrega;
        // One set of parameters serves the sale, its cash line and the receivable; each statement
        // binds just the names it mentions.
        const db::Params p{{QStringLiteral("id"), v.id},
                           {QStringLiteral("tipo"), v.tipo},
                           {QStringLiteral("cliente"), v.cliente > 0 ? QVariant(v.cliente) : QVariant()},
                           {QStringLiteral("recebido"), v.recebido},
                           {QStringLiteral("desconto"), std::max(0.0, cobrado - v.recebido)},
                           {QStringLiteral("acrescimo"),
                            v.couvert + v.taxaServico + v.taxaEntrega + std::max(0.0, v.recebido - cobrado)},
                           {QStringLiteral("servico"), v.taxaServico},
                           {QStringLiteral("couvert"), v.couvert > 0 ? QVariant(v.couvert) : QVariant()},
                           {QStringLiteral("entrega"), v.taxaEntrega > 0},
                           {QStringLiteral("forma"), v.forma},
                           {QStringLiteral("caixa"), v.caixa}};
        test::testConnection().exec(
            QStringLiteral("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, ven_009, ven_007, "
                           "  ven_008, ven_031, valor_couvert_m, b_taxa_entrega, ven_004) "
                           "values (:id, 1, :id, :tipo, 1, :cliente, :recebido, :desconto, :acrescimo, :servico, "
                           "  :couvert, :entrega, '2026-12-16 09:00')"),
            p);
        // Written for store-credit sales as well. Such a line is counted among the session's lines
        // but adds nothing to fn_saldo_caixa, which is why the store-credit chain starts with
        // three lines and only the 21.15 supply in the drawer.
        test::testConnection().exec(QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, "
                                                   "  valor, id_formapgto, id_venda, classificacao) "
                                                   "values (:caixa, 1, fn_proximo_item_caixa(1, :caixa), 'E', "
                                                   "  :recebido, :forma, :id, 'V')"),
                                    p);
        // Item numbers start at 1 while list positions start at 0, so the item at position 0 is
        // the "item 1" of the refusal messages.
        for (int i = 0; i < v.itens.size(); ++i) {
            test::testConnection().exec(
                QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "  sit_001) values (1, :id, :item, 1, :quantidade, :preco, :total, 4)"),
                {{QStringLiteral("id"), v.id},
                 {QStringLiteral("item"), i + 1},
                 {QStringLiteral("quantidade"), v.itens[i].first},
                 {QStringLiteral("preco"), v.itens[i].second},
                 {QStringLiteral("total"), v.itens[i].first * v.itens[i].second}});
            // No stock is ever entered by base(), so selling two shirts leaves -2. That is the
            // first figure of most rows, and a complete return or a cancellation brings it back to
            // 0.
            MovimentoProduto saida;
            saida.id_produto = 1;
            saida.quantidade = v.itens[i].first;
            saida.tipo_mov = QStringLiteral("S");
            saida.id_venda = v.id;
            saida.id_vendaitem = i + 1;
            saida.id_setor_movimento = 1;
            InserirMovimentoProduto(saida);
        }
        // The receivable and the debit must carry the same amount, or contasDivergentes() reports
        // the customer: a sale of 42.30 gives a balance of -42.30 against 42.30 open, which sums
        // to 0.
        if (v.forma == kFiado) {
            test::testConnection().exec(
                QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_venda, valor_nota, valor, "
                               "  valor_pago, data_vencimento, id_situacao, documento) "
                               "values (1, localtimestamp, :cliente, :id, :recebido, :recebido, 0, '2027-01-16', 4, "
                               "  '1/1')"),
                p);
            movimento(v.cliente, v.recebido, QStringLiteral("S"), v.id);
        }
    }

    // Type 'E' raises the customer's balance and 'S' lowers it, with `valor` positive in both
    // cases. A `venda` of 0 stands for a movement that belongs to no sale.
    static void movimento(int cliente, double valor, const QString& tipo, int venda = 0)
    {
        MovimentoContaCliente m;
        m.id_empresa = 1;
        m.id_cliente = cliente;
        m.id_usuario = 7;
        m.valor = valor;
        m.tipo_movimento = tipo;
        m.id_venda = venda;
        InserirMovimentoContaCliente(m);
    }

    // A sale still being closed: one shirt at `preco`.
    static void vendaAberta(int id, double preco)
    {
        // No stock movement and no cash line are written here. The rows that close such a sale
        // expect stock to stay at 0 and one more line in the session, the one the closing itself
        // adds.
        const db::Params p{{QStringLiteral("id"), id}, {QStringLiteral("preco"), preco}};
        test::testConnection().exec(QStringLiteral("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, "
                                                   "  ven_004) values (:id, 1, :id, 'P', 0, localtimestamp)"),
                                    p);
        test::testConnection().exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, "
                                                   "  ite_003, ite_005, sit_001) values (1, :id, 1, 1, 1, :preco, :preco, 4)"),
                                    p);
    }

    // The recording of a store-credit closing of MARIA for the whole sale, with the plan the
    // dialog made: the balance row, or one instalment.
    static void gravaFiado(int venda, double valor, bool doSaldo)
    {
        // `valor` is used as the sale's total, the single payment line and the store-credit
        // amount, so it has to equal the price given to vendaAberta(). The session is whichever
        // one is current in RecProj when the call runs, which is how the same helper works on
        // either terminal.
        fechamento::DadosFechamento d;
        d.id_venda = venda;
        d.nro_venda = venda;
        d.id_caixa = RecProj.iIDCaixa;
        d.valor_venda = valor;
        d.linhas[0] = {kFiado, valor, false, true};
        d.id_cliente = kMaria;
        d.valor_fiado = valor;
        // The two plans differ in document, due date and the last flag. The balance row carries
        // the fixed document and the day of the test; the instalment is numbered from the sale, so
        // sale 10 gives "10/1", due a month later.
        d.parcelasFiado = {doSaldo ? fechamento::ParcelaFiado{fechamento::kDocumentoSaldoCliente, QDate(2026, 12, 16),
                                                              valor, true}
                                   : fechamento::ParcelaFiado{QStringLiteral("%1/1").arg(venda), QDate(2027, 1, 16),
                                                              valor, false}};
        fechamento::GravaFechamento(d);
    }

    // The items dialog's list of the sale: `quantidade` of the item of row `linha`.
    static ListaDevolucao lista(int venda, double quantidade, int linha = 0)
    {
        ListaDevolucao l;
        // `linha` is a position among the sale's items, whereas the new list holds just the one
        // selected row. The quantity is therefore set at position 0 whatever `linha` is. An item
        // returned in full must keep its position among the sale's items, since chains select
        // positions 0 and 1 after such a return.
        l.seleciona(ItensVendaDevolucao(1, venda), linha);
        l.setQuantidade(0, quantidade);
        return l;
    }
    // With a customer in `creditado` the refund becomes credit on that account and no cash line is
    // written; with 0 it is paid in cash from the current session. The amount returned is the one
    // recorded, and a refusal comes out as an exception, so chains that expect one wrap the call
    // in recusa().
    static double devolve(int venda, const ListaDevolucao& l, int creditado = 0)
    {
        Devolucao d;
        d.id_empresa = 1;
        d.id_venda = venda;
        d.id_usuario = 7;
        d.id_caixa = RecProj.iIDCaixa;
        d.credito_cliente = creditado > 0;
        d.id_cliente = creditado;
        d.id_formapgto_devolucao = kDevolucao;
        d.linhas = l.linhas();
        return EfetuaDevolucao(d);
    }
    // Two decimals with the Brazilian comma: 21.15 becomes "21,15". The figures of figuras() keep
    // the database's point instead.
    static QString valor(double v) { return br::formatFloat(QStringLiteral("0.00"), v); }
    // A refused cancellation comes back as false, not as an exception, so its reason has to be
    // read from the prompt, as the closed-session chain does.
    static QString cancela(int venda)
    {
        return CancelaVenda(venda, 7, kJustificativa, true, true, true) ? QStringLiteral("cancelada")
                                                                       : QStringLiteral("não cancelada");
    }

    // `f` run by the other terminal, on its own connection, its session being `caixa`.
    template <typename F>
    auto noOutroTerminal(F&& f, int caixa = 1)
    {
        // Not static, unlike the other helpers, because it needs the fixture's second connection.
        // It hands back whatever `f` returns. The default session 1 makes both terminals share one
        // drawer; pass 2 to have the refund come out of the other one.
        return test::NoOutroTerminal(outro_, caixa, std::forward<F>(f));
    }

    // stock | drawer 1 | drawer 2 | lines of both sessions | MARIA | JOÃO | open receivables |
    // session 1's stored total ("-" while open)
    static QString figuras()
    {
        // concat_ws drops null arguments, which would shift every later figure one column to the
        // left; the coalesce calls keep the columns in place. The casts fix the text form, so
        // stock prints as -2 and money as 42.30, because the rows are compared as strings.
        return texto(QStringLiteral(
            "select concat_ws('|', "
            "  coalesce((select sum(quantidade)::float8 from setor_estoque_material where id_material = 1), 0), "
            "  fn_saldo_caixa(1, 1)::numeric(15, 2), fn_saldo_caixa(2, 1)::numeric(15, 2), "
            "  (select count(*) from caixaitem), "
            "  (select saldo_atual from clientes where cli_001 = 7), (select saldo_atual from clientes where cli_001 = 8), "
            "  (select coalesce(sum(valor - coalesce(valor_pago, 0)), 0.00) from creceber where id_situacao = 4), "
            "  (select coalesce(valor_total::text, '-') from caixa where id_caixa = 1))"));
    }

    // The customers whose balance is not the sum of their movements, or who owe more than
    // their open receivables collect; empty when there is none.
    static QString contasDivergentes()
    {
        // Two independent conditions. The stored balance must equal entries minus exits, and
        // balance plus open receivables must not fall below zero: -400.00 with 400.00 open passes,
        // -400.00 with 300.00 open is listed. The second test is one-sided, so a receivable larger
        // than the debt is not reported.
        return texto(QStringLiteral(
            "select coalesce(string_agg(c.cli_002 || ' ' || c.saldo_atual, ', ' order by c.cli_001), '') "
            "from clientes c "
            "where c.emp_001 = 1 and (c.saldo_atual <> (select coalesce(sum(case when m.tipo_movimento = 'E' "
            "    then m.valor else -m.valor end), 0) from movimentocontacliente m "
            "    where m.id_cliente = c.cli_001 and m.id_empresa = c.emp_001) "
            "  or c.saldo_atual + (select coalesce(sum(r.valor - coalesce(r.valor_pago, 0)), 0) from creceber r "
            "    where r.id_cliente = c.cli_001 and r.id_empresa = c.emp_001 and r.id_situacao = 4) < 0)"));
    }

    // Routines that take a connection as an argument must be given this one explicitly when they
    // run as the other terminal, as closing the session and registering the NFC-e attempt do.
    db::Connection outro_;
};

// `antes` is compared with the figures taken after `prepara`, not with the bare state of base().
// `mensagem` is the text `faz` returns, so each chain decides what it reports. The closures
// capture the test's local helpers by reference and must not outlive the test body.
struct Cadeia {
    std::string caso;
    std::function<void()> prepara;                     // the state before
    std::function<QString(test::PromptScope&)> faz;  // the chain; what the terminals were told
    QString antes, depois, mensagem;
};

TEST_F(LancadoEDevolvido, EachChainAsARowOfOneTable)
{
    // Runs a step and turns its refusal into text that the row can compare. The specific types
    // come before std::exception because the first matching handler wins, and a general one placed
    // earlier could hide their own message.
    const auto recusa = [](const std::function<void()>& f) -> QString {
        try {
            f();
        } catch (const DevolucaoRecusada& e) {
            return e.mensagem();
        } catch (const backoffice::ErroContas& e) {
            return e.mensagem();
        } catch (const DinheiroInsuficiente& e) {
            // Reports the available amount carried by the exception instead of its message, so the
            // row checks the figure the refusal was based on.
            return QStringLiteral("sem dinheiro: ") + br::money(e.disponivel());
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        // A step that should have been refused but went through shows up as this word in the
        // message column, rather than passing unnoticed.
        return QStringLiteral("aceito");
    };
    // Defaults to 2 x 21.15 = 42.30, received in full, so the sale has neither discount nor
    // surcharge and one shirt returned is worth exactly half.
    const auto camisetas = [](int cliente, int forma = kDinheiro, int quantidade = 2, double preco = 21.15) {
        VendaLancada v;
        v.itens = {{double(quantidade), preco}};
        v.recebido = quantidade * preco;
        v.cliente = cliente;
        v.forma = forma;
        return v;
    };
    // Leaves `recebido` at 0. Callers add their own charges first and then set it to the full
    // amount, 75 for the table sale and 60 for the delivery.
    const auto duasPecas = [](const QString& tipo) {
        VendaLancada v;
        v.tipo = tipo;
        v.itens = {{1, 20}, {1, 30}};
        return v;
    };
    const QString devolvidaNaEmissao = QStringLiteral(
        "A NFC-e da venda 1 está sendo emitida; nada foi devolvido. Tente novamente quando a emissão terminar.");

    // Each row starts from a fresh base(), so rows do not depend on their order. The line count
    // starts at 1, the supply of session 2, which is why a row with one closed sale begins at 2.
    const std::vector<Cadeia> cadeias = {
        // 42.30 in; the cancellation pays 42.30 back and takes JOÃO's 21.15 credit back
        {"crédito da devolução a JOÃO de uma venda de MARIA, cancelada no outro terminal",
         [&] { vendaFechada(camisetas(kMaria)); },
         [&](test::PromptScope&) {
             // Crediting the return leaves the drawer at 42.30 and adds no line. The cancellation
             // then adds the only new one, 2 + 1 = 3, and restores just the shirt still out: -2 +
             // 1 + 1 = 0.
             const QString credito = valor(devolve(1, lista(1, 1), kJoao));
             return credito + QLatin1Char(' ') + noOutroTerminal([&] { return cancela(1); });
         },
         "-2|42.30|100.00|2|0.00|0.00|0.00|-", "0|0.00|100.00|3|0.00|0.00|0.00|-", "21,15 cancelada"},
        {"crédito da devolução a JOÃO de uma venda sem cliente, cancelada no outro terminal",
         [&] { vendaFechada(camisetas(0)); },
         [&](test::PromptScope&) {
             // The sale names no customer here, so JOÃO's return to 0.00 cannot be worked out from
             // the sale's own customer.
             const QString credito = valor(devolve(1, lista(1, 1), kJoao));
             return credito + QLatin1Char(' ') + noOutroTerminal([&] { return cancela(1); });
         },
         "-2|42.30|100.00|2|0.00|0.00|0.00|-", "0|0.00|100.00|3|0.00|0.00|0.00|-", "21,15 cancelada"},
        // items 20 + 30, service fee 5.00 (10 %), couvert 2 x 10.00: 75.00. The 20.00 item
        // received 20 + 2 of the fee; the last item 30 + 3 and the couvert with it
        {"mesa com couvert e taxa: o item de 20,00, depois o resto no outro terminal",
         [&] {
             VendaLancada v = duasPecas(QStringLiteral("M"));
             v.couvert = 20;
             v.taxaServico = 5;
             v.recebido = 75;
             vendaFechada(v);
         },
         [&](test::PromptScope&) {
             const QString primeira = valor(devolve(1, lista(1, 1, 0)));
             // The list is built inside the closure, after the first return is recorded, so it
             // sees that these are the last goods and includes the couvert: 33 + 20 = 53. Built
             // beforehand, it would not know that.
             return primeira + QLatin1Char(' ') + noOutroTerminal([&] { return valor(devolve(1, lista(1, 1, 1))); });
         },
         "-2|75.00|100.00|2|0.00|0.00|0.00|-", "0|0.00|100.00|4|0.00|0.00|0.00|-", "22,00 53,00"},
        // items 20 + 30 and a 10.00 delivery fee: the 20.00 item gives back 20.00
        {"entrega com taxa: o item de 20,00 listado aqui, devolvido no outro terminal",
         [&] {
             VendaLancada v = duasPecas(QStringLiteral("D"));
             v.taxaEntrega = 10;
             v.recebido = 60;
             vendaFechada(v);
         },
         [&](test::PromptScope&) {
             // Built before control passes to the other terminal, so the figures read here are
             // spent there. The fee stays with the shop while the 30.00 item is out: 60 - 20 = 40
             // in the drawer.
             const ListaDevolucao l = lista(1, 1, 0);
             return noOutroTerminal([&] { return valor(devolve(1, l)); });
         },
         "-2|60.00|100.00|2|0.00|0.00|0.00|-", "-1|40.00|100.00|3|0.00|0.00|0.00|-", "20,00"},
        // MARIA's 50.00 of credit planned as "Saldo do cliente" on both tills: spent once
        {"saldo do cliente planejado em dois caixas",
         [&] {
             movimento(kMaria, 50, QStringLiteral("E"));
             vendaAberta(10, 50);
             vendaAberta(11, 50);
         },
         [&](test::PromptScope&) {
             gravaFiado(10, 50, true);
             // Refused although the 500.00 limit would cover 50.00, because this plan draws on
             // credit that the first closing has already used. The refusal is caught inside the
             // closure, on the terminal where it happens, and sale 11 adds no cash line.
             return noOutroTerminal([&] { return recusa([&] { gravaFiado(11, 50, true); }); });
         },
         "0|0.00|100.00|1|50.00|0.00|0.00|-", "0|0.00|100.00|2|0.00|0.00|0.00|-",
         MensagemSaldoFiadoInsuficiente(QStringLiteral("MARIA SILVA"), 0, 500)},
        // the debit's dialog saw 0.00 of 500.00; a 400.00 store-credit closing came first
        {"débito manual depois de um fechamento fiado no outro caixa",
         [&] { vendaAberta(10, 400); },
         [&](test::PromptScope&) {
             double saldo = 0, limite = 0;
             // Fills `saldo` and `limite` with 0.00 and 500.00, the figures the dialog would show;
             // 300 fits, so it answers true.
             const bool viu = VerificaSaldoFiado(saldo, limite, kMaria, 1, 300);
             noOutroTerminal([&] { gravaFiado(10, 400, false); });
             MovimentoContaCliente debito;
             debito.id_empresa = 1;
             debito.id_cliente = kMaria;
             debito.id_usuario = 7;
             debito.valor = 300;
             debito.tipo_movimento = QStringLiteral("S");
             debito.observacao = QStringLiteral("Ajuste");
             debito.lancamento_manual = true;
             // `saldo` and `limite` go in as the figures seen and come back as the current ones:
             // -400.00 and 500.00. Only 100.00 is left of the limit, so the 300.00 debit is not
             // written. The call stands in its own statement so that the message below reads the
             // updated values.
             const bool gravou = InserirDebitoContaClienteConferido(debito, saldo, limite);
             return QStringLiteral("%1 %2 %3 %4")
                 .arg(viu ? QStringLiteral("visto") : QStringLiteral("recusado no diálogo"),
                      gravou ? QStringLiteral("gravado") : QStringLiteral("recusado"), br::money(saldo),
                      br::money(limite));
         },
         "0|0.00|100.00|1|0.00|0.00|0.00|-", "0|0.00|100.00|2|-400.00|0.00|400.00|-",
         QStringLiteral("visto recusado %1 %2").arg(br::money(-400), br::money(500))},
        // the drawer paid MARIA 21.15 of a sale it never took money for (all it held: a supply
        // of exactly that, as a refund is paid only from cash the drawer holds): she owes it
        {"fiado, devolução em dinheiro, cancelamento no outro terminal",
         [&] {
             // Written before the sale because it takes item number 1 literally; the sale's line
             // then gets the next number from fn_proximo_item_caixa.
             execSql(QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, "
                                    "  id_formapgto, observacao, classificacao) "
                                    "values (1, 1, 1, 'E', 21.15, 1, 'Suprimento', 'S')"));
             vendaFechada(camisetas(kMaria, kFiado));
         },
         [&](test::PromptScope&) {
             // The refund empties the drawer, 21.15 - 21.15 = 0. The cancellation lifts the 42.30
             // debt but leaves the cash already handed over: -42.30 + 42.30 - 21.15 = -21.15, with
             // a receivable of the same amount. Refund and cancellation add one line each, 3 + 2 =
             // 5.
             const QString devolvido = valor(devolve(1, lista(1, 1)));
             return devolvido + QLatin1Char(' ') + noOutroTerminal([&] { return cancela(1); });
         },
         "-2|21.15|100.00|3|-42.30|0.00|42.30|-", "0|0.00|100.00|5|-21.15|0.00|21.15|-", "21,15 cancelada"},
        {"1,004 de uma unidade de 1.000,00",
         [&] { vendaFechada(camisetas(kMaria, kDinheiro, 1, 1000)); },
         [&](test::PromptScope&) { return recusa([&] { devolve(1, lista(1, 1.004)); }); },
         "-1|1000.00|100.00|2|0.00|0.00|0.00|-", "-1|1000.00|100.00|2|0.00|0.00|0.00|-",
         QStringLiteral("Não é possível fazer a devolução do item 1 pois a quantidade informada (1,004) é maior que a "
                        "disponível para devolução (1,000)")},
        {"0,004 depois da devolução inteira no outro terminal",
         [&] { vendaFechada(camisetas(kMaria, kDinheiro, 2, 50)); },
         [&](test::PromptScope&) {
             const QString inteira = noOutroTerminal([&] { return valor(devolve(1, lista(1, 2))); });
             // Nothing is left to return, 2 - 2 = 0,000. The excess shows only in the third
             // decimal: at two, 0,004 would read as 0,00 and slip past, yet at 50.00 a unit it is
             // worth 0.20.
             return inteira + QStringLiteral(" / ") + recusa([&] { devolve(1, lista(1, 0.004)); });
         },
         "-2|100.00|100.00|2|0.00|0.00|0.00|-", "0|0.00|100.00|3|0.00|0.00|0.00|-",
         QStringLiteral("100,00 / Não é possível fazer a devolução do item 1 pois a quantidade informada (0,004) é "
                        "maior que a disponível para devolução (0,000)")},
        // nothing of the cancellation is written: the sale, its stock and its cash stay
        {"cancelamento com o caixa fechado no outro terminal",
         [&] { vendaFechada(camisetas(kMaria)); },
         [&](test::PromptScope& prompt) {
             // The other terminal closes session 1 while RecProj on this one still points to it.
             // Closing stores the session's total, which is why the last figure goes from "-" to
             // 42.30.
             const bool fechou =
                 noOutroTerminal([&] { return caixa::FechaSessaoCaixa(outro_, {1, 1, 7, 0, {}, {}}); });
             // Kept apart from the expression below because the order in which arguments are
             // evaluated is not fixed: the cancellation must have shown its message before the
             // prompt's texts are read.
             const QString resultado = cancela(1);
             return QStringLiteral("%1 %2 / %3 / venda %4")
                 .arg(fechou ? QStringLiteral("fechado") : QStringLiteral("aberto"), resultado,
                      prompt->texts().join(QLatin1Char(',')),
                      texto(QStringLiteral("select sit_001 from venda where ven_001 = 1")));
         },
         "-2|42.30|100.00|2|0.00|0.00|0.00|-", "-2|42.30|100.00|2|0.00|0.00|0.00|42.30",
         QStringLiteral("fechado não cancelada / O caixa 1 foi fechado em outro terminal; a venda 1 não foi cancelada. "
                        "/ venda 1")},
        // drawer 1 took 42.30 and keeps it; drawer 2 paid 21.15 at the return and 21.15 more
        // at the cancellation: 100 - 21.15 - 42.30 + 21.15 = 57.70
        {"venda do caixa 1 devolvida e cancelada no terminal do caixa 2",
         [&] { vendaFechada(camisetas(kMaria)); },
         [&](test::PromptScope&) {
             return noOutroTerminal(
                 [&] {
                     // Both steps run as session 2, so drawer 1 keeps its 42.30. The return writes
                     // one line and the cancellation two, the full refund and the reversal of the
                     // 21.15 already paid: 2 + 1 + 2 = 5.
                     const QString devolvido = valor(devolve(1, lista(1, 1)));
                     return devolvido + QLatin1Char(' ') + cancela(1);
                 },
                 2);
         },
         "-2|42.30|100.00|2|0.00|0.00|0.00|-", "0|42.30|57.70|5|0.00|0.00|0.00|-", "21,15 cancelada"},
        {"devolução enquanto o outro terminal emite a NFC-e da venda",
         [&] { vendaFechada(camisetas(kMaria, kDinheiro, 2, 2.50)); },
         [&](test::PromptScope&) {
             noOutroTerminal([&] {
                 // Registers the attempt and stops there, leaving the issuing unfinished when the
                 // return is tried. The callback receives the number assigned to the document and
                 // builds the key from it, padded to four digits, so 7 becomes 0007.
                 return issuing::RegistraTentativa(outro_, 1, 1, 1, false, [](int numero) {
                     return issuing::DocumentoNumerado{QStringLiteral("352612112223330001816500100000%1").arg(numero, 4,
                                                                                                             10,
                                                                                                             QLatin1Char('0')),
                                                       QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
                 });
             });
             return recusa([&] { devolve(1, lista(1, 1)); });
         },
         "-2|5.00|100.00|2|0.00|0.00|0.00|-", "-2|5.00|100.00|2|0.00|0.00|0.00|-", devolvidaNaEmissao},
        {"NFC-e da venda depois de uma devolução no outro terminal",
         [&] { vendaFechada(camisetas(kMaria, kDinheiro, 2, 2.50)); },
         [&](test::PromptScope&) {
             // The reverse order of the previous chain: here the return is already recorded when
             // this terminal tries to register the attempt.
             const QString devolvido = noOutroTerminal([&] { return valor(devolve(1, lista(1, 1))); });
             const QString emissao = recusa([&] {
                 issuing::RegistraTentativa(test::testConnection(), 1, 1, 1, false, [](int) {
                     return issuing::DocumentoNumerado{QStringLiteral("35261211222333000181650010000000011000000011"),
                                                       QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
                 });
             });
             // The count shows that the refused registration left no attempt row behind.
             return devolvido + QStringLiteral(" / ") + emissao + QStringLiteral(" / tentativas ") +
                    texto(QStringLiteral("select count(*) from nfce_emissao"));
         },
         "-2|5.00|100.00|2|0.00|0.00|0.00|-", "-1|2.50|100.00|3|0.00|0.00|0.00|-",
         QStringLiteral("2,50 / Esta venda teve itens devolvidos: a NFC-e sairia com as quantidades vendidas antes da "
                        "devolução e não é emitida. / tentativas 0")},
        // 42.30 in, 21.15 refunded in cash: 21.15 in the drawer, whatever the form's group
        {"devolução em dinheiro, depois retirada e conta a pagar do saldo antigo",
         [&] {
             // The sale puts 42.30 in the drawer and the bill below is for the same amount, so
             // both later payments would fit the balance from before the return and neither fits
             // the 21.15 left after it.
             vendaFechada(camisetas(kMaria));
             execSql(QStringLiteral(
                 "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia) values (1, 1, 'DISTRIBUIDORA SUL');"
                 "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"
                 "insert into cpagar (id_cpagar, id_empresa, id_fornecedor, data, id_conta, valor, id_situacao, "
                 "  data_vencimento) values (1, 1, 1, localtimestamp, 1, 42.30, 4, '2026-12-20')"));
         },
         [&](test::PromptScope&) {
             const QString devolvido = valor(devolve(1, lista(1, 1)));
             // Tries to take out the old balance from the same session on the other terminal. The
             // refusal is caught inside the closure and only its available amount comes back.
             const QString retirada = noOutroTerminal([&] {
                 return recusa([&] {
                     CaixaItem linha;
                     linha.id_caixa = 1;
                     linha.id_formapgto = kDinheiro;
                     linha.valor = 42.30;
                     linha.tipo_mov = QStringLiteral("S");
                     linha.classificacao_mov = classificacao_caixa::kRetirada;
                     InserirSaidaDinheiroCaixa(linha);
                 });
             });
             // The same 42.30 paid to the supplier out of the cash box. Neither this nor the
             // withdrawal writes a line, so the session count rises just by the refund, from 2 to
             // 3.
             backoffice::PagamentoContas p;
             p.rota = backoffice::RotaPagamento::Caixa;
             p.id_caixa = 1;
             p.id_formapgto = kDinheiro;
             p.id_usuario = 7;
             backoffice::PagamentoContaPagar conta;
             conta.id_cpagar = 1;
             conta.valor_pago = 42.30;
             p.linhas << conta;
             const QString pagamento = recusa([&] { backoffice::PagaContasPagar(p); });
             // Reads the cash by two routes that must agree: the database function, printed with a
             // point, and the closing's total by payment group, printed with a comma.
             return devolvido + QStringLiteral(" / ") + retirada + QStringLiteral(" / ") + pagamento +
                    QStringLiteral(" / dinheiro ") +
                    texto(QStringLiteral("select fn_dinheiro_caixa(1, 1)")) + QStringLiteral(" / no fechamento ") +
                    valor(caixa::SomaPorGrupo(caixa::CarregaMovimentosForma(test::testConnection(), 1, 1, 1)).dinheiro);
         },
         "-2|42.30|100.00|2|0.00|0.00|0.00|-", "-1|21.15|100.00|3|0.00|0.00|0.00|-",
         QStringLiteral("21,15 / sem dinheiro: %1 / O caixa não tem saldo para este pagamento!\r\nSaldo do caixa em "
                        "DINHEIRO: %1\r\nValor do pagamento: %2 / dinheiro 21.15 / no fechamento 21,15")
             .arg(br::money(21.15), br::money(42.30))},
        // the receipt's observation left empty: the instalment keeps what was typed at the launch
        {"recebimento no outro terminal com a observação vazia",
         [&] {
             // The due date lies far ahead so that the instalment is not overdue, whichever clock
             // is consulted, and 80.00 is the full amount to receive.
             execSql(QStringLiteral("insert into creceber (id_creceber, id_empresa, data, id_cliente, descricao, "
                                    "  valor_nota, valor, valor_pago, data_vencimento, id_situacao, documento) "
                                    "values (1, 1, localtimestamp, 7, 'CONSUMO DEZEMBRO', 80, 80, 0, '2099-12-20', 4, "
                                    "  'DEZ/1')"));
             // The debit that matches the instalment. Without it the balance would not mirror the
             // receivable, and receiving 80.00 would leave MARIA with credit.
             movimento(kMaria, 80, QStringLiteral("S"));
         },
         [&](test::PromptScope&) {
             // Loaded on this terminal, changed in memory and then received on the other one, so
             // what reaches the database is the copy with the empty observation. The 80.00 goes
             // into drawer 1 and settles both the balance and the receivable.
             QList<backoffice::ParcelaRecebimento> parcelas = backoffice::CarregaParcelasRecebimento({1}).parcelas;
             parcelas[0].observacao.clear();
             noOutroTerminal([&] { return backoffice::RecebeParcelas(parcelas, 1, kDinheiro); });
             return texto(QStringLiteral("select descricao from creceber where id_creceber = 1"));
         },
         "0|0.00|100.00|1|-80.00|0.00|80.00|-", "0|80.00|100.00|2|0.00|0.00|0.00|-", "CONSUMO DEZEMBRO"},
    };

    struct Resultado {
        QString antes, depois, mensagem, divergentes;
    };
    std::vector<Resultado> resultados;
    // All chains run before anything is checked, so the printed table is complete even when rows
    // fail. An exception that a chain does not catch still ends the test before the table is
    // printed.
    for (const Cadeia& cadeia : cadeias) {
        base();
        // One prompt per row, in place before `prepara`, so messages of one chain do not turn up
        // in the next.
        test::PromptScope prompt;
        cadeia.prepara();
        Resultado r;
        r.antes = figuras();
        r.mensagem = cadeia.faz(prompt);
        r.depois = figuras();
        // Taken only after the chain, so it judges the final state and not the prepared one.
        r.divergentes = contasDivergentes();
        resultados.push_back(r);
    }

    std::cout << "caso | antes | depois | mensagem\n"
              << "(estoque|gaveta 1|gaveta 2|linhas dos caixas|MARIA|JOÃO|a receber|total gravado do caixa 1)\n";
    for (size_t i = 0; i < cadeias.size(); ++i)
        std::cout << cadeias[i].caso << " | " << resultados[i].antes.toStdString() << " | "
                  << resultados[i].depois.toStdString() << " | " << resultados[i].mensagem.toStdString() << "\n";
    for (size_t i = 0; i < cadeias.size(); ++i) {
        // Puts the chain's description into each failure message; without it the four comparisons
        // would not tell which row they belong to.
        SCOPED_TRACE(cadeias[i].caso);
        EXPECT_EQ(resultados[i].antes, cadeias[i].antes);
        EXPECT_EQ(resultados[i].depois, cadeias[i].depois);
        EXPECT_EQ(resultados[i].mensagem, cadeias[i].mensagem);
        EXPECT_EQ(resultados[i].divergentes, QString()) << "balances apart from their movements or debts uncollected";
    }
}

// The couvert and the delivery fee come back with the last of the sale's goods, however the
// goods were split among the returns; the list shows it before it is recorded.
TEST_F(LancadoEDevolvido, TheSalesOwnChargesComeBackWithItsLastGoods)
{
    base();
    VendaLancada v;
    v.tipo = QStringLiteral("M");
    v.itens = {{2, 10}, {1, 30}};  // 50.00 of items, 5.00 of service fee, 20.00 of couvert
    v.couvert = 20;
    v.taxaServico = 5;
    v.recebido = 75;
    vendaFechada(v);
    // `linha` is the item's position in the sale, as lista() expects it, not the item number.
    struct Passo {
        int linha;
        double quantidade;
        double total;  // the list's total as the dialog shows it
    };
    // 2 x 10 received 22.00 (11.00 a unit), 30 received 33.00
    const Passo passos[] = {{0, 1, 11}, {1, 1, 33}, {0, 1, 31}};
    double devolvido = 0;
    for (const Passo& p : passos) {
        // Labels a failure with the item position, so the first and the third step share the label
        // 0.
        SCOPED_TRACE(p.linha);
        // Rebuilt at every step because the total depends on what has already gone back. One unit
        // of position 0 is worth 11.00 in the first step, and 31.00 in the last, when the 20.00
        // couvert comes with it.
        const ListaDevolucao l = lista(1, p.quantidade, p.linha);
        EXPECT_DOUBLE_EQ(l.total(), p.total);
        const double gravado = devolve(1, l);
        // The recorded amount must match what the list announced, so the customer is not told one
        // figure and paid another.
        EXPECT_DOUBLE_EQ(gravado, p.total);
        devolvido += gravado;
    }
    // 11 + 33 + 31 = 75: the split neither loses nor repeats any part of what was received.
    EXPECT_DOUBLE_EQ(devolvido, 75.0);
    // Three units back on -3 gives 0, and three cash refunds on top of the two starting lines give
    // 5.
    EXPECT_EQ(figuras(), QStringLiteral("0|0.00|100.00|5|0.00|0.00|0.00|-"));
}

}  // namespace
}  // namespace qvx
