// Payables on a real database: the instalment split, the entry form's checks, payments by
// cash and by bank with their ties both ways, reversals into the right place, the filters,
// cancellation, all-or-nothing writes, two terminals on one payable, and the report's PDF.

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/frm_contas_pagar_inclusao.h"
#include "backoffice/contas/frm_contas_pagar_pagamento.h"
#include "backoffice/contas/frm_controle_contas_pagar.h"
#include "backoffice/contas/frm_controle_contas_pagar_editar.h"
#include "backoffice/contas/grade_parcelas.h"
#include "backoffice/contas/regras_contas.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/postings/caixa_item.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include "shell/widgets/campo_numero.h"
#include "support/sessoes_servidor.h"
#include <QPushButton>
#include <QRadioButton>

namespace qvx::backoffice {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// Rendering each value with two decimals lets the expected split be compared as text, so the
// binary noise of a double such as 33.33 cannot fail an otherwise right instalment.
QStringList valores(const QList<ParcelaConta>& ps)
{
    QStringList v;
    for (const ParcelaConta& p : ps)
        v << QString::number(p.valor, 'f', 2);
    return v;
}

TEST(ParcelasConta, theSplitRoundsHalfToEvenAndTheLastTakesTheDifferenceWithMonthlyDueDatesClamped)
{
    // Each value except the last is the total divided by n and rounded to cents; the last is
    // whatever remains. For 100.00 in 7, 14.2857 rounds to 14.29, six of them make 85.74, and the
    // last is 14.26, so the sum stays exactly the total.
    struct Caso {
        double total;
        int n;
        QStringList esperado;
    };
    const Caso casos[] = {
        {100.00, 3, {"33.33", "33.33", "33.34"}},
        {100.00, 7, {"14.29", "14.29", "14.29", "14.29", "14.29", "14.29", "14.26"}},
        {0.05, 2, {"0.02", "0.03"}},  // 0.025 rounds to the even 0.02
        {10.00, 1, {"10.00"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(valores(GeraParcelasConta(c.total, c.n, QDate(2024, 1, 10), {})), c.esperado) << c.total << "/" << c.n;
    // Zero instalments must give an empty list rather than a division by zero.
    EXPECT_TRUE(GeraParcelasConta(100, 0, QDate(2024, 1, 10), {}).isEmpty());

    // The issue date is the 31st so that clamping shows. Each due date is the issue date plus i
    // months: one month gives 29 February in the leap year 2024, two give 31 March. Adding a month
    // to the previous due date would drift to 29 March and 29 April.
    const QList<ParcelaConta> fimDeMes = GeraParcelasConta(100, 3, QDate(2024, 1, 31), QStringLiteral("1234"));
    ASSERT_EQ(fimDeMes.size(), 3);
    EXPECT_EQ(fimDeMes[0].vencimento, QDate(2024, 2, 29));
    EXPECT_EQ(fimDeMes[1].vencimento, QDate(2024, 3, 31));  // from the issue date, not from 29 February
    EXPECT_EQ(fimDeMes[2].vencimento, QDate(2024, 4, 30));
    QStringList documentos;
    for (const ParcelaConta& p : fimDeMes)
        documentos << p.documento;
    EXPECT_EQ(documentos, QStringList({"1234/1", "1234/2", "1234/3"}));
    // A number of blanks counts as no number: the documents become the bare index, without the
    // slash that "1234/1" carries.
    documentos.clear();
    for (const ParcelaConta& p : GeraParcelasConta(100, 3, QDate(2024, 1, 31), QStringLiteral("  ")))
        documentos << p.documento;
    EXPECT_EQ(documentos, QStringList({"1", "2", "3"}));
}

TEST(RegrasPagamento, anAmountPaidSetsTheDiscountOrSurchargeAndOutOfRangeValuesAreRefused)
{
    struct Caso {
        const char* campo;
        double valor;
        bool aceito;
        double desconto, acrescimo, pago;
    };
    // The rule behind the rows is paid = value - discount + surcharge, on a value of 100.00.
    // Paying 90.00 therefore sets a discount of 10.00, and a surcharge of 2.50 makes the paid
    // amount 102.50. The bounds are tested one cent out: a discount of 100.01 exceeds the value
    // and -0.01 is negative.
    const Caso casos[] = {
        {"pago", 90.00, true, 10.00, 0.00, 90.00},   {"pago", 110.00, true, 0.00, 10.00, 110.00},
        {"pago", 100.00, true, 0.00, 0.00, 100.00},  {"pago", -1.00, false, 0.00, 0.00, 100.00},
        {"desconto", 15.00, true, 15.00, 0.00, 85.00}, {"desconto", 100.01, false, 0.00, 0.00, 100.00},
        {"desconto", -0.01, false, 0.00, 0.00, 100.00}, {"acrescimo", 2.50, true, 0.00, 2.50, 102.50},
        {"acrescimo", -2.00, false, 0.00, 0.00, 100.00},
    };
    for (const Caso& c : casos) {
        // The line is rebuilt for each case because the functions change it in place. The refused
        // rows expect 0, 0 and 100.00 again, which proves that a refusal leaves the line as it
        // was.
        LinhaPagamento l{100.00, 0, 0, 100.00};
        const QString campo = QLatin1String(c.campo);
        // An empty optional means the change was accepted; otherwise it holds the text to show.
        // Any campo other than "pago" and "desconto" falls through to the surcharge.
        const std::optional<QString> recusa = campo == "pago"       ? AlteraValorPago(l, c.valor)
                                              : campo == "desconto" ? AlteraDesconto(l, c.valor)
                                                                    : AlteraAcrescimo(l, c.valor);
        EXPECT_EQ(!recusa.has_value(), c.aceito) << c.campo << " " << c.valor;
        if (recusa) {
            EXPECT_EQ(*recusa, QStringLiteral("Valor inválido!"));
        }
        EXPECT_DOUBLE_EQ(l.desconto, c.desconto) << c.campo << " " << c.valor;
        EXPECT_DOUBLE_EQ(l.acrescimo, c.acrescimo) << c.campo << " " << c.valor;
        EXPECT_DOUBLE_EQ(l.valor_pago, c.pago) << c.campo << " " << c.valor;
    }
}

// Company 1 with supplier 1, payables account 1, bank account 1 (balance 1,000.00), the cash
// form 1, a closed cash session 1 and the open session 2 of this terminal; the server's
// clock on 15 March 2024.
class ContasPagarTest : public ::testing::Test {
protected:
    // The order matters: the connection must exist before the tables are emptied, and the rows are
    // inserted on clean tables because they use fixed ids. Tests rely on those ids, such as
    // session 2 being the open one and account 1 starting at 1000.
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        execSql(QStringLiteral(
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia) values (1, 1, 'DISTRIBUIDORA SUL');"
            "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"
            "insert into contacorrente (id_contacorrente, id_empresa, saldo, agencia, conta, banco) "
            "  values (1, 1, 1000, '0001', '123-4', 'BANCO');"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, sit_001) values (1, 1, 'DINHEIRO', 1, 4);"
            "insert into caixa (id_caixa, id_empresa, id_situacao) values (1, 1, 5), (2, 1, 4);"
            // each drawer holds the money its payments take, in a line the others number after
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao)"
            "  values (1, 1, 0, 'E', 1000, 'FUNDO'), (2, 1, 0, 'E', 1000, 'FUNDO');"));
        // This is global state that outlives a test. It is set again here for each one because
        // pagamento() reads it and one test switches it to session 1.
        RecProj.iIDCaixa = 2;
        // With the clock fixed, tests can expect exact results: the payable due on the 15th is due
        // today, and a cancellation is stamped 2024-03-15 10:00:00.
        relogio = std::make_unique<test::RelogioServidor>(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    // The clock is released here, while the rest of the fixture still exists, instead of waiting
    // for the members to be destroyed.
    void TearDown() override { relogio.reset(); }

    // Three open payables of 50.00 (documents 77/1..77/3), due on the 10th, 15th and 20th.
    QList<int> tresContas()
    {
        // The note's total of 150.00 equals the sum of the three instalments. The due day is 5 + 5
        // * i, so i = 1, 2, 3 gives the 10th, 15th and 20th, placing one payable before, one on
        // and one after the fixture's today. The ids come back in instalment order, and tests use
        // ids[0] as document 77/1.
        ContaPagarNova conta{1, 1, QDate(2024, 3, 1), 77, 150.00, 7};
        QList<ParcelaContaPagar> parcelas;
        for (int i = 1; i <= 3; ++i)
            parcelas << ParcelaContaPagar{i, QDate(2024, 3, 5 + 5 * i), QStringLiteral("77/%1").arg(i), 5, 50.00,
                                          QStringLiteral("COMPRA %1").arg(i)};
        return InsereContasPagar(conta, parcelas);
    }
    // Builds a payment with both the bank account and the cash session filled in, so rota alone
    // decides which is used. The valor is per payable, not for the whole payment: three ids with
    // 400.00 make 1200.00. The session is read from RecProj at the moment of the call, so a test
    // that needs another session must change it first.
    static PagamentoContas pagamento(RotaPagamento rota, const QList<int>& ids, double valor = 50.00)
    {
        PagamentoContas p;
        p.rota = rota;
        p.id_contacorrente = 1;
        p.id_caixa = RecProj.iIDCaixa;
        p.id_formapgto = 1;
        p.observacao = QStringLiteral("PAGAMENTO FORNECEDOR");
        p.id_usuario = 7;
        for (int id : ids)
            p.linhas << PagamentoContaPagar{id, 1, QStringLiteral("PAGO"), {}, 0, 0, valor, std::nullopt};
        return p;
    }
    // Shows a payable's situation and its ties as one string. concat_ws skips nulls, so an open
    // payable with no ties reads "4", one paid by cash reads "7|session|item", and one paid by
    // bank reads "7|movement". A tie left behind by a reversal would show up as an extra part.
    static QString ligacao(int id)
    {
        return texto(QStringLiteral("select concat_ws('|', id_situacao, id_caixa, itemcaixaitem, id_movimentocc) "
                                    "from cpagar where id_cpagar = :id"),
                     {{QStringLiteral("id"), id}});
    }

    // Empty until SetUp has prepared the database, since the clock it sets is the server's.
    std::unique_ptr<test::RelogioServidor> relogio;
    // Stands in for message boxes: it records the texts shown and gives the answers queued with
    // answer(). An answer has to be queued before the Confirma that will ask for it.
    test::PromptScope prompt;
    test::ModalScope modal;
};

TEST_F(ContasPagarTest, theEntryFormRefusesAnEditedSumABlankOrBadNumberAndRecordsTheInstalmentsOnce)
{
    TfrmContasPagarInclusao form(nullptr, 7);
    // setText does not emit editingFinished, so the signal is raised by hand to make the form
    // react as it does when a user leaves the field. The same pairing is needed wherever a test
    // fills in a code.
    form.edFornecedor->setText(QStringLiteral("1"));
    Q_EMIT form.edFornecedor->editingFinished();
    form.edConta->setText(QStringLiteral("1"));
    Q_EMIT form.edConta->editingFinished();
    form.edData->setDate(QDate(2024, 1, 31));
    form.edValor->setValue(100.00);
    form.edParcelas->setValue(3);
    form.Gerar();
    ASSERT_EQ(form.grParcelas->rowCount(), 3);
    EXPECT_EQ(form.grParcelas->item(0, kColDocumento)->text(), QStringLiteral("1"));

    // The three Confirma calls leave one message each, in this order: blank number, "12a", then
    // the sum. The form stays usable after each refusal, which is why the same instance can be
    // corrected and confirmed at the end.
    form.Confirma();  // no number yet
    form.edNota->setText(QStringLiteral("12a"));
    form.Confirma();
    form.edNota->setText(QStringLiteral("1234"));
    // 33.33 + 33.33 + 33.35 is 100.01, one cent above the 100.00 typed, so the grid no longer adds
    // up to the note.
    form.grParcelas->item(2, kColValor)->setData(Qt::EditRole, 33.35);
    form.Confirma();
    EXPECT_EQ(prompt->texts(), QStringList({QStringLiteral("Não foi informado o número da nota!"),
                                            QStringLiteral("O número da nota \"12a\" não é um número inteiro válido!"),
                                            QStringLiteral("O valor informado é diferente do total das parcelas!")}));
    EXPECT_EQ(inteiro("select count(*) from cpagar"), 0);

    // The instalments were first generated without a number, so their documents were "1" to "3".
    // Generating again after the number is typed turns them into "1234/1" to "1234/3", and the
    // three rows expected below also show that the second run replaced the first instead of adding
    // to it.
    form.grParcelas->item(2, kColValor)->setData(Qt::EditRole, 33.34);
    form.Gerar();  // documents follow the number now typed
    form.Confirma();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(texto("select string_agg(concat_ws(';', nota, documento, valor, data_vencimento, parcela_nota, "
                    "id_situacao, valor_pago, valor_nota, data::date), ' ' order by parcela_nota) from cpagar"),
              QStringLiteral("1234;1234/1;33.33;2024-02-29;1;4;0.00;100.00;2024-01-31 "
                             "1234;1234/2;33.33;2024-03-31;2;4;0.00;100.00;2024-01-31 "
                             "1234;1234/3;33.34;2024-04-30;3;4;0.00;100.00;2024-01-31"));
}

// The amount typed key by key and the form confirmed: stored as typed or refused naming the
// field, never another number.
TEST_F(ContasPagarTest, aTypedAmountIsStoredAsTypedOrRefusedByNameWithNothingWritten)
{
    struct Caso {
        const char* teclas;
        const char* gravado;  // the payable's value, or the refusal
    };
    // The point is accepted only as a thousands separator. "2.50" is refused because it could be
    // taken for 250 or for 2,50, whereas "1.234,56" has one reading. The last case has fourteen
    // digits, beyond the nine whole digits the field holds.
    const Caso casos[] = {
        {"2,50", "2.50"},
        {"1.234,56", "1234.56"},
        {"2.50", "O campo \"Valor\" não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os milhares "
                 "(1.234,56)."},
        {"1.5", "O campo \"Valor\" não aceita \"1.5\": a vírgula separa os decimais (2,50) e o ponto só os milhares "
                "(1.234,56)."},
        {"1e3", "O campo \"Valor\" aceita só números, como 1.234,56."},
        {"abc", "O campo \"Valor\" aceita só números, como 1.234,56."},
        {"-5", "O campo \"Valor\" não aceita números negativos."},
        {"12345678901234", "O campo \"Valor\" comporta no máximo 999.999.999,99."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        // The cases share one database and one prompt, so both are emptied first; otherwise a
        // stored 2.50 or an earlier refusal would be counted in the next case.
        execSql(QStringLiteral("delete from cpagar"));
        prompt->clear();
        TfrmContasPagarInclusao form(nullptr, 7);
        form.edFornecedor->setText(QStringLiteral("1"));
        Q_EMIT form.edFornecedor->editingFinished();
        form.edConta->setText(QStringLiteral("1"));
        Q_EMIT form.edConta->editingFinished();
        form.edNota->setText(QStringLiteral("55"));
        // Selecting the text first makes the typed keys replace what the field already shows
        // instead of being inserted into it.
        form.edValor->lineEdit()->selectAll();
        QTest::keyClicks(form.edValor, QString::fromUtf8(c.teclas));
        Q_EMIT form.edValor->editingFinished();
        form.Gerar();
        form.Confirma();
        const QString gravado = texto("select string_agg(valor::text, ' ') from cpagar");
        // The expected text itself tells the two kinds of case apart: refusals begin with "O
        // campo", stored values with a digit. The refusal is expected twice because both Gerar and
        // Confirma check the amount. With no row stored, string_agg yields null, which compares
        // equal to an empty QString.
        if (QString::fromUtf8(c.gravado).startsWith(QStringLiteral("O campo"))) {
            EXPECT_EQ(prompt->texts(), QStringList(2, QString::fromUtf8(c.gravado)));
            EXPECT_EQ(gravado, QString());
        } else {
            EXPECT_EQ(prompt->texts(), QStringList());
            EXPECT_EQ(gravado, QString::fromUtf8(c.gravado));
        }
    }
}

TEST_F(ContasPagarTest, aCashPaymentMustMatchTheTotalAndPostsOneDebitLinePerPayableTiedBothWays)
{
    const QList<int> ids = tresContas();
    TfrmContasPagarPagamento form(nullptr, 7, ids);
    form.EscolheRota(RotaPagamento::Caixa);
    // The form opens with the total of the chosen payables, 3 x 50.00. One cent less is then
    // enough for a refusal, and that comes before anything is posted.
    EXPECT_DOUBLE_EQ(form.edValorCaixa->value(), 150.00);
    form.edValorCaixa->setValue(149.99);
    form.Confirma();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral(
                                   "O valor informado para pagamento é diferente do total informado nas contas a pagar!")});
    // Item 0 is the fixture's opening money, so "item > 0" counts only the lines that payments and
    // reversals create.
    EXPECT_EQ(inteiro("select count(*) from caixaitem where item > 0"), 0);

    prompt->answer(PromptAnswer::Sim);
    form.edValorCaixa->setValue(150.00);
    form.Confirma();
    EXPECT_EQ(form.Tag, 1);
    // The join follows the tie from the cash line to the payable; the boolean column checks the
    // way back, that the payable holds that line's item and session. A "t" in each group therefore
    // means both ends agree.
    EXPECT_EQ(texto("select string_agg(concat_ws(';', ci.tipo_movimento, ci.classificacao, ci.valor, ci.id_cpagar, "
                    "  cp.itemcaixaitem = ci.item and cp.id_caixa = ci.id_caixa), ' ' order by ci.item) "
                    "from caixaitem ci join cpagar cp on cp.id_cpagar = ci.id_cpagar and cp.id_empresa = ci.id_empresa"),
              QStringLiteral("S;D;50.00;%1;t S;D;50.00;%2;t S;D;50.00;%3;t").arg(ids[0]).arg(ids[1]).arg(ids[2]));
    EXPECT_EQ(texto("select string_agg(distinct concat_ws(';', id_situacao, valor_pago, id_usuario_pagamento), ' ') "
                    "from cpagar"),
              QStringLiteral("7;50.00;7"));
}

TEST_F(ContasPagarTest, theAmountPaidTypedInTheGridBecomesTheDiscountOrTheSurcharge)
{
    const QList<int> ids = tresContas();
    TfrmContasPagarPagamento form(nullptr, 7, {ids[0], ids[1]});
    // Both payables are worth 50.00. Typing 45.00 must be stored as a discount of 5.00 and 55.00
    // as a surcharge of 5.00. The total happens to be 100.00 again, so the per-row columns are
    // what prove the split, and the account goes from 1000.00 to 900.00.
    form.grContas->item(0, TfrmContasPagarPagamento::kColValorPago)->setData(Qt::EditRole, 45.00);
    form.grContas->item(1, TfrmContasPagarPagamento::kColValorPago)->setData(Qt::EditRole, 55.00);
    EXPECT_DOUBLE_EQ(form.TotalPago(), 100.00);
    form.edContaCorrente->setText(QStringLiteral("1"));
    Q_EMIT form.edContaCorrente->editingFinished();
    form.edValorBanco->setValue(100.00);
    prompt->answer(PromptAnswer::Sim);
    // No EscolheRota call comes before this: the bank route is already in force when the form
    // confirms, as the lower account balance shows.
    form.Confirma();
    EXPECT_EQ(texto("select string_agg(concat_ws(';', valor_desconto, valor_acrescimo, valor_pago), ' ' "
                    "order by id_cpagar) from cpagar where id_situacao = 7"),
              QStringLiteral("5.00;0.00;45.00 0.00;5.00;55.00"));
    EXPECT_DOUBLE_EQ(numero("select saldo from contacorrente where id_contacorrente = 1"), 900.00);
}

TEST_F(ContasPagarTest, payReversePayTiesThePayableToItsNewLineNotToTheReversal)
{
    const int id = tresContas().first();
    PagaContasPagar(pagamento(RotaPagamento::Caixa, {id}));
    // The reversal adds an entry line and clears the payable's ties, hence the bare "4" below.
    // Lines are kept, so the second payment becomes item 3.
    EstornaContasPagar({id}, 7, RecProj.iIDCaixa);
    EXPECT_EQ(ligacao(id), QStringLiteral("4"));
    PagaContasPagar(pagamento(RotaPagamento::Caixa, {id}));
    EXPECT_EQ(texto("select string_agg(concat_ws(';', item, tipo_movimento, classificacao, id_cpagar), ' ' "
                    "order by item) from caixaitem where item > 0"),
              QStringLiteral("1;S;D;%1 2;E;C;%1 3;S;D;%1").arg(id));
    // Session 2, item 3. Items 1 and 2 also carry this payable's id, so a lookup by id alone could
    // pick the old debit or the reversal; the tie has to come from the line just inserted.
    EXPECT_EQ(ligacao(id), QStringLiteral("7|2|3"));
}

TEST_F(ContasPagarTest, aPaymentFromAClosedSessionIsReversedIntoTheOpenOneAndRefusedWithNoneOpen)
{
    const int id = tresContas().first();
    // Session 1 is opened just long enough to take the payment and then closed again, giving a
    // payment whose own session can no longer receive the reversal.
    RecProj.iIDCaixa = 1;
    execSql(QStringLiteral("update caixa set id_situacao = 4 where id_caixa = 1"));
    PagaContasPagar(pagamento(RotaPagamento::Caixa, {id}));
    execSql(QStringLiteral("update caixa set id_situacao = 5 where id_caixa = 1"));

    const QString semCaixa = QStringLiteral(
        "Não é possivel estornar a(s) conta(s) pois o método de pagamento selecionado de uma das conta foi CAIXA e "
        "não existe caixa aberto para receber o estorno!");
    // The arguments are the situations of the selected rows, the sessions they were paid in, and
    // the session now open, where 0 means none.
    EXPECT_EQ(VerificaEstornoContasPagar({7}, {1}, 0), std::optional<QString>(semCaixa));
    try {
        // EstornaContasPagar repeats the check for itself, so a caller that skipped
        // VerificaEstornoContasPagar is refused with the same text. The ties must still read
        // "7|1|1" afterwards.
        EstornaContasPagar({id}, 7, 0);
        ADD_FAILURE() << "reversed with no open session";
    } catch (const ErroContas& e) {
        EXPECT_EQ(e.mensagem(), semCaixa);
    }
    EXPECT_EQ(ligacao(id), QStringLiteral("7|1|1"));

    // With session 2 open, the entry is written there although the money left session 1. It keeps
    // the value and the payment form of the original line.
    EstornaContasPagar({id}, 7, 2);
    EXPECT_EQ(texto("select concat_ws(';', id_caixa, tipo_movimento, classificacao, valor, id_formapgto, id_cpagar, "
                    "observacao) from caixaitem where id_caixa = 2 and item > 0"),
              QStringLiteral("2;E;C;50.00;1;%1;Estorno de conta a pagar 77/1").arg(id));
    // the reversal names the line it answers, so the shared cash reversal takes it no more
    EXPECT_EQ(texto("select concat_ws(';', item_estornado, caixa_estornado, id_usuario) from caixaitem "
                    "where id_caixa = 2 and item > 0"),
              QStringLiteral("1;1;7"));
    // The payment's line is already marked as answered, so reversing it again through the cash
    // function returns false and the count stays at two lines: one debit and one reversal.
    EXPECT_FALSE(EstornoCaixaItem(1, 1, 1, 7, 2));
    EXPECT_EQ(inteiro("select count(*) from caixaitem where item > 0"), 2);
    // concat_ws would silently drop null columns, so coalesce turns them into "nulo" to prove that
    // the payment date and user were really cleared.
    EXPECT_EQ(texto("select concat_ws('|', id_situacao, valor_pago, valor_desconto, valor_acrescimo, "
                    "coalesce(data_pagamento::text, 'nulo'), coalesce(id_usuario_pagamento::text, 'nulo')) "
                    "from cpagar where id_cpagar = :id",
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("4|0.00|0.00|0.00|nulo|nulo"));
}

TEST_F(ContasPagarTest, aBankPaymentIsReversedByAnEntryOnItsAccountWithNoSession)
{
    const int id = tresContas().first();
    PagaContasPagar(pagamento(RotaPagamento::ContaBancaria, {id}));
    const int movimento = inteiro("select id_movimento from movimentocontacorrente");
    EXPECT_EQ(ligacao(id), QStringLiteral("7|%1").arg(movimento));
    // A bank payment has no cash session, so 0 as the open session is no obstacle here, unlike in
    // the cash case.
    EXPECT_EQ(VerificaEstornoContasPagar({7}, {0}, 0), std::nullopt);
    EstornaContasPagar({id}, 7, 0);
    EXPECT_EQ(texto("select string_agg(concat_ws(';', tipo_movimento, valor, id_cpagar, observacao), ' ' "
                    "order by id_movimento) from movimentocontacorrente"),
              QStringLiteral("S;50.00;%1;PAGAMENTO FORNECEDOR E;50.00;%1;Estorno de conta a pagar 77/1").arg(id));
    // 1000.00 - 50.00 + 50.00: the reversal is a second movement that restores the balance, and
    // the original movement stays on the statement.
    EXPECT_DOUBLE_EQ(numero("select saldo from contacorrente where id_contacorrente = 1"), 1000.00);
    EXPECT_EQ(inteiro("select count(*) from caixaitem where item > 0"), 0);
    EXPECT_EQ(ligacao(id), QStringLiteral("4"));
}

TEST_F(ContasPagarTest, theFiltersCountTodayAsOverdueAndMatchTextAsTyped)
{
    tresContas();  // due 10, 15 (today) and 20 March
    FiltroContasPagar f;
    f.situacao = FiltroContasPagar::Situacao::Vencidas;
    EXPECT_EQ(ConsultaContasPagar(f).rowCount(), 2);
    f.situacao = FiltroContasPagar::Situacao::NaoPagas;
    const db::Result todas = ConsultaContasPagar(f);
    QStringList status;
    for (int l = 0; l < todas.rowCount(); ++l)
        status << todas.text(l, todas.columnIndex(QStringLiteral("cod_status_pag")));
    // One status for each due date, in the order 10th, 15th, 20th: overdue, due today, still to
    // come. Although today has a status of its own, the overdue filter above includes it and so
    // returns two rows.
    EXPECT_EQ(status, QStringList({"1", "2", "3"}));

    execSql(QStringLiteral("update cpagar set descricao = 'DESCONTO 5% A VISTA' where documento = '77/2'"));
    struct Caso {
        FiltroContasPagar::Texto tipo;
        const char* texto;
        int linhas;
    };
    // The text is matched literally. Only one description contains a percent sign, so "%" finds 1
    // row; as a wildcard it would find all 3. Likewise "_7/3" finds nothing, though as a pattern
    // it would match 77/3. The quote case shows that the text cannot change the condition, and a
    // note that is not a number gives no rows instead of an error.
    const Caso casos[] = {
        {FiltroContasPagar::Texto::Historico, "5%", 1},       {FiltroContasPagar::Texto::Historico, "%", 1},
        {FiltroContasPagar::Texto::Historico, "' or ''='", 0}, {FiltroContasPagar::Texto::Documento, "77/", 3},
        {FiltroContasPagar::Texto::Documento, "_7/3", 0},     {FiltroContasPagar::Texto::Nota, "77", 3},
        {FiltroContasPagar::Texto::Nota, "abc", 0},
    };
    for (const Caso& c : casos) {
        f.tipo_texto = c.tipo;
        f.texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(ConsultaContasPagar(f).rowCount(), c.linhas) << c.texto;
    }
}

TEST_F(ContasPagarTest, aCancelWithAPaidRowIsRefusedAndTheStatementNeverTouchesIt)
{
    const QList<int> ids = tresContas();
    PagaContasPagar(pagamento(RotaPagamento::ContaBancaria, {ids[0]}));
    // This first check sees only the situations the list had when it was read; one 7 among them
    // refuses the whole selection.
    EXPECT_EQ(VerificaCancelamentoContasPagar({7, 4}),
              std::optional<QString>(
                  QStringLiteral("Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!")));
    // the list read before another terminal paid the row: the statement itself refuses
    EXPECT_THROW(CancelaContasPagar({ids[0], ids[1]}, 7), ErroContas);
    // ids[1] was open and could have been cancelled, yet it stays at 4: one paid row undoes the
    // call for the others too.
    EXPECT_EQ(texto("select string_agg(id_situacao::text, ',' order by id_cpagar) from cpagar"), QStringLiteral("7,4,4"));
    // The return value is the number of rows cancelled. Below, the paid row shows only "7" because
    // its cancellation columns are null and concat_ws skips them.
    EXPECT_EQ(CancelaContasPagar({ids[1], ids[2]}, 7), 2);
    EXPECT_EQ(texto("select string_agg(concat_ws(';', id_situacao, data_cancelamento, id_usuario_cancelamento), ' ' "
                    "order by id_cpagar) from cpagar"),
              QStringLiteral("7 2;2024-03-15 10:00:00;7 2;2024-03-15 10:00:00;7"));
}

TEST_F(ContasPagarTest, aFailureAtTheThirdRowPostsNothing)
{
    const QList<int> ids = tresContas();
    // The trigger fails only when document 77/3 moves to situation 7. The first two payables go
    // through before it, so there is work to undo when the error comes.
    execSql(QStringLiteral("create function falha_cpagar() returns trigger language plpgsql as $$ begin "
                           "  if new.documento = '77/3' and new.id_situacao = 7 then raise exception 'falha forçada'; "
                           "  end if; return new; end $$;"
                           "create trigger falha_cpagar before update on cpagar for each row execute function falha_cpagar()"));
    EXPECT_THROW(PagaContasPagar(pagamento(RotaPagamento::Caixa, ids)), db::DbError);
    EXPECT_THROW(PagaContasPagar(pagamento(RotaPagamento::ContaBancaria, ids)), db::DbError);
    // The trigger and its function live in the database, not in the test object, so they are
    // dropped here to keep them from acting on later tests.
    execSql(QStringLiteral("drop trigger falha_cpagar on cpagar; drop function falha_cpagar()"));
    // A depth of 0 shows that the failed payments closed their transactions. One left open on this
    // shared connection would swallow the writes that follow.
    EXPECT_EQ(db::mainConnection().transactionDepth(), 0);
    EXPECT_EQ(inteiro("select count(*) from caixaitem where item > 0") + inteiro("select count(*) from movimentocontacorrente"), 0);
    EXPECT_EQ(inteiro("select count(*) from cpagar where id_situacao <> 4"), 0);
    EXPECT_DOUBLE_EQ(numero("select saldo from contacorrente where id_contacorrente = 1"), 1000.00);
}

TEST_F(ContasPagarTest, twoTerminalsPayingOnePayableMakeOnePayment)
{
    const int id = tresContas().first();
    // The second terminal needs its own connection, because row locks only hold back other
    // sessions. Its transaction stays open after the update, so the row is locked while its new
    // state is not yet visible.
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("begin"));
    outro.exec(QStringLiteral("select 1 from cpagar where id_cpagar = :id for update"), {{QStringLiteral("id"), id}});
    outro.exec(QStringLiteral("update cpagar set id_situacao = 7, valor_pago = 50 where id_cpagar = :id"),
               {{QStringLiteral("id"), id}});
    std::optional<QString> recusa;
    // The payment blocks on the locked row, so it runs in a thread while this one goes on to
    // commit. The refusal is caught inside, since an exception leaving a std::thread ends the
    // program. Until the join, the main thread works only through outro.
    std::thread esteTerminal([&] {
        try {
            PagaContasPagar(pagamento(RotaPagamento::Caixa, {id}));
        } catch (const ErroContas& e) {
            recusa = e.mensagem();
        }
    });
    // this terminal waits on the other's lock before the other commits
    EXPECT_TRUE(test::sessoesEsperandoTrava(1, outro)) << "este terminal não chegou a esperar pelo outro";
    outro.exec(QStringLiteral("commit"));
    esteTerminal.join();
    // recusa is written by the thread, so it is read only after the join. Once the lock is
    // released, the payment must see situation 7 and refuse, rather than go on with the state it
    // had before waiting.
    ASSERT_TRUE(recusa.has_value());
    EXPECT_TRUE(recusa->contains(QStringLiteral("outro terminal"))) << recusa->toStdString();
    EXPECT_EQ(inteiro("select count(*) from caixaitem where item > 0"), 0);
}

TEST_F(ContasPagarTest, theReportShowsItsTitleTheFilterTheFormBuiltAndTheTotal)
{
    tresContas();
    TfrmControleContasPagar form(nullptr);
    // The interval, date type and dates are set before Filtrar because the report prints the
    // filter as a sentence, and the test looks for that sentence in the PDF.
    form.rbIntervalo->setChecked(true);
    form.cbTipoData->setCurrentIndex(1);  // Vencimento
    form.edInicio->setDate(QDate(2024, 3, 1));
    form.edFim->setDate(QDate(2024, 3, 31));
    form.Filtrar();
    ASSERT_EQ(form.qrContas.rowCount(), 3);
    const std::optional<report::Document> doc = form.DocumentoRelatorio();
    ASSERT_TRUE(doc.has_value());
    // The folder is removed with its contents when this object goes out of scope, so the PDF
    // leaves nothing behind.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("contas_pagar.pdf"));
    report::ReportJob job;
    job.add(*doc);
    job.writePdf(pdf);
    const QString textoPdf = report::testing::pdfPageText(pdf, 1);
    for (const char* esperado : {"RELATÓRIO DE CONTAS A PAGAR", "Situação: Não Pagas | Período de Vencimento: "
                                 "01/03/2024 a 31/03/2024", "EMISSAO", "VENCIMENTO", "FORNECEDOR", "DISTRIBUIDORA SUL",
                                 "77/3", "TOTAL", "150,00", "Página 1 / 1"})
        EXPECT_TRUE(textoPdf.contains(QString::fromUtf8(esperado))) << esperado << "\n" << textoPdf.toStdString();

    // No payable was paid, so this filter finds no rows. DocumentoRelatorio then returns an empty
    // optional and tells the user, instead of producing an empty report.
    form.cbSituacao->setCurrentIndex(2);  // Pagas
    form.Filtrar();
    EXPECT_FALSE(form.DocumentoRelatorio().has_value());
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Sem dados para exibir no relatório!")});
}

TEST_F(ContasPagarTest, theEditFormChecksAmountAndDatesAndSavesTheOpenRow)
{
    const int id = tresContas().first();
    TfrmControleContasPagarEditar form(nullptr, id);
    form.Editar();
    EXPECT_EQ(form.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA SUL"));
    // Each click meets one refusal: first the zero amount, then, with 60.00 typed, an entry date
    // of 11 March against a due date of 10 March.
    form.edValor->setValue(0);
    form.btSalvar->click();
    form.edValor->setValue(60.00);
    form.edData->setDate(QDate(2024, 3, 11));  // after the due date
    form.btSalvar->click();
    EXPECT_EQ(prompt->texts(),
              QStringList({QStringLiteral("Valor inválido!"),
                           QStringLiteral("A data de vencimento não pode ser inferior à data do lançamento da conta!")}));
    // A result of 0 means the dialog has not been accepted, so the same form can be corrected and
    // saved.
    EXPECT_EQ(form.result(), 0);
    form.edData->setDate(QDate(2024, 3, 1));
    form.edHistorico->setText(QStringLiteral("COMPRA CORRIGIDA"));
    form.btSalvar->click();
    // Still two messages, so the last save raised no refusal.
    EXPECT_EQ(prompt->texts().size(), 2) << prompt->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(texto("select concat_ws(';', valor, descricao, id_situacao) from cpagar where id_cpagar = :id",
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("60.00;COMPRA CORRIGIDA;4"));
}

TEST_F(ContasPagarTest, aValueTheDatabaseRefusesIsToldInPortugueseNamingTheFieldAndNothingIsWritten)
{
    struct Caso {
        double valor_nota, valor;
        const char* mensagem;
    };
    // In the first case the note's total is itself too large, so the message names "Valor". In the
    // second the total is fine and only instalment 2 is negative, so the message says which
    // instalment. Instalment 1 is valid in both, which makes the count of 0 below a proof that it
    // was not kept alone.
    const Caso casos[] = {
        {10000000000000.00, 10000000000000.00, "O valor do campo \"Valor\" excede o tamanho permitido."},
        {100.00, -5.00, "O valor do campo \"Valor da parcela 2\" não é permitido."},
    };
    for (const Caso& c : casos) {
        ContaPagarNova conta{1, 1, QDate(2024, 3, 1), 77, c.valor_nota, 7};
        const QList<ParcelaContaPagar> parcelas{{1, QDate(2024, 4, 1), QStringLiteral("77/1"), 5, 50.00, QString()},
                                                {2, QDate(2024, 5, 1), QStringLiteral("77/2"), 5, c.valor, QString()}};
        try {
            InsereContasPagar(conta, parcelas);
            ADD_FAILURE() << c.mensagem;
        } catch (const db::DbError& e) {
            const QStringList linhas = e.message().split(QStringLiteral("\r\n"));
            // An ASSERT, because the three lines are indexed next: the message for the user, a
            // heading, and the database's own text.
            ASSERT_GE(linhas.size(), 3) << e.message().toStdString();
            EXPECT_EQ(linhas[0], QString::fromUtf8(c.mensagem));
            EXPECT_EQ(linhas[1], QStringLiteral("Detalhes do erro:"));
            EXPECT_FALSE(linhas[2].isEmpty());  // the server's own text
        }
        EXPECT_EQ(inteiro("select count(*) from cpagar"), 0);
    }
}

TEST_F(ContasPagarTest, anInvoiceNumberIsAWholeNumberFromOne)
{
    // Surrounding blanks are trimmed, but a sign is refused even in "+5", and zero is below the
    // first valid number. The twenty nines exceed what a qint64 can hold and must give no number
    // instead of a wrapped one.
    const struct {
        const char* texto;
        std::optional<qint64> numero;
    } casos[] = {{" 12 ", 12}, {"1", 1}, {"-5", std::nullopt}, {"+5", std::nullopt}, {"0", std::nullopt},
                 {"12a", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const auto& c : casos)
        EXPECT_EQ(NumeroNota(QString::fromLatin1(c.texto)), c.numero) << c.texto;
    TfrmContasPagarInclusao form(nullptr, 7);
    form.edFornecedor->setText(QStringLiteral("1"));
    Q_EMIT form.edFornecedor->editingFinished();
    form.edConta->setText(QStringLiteral("1"));
    Q_EMIT form.edConta->editingFinished();
    form.edValor->setValue(100.00);
    form.edParcelas->setValue(1);
    form.edNota->setText(QStringLiteral("-5"));
    // Generating the instalments raises no message about the "-5"; the only one comes from
    // Confirma, and nothing is stored.
    form.Gerar();
    form.Confirma();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("O número da nota \"-5\" não é um número inteiro válido!")});
    EXPECT_EQ(inteiro("select count(*) from cpagar"), 0);
}

// The drawer pays only the cash it holds: above it the payment is refused with the balance and
// nothing is written; the route is one choice.
TEST_F(ContasPagarTest, aCashPaymentAboveTheDrawersCashIsRefusedShowingItsBalance)
{
    // The card line inserted next takes item -1, which keeps it out of the "item > 0" counts. If
    // its 5000 counted as cash, the drawer would hold 6000.00 and the 3 x 400.00 payment would
    // pass.
    const QList<int> ids = tresContas();
    // a card line is no cash in the drawer
    execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, sit_001)"
                           "  values (2, 1, 'CARTÃO', 3, 4);"
                           "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto)"
                           "  values (2, 1, -1, 'E', 5000, 2);"));
    try {
        PagaContasPagar(pagamento(RotaPagamento::Caixa, ids, 400.00));
        ADD_FAILURE() << "paid 1.200,00 from a drawer of 1.000,00";
    } catch (const ErroContas& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O caixa não tem saldo para este pagamento!\r\n"
                                               "Saldo do caixa em DINHEIRO: R$ 1.000,00\r\n"
                                               "Valor do pagamento: R$ 1.200,00"));
    }
    EXPECT_EQ(inteiro("select count(*) from caixaitem where item > 0"), 0);
    EXPECT_EQ(inteiro("select count(*) from cpagar where id_situacao <> 4"), 0);
    // what the drawer holds is paid
    EXPECT_NO_THROW(PagaContasPagar(pagamento(RotaPagamento::Caixa, {ids[0]}, 1000.00)));

    // The payment of 1000.00 just made used up the whole drawer, so even this 50.00 payable is now
    // above its balance.
    TfrmContasPagarPagamento form(nullptr, 7, {ids[1]});
    form.rbContaBancaria->click();
    form.rbCaixa->click();
    EXPECT_TRUE(form.rbCaixa->isChecked());
    EXPECT_FALSE(form.rbContaBancaria->isChecked()) << "both routes chosen at once";
    form.rbContaBancaria->click();
    EXPECT_FALSE(form.rbCaixa->isChecked());
    // the drawer is empty now: the screen shows the refusal and pays nothing
    form.EscolheRota(RotaPagamento::Caixa);
    prompt->answer(PromptAnswer::Sim);
    form.Confirma();
    // value() is used to read the last message because it returns an empty string for an index
    // outside the list, so a missing message fails the comparison instead of crashing.
    EXPECT_EQ(prompt->texts().value(prompt->texts().size() - 1),
              QStringLiteral("O caixa não tem saldo para este pagamento!\r\nSaldo do caixa em DINHEIRO: R$ 0,00\r\n"
                             "Valor do pagamento: R$ 50,00"));
    // Tag becomes 1 once a payment has gone through, as the matching cash payment test shows; 0
    // tells the caller that nothing was paid.
    EXPECT_EQ(form.Tag, 0);
}

// The bank account chosen on the payment form was removed at another terminal before the
// confirmation: the refusal names it in Portuguese, and nothing is paid.
TEST_F(ContasPagarTest, aBankAccountRemovedAtAnotherTerminalIsNamedInPortugueseAndNothingIsPaid)
{
    const QList<int> ids = tresContas();
    TfrmContasPagarPagamento form(nullptr, 7, {ids[0]});
    form.EscolheRota(RotaPagamento::ContaBancaria);
    form.edContaCorrente->setText(QStringLiteral("1"));
    Q_EMIT form.edContaCorrente->editingFinished();
    form.edValorBanco->setValue(50.00);
    // The account is deleted through a separate connection after the form has accepted its code,
    // so the form still holds an id that no longer exists when Confirma runs.
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("delete from contacorrente where id_contacorrente = 1"));
    prompt->answer(PromptAnswer::Sim);
    form.Confirma();
    EXPECT_EQ(prompt->texts().value(prompt->texts().size() - 1),
              QStringLiteral("Não foi possível efetuar o pagamento. Nada foi gravado.\r\n"
                             "O registro de \"Conta bancária\" informado não existe mais: foi excluído em outro "
                             "terminal."));
    EXPECT_EQ(form.Tag, 0);
    EXPECT_EQ(inteiro("select count(*) from movimentocontacorrente"), 0);
    EXPECT_EQ(texto("select string_agg(id_situacao::text, ',' order by id_cpagar) from cpagar"),
              QStringLiteral("4,4,4"));
}

}  // namespace
}  // namespace qvx::backoffice
