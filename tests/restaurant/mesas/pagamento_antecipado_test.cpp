// Advance payments of a table: the most still to pay, the cash line each payment points at,
// one transaction for both, the cancellation's reversal posted once, and the checks made under
// the sale's lock against other terminals; the list's permission, the forms offered and the
// receipt.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "restaurant/mesas/frm_controle_mesa_pagamento_antecipado.h"
#include "restaurant/mesas/pagamento_antecipado.h"
#include "restaurant/restaurante_fixture.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "shell/widgets/campo_numero.h"
#include "support/sessoes_servidor.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// Keys of the DINHEIRO and CARTAO rows that SetUp inserts into formapgto. The expected cash lines
// below spell the same 11 and 13 as text, so the numbers must change together.
constexpr int kDinheiro = 11, kCartao = 13;

// Every test starts from sale 60, open and worth 100,00 with nothing paid, and from cash session
// 1, opened with 0. The tests then write through the payment functions or the dialogs and read the
// tables back with plain SQL.
class PagamentoAntecipadoTest : public Restaurante {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the update below changes company 1 and needs its
        // row to be there already.
        Restaurante::SetUp();
        // Forms 12 (b_fiado) and 14 (b_devolucao) exist only to be left out of the entry's combo
        // box. Session 1 opens with 0, so whatever its drawer holds later was posted by the test
        // itself.
        execSql(QStringLiteral(
            "update empresas set emp_003 = 'PIZZARIA TESTE', cep_004 = 'RUA DAS FLORES', cep_003 = 'CENTRO', "
            "  emp_013 = '1133334444' where emp_001 = 1;"
            "insert into conta (id_conta, id_empresa, descricao) values (20, 1, 'VENDAS A PRAZO');"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, id_conta) values "
            "  (11, 1, 'DINHEIRO', 1, false, false, null), (12, 1, 'FIADO', 5, true, false, 20),"
            "  (13, 1, 'CARTAO', 3, false, false, null), (14, 1, 'VALE TROCA', 10, false, true, null);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
        // The dialogs built below receive no session as an argument, while novo() carries its own
        // in id_caixa. Both must name the session inserted above.
        RecProj.iIDCaixa = 1;
        venda(60, QStringLiteral("M"));
        // ven_009 is the sale's total. Every limit below is counted from this 100: after an
        // advance of 30, at most 70 is left.
        execSql(QStringLiteral("update venda set ven_009 = 100 where ven_001 = 60"));
    }

    // The triggers are dropped before their functions, since PostgreSQL refuses to drop a function
    // that a trigger still uses. With "if exists" the same statement also serves the tests that
    // created none.
    void TearDown() override
    {
        // the test database lives as long as the binary: the forced failures go with their test
        execSql(QStringLiteral("drop trigger if exists teste_falha on venda_pag_antecipado;"
                               "drop trigger if exists teste_outro_terminal on caixaitem;"
                               "drop function if exists teste_falha(); drop function if exists teste_outro_terminal();"));
        Restaurante::TearDown();
    }

    // A valid payment for sale 60 in session 1, so a test states only the value and form it is
    // about. It is taken by user 8 while the cancellations pass user 7, which makes a change of
    // user visible in the row.
    static NovoPagamentoAntecipado novo(double valor, int forma = kDinheiro)
    {
        NovoPagamentoAntecipado p;
        p.id_venda = 60;
        p.id_formapgto = forma;
        p.valor = valor;
        // Starts with its own separator because it is appended to the line's text: "Pagamento
        // antecipado MESA 05" becomes "Pagamento antecipado MESA 05 - JOAO".
        p.observacao = QStringLiteral(" - JOAO");
        p.id_usuario = 8;
        p.id_caixa = 1;
        return p;
    }

    // Tries to write the payment and gives the refusal's text, or an empty string when it was
    // accepted. In that case the payment stays in the database and lowers what is still to pay.
    // Other exceptions pass through and fail the test.
    static QString recusa(const NovoPagamentoAntecipado& p)
    {
        try {
            GravaPagamentoAntecipado(p);
        } catch (const RecusaPagamentoAntecipado& e) {
            return e.mensagem();
        }
        return {};
    }

    // "kind:class:form:value:advance" of the session's lines
    static QString linhas()
    {
        // Covers every session, not just session 1, and orders by item alone. concat_ws skips
        // nulls, so a line without a form yields fewer fields rather than an empty one. The
        // coalesce turns an empty table into an empty string, which compares equal to QString().
        return texto(QStringLiteral(
            "select coalesce(string_agg(concat_ws(':', tipo_movimento, classificacao, id_formapgto, valor, antecipado), "
            "  ' ' order by item), '') from caixaitem"));
    }

    // Runs `trabalho` in `n` child processes on their own connections, released together
    // once the sale's row lock held here is let go; their exit codes.
    template <class Trabalho>
    std::vector<int> aoMesmoTempo(int n, Trabalho trabalho)
    {
        // The lock is held on a connection of its own, apart from the main one, so that the
        // children queue behind it as they would behind another terminal.
        db::Connection trava;
        trava.open(test::testDatabaseSettings());
        db::Transaction t(trava);
        trava.exec(QStringLiteral("select 1 from venda where ven_001 = 60 for update"));
        std::vector<pid_t> filhos;
        for (int i = 0; i < n; ++i) {
            // A forked child inherits the parent's open connections, and two processes talking
            // over one database socket would mix up their messages. Each child therefore opens its
            // own and makes it the main one before running the work.
            const pid_t pid = ::fork();
            if (pid == 0) {
                int codigo = 90;
                try {
                    // Static, so that it outlives the try block while it is still registered as
                    // the main connection.
                    static db::Connection propria;
                    propria.open(test::testDatabaseSettings());
                    db::setMainConnection(&propria);
                    codigo = trabalho();
                } catch (const std::exception&) {
                    // Kept apart from the codes the callers return (0, 3 and 4), so an unexpected
                    // error is not counted as a refusal. The _exit that follows runs no
                    // destructors, which leaves the connections inherited from the parent
                    // untouched.
                    codigo = 91;
                }
                ::_exit(codigo);
            }
            filhos.push_back(pid);
        }
        // Releasing the lock before all n children wait on it would let one finish before another
        // starts, and nothing would be contested. A failed expectation does not return, so the
        // lock is still released and the children are still collected.
        EXPECT_TRUE(test::sessoesEsperandoTrava(n, trava)) << "os terminais não chegaram a esperar juntos";
        // Nothing was changed under the lock, so the rollback only lets the row go and the
        // children proceed one after the other.
        t.rollback();
        std::vector<int> codigos;
        for (const pid_t p : filhos) {
            int estado = 0;
            ::waitpid(p, &estado, 0);
            // A child ended by a signal has no exit code. The -1 matches none of the expected
            // codes, so the counts in the tests fail.
            codigos.push_back(WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
        }
        return codigos;
    }
};

TEST_F(PagamentoAntecipadoTest, WhatIsStillToPayIsTheMostAPaymentTakes)
{
    // 30 of the 100 is paid, which leaves 70 as the most the next payment may take.
    GravaPagamentoAntecipado(novo(30));
    const TotaisPagamentoAntecipado t = TotaisAntecipados(60);
    EXPECT_EQ(t.descricao, QStringLiteral("MESA 05"));
    EXPECT_DOUBLE_EQ(t.valor_maximo(), 70);
    // One cent above the limit is already refused. The next two calls keep everything else valid,
    // so each message comes from the single argument that is wrong: a value of 0, then form 0.
    EXPECT_EQ(VerificaPagamentoAntecipado(70.01, t.valor_maximo(), kDinheiro), kPagamentoSuperiorVenda);
    EXPECT_EQ(VerificaPagamentoAntecipado(0, t.valor_maximo(), kDinheiro), QStringLiteral("Valor inválido!"));
    EXPECT_EQ(VerificaPagamentoAntecipado(10, t.valor_maximo(), 0), QStringLiteral("Selecione uma forma de pagamento!"));
    // a session closed elsewhere takes nothing
    execSql(QStringLiteral("update caixa set id_situacao = 1"));
    EXPECT_EQ(recusa(novo(5)), QStringLiteral("Não existe caixa aberto para o usuário CAIXA!"));
    execSql(QStringLiteral("update caixa set id_situacao = 4"));
    EXPECT_EQ(recusa(novo(70.01)), kPagamentoSuperiorVenda);  // re-checked when writing
    // The limit itself is accepted: 30 + 70 pays exactly the 100 of the sale.
    EXPECT_EQ(recusa(novo(70)), QString());
    EXPECT_EQ(linhas(), QStringLiteral("E:V:11:30.00:t E:V:11:70.00:t"));
    EXPECT_EQ(texto(QStringLiteral("select observacao from caixaitem where item = 1")),
              QStringLiteral("Pagamento antecipado MESA 05 - JOAO"));

    // a sale closed meanwhile takes nothing
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 60"));
    // A value of 0 alone would give "Valor inválido!". The message about the sale shows that its
    // state is checked before the amount.
    EXPECT_EQ(recusa(novo(0)), QStringLiteral("A venda não está aberta!"));
    // Still the lines of 30 and 70: none of the refusals above left anything in the cash session.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem")), 2);
}

// The amount typed key by key into "Novo Pagamento" and saved: the payment as typed, or the
// refusal naming the field with nothing written ("-5" is no 5,00).
TEST_F(PagamentoAntecipadoTest, ATypedAmountIsPaidAsTypedOrRefusedByName)
{
    struct Caso {
        const char* teclas;
        const char* resultado;  // the session's lines, or the refusal
    };
    const Caso casos[] = {
        {"2,50", "E:V:11:2.50:t"},
        {"-5", "O campo \"Valor\" não aceita números negativos."},
        {"2.50", "O campo \"Valor\" não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os milhares "
                 "(1.234,56)."},
        {"1e3", "O campo \"Valor\" aceita só números, como 1.234,56."},
        {"abc", "O campo \"Valor\" aceita só números, como 1.234,56."},
        {"12345678901234", "O campo \"Valor\" comporta no máximo 99.999.999,00."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        // Each case starts with nothing paid. Otherwise linhas() would also show the 2,50 of the
        // first case, and that payment would lower what the later ones may take.
        execSql(QStringLiteral("delete from venda_pag_antecipado; delete from caixaitem"));
        TfrmControleMesaPagamentoAntecipadoNovo d(nullptr, 60, 8, 100, false);
        d.cbFormaPagamento->setCurrentIndex(0);
        // Selects whatever the field shows at first, so that the typed keys replace it instead of
        // being added to it.
        d.edValor->lineEdit()->selectAll();
        // Real key events pass through the field's own input handling one character at a time,
        // which setText would bypass.
        QTest::keyClicks(d.edValor, QString::fromUtf8(c.teclas));
        // The answer is queued before the click, because the question is asked and answered inside
        // btSalvarClick.
        prompt_->answer(PromptAnswer::Nao);  // no receipt
        d.btSalvarClick();
        const QString resultado = QString::fromUtf8(c.resultado);
        // The expected text itself tells the two outcomes apart, since every refusal in the table
        // starts with "O campo" and a cash line starts with its kind, as in "E:V:11:2.50:t".
        if (resultado.startsWith(QStringLiteral("O campo"))) {
            EXPECT_EQ(mensagens(), QStringList{resultado});
            EXPECT_EQ(linhas(), QString());
            EXPECT_EQ(d.id_gravado, 0);
        } else {
            EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Deseja imprimir o recibo do pagamento?")});
            EXPECT_EQ(linhas(), resultado);
        }
        // A refused amount never reaches the receipt question, so its answer may still be queued.
        // Clearing keeps it from serving the next case.
        prompt_->clear();
    }
}

// The first trigger takes item + 1 for a foreign line of value 1 as soon as an advance line is
// inserted. A payment that looked up the session's last line afterwards would point at that one.
// The foreign line does not set antecipado, so the trigger's condition keeps it from firing on its
// own row.
TEST_F(PagamentoAntecipadoTest, EachPaymentPointsAtItsOwnLineAndIsWrittenWithItOrNotAtAll)
{
    // another terminal's line lands in the shared session right after each advance line
    execSql(QStringLiteral(
        "create function teste_outro_terminal() returns trigger language plpgsql as $$ begin "
        "  insert into caixaitem (id_caixa, id_empresa, item, id_formapgto, valor, tipo_movimento, classificacao, data) "
        "  values (new.id_caixa, new.id_empresa, new.item + 1, 13, 1, 'E', 'V', now()); return null; end $$;"
        "create trigger teste_outro_terminal after insert on caixaitem for each row when (new.antecipado) "
        "  execute function teste_outro_terminal();"));
    GravaPagamentoAntecipado(novo(30));
    // Another value and another form, so that a payment joined to the wrong line would show in the
    // result below.
    GravaPagamentoAntecipado(novo(20, kCartao));
    EXPECT_EQ(texto(QStringLiteral(
                  "select string_agg(concat_ws(':', p.valor, c.valor, c.id_formapgto, c.antecipado), ' ' "
                  "  order by p.id_venda_pag_antecipado) from venda_pag_antecipado p "
                  "join caixaitem c on c.id_caixa = p.id_caixa and c.item = p.id_caixaitem and c.id_empresa = 1")),
              QStringLiteral("30.00:30.00:11:t 20.00:20.00:13:t"));

    // the row refused after its cash line was posted: neither stays
    execSql(QStringLiteral(
        "create function teste_falha() returns trigger language plpgsql as $$ begin "
        "  raise exception 'falha forçada'; end $$;"
        "create trigger teste_falha before insert on venda_pag_antecipado for each row execute function teste_falha();"));
    const int antes = inteiro(QStringLiteral("select count(*) from caixaitem"));
    // The trigger raises inside the transaction that has already posted the cash line of 10. The
    // rollback must take that line away together with the foreign one added after it, which is why
    // the count has to equal the one taken before.
    EXPECT_THROW(GravaPagamentoAntecipado(novo(10)), db::DbError);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem")), antes);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from venda_pag_antecipado")), 2);
}

TEST_F(PagamentoAntecipadoTest, TwoTerminalsCannotTogetherPayMoreThanTheSale)
{
    // Either payment of 60 fits into the 100 alone, but both would make 120. The exit code tells a
    // written payment (0) from a refusal for exceeding the sale (3) and from a refusal for another
    // reason (4).
    const std::vector<int> codigos = aoMesmoTempo(2, [] {
        try {
            GravaPagamentoAntecipado(novo(60));
            return 0;
        } catch (const RecusaPagamentoAntecipado& e) {
            return e.mensagem() == kPagamentoSuperiorVenda ? 3 : 4;
        }
    });
    // Which terminal wins is left open. The loser reads the total only once it has the lock, finds
    // 40 still to pay and refuses its 60.
    EXPECT_EQ(std::count(codigos.begin(), codigos.end(), 0), 1);
    EXPECT_EQ(std::count(codigos.begin(), codigos.end(), 3), 1);
    EXPECT_EQ(texto(QStringLiteral("select sum(valor) from venda_pag_antecipado where id_situacao = 4")),
              QStringLiteral("60.00"));
    EXPECT_EQ(linhas(), QStringLiteral("E:V:11:60.00:t"));
}

TEST_F(PagamentoAntecipadoTest, ACancellationPostsOneReversalEvenFromTwoTerminalsAtOnce)
{
    // Paid before the fork, so the row is committed and visible to both children, which receive
    // its id by value.
    const int id = GravaPagamentoAntecipado(novo(30, kCartao));
    const std::vector<int> codigos =
        aoMesmoTempo(2, [id] { return ExcluiPagamentoAntecipado(id, 7, 1) ? 0 : 3; });
    EXPECT_EQ(std::count(codigos.begin(), codigos.end(), 0), 1);
    EXPECT_EQ(std::count(codigos.begin(), codigos.end(), 3), 1);
    // The reversal keeps the form, value and advance flag of the line it undoes, and the second
    // terminal adds none of its own.
    EXPECT_EQ(linhas(), QStringLiteral("E:V:13:30.00:t S:E:13:30.00:t"));
    // Two spaces stand before the dash here, unlike in the payment's line: the reversal adds one
    // and the stored remark brings its own.
    EXPECT_EQ(texto(QStringLiteral("select observacao from caixaitem where tipo_movimento = 'S'")),
              QStringLiteral("Estorno do pagamento antecipado MESA 05  - JOAO"));
    // The row is kept and marked 2 instead of being deleted, and its user changes from 8, who took
    // the payment, to 7, who cancelled it.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', id_situacao, id_usuario) from venda_pag_antecipado")),
              QStringLiteral("2:7"));
    EXPECT_DOUBLE_EQ(TotaisAntecipados(60).total_antecipado, 0);
    // A later, uncontested attempt is also answered with false rather than an exception, and it
    // must not post a second reversal.
    EXPECT_FALSE(ExcluiPagamentoAntecipado(id, 7, 1));

    // a payment a closing counted stays
    const int contado = GravaPagamentoAntecipado(novo(10));
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 60"));
    EXPECT_FALSE(ExcluiPagamentoAntecipado(contado, 7, 1));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem where tipo_movimento = 'S'")), 1);
}

// Taken at terminal 1 and cancelled at terminal 2 (its own connection, session 2): the cash goes
// back out of drawer 2, which gives it, and drawer 1 keeps what it holds; a drawer without the
// cash refuses, nothing written.
TEST_F(PagamentoAntecipadoTest, AnAdvanceCancelledAtAnotherTerminalIsPaidFromThatTerminalsDrawer)
{
    // The cast fixes the text at two decimals, so both drawers can be compared as one string such
    // as "15.00|5.00".
    const auto gaveta = [](int caixa) {
        return texto(QStringLiteral("select fn_dinheiro_caixa(:caixa, 1)::numeric(15, 2)"), {{"caixa", caixa}});
    };
    // The 5 stands both in valor_inicial and in the ABERTURA line, yet the drawer is expected to
    // read 5.00: the opening amount counts once.
    execSql(QStringLiteral("insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
                           "  values (2, 1, 5, 7, 4, 'CAIXA02');"
                           "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao) "
                           "  values (2, 1, 1, 'E', 5, 'ABERTURA')"));
    const int id = GravaPagamentoAntecipado(novo(15));
    // ExcluiPagamentoAntecipado takes no connection, so the main one is swapped for the length of
    // the call. It has to be put back before the lambda ends, because outro is destroyed there.
    const auto noTerminal2 = [id] {
        db::Connection outro;
        outro.open(test::testDatabaseSettings());
        db::Connection& principal = db::mainConnection();
        db::setMainConnection(&outro);
        QString r;
        try {
            r = ExcluiPagamentoAntecipado(id, 7, 2) ? QStringLiteral("excluído") : QStringLiteral("não excluído");
        } catch (const RecusaPagamentoAntecipado& e) {
            r = e.mensagem();
        }
        db::setMainConnection(&principal);
        return r;
    };
    EXPECT_EQ(gaveta(1) + "|" + gaveta(2), "15.00|5.00");
    // The 15 still lies in drawer 1, but only the drawer that pays back is looked at, and it holds
    // 5.
    EXPECT_EQ(noTerminal2(), QStringLiteral("O caixa não tem dinheiro suficiente para devolver este pagamento!\r\n"
                                            "Dinheiro no caixa: R$ 5,00\r\nValor do pagamento: R$ 15,00"));
    EXPECT_EQ(gaveta(1) + "|" + gaveta(2), "15.00|5.00");
    EXPECT_EQ(texto(QStringLiteral("select id_situacao from venda_pag_antecipado where id_venda_pag_antecipado = :id"),
                    {{"id", id}}),
              QStringLiteral("4"));

    // Adds 95 in form 11 to the 5 of the opening, so drawer 2 now holds 100 and can return the 15.
    execSql(QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, "
                           "  classificacao) values (2, 1, 2, 'E', 95, 11, 'S')"));
    EXPECT_EQ(noTerminal2(), QStringLiteral("excluído"));
    std::cout << "adiantamento de 15,00 do caixa 1 excluído no caixa 2: caixas 15.00|100.00 -> " << gaveta(1).toStdString()
              << "|" << gaveta(2).toStdString() << "\n";
    // 100 - 15 = 85 in the drawer that paid, while drawer 1 keeps its 15.
    EXPECT_EQ(gaveta(1) + "|" + gaveta(2), "15.00|85.00");
    // The reversal belongs to session 2 and names session 1 in caixa_estornado, which links it to
    // the original line across sessions.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', id_caixa, tipo_movimento, caixa_estornado) from caixaitem "
                                   "where item_estornado is not null")),
              QStringLiteral("2:S:1"));
}

TEST_F(PagamentoAntecipadoTest, TheListNeedsAPermittedUserAndTheEntryOffersNoCreditForms)
{
    // nobody confirmed: no list
    modal_.answer([](QDialog& d) {
        d.setResult(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    // Without a confirmed user Cria returns null instead of a dialog, so its callers have to check
    // before using it.
    EXPECT_EQ(TfrmControleMesaPagamentoAntecipado::Cria(nullptr, 60, false), nullptr);

    test::testConnection().exec(
        QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, "
                       "  b_permite_pag_antecipado_mesa_comanda) values (9, 'GERENTE', 'gerente', :hash, 4, true)"),
        {{QStringLiteral("hash"), geraHashSenha(QStringLiteral("g"), 1000)}});
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText(QStringLiteral("gerente"));
        c.edSenha->setText(QStringLiteral("g"));
        c.btConfirmaClick();
    });
    // The list is created without a parent, so no other widget would delete it. The unique_ptr
    // owns it.
    std::unique_ptr<TfrmControleMesaPagamentoAntecipado> lista(
        TfrmControleMesaPagamentoAntecipado::Cria(nullptr, 60, false));
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->lbValorVenda->text(), QStringLiteral("Valor Venda: R$ 100,00"));
    // With no payment in the grid the button only informs. It asks nothing and cancels nothing.
    lista->btExcluirClick();
    EXPECT_EQ(mensagens(), QStringList{"Não existe pagamento a excluir!"});

    // "Novo Pagamento": the entry with what is still to pay
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("recibo.pdf"));
    // Registered before btNovoClick, since the entry runs modally inside that click. The lambda
    // therefore executes during the click, while pdf and the other captured locals are still
    // alive.
    modal_.answerAs<TfrmControleMesaPagamentoAntecipadoNovo>([&](TfrmControleMesaPagamentoAntecipadoNovo& d) {
        QStringList formas;
        for (int i = 0; i < d.cbFormaPagamento->count(); ++i)
            formas << d.cbFormaPagamento->itemText(i);
        // Of the four forms in SetUp, FIADO and VALE TROCA are missing, so index 1 below is
        // CARTAO.
        EXPECT_EQ(formas, (QStringList{"DINHEIRO", "CARTAO"}));
        EXPECT_EQ(d.width(), 378);
        d.cbFormaPagamento->setCurrentIndex(1);
        d.edValor->lineEdit()->setText(QStringLiteral("20"));
        // Stands in for showing the receipt: the job goes to a PDF file whose text can be read
        // back once the click has returned.
        d.mostraRecibo = [&](const report::ReportJob& job, const report::PrintSettings&) { job.writePdf(pdf); };
        d.btSalvarClick();
    });
    prompt_->answer(PromptAnswer::Sim);
    lista->btNovoClick();
    EXPECT_EQ(mensagens(), QStringList{"Deseja imprimir o recibo do pagamento?"});
    // The list reads its data again after the entry closes, without being reopened.
    EXPECT_EQ(lista->lbTotalAntecipado->text(), QStringLiteral("Total Antecipado: R$ 20,00"));
    ASSERT_EQ(lista->grid->rowCount(), 1);
    EXPECT_EQ(lista->grid->item(0, 0)->text(), QStringLiteral("CARTAO"));
    // The payment is credited to the user who confirmed the password for the list.
    EXPECT_EQ(lista->grid->item(0, 4)->text(), QStringLiteral("GERENTE"));
    const QString recibo = report::testing::pdfPageText(pdf, 1);
    EXPECT_TRUE(recibo.contains(QStringLiteral("*** RECIBO DE PAGAMENTO ***"))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("CARTAO")));
    // the amount as every amount is printed, and the moment as the payment's: the table is open
    EXPECT_TRUE(recibo.contains(QStringLiteral("R$ 20,00"))) << recibo.toStdString();
    EXPECT_FALSE(recibo.contains(QStringLiteral("R$:"))) << recibo.toStdString();
    EXPECT_FALSE(recibo.contains(QStringLiteral("Fechamento"))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("Data do pagamento: "))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("MESA 05")));

    // "Excluir" asks and reverses
    prompt_->answer(PromptAnswer::Sim);
    lista->btExcluirClick();
    EXPECT_EQ(mensagens(), QStringList{"Confirma a exclusão do pagamento de valor R$ 20,00?"});
    // The cancelled payment leaves the grid although its row stays in the table with the situation
    // changed.
    EXPECT_EQ(lista->grid->rowCount(), 0);
    EXPECT_EQ(linhas(), QStringLiteral("E:V:13:20.00:t S:E:13:20.00:t"));
}

}  // namespace
}  // namespace qvx::teste
