// Money that stays right when two terminals meet on one sale, one customer or one cash
// session: each chain runs the program's own routines on a real database from two
// connections (this terminal and another one) and is one row of one table, with the figures
// before and after (stock, drawer by fn_saldo_caixa, the session's lines, the customer's
// balance, open receivables, open payables, the session's stored total) and what the
// terminal was told. The table is printed whole, then each row is checked.

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/contas_receber.h"
#include "fiscal/issuing/frm_cons_venda_sat.h"
#include "fiscal/issuing/operacoes_fiscais_console.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/rounding.h"
#include "sales/caixa/sessao_caixa.h"
#include "sales/devolucoes/devolucao.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/reimpressao/cancelamento_cupom.h"
#include "sales/reimpressao/vendas_reimpressao.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/conta_cliente.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/frm_memo.h"
#include "shell/users/senha_hash.h"
#include "support/dados_negocio.h"
#include "support/outro_terminal.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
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

// These ids must match the formapgto rows inserted in base(), whose SQL writes them as literals: 1
// is plain cash, 2 carries b_fiado and 5 carries b_devolucao.
constexpr int kDinheiro = 1, kFiado = 2, kDevolucao = 5;
const QString kJustificativa = QStringLiteral("Cliente desistiu da compra");
// Compared letter by letter with what the routines report in the rows where another terminal
// closed the session first, so a change of wording there has to be made here too.
const QString kCaixaFechado = QStringLiteral("O caixa deste terminal foi fechado em outro terminal; nada foi gravado.");

// The fiscal documents' operations as the console asks them: no authority here, each call
// recorded and answered as authorised.
class OperacoesRegistradas final : public issuing::OperacoesFiscaisConsole {
public:
    // Keeps a reference, not a copy, so the list must outlive this object. The console row
    // declares its list before the console for that reason.
    explicit OperacoesRegistradas(QStringList& chamadas) : chamadas_(chamadas) {}
    issuing::RetornoFiscal ImprimirNFCe(int venda, int, bool, const QString&) override { return anota("ImprimirNFCe", venda); }
    issuing::RetornoFiscal CancelarNFCe(int venda, int, const QString&) override { return anota("CancelarNFCe", venda); }
    issuing::RetornoFiscal CancelarCFe(int venda, int) override { return anota("CancelarCFe", venda); }
    issuing::RetornoFiscal CancelarECF(int venda, int) override { return anota("CancelarECF", venda); }
    void ImprimirExtratoCFe(const QString&, const QString&) override { chamadas_ << QStringLiteral("ImprimirExtratoCFe"); }
    issuing::ResultadoInutilizacao Inutilizar(const issuing::PedidoInutilizacao&) override
    {
        chamadas_ << QStringLiteral("Inutilizar");
        return {true, 0, {}};
    }

private:
    // Records the operation with its sale, as in "CancelarNFCe 1", which the console row then
    // expects word for word. The answer is the same success for every operation, so a refusal by
    // the authority can't be played through this class.
    issuing::RetornoFiscal anota(const char* operacao, int venda)
    {
        chamadas_ << QStringLiteral("%1 %2").arg(QLatin1String(operacao)).arg(venda);
        return {true, 0, {}};
    }
    QStringList& chamadas_;
};

// The test connection plays this terminal and outro_ plays the other one. The rows share one
// database and one program state, so base() has to bring both back to the same start before each
// row.
class DinheiroCerto : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        outro_.open(test::testDatabaseSettings());
        // Fixes the program's clock one hour after the 09:00 that vendaFechada writes on its
        // sales. The database keeps its own clock: localtimestamp and current_date in the SQL
        // still give the server's day.
        environment::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
    }
    // The clock is set for the whole process, so leaving it fixed would carry 2026-12-16 into the
    // tests that run afterwards.
    void TearDown() override { environment::resetClock(); }

    // One customer with a 500.00 store-credit limit, one product, cash, store-credit and
    // refund forms, and session 1 open with no line yet, on both terminals.
    void base()
    {
        // base() runs again for each row and inserts the same fixed ids every time, so the records
        // of the previous row must be gone before the inserts below.
        test::empresasLimpas();
        // Program-wide state: devolve() takes its session from RecProj.iIDCaixa, and 7 is the user
        // inserted just below.
        RecProj.iIDCaixa = 1;
        RecProj.iUsuario = 7;
        execSql(QStringLiteral("delete from usuarios"));
        // The login 'caixa' and the text hashed here are what the console row types into the
        // password dialog, so the two places must change together.
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_pdv) values "
                           "  (7, 'CAIXA', 'caixa', :s, true)"),
            {{QStringLiteral("s"), geraHashSenha(QStringLiteral("s"), 1000)}});
        // The customer starts at balance 0 and the product without stock, so a sale of two shirts
        // shows as -2 in the stock column. Session 1 is inserted without a stored total, which
        // figuras() shows as "-".
        execSql(QStringLiteral(
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual, limite_credito, b_limite_fiado) "
            "  values (7, 1, 'MARIA SILVA', 'MARIA', 0, 500, true);"
            "insert into materiais (mat_001, emp_001, mat_003, id_setor) values (1, 1, 'CAMISETA', 1);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) values "
            "  (1, 1, 'DINHEIRO', 1, false, false), (2, 1, 'FIADO', 5, true, false), "
            "  (5, 1, 'DEVOLUCAO', 1, false, true);"
            "insert into caixa (id_caixa, id_empresa, id_situacao, terminal, id_usuario) values (1, 1, 4, 'CAIXA01', 7);"));
    }

    // A closed sale of `quantidade` shirts at `preco`, received `recebido` (the closing's
    // discount or surcharge kept on the sale) in `forma`, its stock out; on store credit
    // the customer's debit and one open receivable.
    static void vendaFechada(int id, double quantidade, double preco, double recebido, int forma = kDinheiro)
    {
        // At most one of discount and surcharge is above zero. For 2 x 50.00 the items make
        // 100.00: received 90.00 gives a discount of 10.00 and surcharge 0, received 110.00 gives
        // the reverse.
        const double itens = quantidade * preco;
        const db::Params p{{QStringLiteral("id"), id},
                           {QStringLiteral("chave"), chave(id)},
                           {QStringLiteral("quantidade"), quantidade},
                           {QStringLiteral("preco"), preco},
                           {QStringLiteral("itens"), itens},
                           {QStringLiteral("recebido"), recebido},
                           {QStringLiteral("desconto"), std::max(0.0, itens - recebido)},
                           {QStringLiteral("acrescimo"), std::max(0.0, recebido - itens)},
                           {QStringLiteral("forma"), forma}};
        // The four statements share one parameter set although each names only some of the
        // parameters. The drawer line is written for store credit too: it then counts among the
        // session's lines but not in the drawer balance, as in the fiado row, where a 21.15 supply
        // and a 42.30 sale give two lines and 21.15.
        for (const char* sql :
             {"insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, ven_009, ven_007, ven_008, "
              "  ven_004, tipofiscal, ven_038, ven_037, numero_cupom) "
              "values (:id, 1, :id, 'P', 1, 7, :recebido, :desconto, :acrescimo, '2026-12-16 09:00', 'NFCE', "
              "  :chave, '2026-12-16 09:00', 1000 + :id)",
              "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
              "  values (1, :id, 1, 1, :quantidade, :preco, :itens, 4)",
              "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, sit_001) "
              "  values (:id, 1, :id, '2026-12-16 09:00', :recebido, 1)",
              "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
              "  id_encerravenda, item_encerravenda, classificacao) "
              "  values (1, 1, fn_proximo_item_caixa(1, 1), 'E', :recebido, :forma, :id, :id, 1, 'V')"})
            test::testConnection().exec(QLatin1String(sql), p);
        // The stock leaves through the program's own routine instead of a plain insert, so the
        // balance read by figuras() is the one that routine keeps.
        MovimentoProduto saida;
        saida.id_produto = 1;
        saida.quantidade = quantidade;
        saida.tipo_mov = QStringLiteral("S");
        saida.id_venda = id;
        saida.id_vendaitem = 1;
        saida.id_setor_movimento = 1;
        InserirMovimentoProduto(saida);
        if (forma == kFiado)
            debitoFiado(id, recebido);
    }

    // What a store-credit closing leaves: the receivable and the customer's debit.
    static void debitoFiado(int venda, double valor)
    {
        // Situation 4 with nothing paid is what figuras() adds up as open, so the full value shows
        // under receivables until something is received or cancelled.
        test::testConnection().exec(
            QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_venda, valor_nota, valor, valor_pago, "
                           "  data_vencimento, id_situacao, documento) "
                           "values (1, localtimestamp, 7, :venda, :valor, :valor, 0, '2027-01-16', 4, '1/1')"),
            {{QStringLiteral("venda"), venda}, {QStringLiteral("valor"), valor}});
        // The value is passed as a positive number and the type 'S' makes it a debit: 42.30 takes
        // the customer's balance from 0.00 to -42.30.
        MovimentoContaCliente m;
        m.id_empresa = 1;
        m.id_cliente = 7;
        m.id_usuario = 7;
        m.valor = valor;
        m.tipo_movimento = QStringLiteral("S");
        m.id_venda = venda;
        InserirMovimentoContaCliente(m);
    }

    // A supply of `valor` in cash into session 1, as the drawer's screen posts it.
    static CaixaItem suprimento(double valor)
    {
        // Only fills the line in. Nothing is posted until the caller hands it to InserirCaixaItem,
        // which lets one row post it as preparation and another try it on a closed session.
        CaixaItem linha;
        linha.id_caixa = 1;
        linha.id_formapgto = kDinheiro;
        linha.valor = valor;
        linha.tipo_mov = QStringLiteral("E");
        linha.classificacao_mov = classificacao_caixa::kSuprimento;
        return linha;
    }

    // The sale's id is padded with zeros to 19 digits after a fixed 25-digit prefix, giving the 44
    // digits of an NFC-e key and a different key for each sale.
    static QString chave(int venda) { return QStringLiteral("3526121122233300018165001%1").arg(venda, 19, 10, QLatin1Char('0')); }

    // A sale still being closed: one shirt at `preco`, state 0.
    static void vendaAberta(int id, double preco)
    {
        // Writes the sale and its item only. With no stock movement, drawer line or debit, the
        // figures before a row that starts here are all zero.
        const db::Params p{{QStringLiteral("id"), id}, {QStringLiteral("preco"), preco}};
        test::testConnection().exec(QStringLiteral("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, "
                                                   "  ven_004) values (:id, 1, :id, 'P', 0, localtimestamp)"),
                                    p);
        test::testConnection().exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, "
                                                   "  ite_003, ite_005, sit_001) values (1, :id, 1, 1, 1, :preco, :preco, 4)"),
                                    p);
    }

    // The closing's recording of the whole sale in one form (the fiscal document comes after).
    static fechamento::FechamentoGravado grava(int venda, double valor, int forma)
    {
        // Records the closing but does not conclude it. Until ConcluiFechamento or
        // DesfazFechamento is called for the sale it stays pending, and a pending closing stops
        // the session from being closed.
        fechamento::DadosFechamento d;
        d.id_venda = venda;
        d.nro_venda = venda;
        d.id_caixa = 1;
        d.valor_venda = valor;
        // The last two flags tell cash from store credit and follow from the form, so a form other
        // than those two would go in with both false.
        d.linhas[0] = {forma, valor, forma == kDinheiro, forma == kFiado};
        // Store credit also needs the customer, the amount owed and its instalments. The single
        // instalment carries the whole value, so the parts add up to valor_fiado.
        if (forma == kFiado) {
            d.id_cliente = 7;
            d.valor_fiado = valor;
            d.parcelasFiado = {{QStringLiteral("%1/1").arg(venda), QDate(2027, 1, 16), valor}};
        }
        // The result's enc_001 identifies this closing, and DesfazFechamento needs it to undo it.
        return fechamento::GravaFechamento(d);
    }

    // The returnable list of the sale as the items dialog loads it, `quantidade` of its shirt.
    static ListaDevolucao lista(int venda, double quantidade)
    {
        // A snapshot of what could be returned at this moment. It is kept apart from devolve() so
        // that a row can load it, let the other terminal act, and only then try the return. Index
        // 0 is the sale's only item, and it is selected before its quantity is set.
        ListaDevolucao l;
        l.seleciona(ItensVendaDevolucao(1, venda), 0);
        l.setQuantidade(0, quantidade);
        return l;
    }
    // Returns the amount refunded. The rows leave credito at false, so the refund is paid out of
    // the session in RecProj instead of being credited to the customer.
    static double devolve(int venda, const ListaDevolucao& l, bool credito = false)
    {
        Devolucao d;
        d.id_empresa = 1;
        d.id_venda = venda;
        d.id_usuario = 7;
        d.id_caixa = RecProj.iIDCaixa;
        d.credito_cliente = credito;
        d.id_cliente = 7;
        d.id_formapgto_devolucao = kDevolucao;
        d.linhas = l.linhas();
        return EfetuaDevolucao(d);
    }
    // Loads the list afresh on each call, so units returned by an earlier call are already taken
    // into account. That matters when three shirts go back one at a time.
    static double devolve(int venda, double quantidade) { return devolve(venda, lista(venda, quantidade)); }
    static bool cancela(int venda) { return CancelaVenda(venda, 7, kJustificativa, true, true, true); }
    // Runs f as the other terminal and passes its result through. Routines such as cancela() take
    // no connection of their own, so they can be called inside f just as they are called outside
    // it.
    template <typename F>
    auto noOutroTerminal(F&& f)
    {
        return test::NoOutroTerminal(outro_, 0, std::forward<F>(f));
    }

    // Closes session 1 from the other terminal. It can throw as well as return false: with a
    // closing still pending the refusal arrives as an exception, which is why the SEFAZ row wraps
    // its first call in recusa.
    bool fechaSessao()
    {
        return noOutroTerminal([&] { return caixa::FechaSessaoCaixa(outro_, {1, 1, 7, 0, {}, {}}); });
    }

    // stock | drawer | lines of session 1 | customer | open receivables | open payables |
    // session 1's stored total ("-" while open)
    static QString figuras()
    {
        // concat_ws leaves out nulls, so a missing value would shift the later columns to the
        // left; the coalesce calls keep the seven places fixed. The casts fix the text as well:
        // stock prints as -2, money as 42.30. A receivable counts for what is still unpaid, not
        // for its original value.
        return texto(QStringLiteral(
            "select concat_ws('|', "
            "  coalesce((select sum(quantidade)::float8 from setor_estoque_material where id_material = 1), 0), "
            "  fn_saldo_caixa(1, 1)::numeric(15, 2), (select count(*) from caixaitem where id_caixa = 1), "
            "  (select saldo_atual from clientes where cli_001 = 7), "
            "  (select coalesce(sum(valor - coalesce(valor_pago, 0)), 0.00) from creceber where id_situacao = 4), "
            "  (select coalesce(sum(valor), 0.00) from cpagar where id_situacao = 4), "
            "  (select coalesce(valor_total::text, '-') from caixa where id_caixa = 1))"));
    }

    db::Connection outro_;
};

// antes and depois hold the expected figures in the column order of figuras(), and mensagem the
// exact text expected from faz.
struct Linha {
    std::string caso;
    std::function<void(test::PromptScope&)> prepara;  // the state before
    std::function<QString(test::PromptScope&)> faz;  // the chain; what the terminal was told
    QString antes, depois, mensagem;
};

// All the rows run before anything is checked, so one wrong row still leaves the whole table to
// compare it with. An exception that escapes a row would end the test before the table is printed,
// so chains expected to be refused go through recusa.
TEST_F(DinheiroCerto, EachChainAsARowOfOneTable)
{
    test::TempTerminal terminal;
    test::ModalScope modal;

    // Turns the outcome of a chain into text: the message of the refusal, or "aceito" when nothing
    // was thrown. The specific types are caught first because their text comes from mensagem();
    // the general handler behind them reads what().
    const auto recusa = [](const std::function<void()>& f) -> QString {
        try {
            f();
        } catch (const DevolucaoRecusada& e) {
            return e.mensagem();
        } catch (const backoffice::ErroContas& e) {
            return e.mensagem();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("aceito");
    };
    // Returns shirts of sale 1 one call at a time and lists the amounts as the terminal formats
    // them, with a decimal comma. The refund follows what was received, not the price: 2 x 50.00
    // received as 90.00 gives 45,00 for one shirt. For 3 x 10.00 received as 29.00 the result is
    // "9,67 9,66 9,67", which adds up to 29,00.
    const auto devolveDepois = [&](int vezes, double quantidade, bool cancelar) {
        QStringList valores;
        for (int i = 0; i < vezes; ++i)
            valores << br::formatFloat(QStringLiteral("0.00"), devolve(1, quantidade));
        if (cancelar)
            valores << (cancela(1) ? QStringLiteral("cancelada") : QStringLiteral("não cancelada"));
        return valores.join(QLatin1Char(' '));
    };

    // The lambdas capture by reference and run later in this same function, so what they use must
    // stay declared above. Expected messages that are computed are worked out while the table is
    // built, before the first base(), so they can't depend on a row's data.
    const std::vector<Linha> linhas = {
        {"devolução depois do cancelamento em outro terminal",
         [&](test::PromptScope&) { vendaFechada(1, 2, 21.15, 42.30); },
         [&](test::PromptScope&) {
             // The list still offers the shirt after the cancellation, so the refusal can only
             // come from reading the sale again when the return is recorded. The cancellation
             // alone explains the figures: stock from -2 to 0, drawer from 42.30 to 0.00 and one
             // more line.
             const ListaDevolucao aberta = lista(1, 1);  // the items dialog open here
             noOutroTerminal([&] { return cancela(1); });
             return recusa([&] { devolve(1, aberta); });
         },
         "-2|42.30|1|0.00|0.00|0.00|-", "0|0.00|2|0.00|0.00|0.00|-",
         "A venda 1 foi cancelada em outro terminal; nada foi devolvido."},
        // the drawer gave 21.15 (all it held: a supply of exactly that, as a refund is paid
        // only from cash the drawer holds) and never took the sale's money: the customer owes
        // it, an open receivable
        {"fiado, devolução em dinheiro, cancelamento",
         [&](test::PromptScope&) {
             InserirCaixaItem(suprimento(21.15));
             // One shirt is then refunded in cash, which empties the drawer. The cancellation
             // takes only the other shirt's 21.15 off the debt, so the customer goes from -42.30
             // to -21.15 and still owes the cash already handed over.
             vendaFechada(1, 2, 21.15, 42.30, kFiado);
         },
         [&](test::PromptScope&) { return devolveDepois(1, 1, true); },
         "-2|21.15|2|-42.30|42.30|0.00|-", "0|0.00|4|-21.15|21.15|0.00|-", "21,15 cancelada"},
        {"desconto de 10,00 em 2 x 50,00: devolvida 1",
         [&](test::PromptScope&) { vendaFechada(1, 2, 50, 90); },
         [&](test::PromptScope&) { return devolveDepois(1, 1, false); },
         "-2|90.00|1|0.00|0.00|0.00|-", "-1|45.00|2|0.00|0.00|0.00|-", "45,00"},
        {"desconto: devolvidas 2, depois cancelamento",
         [&](test::PromptScope&) { vendaFechada(1, 2, 50, 90); },
         [&](test::PromptScope&) { return devolveDepois(1, 2, true); },
         "-2|90.00|1|0.00|0.00|0.00|-", "0|0.00|4|0.00|0.00|0.00|-", "90,00 cancelada"},
        {"acréscimo de 10,00 em 2 x 50,00: devolvida 1",
         [&](test::PromptScope&) { vendaFechada(1, 2, 50, 110); },
         [&](test::PromptScope&) { return devolveDepois(1, 1, false); },
         "-2|110.00|1|0.00|0.00|0.00|-", "-1|55.00|2|0.00|0.00|0.00|-", "55,00"},
        {"acréscimo: devolvidas 2, depois cancelamento",
         [&](test::PromptScope&) { vendaFechada(1, 2, 50, 110); },
         [&](test::PromptScope&) { return devolveDepois(1, 2, true); },
         "-2|110.00|1|0.00|0.00|0.00|-", "0|0.00|4|0.00|0.00|0.00|-", "110,00 cancelada"},
        // the last unit takes the last cent
        {"desconto de 1,00 em 3 x 10,00: devolvidas uma a uma",
         [&](test::PromptScope&) { vendaFechada(1, 3, 10, 29); },
         [&](test::PromptScope&) { return devolveDepois(3, 1, false); },
         "-3|29.00|1|0.00|0.00|0.00|-", "0|0.00|4|0.00|0.00|0.00|-", "9,67 9,66 9,67"},
        {"dois caixas vendem fiado acima do limite",
         [&](test::PromptScope&) {
             // Each sale fits the 500.00 limit alone, but together they make 600.00.
             vendaAberta(10, 300);
             vendaAberta(11, 300);
         },
         [&](test::PromptScope&) {
             // Once this is recorded the balance is -300.00, leaving 200.00 of credit. The second
             // closing must see that balance although another connection wrote it; its refusal
             // leaves one line and one receivable of 300.00.
             grava(10, 300, kFiado);
             return noOutroTerminal([&] { return recusa([&] { grava(11, 300, kFiado); }); });
         },
         "0|0.00|0|0.00|0.00|0.00|-", "0|0.00|1|-300.00|300.00|0.00|-",
         MensagemSaldoFiadoInsuficiente(QStringLiteral("MARIA SILVA"), -300, 500)},
        {"devolução em dinheiro num caixa fechado em outro terminal",
         [&](test::PromptScope&) { vendaFechada(1, 2, 21.15, 42.30); },
         [&](test::PromptScope&) {
             // The closing stores 42.30 as the session's total. Paying 21.15 out afterwards would
             // make the drawer disagree with that total, so the return must leave stock, drawer
             // and lines as they were.
             fechaSessao();
             return recusa([&] { devolve(1, 1); });
         },
         "-2|42.30|1|0.00|0.00|0.00|-", "-2|42.30|1|0.00|0.00|0.00|42.30", kCaixaFechado},
        {"recebimento de fiado num caixa fechado em outro terminal",
         [&](test::PromptScope&) {
             // The cash sale gives the drawer its 42.30 and the store-credit sale provides the
             // receivable, so both can be seen to stay unchanged.
             vendaFechada(1, 2, 21.15, 42.30);
             vendaFechada(2, 1, 50, 50, kFiado);
         },
         [&](test::PromptScope&) {
             fechaSessao();
             // The database assigns this id, so it is read back. The query needs no condition
             // because only sale 2 created a receivable.
             const int conta = test::inteiro(QStringLiteral("select id_creceber from creceber"));
             return recusa([&] {
                 backoffice::RecebeParcelas(backoffice::CarregaParcelasRecebimento({conta}).parcelas, 1, kDinheiro);
             });
         },
         "-3|42.30|2|-50.00|50.00|0.00|-", "-3|42.30|2|-50.00|50.00|0.00|42.30", kCaixaFechado},
        {"conta a pagar paga pelo caixa fechado em outro terminal",
         [&](test::PromptScope&) {
             // The drawer holds 42.30, more than the 30.00 to pay, so lack of cash can't be the
             // reason for the refusal.
             vendaFechada(1, 2, 21.15, 42.30);
             execSql(QStringLiteral(
                 "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia) values (1, 1, 'DISTRIBUIDORA SUL');"
                 "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"
                 "insert into cpagar (id_cpagar, id_empresa, id_fornecedor, data, id_conta, valor, id_situacao, "
                 "  data_vencimento) values (1, 1, 1, localtimestamp, 1, 30, 4, '2026-12-20')"));
         },
         [&](test::PromptScope&) {
             fechaSessao();
             backoffice::PagamentoContas p;
             // The route through the session is what ties this payment to session 1 and so to its
             // having been closed.
             p.rota = backoffice::RotaPagamento::Caixa;
             p.id_caixa = 1;
             p.id_formapgto = kDinheiro;
             p.id_usuario = 7;
             backoffice::PagamentoContaPagar linha;
             linha.id_cpagar = 1;
             linha.valor_pago = 30;
             p.linhas << linha;
             return recusa([&] { backoffice::PagaContasPagar(p); });
         },
         "-2|42.30|1|0.00|0.00|30.00|-", "-2|42.30|1|0.00|0.00|30.00|42.30", kCaixaFechado},
        {"suprimento num caixa fechado em outro terminal",
         [&](test::PromptScope&) { vendaFechada(1, 2, 21.15, 42.30); },
         [&](test::PromptScope&) {
             // If the supply were accepted, the drawer would show 142.30 beside a stored total of
             // 42.30.
             fechaSessao();
             return recusa([&] { InserirCaixaItem(suprimento(100)); });
         },
         "-2|42.30|1|0.00|0.00|0.00|-", "-2|42.30|1|0.00|0.00|0.00|42.30", kCaixaFechado},
        // the closing waits for the authority, which then refuses it: its lines go while the
        // session is still open, and the session closes with what it holds
        {"caixa fechado enquanto um fechamento aguarda a SEFAZ",
         [&](test::PromptScope&) { vendaAberta(10, 6.75); },
         [&](test::PromptScope&) {
             // There is no ConcluiFechamento after this, so the closing is left pending as it
             // would be while the answer is awaited.
             const fechamento::FechamentoGravado g = grava(10, 6.75, kDinheiro);
             // The first attempt is kept as text because its message has to name the sale and the
             // terminal that hold the session open.
             const QString primeira = recusa([&] { fechaSessao(); });
             // Undoing takes the 6.75 line away again, so the second attempt goes through and
             // stores a total of 0.00 with no lines.
             fechamento::DesfazFechamento(10, g.enc_001);
             return primeira + QStringLiteral(" / ") +
                    (fechaSessao() ? QStringLiteral("fechado") : QStringLiteral("não fechado"));
         },
         "0|0.00|0|0.00|0.00|0.00|-", "0|0.00|0|0.00|0.00|0.00|0.00",
         QStringLiteral("A venda 10, do terminal CAIXA01, tem o fechamento gravado neste caixa e não concluído; o "
                        "documento fiscal dela pode estar na SEFAZ. / fechado")},
        // the terminal died after recording a store-credit closing: the recovery undid it (the
        // customer's debit given back) and the sale closed again in cash; its cancellation
        // gives back the cash, and no store credit a second time
        {"fiado desfeito, fechada de novo em dinheiro, cancelada",
         [&](test::PromptScope&) { vendaAberta(10, 42.30); },
         [&](test::PromptScope&) {
             // Only the id of this first closing is kept, since it is the one to undo. The later
             // cash closing gets its own record and is concluded.
             const fechamento::FechamentoGravado fiado = grava(10, 42.30, kFiado);
             fechamento::DesfazFechamento(10, fiado.enc_001);
             grava(10, 42.30, kDinheiro);
             // Concludes the cash closing before the sale is cancelled. The two lines expected at
             // the end are the cash received and its reversal; the undone store-credit closing
             // leaves no line behind.
             fechamento::ConcluiFechamento(10, 42.30, 0, 0);
             return cancela(10) ? QStringLiteral("cancelada") : QStringLiteral("não cancelada");
         },
         "0|0.00|0|0.00|0.00|0.00|-", "0|0.00|2|0.00|0.00|0.00|-", "cancelada"},
        {"Converter NFE depois de uma devolução",
         [&](test::PromptScope&) {
             // The return belongs to the preparation, so the figures before already include it:
             // one shirt out and 2.50 in the drawer. The chain itself only asks whether the
             // conversion is refused, so nothing may change.
             vendaFechada(1, 2, 2.50, 5);
             // Takes away the key and the fiscal type given by vendaFechada, so the sale stands as
             // one without a document that could still be converted.
             execSql(QStringLiteral("update venda set ven_038 = null, tipofiscal = null where ven_001 = 1"));
             devolve(1, 1);
         },
         [&](test::PromptScope&) { return reimpressao::RecusaConversaoNFCe(1, 1); },
         "-1|2.50|2|0.00|0.00|0.00|-", "-1|2.50|2|0.00|0.00|0.00|-",
         // returned today by the server's clock
         QStringLiteral("Esta venda teve itens devolvidos (devolução de %1, 1 item(ns)): a NFC-e sairia com as "
                        "quantidades vendidas antes da devolução e não é emitida.")
             .arg(texto(QStringLiteral("select to_char(current_date, 'DD/MM/YYYY')")))},
        // cancelled at "Cancelar cupom", which says the document is still live; the session
        // then closes; the console cancels the document alone
        {"documento de venda cancelada, com o caixa fechado, cancelado no console",
         [&](test::PromptScope&) { vendaFechada(1, 2, 21.15, 42.30); },
         [&](test::PromptScope& prompt) {
             reimpressao::VendaListada v;
             v.id_venda = 1;
             v.tipofiscal = QStringLiteral("NFCE");
             v.chave_acesso = texto(QStringLiteral("select ven_038 from venda where ven_001 = 1"));
             // The notice is asked for only if the cancellation succeeded. Otherwise it stays
             // empty and the row fails on its message.
             const QString aviso = cancela(1) ? reimpressao::AvisoDocumentoFiscalACancelar(v) : QString();
             // Closed after the cancellation, so the stored total is 0.00. The console's work
             // below must add nothing to this session, which the unchanged count of two lines
             // shows.
             fechaSessao();
             // Declared before the console so that it is destroyed after it: the operations object
             // owned by the console writes into this list.
             QStringList chamadas;
             issuing::TfrmConsVendaSAT console(nullptr, std::make_unique<OperacoesRegistradas>(chamadas));
             console.show();
             // The range has to include 2026-12-16, the date written on the sale, or the search
             // would not list it.
             console.edDataInicial->setDate(QDate(2026, 12, 1));
             console.edDataFinal->setDate(QDate(2026, 12, 31));
             console.cbTipoFiscal->setCurrentText(QStringLiteral("NFCe"));
             console.btPesquisar->click();
             // Finds the sale by its id instead of assuming its place in the list. The index in
             // vendas() is also used as the row of the grid.
             for (int l = 0; l < console.vendas().size(); ++l)
                 if (console.vendas()[l].id_venda == 1)
                     console.gdVendas->setCurrentCell(l, 0);
             // The answers are prepared before the click because the dialogs open inside it and
             // the click doesn't return until they are dealt with.
             modal.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
                 c.edUsuario->setText(QStringLiteral("caixa"));
                 c.edSenha->setText(QStringLiteral("s"));
                 c.btConfirmaClick();
             });
             modal.answerAs<TfrmMemo>([](TfrmMemo& m) {
                 m.mmJustificativa->setPlainText(kJustificativa);
                 m.btConfirmaClick();
             });
             // Drops what was shown up to here, so the text collected below comes from the
             // cancellation of the document alone.
             prompt->clear();
             console.btCancelarCupom->click();
             // Joins the notice, the operations called and the messages shown. A second fiscal
             // call or an extra message would appear after a comma and fail the comparison.
             return aviso + QStringLiteral(" / ") + chamadas.join(QLatin1Char(',')) + QStringLiteral(" / ") +
                    prompt->texts().join(QLatin1Char(','));
         },
         "-2|42.30|1|0.00|0.00|0.00|-", "0|0.00|2|0.00|0.00|0.00|0.00",
         QStringLiteral("A venda foi cancelada, mas o documento fiscal continua válido: A NFC-e de chave %1 ainda "
                        "deve ser cancelada em \"Notas Emitidas\" (Consulta de vendas Fiscais, \"Cancelar Cupom\"). / "
                        "CancelarNFCe 1 / Documento fiscal da venda cancelado com sucesso!")
             .arg(chave(1))},
    };

    // The actual outcome, held apart from Linha because the table is const and its fields of the
    // same names are the expected values.
    struct Resultado {
        QString antes, depois, mensagem;
    };
    std::vector<Resultado> resultados;
    // The order matters: base() resets the state, the prompt scope opens for this row only, and
    // the figures are taken right before and right after the chain, so the difference between them
    // belongs to faz alone.
    for (const Linha& linha : linhas) {
        base();
        test::PromptScope prompt;
        linha.prepara(prompt);
        Resultado r;
        r.antes = figuras();
        r.mensagem = linha.faz(prompt);
        r.depois = figuras();
        resultados.push_back(r);
    }

    // Printed before any check, so the actual figures can be read whichever rows fail.
    std::cout << "caso | antes | depois | mensagem\n"
              << "(estoque|gaveta|linhas do caixa|saldo do cliente|a receber|a pagar|total gravado do caixa)\n";
    for (size_t i = 0; i < linhas.size(); ++i)
        std::cout << linhas[i].caso << " | " << resultados[i].antes.toStdString() << " | "
                  << resultados[i].depois.toStdString() << " | " << resultados[i].mensagem.toStdString() << "\n";
    // EXPECT rather than ASSERT lets every row be checked in one run, and the trace adds the row's
    // name to each failure.
    for (size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(linhas[i].caso);
        EXPECT_EQ(resultados[i].antes, linhas[i].antes);
        EXPECT_EQ(resultados[i].depois, linhas[i].depois);
        EXPECT_EQ(resultados[i].mensagem, linhas[i].mensagem);
    }
}

// The shares of what the sale received: its items' shares add up to it, and the units of
// an item returned one by one add up to the item's share.
TEST(ValorDevolucao, SharesAddUpToWhatTheSaleReceived)
{
    // 3 items of 10.00, 20.00 and 3.33 for 30.00
    const double itens[] = {10, 20, 3.33};
    // anteriores is the value of the items before the current one. With it each share can be the
    // difference between two rounded running totals: 9.00, then 27.00 - 9.00 = 18.00, then 30.00 -
    // 27.00 = 3.00.
    double anteriores = 0, soma = 0;
    for (double item : itens) {
        soma += devolucoes::ValorRecebidoItem(30, 33.33, anteriores, item);
        anteriores += item;
    }
    // Rounded first because adding doubles can leave a tiny binary remainder.
    EXPECT_DOUBLE_EQ(roundCents(soma), 30.00);
    // 30 x 10 / 33.33 is 9.0009, which rounds to 9.00.
    EXPECT_DOUBLE_EQ(devolucoes::ValorRecebidoItem(30, 33.33, 0, 10), 9.00);
    // 1.5 kg for 30.00 returned as 0.5 + 0.5 + 0.5, and 3 units of 10.00 one by one
    EXPECT_DOUBLE_EQ(devolucoes::ValorDevolucao(30, 1.5, 0, 0.5) + devolucoes::ValorDevolucao(30, 1.5, 0.5, 0.5) +
                         devolucoes::ValorDevolucao(30, 1.5, 1, 0.5),
                     30.0);
    // The arguments are the item's value, the quantity sold, the quantity already returned and the
    // quantity returned now. The running totals 3.33, 6.67 and 10.00 give 3.33, 3.34 and 3.33, so
    // the odd cent falls on the second unit and the sum is still 10.00.
    EXPECT_DOUBLE_EQ(devolucoes::ValorDevolucao(10, 3, 0, 1), 3.33);
    EXPECT_DOUBLE_EQ(devolucoes::ValorDevolucao(10, 3, 1, 1), 3.34);
    EXPECT_DOUBLE_EQ(devolucoes::ValorDevolucao(10, 3, 2, 1), 3.33);
    // Returning nothing is worth exactly zero.
    EXPECT_DOUBLE_EQ(devolucoes::ValorDevolucao(10, 3, 0, 0), 0.0);
}

}  // namespace
}  // namespace qvx
