/*
 * Tests the opening and closing of the till's cash session against a real test database, from the
 * form's fields down to the stored rows, the slip, the PDF and the mail. Helpers insert sessions
 * and sales straight into the tables, the fixture creates the form in opening or closing mode, and
 * the tests press its confirm button, then read back the database, RecProj, the prompts and the
 * print jobs. Modal dialogs and prompt answers must be prepared before the call that raises them,
 * since that call returns only after they are answered. Printing runs beside the window, so a test
 * waits for it before it looks at the jobs. Two tests race two connections, to show that the
 * database work itself lets only one of them win.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <latch>
#include <thread>

#include "platform/report/report_job.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_test_tools.h"
#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/caixa/frm_caixa_digita_valor.h"
#include "sales/caixa/frm_caixa_lanca_movimento.h"
#include "sales/caixa/impressao_abertura_fechamento.h"
#include "sales/caixa/rep_caixa_abertura_fechamento.h"
#include "sales/caixa/telas_caixa.h"
#include "sessao_fixture.h"
#include "shell/db/db_error.h"
#include "shell/email/envia_email.h"
#include "shell/screens/screen_registry.h"
#include "shell/widgets/campo_numero.h"
#include "support/smtp_test_server.h"
#include "support/test_pki.h"

namespace qvx::caixa {
namespace {

using qvx::test::execSql;
using qvx::test::inteiro;
using qvx::test::numero;
using qvx::test::texto;

// A session stored as another terminal left it, with its opening line.
void sessao(int id, int usuario, const QString& terminal, double valor, const QString& abertura = "2026-03-10 08:00")
{
    // The session is stored in situation 4, which the tests read as open; a closing turns it to 1.
    // Date and time are cast from the same text, so the two columns can't disagree.
    qvx::test::testConnection().exec(
        QStringLiteral("insert into caixa (id_caixa, id_empresa, data_abertura, hora_abertura, valor_inicial, "
                       "  id_usuario, id_situacao, terminal) "
                       "values (:id, 1, :abertura::timestamp, :abertura::timestamp::time, :valor, :usuario, 4, :terminal)"),
        {{"id", id}, {"abertura", abertura}, {"valor", valor}, {"usuario", usuario}, {"terminal", terminal}});
    qvx::test::testConnection().exec(
        QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao) "
                       "values (:id, 1, 1, 'E', :valor, 'ABERTURA')"),
        {{"id", id}, {"valor", valor}});
}

// Session 1 of CAIXA01 by CAIXA, opened with 100.00:
//   sale 1  30.00 cash + 20.00 credit card       sale 2  15.00 debit card
//   sale 3  40.00 cash, cancelled and reversed   sale 4  12.00 cheque, 8.00 store credit, 5.00 voucher
//   a supply of 25.00 and a withdrawal of 10.00, both in cash
void sessaoComMovimentos()
{
    // With these rows the cash is 30 + 25 - 10 = 45, the cards 20 + 15 = 35, the cheque 12, the
    // store credit 8 and the voucher 5. Several tests depend on these sums, so a changed amount
    // here changes their expected values too.
    sessao(1, 7, "CAIXA01", 100);
    // The letters E and S stand in two columns with different uses: in tipo_movimento they tell
    // money in from money out, while in classificacao E marks the reversal and S the supply. The
    // supply is thus 'E' with class 'S', and the reversal of sale 3 is 'S' with class 'E'.
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values "
        "  (1, 1, 'M', 1, 50), (2, 1, 'B', 1, 15), (3, 1, 'P', 2, 40), (4, 1, 'D', 1, 25);"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
        "  classificacao) values "
        "  (1, 1, 2, 'E', 30, 1, 1, 'V'), (1, 1, 3, 'E', 20, 2, 1, 'V'), (1, 1, 4, 'E', 15, 3, 2, 'V'),"
        "  (1, 1, 5, 'E', 40, 1, 3, 'V'), (1, 1, 6, 'S', 40, 1, 3, 'E'),"
        "  (1, 1, 7, 'E', 12, 4, 4, 'V'), (1, 1, 8, 'E', 8, 5, 4, 'V'), (1, 1, 9, 'E', 5, 6, 4, 'V'),"
        "  (1, 1, 10, 'E', 25, 1, null, 'S'), (1, 1, 11, 'S', 10, 1, null, 'R');"));
}

// The rows come out in the grid's own order, so a comparison checks the sorting as well as the
// names and amounts. Both cells of a row must hold an item, because item() gives null for an unset
// cell.
QStringList linhasDaGrade(const TfrmCaixaAberturaFechamento& f)
{
    QStringList linhas;
    for (int l = 0; l < f.grMovimentosForma->rowCount(); ++l)
        linhas << f.grMovimentosForma->item(l, 0)->text() + " = " + f.grMovimentosForma->item(l, 1)->text();
    return linhas;
}

QString edicoes(const TfrmCaixaAberturaFechamento& f)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(f.edValorDinheiro->value())
        .arg(f.edValorCartao->value())
        .arg(f.edValorCheque->value())
        .arg(f.edValorFiado->value())
        .arg(f.edValorOutros->value());
}

void setSwitch(const char* coluna, bool valor)
{
    // A column name can't be bound as a parameter and has to be put into the SQL text, so only the
    // names in this list are let through. A new switch must be added here before a test can set
    // it.
    static const QStringList permitidas{"b_permite_fechamento_caixa_venda_aberta",
                                        "b_permite_fechamento_caixa_outro_usuario",
                                        "b_permite_fechamento_caixa_venda_pag_antecipado",
                                        "b_buscar_valores_fechamento_caixa", "b_pdv_coletivo"};
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on with the switch unchanged.
    ASSERT_TRUE(permitidas.contains(QLatin1String(coluna)));
    qvx::test::testConnection().exec(
        QStringLiteral("update empresas set %1 = :v where emp_001 = 1").arg(QLatin1String(coluna)), {{"v", valor}});
}

class AberturaFechamento : public test::SessaoCaixaTest {
protected:
    // Gives null when the form's own checks refuse the opening or closing, so callers test the
    // pointer before they use it. The refusal's message is left in the prompt's list.
    std::unique_ptr<TfrmCaixaAberturaFechamento> cria(const char* modo)
    {
        return TfrmCaixaAberturaFechamento::Cria(nullptr, QLatin1String(modo));
    }
    // Opens a session through the form as a cashier would and returns its number from RecProj, or
    // 0 when the form was refused. It uses EXPECT with a plain return because ASSERT can't be used
    // in a function that returns a value.
    int abre(double valor, const QString& observacao = {})
    {
        auto f = cria("a");
        EXPECT_TRUE(f);
        if (!f)
            return 0;
        f->edValorDinheiro->setValue(valor);
        f->edObservacao->setText(observacao);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        return RecProj.iIDCaixa;
    }
    // The first print job as text, its line ends as the printer got them, once what was handed
    // to the printing beside the window was sent.
    QString impresso() const
    {
        // Without this wait the job might not have arrived yet and the text would be empty. Only
        // the first job is read, so a test that wants a later printout clears the list beforehand.
        EXPECT_TRUE(AguardaImpressoesAoLado());
        return impressora->jobs.isEmpty() ? QString() : QString::fromLatin1(impressora->jobs.front());
    }
};

TEST_F(AberturaFechamento, PeriodOfTheHourFromTheTerminalClock)
{
    // The cases sit on the borders: 05:59 is still Noite and 06:00 is Manhã, 11:59 is the last
    // minute of Manhã, 18:59 the last of Tarde, and 19:00 is Noite again.
    const struct {
        QTime hora;
        const char* periodo;
    } casos[] = {{QTime(12, 30), "Tarde"}, {QTime(5, 59), "Noite"}, {QTime(19, 0), "Noite"},
                 {QTime(6, 0), "Manhã"},   {QTime(11, 59), "Manhã"}, {QTime(18, 59), "Tarde"}};
    for (const auto& caso : casos) {
        // The clock is set before the form is created, and a new form is made for each case,
        // because the period and the date are expected to be filled in by the creation.
        relogio(caso.hora);
        auto f = cria("A");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->cbPeriodo->currentText(), QString::fromUtf8(caso.periodo)) << caso.hora.toString().toStdString();
        EXPECT_EQ(f->edData->text(), "10/03/2026 " + caso.hora.toString("hh:mm"));
    }
}

TEST_F(AberturaFechamento, AnOpeningOfZeroIsStoredWithItsOpeningLineAndPrinted)
{
    relogio(QTime(19, 30));
    auto f = cria("A");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "ABERTURA DE CAIXA");
    EXPECT_EQ(f->edUsuario->text(), "CAIXA");
    EXPECT_TRUE(f->edValorDinheiro->isEnabled());
    EXPECT_FALSE(f->edValorCartao->isEnabled());
    // the fields the opening leaves alone show their zero as every amount is shown
    for (const CampoNumero* campo : {f->edValorDinheiro, f->edValorCartao, f->edValorCheque, f->edValorOutros,
                                     f->edValorFiado})
        EXPECT_EQ(campo->lineEdit()->text(), "0,00") << campo->objectName().toStdString();
    // At 19:30 the form would propose Noite. Index 1 is picked instead, and the 1 in the stored
    // periodo_abertura below proves that the choice wins over the clock.
    f->cbPeriodo->setCurrentIndex(1);  // the cashier may pick another period
    f->edObservacao->setText("TROCO NA GAVETA");
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    ASSERT_EQ(RecProj.iIDCaixa, 1);
    EXPECT_EQ(RecProj.sUsuarioCaixa, "CAIXA");
    EXPECT_EQ(texto("select concat_ws('|', valor_inicial, id_usuario, id_situacao, periodo_abertura, terminal) "
                    "  from caixa where id_caixa = 1 and id_empresa = 1"),
              "0.00|7|4|1|CAIXA01");
    // concat_ws leaves out nulls, which would shift the later values unnoticed. The coalesce to
    // '-' keeps each nullable column in its place and shows that the opening line has no payment
    // form, class or sale.
    EXPECT_EQ(texto("select concat_ws('|', item, tipo_movimento, valor, observacao, "
                    "  coalesce(id_formapgto::text, '-'), coalesce(classificacao, '-'), coalesce(id_venda::text, '-'), "
                    "  coalesce(id_usuario::text, '-')) from caixaitem where id_caixa = 1"),
              "1|E|0.00|TROCO NA GAVETA|-|-|-|7");  // the opening line names who opened
    ASSERT_TRUE(AguardaImpressoesAoLado());
    ASSERT_EQ(impressora->jobs.size(), 1);
    for (const char* linha : {"ABERTURA DE CAIXA", "USUARIO ABERTURA:   CAIXA\n", "TERMINAL:           CAIXA01\n",
                              "DINHEIRO:               0,00\n", "TROCO NA GAVETA", "DATA: 10/03/2026 19:30\n"})
        EXPECT_TRUE(impresso().contains(QLatin1String(linha))) << linha << impresso().toStdString();
    // The totals by payment form belong to the closing; the opening's slip must not carry that
    // section.
    EXPECT_FALSE(impresso().contains("TOTALIZADOR"));
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join('\n').toStdString();
}

// The slip the cashier signs shows the amount typed and stored, although the edit is cleared.
TEST_F(AberturaFechamento, TheOpeningSlipShowsTheOpeningAmount)
{
    relogio(QTime(8, 0));
    ASSERT_EQ(abre(100.00), 1);
    EXPECT_EQ(texto("select valor_inicial from caixa where id_caixa = 1 and id_empresa = 1"), "100.00");
    EXPECT_TRUE(impresso().contains("DINHEIRO:             100,00\n")) << impresso().toStdString();
}

TEST_F(AberturaFechamento, WithoutTheTextModeThePrintoutIsThePageReportPreviewed)
{
    // Mode 0 leaves the text printout and takes the page report instead, which is shown in a
    // preview window rather than sent to the fake printer.
    GravaIntegerConfig("CXMODOIMPCAIXA", 0, settings::caminhoConfiguracaoTerminal());
    configura("CAMIMPCAIXA", QString());  // the default printer
    bool previa = false;
    // The handler notes whether the dialog really is the preview and then rejects it. The opening
    // must still count as done, since abre expects Tag 1 after the preview was dismissed.
    modal.answer([&](QDialog& d) {
        previa = qobject_cast<report::ReportPreview*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(abre(10), 1);
    EXPECT_TRUE(previa);
    ASSERT_TRUE(AguardaImpressoesAoLado());
    // Nothing may reach the text printer in this mode. The wait above is what gives this check its
    // meaning, as a job still on its way would otherwise go unseen.
    EXPECT_TRUE(impressora->jobs.isEmpty());
    EXPECT_EQ(prompt->texts(), QStringList{"O caminho da impressora do caixa não está definido!"});

    // a printer that is not there: told so, and the closing is stored all the same
    configura("CAMIMPCAIXA", "CAIXA");
    prompt->clear();
    auto f = cria("F");
    ASSERT_TRUE(f);
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(prompt->texts(), QStringList{"Impressora \"CAIXA\" não encontrada neste computador."});
    EXPECT_EQ(inteiro("select id_situacao from caixa where id_caixa = 1"), 1);
}

// Each refusal comes from the creation itself, before any window is shown. The tests change the
// stored session step by step, so the order of the blocks matters: the row inserted for CAIXA02 is
// later moved to CAIXA01 and then serves the closing checks.
TEST_F(AberturaFechamento, TheChecksOfCreationRefuseWithTheirMessages)
{
    // no session: nothing to close
    EXPECT_FALSE(cria("F"));
    // the user's session on another terminal bars a second one
    sessao(1, 7, "CAIXA02", 0);
    EXPECT_FALSE(cria("A"));
    // this terminal's own session
    execSql("update caixa set terminal = 'CAIXA01'");
    EXPECT_FALSE(cria("A"));
    // The messages of the three refusals have piled up in the prompt, so one comparison checks
    // their texts, their order and that no other message came between them.
    EXPECT_EQ(prompt->texts(), (QStringList{"Não existe caixa aberto para o usuário CAIXA!",
                                            "O usuário já possui um caixa aberto no terminal CAIXA02 !",
                                            "O caixa já encontra-se aberto!"}));
    prompt->clear();

    // PEDRO on CAIXA01, MARIA authorising: the session belongs to CAIXA
    entraPedro();
    // PEDRO is the user who entered, MARIA the one who identifies herself when the form asks for
    // it. The identification is given again before the later creations.
    identifica("maria", "m");
    EXPECT_FALSE(cria("F"));
    EXPECT_EQ(prompt->texts(), QStringList{"Não é possível fechar o caixa, somente o usuário de abertura tem "
                                           "permissão para fechar!\nUsuário de abertura: CAIXA"});
    setSwitch("b_permite_fechamento_caixa_outro_usuario", true);
    identifica("maria", "m");
    auto f = cria("F");
    ASSERT_TRUE(f);
    // The closing is credited to the user who authorised it, 8 for MARIA, and not to PEDRO who is
    // logged on or to CAIXA who opened the session.
    EXPECT_EQ(f->id_usuario_caixa, 8);
    EXPECT_EQ(f->edUsuario->text(), "MARIA");
    // a user without the right cannot authorise at all
    identifica("pedro", "p");
    EXPECT_FALSE(cria("F"));
}

TEST_F(AberturaFechamento, TwoConnectionsOpeningAtOnceGiveOneSession)
{
    // Runs two openings at the same moment and returns how many of them got a session, from 0 to
    // 2. A refusal counts as none, and a database error fails the test even if the count comes out
    // right.
    const auto corrida = [](NovaSessaoCaixa a, NovaSessaoCaixa b) {
        ResultadoAbertura resultados[2];
        QString erros[2];
        // Both threads connect first and then wait for each other here. Without it the time taken
        // to connect could put one opening wholly after the other, and the race would not be
        // tested.
        std::latch largada(2);
        const auto abre = [&](int k, NovaSessaoCaixa s) {
            // Each thread uses a connection of its own, so that the two openings meet in the
            // database and not in a shared object.
            db::Connection c;
            c.open(qvx::test::testDatabaseSettings());
            largada.arrive_and_wait();
            try {
                resultados[k] = AbreSessaoCaixa(c, s);
            } catch (const db::DbError& e) {
                // An exception that leaves a thread's function ends the whole program, so the
                // error is kept and reported after the join. The result is set to a refusal so
                // that it can't be counted as an opening.
                resultados[k] = Recusa{};
                erros[k] = e.message();
            }
        };
        std::thread t1(abre, 0, a), t2(abre, 1, b);
        // The threads work on the arrays and the latch of this call by reference, so both must be
        // joined before it returns. Only after that may the results be read.
        t1.join();
        t2.join();
        EXPECT_TRUE(erros[0].isEmpty() && erros[1].isEmpty()) << erros[0].toStdString() << erros[1].toStdString();
        return int(std::holds_alternative<CaixaAberto>(resultados[0])) +
               int(std::holds_alternative<CaixaAberto>(resultados[1]));
    };
    // A single round may pass by luck of timing, so the race is repeated from empty tables.
    for (int rodada = 0; rodada < 10; ++rodada) {
        execSql("delete from caixaitem; delete from caixa;");
        // one terminal, two users
        EXPECT_EQ(corrida({1, 7, 10, 0, "CAIXA01", {}}, {1, 8, 20, 0, "CAIXA01", {}}), 1);
        EXPECT_EQ(inteiro("select count(*) from caixa where terminal = 'CAIXA01'"), 1);
        // one user, two terminals
        EXPECT_EQ(corrida({1, 9, 10, 0, "CAIXA02", {}}, {1, 9, 20, 0, "CAIXA03", {}}), 1);
        EXPECT_EQ(inteiro("select count(*) from caixa where id_usuario = 9"), 1);
        // Each round leaves two sessions, one from each race, so two lines in all. A loser that
        // had left its line behind would make it three.
        EXPECT_EQ(inteiro("select count(*) from caixaitem"), 2);  // each session with its opening line
    }
    // two users on two terminals each get their own number
    execSql("delete from caixaitem; delete from caixa;");
    // With nothing in common both must succeed, which shows that the protection doesn't turn away
    // an unrelated terminal. The numbers 1 and 2 come out although ten rounds were stored and
    // deleted before, so the numbering starts again with an empty table.
    EXPECT_EQ(corrida({1, 7, 0, 0, "CAIXA01", {}}, {1, 8, 0, 0, "CAIXA02", {}}), 2);
    EXPECT_EQ(texto("select string_agg(id_caixa::text, ',' order by id_caixa) from caixa"), "1,2");
}

TEST_F(AberturaFechamento, ASharedSessionClosedFromTwoTerminalsClosesOnce)
{
    setSwitch("b_pdv_coletivo", true);
    sessao(1, 7, "CAIXA02", 50);
    // Both forms are created while the session is still open, so both pass the checks of creation.
    // The second closing can then be refused only at the confirmation, which is the step under
    // test.
    auto primeiro = cria("F");
    auto segundo = cria("F");
    ASSERT_TRUE(primeiro && segundo);
    primeiro->edValorDinheiro->setValue(50);
    primeiro->btConfirmaClick();
    EXPECT_EQ(primeiro->Tag, 1);
    segundo->edValorDinheiro->setValue(999);
    segundo->btConfirmaClick();
    EXPECT_EQ(segundo->Tag, 0);
    EXPECT_EQ(prompt->texts(), QStringList{"Este caixa já foi fechado em outro terminal!"});
    // The 999 typed in the second form must leave no trace: the count stored by the first closing
    // stays at 50.
    EXPECT_EQ(numero("select valor_informado_dinheiro from caixa where id_caixa = 1"), 50);
    EXPECT_EQ(RecProj.iIDCaixa, 0);
    ASSERT_TRUE(AguardaImpressoesAoLado());
    // Only the closing that took effect prints; the refused one adds no second slip.
    EXPECT_EQ(impressora->jobs.size(), 1);

    // the same race on two connections
    sessao(2, 7, "CAIXA02", 0);
    bool fechou[2] = {false, false};
    std::latch largada(2);
    const auto fecha = [&](int k) {
        db::Connection c;
        c.open(qvx::test::testDatabaseSettings());
        largada.arrive_and_wait();
        // Each thread writes its own element of the array, so they need no lock. User and cash
        // amount depend on k, 7 with 0 or 8 with 1, so the stored row tells which of the two
        // closed it.
        fechou[k] = FechaSessaoCaixa(c, {1, 2, 7 + k, Manha, {double(k), 0, 0, 0, 0}, {}});
    };
    std::thread t1(fecha, 0), t2(fecha, 1);
    t1.join();
    t2.join();
    // Exactly one may report success. The row must also name that winner: if both had written, the
    // user could be that of the thread told it had lost.
    EXPECT_NE(fechou[0], fechou[1]);
    EXPECT_EQ(inteiro("select id_usuario_fechamento from caixa where id_caixa = 2"), fechou[0] ? 7 : 8);
}

TEST_F(AberturaFechamento, AClosingWithNoMovementsListsOnlyTheOpeningAmount)
{
    const int id = abre(50);
    ASSERT_TRUE(AguardaImpressoesAoLado());
    // The opening's slip is thrown away so that impresso() returns the closing's. The wait before
    // it is needed, as a slip that arrived after the clear would take the first place.
    impressora->jobs.clear();
    relogio(QTime(18, 0));
    auto f = cria("F");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "FECHAMENTO DE CAIXA");
    EXPECT_EQ(linhasDaGrade(*f), QStringList{"VALOR INICIAL = R$ 50,00"});
    EXPECT_EQ(edicoes(*f), "0|0|0|0|0");
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    // The 50.00 in valor_total is worked out from the session, while the counts stay at 0.00
    // because nothing was typed. A difference between them is stored and doesn't stop the closing.
    // The last two values are the period, 1 for Tarde at 18:00, and the user.
    EXPECT_EQ(texto("select concat_ws('|', id_situacao, valor_total, valor_informado_dinheiro, valor_informado_cartao, "
                    "  valor_informado_cheque, valor_informado_outros, valor_informado_fiado, periodo_fechamento, "
                    "  id_usuario_fechamento) from caixa where id_caixa = :id",
                    {{"id", id}}),
              "1|50.00|0.00|0.00|0.00|0.00|0.00|1|7");
    EXPECT_EQ(RecProj.iIDCaixa, 0);
    EXPECT_TRUE(impresso().contains("USUARIO FECHAMENTO: CAIXA\n"));
    // The printed total is 0,00 although the session holds 50.00, so the opening amount is not
    // part of it.
    EXPECT_TRUE(impresso().contains("TOTAL:                               0,00\n"));
}

TEST_F(AberturaFechamento, TheListIsBlindUnlessTheCompanyShowsTheTotals)
{
    sessaoComMovimentos();
    auto cego = cria("F");
    ASSERT_TRUE(cego);
    // Even in the blind list the rows name the payment forms that were used and the opening amount
    // is shown; only the sums to be counted are hidden as zero.
    EXPECT_EQ(linhasDaGrade(*cego),
              (QStringList{"CARTAO CREDITO = R$ 0,00", "CARTAO DEBITO = R$ 0,00", "CHEQUE = R$ 0,00",
                           "DINHEIRO = R$ 0,00", "FIADO = R$ 0,00", "VALE = R$ 0,00", "VALOR INICIAL = R$ 100,00"}));
    EXPECT_EQ(edicoes(*cego), "0|0|0|0|0");

    // The switch is set before a second form is created, and the form above is left as it was.
    setSwitch("b_buscar_valores_fechamento_caixa", true);
    auto f = cria("F");
    ASSERT_TRUE(f);
    // every form keeps its row; each line counts once; the cancelled sale and its reversal nowhere
    EXPECT_EQ(linhasDaGrade(*f),
              (QStringList{"CARTAO CREDITO = R$ 20,00", "CARTAO DEBITO = R$ 15,00", "CHEQUE = R$ 12,00",
                           "DINHEIRO = R$ 45,00", "FIADO = R$ 8,00", "VALE = R$ 5,00", "VALOR INICIAL = R$ 100,00"}));
    // The two card rows share one field, 20 + 15 = 35, and the voucher goes to the others. Cash is
    // 30 + 25 - 10 = 45; the 40 of the cancelled sale is not in it.
    EXPECT_EQ(edicoes(*f), "45|35|12|8|5");
    f->btConfirmaClick();
    EXPECT_EQ(numero("select valor_total from caixa where id_caixa = 1"), numero("select fn_saldo_caixa(1, 1)"));
    // The total is 100 + 30 + 20 + 15 + 12 + 5 + 25 - 10 = 197. The 8.00 of store credit is left
    // out, while the list and the stored counts do show it.
    EXPECT_EQ(numero("select valor_total from caixa where id_caixa = 1"), 197);
    EXPECT_EQ(texto("select concat_ws('|', valor_informado_dinheiro, valor_informado_cartao, valor_informado_cheque, "
                    "  valor_informado_outros, valor_informado_fiado) from caixa where id_caixa = 1"),
              "45.00|35.00|12.00|5.00|8.00");
}

TEST_F(AberturaFechamento, EachLineOfTheListCountsOnceWithOrWithoutCancelledSales)
{
    // without any cancelled sale a supply would also pass the entries' branch
    sessao(1, 7, "CAIXA01", 100);
    execSql("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, classificacao) "
            "values (1, 1, 2, 'E', 25, 1, 'S')");
    // Reads the list from the database function directly, without the form. The opening line has
    // no payment form, so it appears with an empty name, as "=100".
    const auto lista = [] {
        QStringList linhas;
        for (const MovimentoForma& m : CarregaMovimentosForma(qvx::test::testConnection(), 1, 1, 1))
            linhas << QStringLiteral("%1=%2").arg(m.desc_forma).arg(m.total_forma);
        return linhas;
    };
    EXPECT_EQ(lista(), (QStringList{"DINHEIRO=25", "=100"}));
    // with one, the opening line still reaches the list, and so does the cancelled sale's line:
    // its reversal stands in the session that paid it back (here none), as the drawer counts it
    execSql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (1, 1, 'B', 2, 9);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
            "  classificacao) values (1, 1, 3, 'E', 9, 2, 1, 'V')");
    EXPECT_EQ(lista(), (QStringList{"CARTAO CREDITO=9", "DINHEIRO=25", "=100"}));
}

TEST_F(AberturaFechamento, OpenSalesBlockTheClosingUnlessTheSwitchesAllowIt)
{
    sessao(1, 7, "CAIXA01", 0);
    // sale 5 open on another terminal's table, by MARIA
    execSql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, ven_025, usu_001_1) "
            "values (5, 1, 'M', 8, 42.5, 3, 8), (6, 1, 'P', 0, 10, null, 7)");
    // Sale 6 is there in all the cases with state 0, so a message that names only sale 5 also
    // shows that a sale still being typed is left out.
    const QString venda = "Venda: 5 | Resp.: MARIA | Tipo: Mesa | Valor: R$ 42,50";
    const QString aberta = "Não é possivel fechar este caixa pois existem vendas em aberto :\n" + venda;
    const QString parcial =
        "Não é possivel fechar este caixa pois existem vendas em aberto que já receberam pagamento "
        "(pagamento parcial):\n" +
        venda;
    // The general check comes first: with open sales forbidden, the fourth case gets the general
    // message although advances are allowed. With open sales allowed, an advance in situation 4
    // still blocks unless its own switch is on, and one in situation 2 doesn't count.
    const struct {
        const char* adiantamento;  // situation of an advance payment of 10.00; none when null
        bool permiteAberta;
        bool permiteAntecipado;
        QString recusa;  // empty: the form opens
    } casos[] = {
        {nullptr, false, false, aberta}, {nullptr, true, false, {}},  {"4", true, false, parcial},
        {"4", false, true, aberta},      {"4", true, true, {}},       {"2", true, false, {}},
    };
    for (const auto& caso : casos) {
        // The advance of the previous case is removed first, or it would still be there in a case
        // that expects none.
        execSql("delete from venda_pag_antecipado");
        if (caso.adiantamento)
            execSql(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) "
                                   "values (5, 1, 10, %1)")
                        .arg(QLatin1String(caso.adiantamento)));
        setSwitch("b_permite_fechamento_caixa_venda_aberta", caso.permiteAberta);
        setSwitch("b_permite_fechamento_caixa_venda_pag_antecipado", caso.permiteAntecipado);
        prompt->clear();
        auto f = cria("F");
        // Compares "no form" with "a refusal is expected". Being an EXPECT, it lets the remaining
        // cases run after one has failed.
        EXPECT_EQ(!f, !caso.recusa.isEmpty()) << caso.recusa.toStdString();
        EXPECT_EQ(prompt->texts(), caso.recusa.isEmpty() ? QStringList{} : QStringList{caso.recusa});
    }
    // a sale being typed (state 0) blocks nothing
    execSql("delete from venda_pag_antecipado; delete from venda where ven_001 = 5");
    setSwitch("b_permite_fechamento_caixa_venda_aberta", false);
    EXPECT_TRUE(cria("F"));
}

TEST_F(AberturaFechamento, ASharedSessionClosesTheCompanysNewestOnAnyTerminal)
{
    setSwitch("b_pdv_coletivo", true);
    // The sessions belong to users 8 and 9 while CAIXA, user 7, does the closing, so the right to
    // close another user's session is needed besides the sharing.
    setSwitch("b_permite_fechamento_caixa_outro_usuario", true);
    sessao(1, 8, "CAIXA02", 0, "2026-03-10 07:00");
    sessao(2, 9, "CAIXA03", 0, "2026-03-10 08:00");
    auto f = cria("F");
    ASSERT_TRUE(f);
    f->btConfirmaClick();
    // Session 2, opened at 08:00, is closed and session 1 of 07:00 stays open, although neither
    // was opened on this terminal.
    EXPECT_EQ(texto("select string_agg(id_caixa || ':' || id_situacao, ',' order by id_caixa) from caixa"), "1:4,2:1");
    EXPECT_EQ(RecProj.iIDCaixa, 1);  // the older one now serves every terminal
}

TEST_F(AberturaFechamento, TheAccumulatorAddsEachEnterIntoTheRow)
{
    sessaoComMovimentos();
    auto f = cria("F");
    ASSERT_TRUE(f);
    const int dinheiro = 3;  // CARTAO CREDITO, CARTAO DEBITO, CHEQUE, DINHEIRO, ...
    ASSERT_EQ(f->grMovimentosForma->item(dinheiro, 0)->text(), "DINHEIRO");
    // The key press is sent straight to the widget and handled before the call returns, so the
    // test needs neither a focused window nor a running event loop.
    const auto enter = [](QWidget* w) {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tecla);
    };
    QStringList rotulos;
    // The handler is set up now and runs later, inside DigitaValorLinha, while the dialog is open.
    // It captures the labels by reference, so they can be compared once that call is back.
    modal.answerAs<TfrmCaixaDigitaValor>([&](TfrmCaixaDigitaValor& d) {
        EXPECT_EQ(d.windowTitle(), "Informe os valores");
        EXPECT_EQ(d.lbForma->text(), "DINHEIRO");
        rotulos << d.lbValorAcumulado->text();
        d.edValor->lineEdit()->setText("10");
        enter(d.edValor);
        rotulos << d.lbValorAcumulado->text();
        // Enter adds the value and empties the field for the next one: 0 + 10 = 10,00, then 10,00
        // + 5,50 = 15,50. A field left filled would add the same value twice.
        EXPECT_TRUE(d.edValor->lineEdit()->text().isEmpty());
        d.edValor->lineEdit()->setText("5,50");
        enter(d.edValor);
        rotulos << d.lbValorAcumulado->text();
        d.btConfirma->click();
    });
    f->DigitaValorLinha(dinheiro);
    // The first label has a colon after "Acumulado" and the later ones have none; the texts are
    // compared exactly, so both forms must stay.
    EXPECT_EQ(rotulos, (QStringList{"Valor Acumulado: R$ 0,00", "Valor Acumulado R$ 10,00", "Valor Acumulado R$ 15,50"}));
    EXPECT_EQ(f->grMovimentosForma->item(dinheiro, 1)->text(), "R$ 15,50");
    EXPECT_EQ(f->edValorDinheiro->value(), 15.5);

    // cancelled: the row keeps its count; a typed count posts its row too
    modal.answerAs<TfrmCaixaDigitaValor>([](TfrmCaixaDigitaValor& d) {
        d.edValor->lineEdit()->setText("99");
        d.btCancelar->click();
    });
    f->DigitaValorLinha(dinheiro);
    EXPECT_EQ(f->edValorDinheiro->value(), 15.5);
    // Changing the cell's text is enough to post the row. Row 0 is CARTAO CREDITO, so 7,25 goes to
    // the card field and the cash count stays at 15.5.
    f->grMovimentosForma->item(0, 1)->setText("7,25");
    EXPECT_EQ(f->edValorCartao->value(), 7.25);
    f->btConfirmaClick();
    EXPECT_EQ(texto("select concat_ws('|', valor_informado_dinheiro, valor_informado_cartao) from caixa"),
              "15.50|7.25");
    // the printout shows the counts, not the list read again after the closing
    EXPECT_TRUE(impresso().contains("DINHEIRO:              15,50\nCARTAO:                 7,25\n"))
        << impresso().toStdString();
}

// A count typed in the list's cell takes the keypad's decimal key as the comma: "7.25" on the
// keypad is "7,25" in the cell, never "7.25", which the count's rule refuses.
TEST_F(AberturaFechamento, TheKeypadsDecimalKeyInACountCellIsTheComma)
{
    sessaoComMovimentos();
    auto f = cria("F");
    ASSERT_TRUE(f);
    f->show();
    f->grMovimentosForma->editItem(f->grMovimentosForma->item(0, 1));
    // The table creates the cell's editor as a child of its viewport, and it exists only while the
    // cell is being edited, so it is looked up after editItem.
    auto* editor = f->grMovimentosForma->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // The cell already shows an amount; with the text selected, the first key replaces it instead
    // of adding to it.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_7, Qt::KeypadModifier);
    // The keypad modifier is what tells this key from the period of the main keyboard, so the test
    // must send it along with the key.
    QTest::keyClick(editor, Qt::Key_Period, Qt::KeypadModifier, '.');
    QTest::keyClicks(editor, QStringLiteral("25"));
    // the cell's text is read as the count (7,25: see the accumulator's test above)
    EXPECT_EQ(editor->text(), QStringLiteral("7,25"));
    // the window closed with the count still in its cell's editor closes, nothing counted
    const QString sessoes = texto("select string_agg(id_caixa || ':' || id_situacao, ',') from caixa");
    // The form is destroyed while the editor is still open. The session's situation, read just
    // before, must be the same afterwards.
    f.reset();
    EXPECT_EQ(texto("select string_agg(id_caixa || ':' || id_situacao, ',') from caixa"), sessoes);
}

TEST_F(AberturaFechamento, ASupplyFromTheClosingReloadsTheList)
{
    setSwitch("b_buscar_valores_fechamento_caixa", true);
    abre(20);
    auto f = cria("F");
    ASSERT_TRUE(f);
    EXPECT_EQ(linhasDaGrade(*f), QStringList{"VALOR INICIAL = R$ 20,00"});
    // Both dialogs are prepared before the click: confirming the movement leads to the password,
    // and the click returns only when both are done.
    modal.answerAs<TfrmCaixaLancaMovimento>([](TfrmCaixaLancaMovimento& m) {
        EXPECT_EQ(m.windowTitle(), "MOVIMENTO DE CAIXA - SUPRIMENTO");
        m.edValor->setValue(30);
        m.btConfirmaClick();
    });
    modal.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edSenha->setText("c");
        c.btConfirmaClick();
    });
    f->btSuprimento->click();
    // reloaded from the database, without the opening amount's row
    EXPECT_EQ(linhasDaGrade(*f), (QStringList{"DINHEIRO = R$ 30,00", " = R$ 20,00"}));
    EXPECT_EQ(f->edValorDinheiro->value(), 30);
}

// The issuer's resend of the contingency NFC-e, as the fiscal console registers it.
class ReenvioFalso {
public:
    explicit ReenvioFalso(bool semFalhas)
    {
        // The registered function keeps a pointer to this object, so it must not be called after
        // the object is gone. It records each sale as one text and reports the result chosen by
        // the test.
        RegistraReenvioContingencia([this, semFalhas](const QVector<VendaContingencia>& vendas) {
            for (const VendaContingencia& v : vendas)
                enviadas << QStringLiteral("%1|%2|%3|%4")
                                .arg(v.id_venda)
                                .arg(v.sat_cancelado)
                                .arg(v.chave_acesso)
                                .arg(v.status_envio_sefaz);
            return ResultadoReenvioContingencia{semFalhas, int(vendas.size())};
        });
    }
    // An empty function takes back the registration. This protects the tests that follow and also
    // produces the "nobody registered" case below when the block ends.
    ~ReenvioFalso() { RegistraReenvioContingencia({}); }
    QStringList enviadas;
};

TEST_F(AberturaFechamento, PendingContingencyNotesAreSentFirstAndAFailureMayStopTheClosing)
{
    sessao(1, 7, "CAIXA01", 0);
    // 1 offline and unsent; 2 already sent; 3 issued online; 4 offline for 30 hours (too late)
    execSql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, tipofiscal, ven_038, nfce_contingencia, "
            "  nfce_contingencia_enviada, ven_037) values "
            "  (1, 1, 'B', 1, 10, 'NFCE', 'CHAVE1', true, false, localtimestamp - interval '1 hour'),"
            "  (2, 1, 'B', 1, 10, 'NFCE', 'CHAVE2', true, true, localtimestamp - interval '1 hour'),"
            "  (3, 1, 'B', 1, 10, 'NFCE', 'CHAVE3', false, false, localtimestamp - interval '1 hour'),"
            "  (4, 1, 'B', 1, 10, 'NFCE', 'CHAVE4', true, false, localtimestamp - interval '30 hours');"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
            "  classificacao) values (1, 1, 2, 'E', 6, 1, 1, 'V'), (1, 1, 3, 'E', 4, 2, 1, 'V'),"
            "  (1, 1, 4, 'E', 10, 1, 2, 'V'), (1, 1, 5, 'E', 10, 1, 3, 'V'), (1, 1, 6, 'E', 10, 1, 4, 'V')");
    const QString pergunta = "Houve problemas ao enviar as NFCe's  em contingência! Gostaria de continuar com  o "
                             "fechamento do caixa mesmo assim?";
    {
        ReenvioFalso reenvio(false);
        auto f = cria("F");
        ASSERT_TRUE(f);
        prompt->answer(PromptAnswer::Nao);
        f->btConfirmaClick();
        // Of the four sales only number 1 qualifies. Its payment is split over two lines of the
        // session, 6 and 4, yet it must be handed over once.
        EXPECT_EQ(reenvio.enviadas, QStringList{"1|0|CHAVE1|3"});  // once, though it has two lines
        EXPECT_EQ(prompt->texts(), QStringList{pergunta});
        EXPECT_EQ(f->Tag, 0);
        EXPECT_EQ(inteiro("select id_situacao from caixa where id_caixa = 1"), 4);
        ASSERT_TRUE(AguardaImpressoesAoLado());
        EXPECT_TRUE(impressora->jobs.isEmpty());

        // After the answer Nao the same form can be confirmed again. The fake marks nothing as
        // sent, so the resend fails again and the question returns, this time answered with Sim.
        prompt->clear();
        prompt->answer(PromptAnswer::Sim);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(inteiro("select id_situacao from caixa where id_caixa = 1"), 1);
    }
    // nobody registered to send them: asked the same way
    sessao(2, 7, "CAIXA01", 0);
    // Sale 1 still counts as unsent, so a line that refers to it is enough to give the new session
    // a pending note.
    execSql("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
            "  classificacao) values (2, 1, 2, 'E', 6, 1, 1, 'V')");
    auto f = cria("F");
    ASSERT_TRUE(f);
    prompt->clear();
    prompt->answer(PromptAnswer::Nao);
    f->btConfirmaClick();
    EXPECT_EQ(prompt->texts(), QStringList{pergunta});
    EXPECT_EQ(inteiro("select id_situacao from caixa where id_caixa = 2"), 4);
    // sent without failure: nothing asked
    ReenvioFalso reenvio(true);
    prompt->clear();
    // The same form is confirmed once more, although the sender was registered after its creation;
    // it is therefore looked up at the confirmation and not kept by the form.
    f->btConfirmaClick();
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_EQ(inteiro("select id_situacao from caixa where id_caixa = 2"), 1);
}

class ImpressaoAberturaFechamentoTest : public AberturaFechamento {
protected:
    // The lists come from the stored session 1, while the terminal, counts, note and time are
    // overwritten with fixed values, so that the printouts don't depend on the clock or the
    // terminal's settings. The cash count of 180.5 differs from the 45 of the movements, which
    // keeps the two apart in the output.
    static ImpressaoAberturaFechamento exemplo(bool fechamento)
    {
        ImpressaoAberturaFechamento i = CarregaImpressaoAberturaFechamento(1, 1, fechamento);
        i.terminal = "CAIXA01";
        i.valores = {180.5, 35, 12, 5, 8};
        i.valor_inicial = 100;
        i.observacao = "CONFERIDO PELO GERENTE";
        i.agora = QDateTime(QDate(2026, 3, 10), QTime(23, 5));
        return i;
    }
    static void confereGolden(const QString& nome, const QString& texto)
    {
        QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/") + nome);
        // If the expected file can't be opened, the message carries the text produced, so it can
        // be compared or stored by hand.
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << nome.toStdString() << ":\n" << texto.toStdString();
        EXPECT_EQ(texto, QString::fromUtf8(golden.readAll())) << texto.toStdString();
    }
    void SetUp() override
    {
        // The base must be set up first, since the inserts that follow need its database. The
        // session is then marked as closed by user 8, which is where the MARIA of the report comes
        // from.
        AberturaFechamento::SetUp();
        sessaoComMovimentos();
        execSql("update caixa set id_situacao = 1, id_usuario_fechamento = 8 where id_caixa = 1");
    }
};

TEST_F(ImpressaoAberturaFechamentoTest, TheTextPrintoutsOfBothModes)
{
    ImpressaoAberturaFechamento abertura = exemplo(false);
    // The stored session is already closed, so the loaded data can name who closed it even for an
    // opening; it is cleared to match a session just opened.
    abertura.usuario_fechamento.clear();
    confereGolden("abertura.txt", TextoCaixaAberturaFechamento(abertura));
    const QString fechamento = TextoCaixaAberturaFechamento(exemplo(true));
    confereGolden("fechamento.txt", fechamento);
    for (const QString& linha : fechamento.split("\r\n"))
        if (!linha.startsWith("</") && !linha.isEmpty() && !linha.startsWith("CONFERIDO")) {
            // The paper takes 42 characters a line. Control lines that start with "</", blank
            // lines and the free note are left out of the check.
            EXPECT_LE(linha.size(), 42) << linha.toStdString();
        }
}

// A payment form's name longer than its column is cut to it, with the heading's blank before
// the next column.
TEST_F(ImpressaoAberturaFechamentoTest, ALongFormNameStaysInItsColumn)
{
    execSql("update formapgto set for_002 = 'CARTÃO DE DÉBITO ELO' where for_002 = 'CARTAO DEBITO'");
    const QString fechamento = TextoCaixaAberturaFechamento(exemplo(true));
    const QStringList linhas = fechamento.split("\r\n");
    // The heading fixes the columns: the name has 15 characters, then comes one blank. "CARTÃO DE
    // DÉBITO ELO" is therefore cut to "CARTÃO DE DÉBIT".
    const qsizetype cabecalho = linhas.indexOf("FORMA           E/S T.VENDA          VALOR");
    ASSERT_GE(cabecalho, 0) << fechamento.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("CARTÃO DE DÉBIT  E  Balcão           15,00"))) << fechamento.toStdString();
    // Starts two lines below the heading and ends at a line that begins with four blanks or at the
    // end of the text. Position 15, counted from zero, is the blank after the name and must stay
    // free in every row.
    for (qsizetype l = cabecalho + 2; l < linhas.size() && !linhas[l].startsWith("    "); ++l)
        EXPECT_EQ(linhas[l].mid(15, 1), " ") << linhas[l].toStdString();
}

TEST_F(ImpressaoAberturaFechamentoTest, TheReportPrintoutToPdf)
{
    QTemporaryDir pasta;
    // Writes the report to a file and reads back the text of its first page, so the test checks
    // what a reader of the PDF would see. The files go away with the temporary folder.
    const auto pdf = [&](bool fechamento) {
        report::ReportJob job("caixa");
        job.add(RepCaixaAberturaFechamento(exemplo(fechamento)));
        const QString arquivo = pasta.filePath(fechamento ? "fechamento.pdf" : "abertura.pdf");
        job.writePdf(arquivo);
        return report::testing::pdfPageText(arquivo, 1);
    };
    const QString fechamento = pdf(true);
    // The total of 90,00 equals the sales that stand, 30 + 20 + 15 + 12 + 8 + 5; the supply of 25
    // and the withdrawal of 10 are not in it. Each text is only searched for, so its place on the
    // page is not checked.
    for (const char* esperado :
         {"FECHAMENTO DE CAIXA", "DATA DE ABERTURA", "10/03/2026 08:00", "USUÁRIO ABERTURA", "CAIXA",
          "USUÁRIO FECHAMENTO", "MARIA", "TERMINAL", "CAIXA01", "VALOR INFORMADO", "VALOR INICIAL", "100,00",
          "DINHEIRO", "180,50", "CARTÃO", "35,00", "CHEQUE", "12,00", "OUTROS", "5,00", "FIADOS", "8,00", "OBSERVAÇÕES",
          "CONFERIDO PELO GERENTE", "TOTALIZADOR FORMA DE PAGAMENTO", "Forma", "E/S", "T.Venda", "Valor",
          "CARTAO CREDITO", "Mesa", "Total", "90,00"})
        EXPECT_TRUE(fechamento.contains(QString::fromUtf8(esperado))) << esperado << "\n" << fechamento.toStdString();
    const QString abertura = pdf(false);
    EXPECT_TRUE(abertura.contains("ABERTURA DE CAIXA"));
    EXPECT_FALSE(abertura.contains("TOTALIZADOR"));
    EXPECT_FALSE(abertura.contains("Total"));
}

TEST_F(AberturaFechamento, TheClosingMailsTheReportNamedByTheOpeningDate)
{
    using qvx::test::SmtpTestServer;
    const auto& pki = qvx::test::TestPki::instance();
    SmtpTestServer smtp(SmtpTestServer::Modo::Implicito, pki.servidorPem, pki.servidorKey, "caixa@loja.com", "s");
    // The test server's certificate comes from the test's own authority, so the mail client is
    // given that authority's file to be able to verify it.
    GravaStringConfig(kChaveSmtpArquivoCA, QString::fromStdString(pki.caPem), settings::caminhoConfiguracaoTerminal());
    RecProj.MailHost = "127.0.0.1";
    RecProj.MailPort = smtp.port();
    RecProj.MailUsername = "caixa@loja.com";
    RecProj.MailPassword = "s";
    RecProj.sEmp = "Empresa Um";
    GravaBooelanConfig("CKFECHAMENTOCAIXAEMAIL", true, settings::caminhoConfiguracaoTerminal());
    configura("EDEMAILFECHAMENTOCAIXA", "gerente@loja.com");

    // The session is opened on 31 January and closed half an hour after midnight on 1 February, so
    // a name built from the closing date would show.
    sessao(1, 7, "CAIXA01", 75, "2026-01-31 22:00");
    relogio(QTime(0, 30), QDate(2026, 2, 1));
    auto f = cria("F");
    ASSERT_TRUE(f);
    f->btConfirmaClick();
    ASSERT_EQ(f->Tag, 1);
    const QString anexo = terminal.path("tmp/Caixa31-01-2026(cod-1).pdf");
    // Waits up to 300 x 50 ms, or 15 seconds, for both the message to arrive and the attachment to
    // be deleted. Events are processed meanwhile, because this thread runs no event loop that
    // would deliver them.
    for (int espera = 0; espera < 300 && (smtp.mensagens().empty() || QFile::exists(anexo)); ++espera) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // processEvents doesn't carry out deletions asked for with deleteLater here, so they are sent
    // by hand before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(smtp.mensagens().size(), 1u);
    const SmtpTestServer::Mensagem m = smtp.mensagens()[0];
    EXPECT_EQ(m.para, std::vector<std::string>{"gerente@loja.com"});
    for (const char* esperado : {"Subject: Fechamento de caixa", "\"Quorvix\"", "filename=\"Caixa31-01-2026(cod-1).pdf\""})
        EXPECT_NE(m.dados.find(esperado), std::string::npos) << esperado << "\n" << m.dados;
    // The PDF is only a temporary file for the mail and must be gone afterwards, while its folder
    // stays.
    EXPECT_FALSE(QFile::exists(anexo));
    EXPECT_TRUE(QDir(terminal.path("tmp")).exists());
}

TEST_F(AberturaFechamento, TheScreensAreRegisteredByTheRibbonsNames)
{
    ScreenRegistry registry;
    registrarTelas(registry);
    for (const char* nome : {"TfrmCaixaStatus", "TfrmCaixaAberturaFechamento", "TfrmCaixaLancaMovimento"})
        EXPECT_TRUE(registry.isRegistered(QLatin1String(nome))) << nome;
    // The handler rejects the dialog as a user who gives up would. The registry still returns a
    // value, since the screen was opened, but no session may exist afterwards.
    modal.answer([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "ABERTURA DE CAIXA");
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(registry.open("TfrmCaixaAberturaFechamento", nullptr, {{"modo", "A"}}).has_value());
    EXPECT_EQ(RecProj.iIDCaixa, 0);
}

}  // namespace
}  // namespace qvx::caixa
