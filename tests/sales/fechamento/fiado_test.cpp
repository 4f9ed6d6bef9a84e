// Store-credit instalments: the balance row, the split and its due dates, the dialog's checks
// and what the closing writes from the plan.
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/parcelas_fiado.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::execSql;
using qvx::test::numero;
using qvx::test::texto;

// Renders a plan as one string, each row as "document date amount", so a single comparison checks
// the number of rows, their order, dates and amounts. Amounts are cut to two decimals, so a
// difference below a cent does not show here, and neither does the balance-row flag.
QString plano(const QList<ParcelaFiado>& parcelas)
{
    QStringList t;
    for (const ParcelaFiado& p : parcelas)
        t << QStringLiteral("%1 %2 %3").arg(p.documento, p.vencimento.toString(Qt::ISODate)).arg(p.valor, 0, 'f', 2);
    return t.join(QStringLiteral("; "));
}

TEST(ParcelasFiado, EqualInstalmentsWithTheCorrectionOnTheLast)
{
    const QDate hoje(2026, 3, 10);
    // Without a fixed due day the terms are plain days added to the start date: 10 March plus 30
    // is 9 April. 100 / 3 rounds to 33.33, and the last instalment takes 100 - 66.66 = 33.34.
    EXPECT_EQ(plano(GeraParcelas(100, {30, 60, 90}, 0, "77", hoje)),
              "77-1 2026-04-09 33.33; 77-2 2026-05-09 33.33; 77-3 2026-06-08 33.34");
    // The correction can also lower the last instalment: 66.666... rounds up to 66.67, which
    // leaves 200 - 133.34 = 66.66.
    EXPECT_EQ(plano(GeraParcelas(200, {30, 60, 90}, 0, "77", hoje)),
              "77-1 2026-04-09 66.67; 77-2 2026-05-09 66.67; 77-3 2026-06-08 66.66");
    // half to even: 0.125 a share goes down to 0.12, the last takes the rest
    EXPECT_EQ(plano(GeraParcelas(0.5, {0, 0, 0, 0}, 0, "1", hoje)),
              "1-1 2026-03-10 0.12; 1-2 2026-03-10 0.12; 1-3 2026-03-10 0.12; 1-4 2026-03-10 0.14");
    // No terms or nothing to split gives an empty plan, not a row of zero.
    EXPECT_TRUE(GeraParcelas(100, {}, 0, "77", hoje).isEmpty());
    EXPECT_TRUE(GeraParcelas(0, {30}, 0, "77", hoje).isEmpty());
}

TEST(ParcelasFiado, TheBalanceRowTakesTheCustomersCredit)
{
    const QDate hoje(2026, 3, 10);
    struct Caso {
        double saldo, linha, restante;
    };
    // The row takes the credit up to the sale's total: 150 against 100 uses 100 and leaves 0. A
    // customer in debt (-20) gets a row of 0, and the debt is not added to what remains to be
    // split.
    for (const Caso& c : {Caso{30, 30, 70}, Caso{150, 100, 0}, Caso{-20, 0, 100}, Caso{100, 100, 0}}) {
        const LinhaSaldo l = GeraParcelaSaldo(100, c.saldo, hoje);
        EXPECT_EQ(l.parcela.documento, "Saldo do cliente");
        EXPECT_TRUE(l.parcela.parcela_saldo_cliente);
        EXPECT_EQ(l.parcela.vencimento, hoje);
        EXPECT_DOUBLE_EQ(l.parcela.valor, c.linha) << c.saldo;
        EXPECT_DOUBLE_EQ(l.restante, c.restante) << c.saldo;
    }
}

TEST(ParcelasFiado, DueDatesOnADayOfTheMonth)
{
    struct Caso {
        int dia;
        QDate hoje;
        QString datas;
    };
    // With a fixed day the terms decide how many instalments there are, not the dates. The first
    // falls this month if the day has not passed (today counts), otherwise next month. Later dates
    // match months counted from the first one: 31 March gives 30 April and then 31 May again,
    // while a first date cut to 28 February stays on the 28th. Day 0 goes back to counting days.
    for (const Caso& c : {
             Caso{31, QDate(2026, 3, 10), "2026-03-31 2026-04-30 2026-05-31"},
             Caso{31, QDate(2026, 2, 10), "2026-02-28 2026-03-28 2026-04-28"},
             Caso{5, QDate(2026, 6, 20), "2026-07-05 2026-08-05 2026-09-05"},
             Caso{5, QDate(2026, 6, 5), "2026-06-05 2026-07-05 2026-08-05"},
             Caso{0, QDate(2026, 6, 5), "2026-07-05 2026-08-04 2026-09-03"},
         }) {
        QStringList datas;
        for (const ParcelaFiado& p : GeraParcelas(90, {30, 60, 90}, c.dia, "1", c.hoje))
            datas << p.vencimento.toString(Qt::ISODate);
        EXPECT_EQ(datas.join(' '), c.datas) << c.dia << " " << c.hoje.toString(Qt::ISODate).toStdString();
    }
    // A day outside the month's range becomes 0, the value that means no fixed day in the split
    // above.
    EXPECT_EQ(DiaVencimentoValido(32), 0);
    EXPECT_EQ(DiaVencimentoValido(-1), 0);
    EXPECT_EQ(DiaVencimentoValido(31), 31);
}

TEST(ParcelasFiado, ThePlanMustAddUpInWholeCents)
{
    const QDate hoje(2026, 3, 10);
    // A balance row of 0, as a customer without credit gets. The zero check further down must let
    // it through because of its flag.
    const ParcelaFiado saldo{"Saldo do cliente", hoje, 0, true};
    QList<ParcelaFiado> parcelas{saldo};
    parcelas += GeraParcelas(0.3, {0, 0, 0}, 0, "1", hoje);  // 0.1 three times adds to 0.30000000000000004
    // No value means the plan is accepted. Comparing the doubles directly would refuse this one.
    EXPECT_EQ(VerificaPlano(parcelas, 0.3), std::nullopt);
    EXPECT_EQ(VerificaPlano({saldo}, 100), QStringLiteral("O valor das parcelas é diferente do valor do crediário!"));
    // One cent too much is already a refusal.
    EXPECT_EQ(VerificaPlano({saldo, {"1-1", hoje, 100.01, false}}, 100),
              QStringLiteral("O valor das parcelas é diferente do valor do crediário!"));
    // The sum is right here, so only the instalment of 0 can cause the refusal.
    EXPECT_EQ(VerificaPlano({saldo, {"1-1", hoje, 100, false}, {"1-2", hoje, 0, false}}, 100),
              QStringLiteral("Foi informada parcela de valor zero!"));
    // Credit that covers the whole sale needs no instalments at all.
    EXPECT_EQ(VerificaPlano({{"Saldo do cliente", hoje, 100, true}}, 100), std::nullopt);
}

class FiadoTest : public FechamentoFixture {
protected:
    // The date is fixed so the expected due dates do not depend on the day the tests run. The
    // dialog has no parent and the caller owns it; the tests call its click handlers directly
    // instead of running it modally.
    std::unique_ptr<TfrmVendaFiadoCrediario> dialogo(int venda, int cliente, double valor)
    {
        return std::make_unique<TfrmVendaFiadoCrediario>(nullptr, venda, cliente, valor, QDate(2026, 3, 10));
    }
};

TEST_F(FiadoTest, TheDialogSplitsWhatTheBalanceLeaves)
{
    // The balance is set before the dialog is built. Its 30 leaves 70 to split: 23.33 twice and
    // 23.34 last, under documents numbered from the sale.
    execSql(QStringLiteral("update clientes set saldo_atual = 30 where cli_001 = 1"));
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    auto d = dialogo(venda, 1, 100);
    EXPECT_EQ(d->windowTitle(), "Controle de Fiado / Crediário");
    EXPECT_FALSE(d->edCliente->isEnabled());
    d->btGeraParcelasClick();
    EXPECT_EQ(plano(d->cdsParcelasFiado()),
              QStringLiteral("Saldo do cliente 2026-03-10 30.00; %1-1 2026-04-09 23.33; %1-2 2026-05-09 23.33; "
                             "%1-3 2026-06-08 23.34")
                  .arg(venda));
    d->btConfirmaClick();
    EXPECT_EQ(prompt_->texts(), QStringList{});
    // Tag is 1 after an accepted confirmation and stays 0 after a refusal.
    EXPECT_EQ(d->Tag(), 1);
}

TEST_F(FiadoTest, ConfirmRefusals)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    {
        auto d = dialogo(venda, 0, 100);
        d->btGeraParcelasClick();
        d->btConfirmaClick();
        // Generating and confirming each refuse on their own, hence the same message twice.
        EXPECT_EQ(prompt_->texts(), (QStringList{"Cliente não informado!", "Cliente não informado!"}));
        EXPECT_EQ(d->Tag(), 0);
    }
    prompt_->clear();
    {
        // a condition without terms adds nothing: the plan falls short
        auto d = dialogo(venda, 1, 100);
        d->cbCondicao->setCurrentIndex(d->cbCondicao->findText("SEM PRAZOS"));
        d->btGeraParcelasClick();
        EXPECT_EQ(d->cdsParcelasFiado().size(), 1);
        d->btConfirmaClick();
        EXPECT_EQ(prompt_->texts(), QStringList{"O valor das parcelas é diferente do valor do crediário!"});
        EXPECT_EQ(d->Tag(), 0);
    }
    prompt_->clear();
    // With a limit of 500 a balance of -450 leaves room for 50, less than the 100 being sold. The
    // two clicks below produce one message between them.
    execSql(QStringLiteral("update clientes set saldo_atual = -450 where cli_001 = 1"));
    {
        auto d = dialogo(venda, 1, 100);
        d->btGeraParcelasClick();
        d->btConfirmaClick();
        EXPECT_EQ(prompt_->texts(),
                  QStringList{"O cliente MARIA SILVA não possui saldo suficente!\r\nSaldo: -R$ 450,00\r\nLimite: R$ 500,00"});
    }
    // without the limit switch the same balance is no reason to refuse
    prompt_->clear();
    execSql(QStringLiteral("update clientes set b_limite_fiado = false where cli_001 = 1"));
    auto d = dialogo(venda, 1, 100);
    d->btGeraParcelasClick();
    d->btConfirmaClick();
    EXPECT_EQ(prompt_->texts(), QStringList{});
    EXPECT_EQ(d->Tag(), 1);
}

// An instalment's amount typed into the grid: taken as typed, or refused naming the
// instalment and the field with the plan as it was; never 0.
TEST_F(FiadoTest, AnInstalmentTypedInTheGridIsTakenAsTypedOrRefusedByName)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    // Row 0 of the grid is the balance row, so the row edited below is instalment 1.
    const QString parcela = QStringLiteral("Parcela %1-1: O campo \"Valor\" ").arg(venda);
    const struct {
        const char* texto;
        QString recusa;  // empty: taken
    } casos[] = {
        {"2.50", parcela + QStringLiteral("não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os "
                                          "milhares (1.234,56).")},
        {"1e3", parcela + QStringLiteral("aceita só números, como 1.234,56.")},
        {"abc", parcela + QStringLiteral("aceita só números, como 1.234,56.")},
        {"-5", parcela + QStringLiteral("não aceita números negativos.")},
        {"12345678901234", parcela + QStringLiteral("comporta no máximo 999.999.999,99.")},
        {"30,00", QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // A new dialog for each case, so text refused in one cannot reach the next. 90 splits into
        // three of 30.00, and the accepted "30,00" therefore keeps the total right.
        auto d = dialogo(venda, 1, 90);
        d->btGeraParcelasClick();
        d->ckLancamentoAvulso->setChecked(true);
        // setChecked() does not emit clicked(), so the handler is called by hand. It raises a
        // notice of its own, which is why the prompts are cleared only afterwards.
        d->ckLancamentoAvulsoClick();
        prompt_->clear();
        d->grParcelas->item(1, 2)->setText(QString::fromUtf8(c.texto));
        d->btConfirmaClick();
        // Holds for both outcomes: the accepted text equals the generated amount, and a refused
        // one must leave the plan untouched.
        EXPECT_DOUBLE_EQ(d->cdsParcelasFiado().at(1).valor, 30.00);
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(prompt_->texts(), QStringList{});
            EXPECT_EQ(d->Tag(), 1);
        } else {
            EXPECT_EQ(prompt_->texts(), QStringList{c.recusa});
            EXPECT_EQ(d->Tag(), 0);
            EXPECT_EQ(d->grParcelas->item(1, 2)->text(), QString::fromUtf8(c.texto));  // kept as typed
        }
    }
}

TEST_F(FiadoTest, TheCustomersDueDayAndManualRows)
{
    execSql(QStringLiteral("update empresas set b_utiliza_controle_cliente = true where emp_001 = 1;"
                           "update clientes set dia_vencimento = 31 where cli_001 = 1"));
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    auto d = dialogo(venda, 1, 90);
    EXPECT_EQ(d->edDiaVencimento->value(), 31);
    d->btGeraParcelasClick();
    EXPECT_EQ(plano(d->cdsParcelasFiado()),
              QStringLiteral("Saldo do cliente 2026-03-10 0.00; %1-1 2026-03-31 30.00; %1-2 2026-04-30 30.00; "
                             "%1-3 2026-05-31 30.00")
                  .arg(venda));
    d->ckLancamentoAvulso->setChecked(true);
    d->ckLancamentoAvulsoClick();
    EXPECT_EQ(prompt_->calls().last().title, "Aviso Importante");
    EXPECT_EQ(prompt_->calls().last().text, "Dijite o Valor Total da parcela!!!");
    d->btIncluirClick();
    // The suffix is 5 although the last generated instalment is 3: the plan already had four rows,
    // counting the balance row.
    EXPECT_EQ(d->cdsParcelasFiado().last().documento, QStringLiteral("%1-5").arg(venda));
    d->btConfirmaClick();  // a row of 0 and a total still 90
    EXPECT_EQ(prompt_->texts().last(), "Foi informada parcela de valor zero!");
    // the balance row cannot be deleted; an instalment can
    d->grParcelas->setCurrentCell(0, 0);
    d->btExcluirClick();
    // The answer is set before the click because deleting an instalment asks for confirmation. Row
    // 4 is the one just added, so five rows become four.
    prompt_->answer(PromptAnswer::Sim);
    d->grParcelas->setCurrentCell(4, 0);
    d->btExcluirClick();
    EXPECT_EQ(d->cdsParcelasFiado().size(), 4);
    EXPECT_TRUE(d->cdsParcelasFiado().first().parcela_saldo_cliente);
}

// The customer's due day stands whichever condition is chosen afterwards; a credit the limit
// check refuses still shows on the balance row, and "Confirmar" tells the refusal.
TEST_F(FiadoTest, TheCustomersDueDayOutlivesTheConditionAndTheBalanceShowsUnderARefusal)
{
    execSql(QStringLiteral("update empresas set b_utiliza_controle_cliente = true where emp_001 = 1;"
                           "update clientes set dia_vencimento = 12, saldo_atual = 30 where cli_001 = 1"));
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 600}}, 1);
    auto d = dialogo(venda, 1, 600);
    // QComboBox signals only a real change of index; with two entries or more the loop is sure to
    // cause one.
    ASSERT_GE(d->cbCondicao->count(), 2);
    EXPECT_EQ(d->edDiaVencimento->value(), 12);
    for (int i = d->cbCondicao->count() - 1; i >= 0; --i) {
        d->cbCondicao->setCurrentIndex(i);
        EXPECT_EQ(d->edDiaVencimento->value(), 12) << d->cbCondicao->currentText().toStdString();
    }
    // The balance row is there before any instalments are generated.
    ASSERT_EQ(d->cdsParcelasFiado().size(), 1);
    EXPECT_EQ(plano(d->cdsParcelasFiado()), "Saldo do cliente 2026-03-10 30.00");
    d->btConfirmaClick();
    // 30 of credit plus the limit of 500 covers 530 of the 600. The plan also falls short of the
    // total, but the limit is what gets reported.
    EXPECT_EQ(prompt_->texts(),
              QStringList{"O cliente MARIA SILVA não possui saldo suficente!\r\nSaldo: R$ 30,00\r\nLimite: R$ 500,00"});
    EXPECT_EQ(d->Tag(), 0);

    // without the company's customer control the condition's own day is shown
    execSql(QStringLiteral("update empresas set b_utiliza_controle_cliente = false where emp_001 = 1"));
    auto semControle = dialogo(venda, 1, 600);
    semControle->cbCondicao->setCurrentIndex(semControle->cbCondicao->findText("SEM PRAZOS"));
    EXPECT_NE(semControle->edDiaVencimento->value(), 12);
}

TEST_F(FiadoTest, TheClosingWritesOneReceivablePerInstalmentAndDebitsTheAccount)
{
    execSql(QStringLiteral("update clientes set saldo_atual = 30 where cli_001 = 1"));
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    auto f = TfrmPDVFechamento::Cria(nullptr, venda, false, 0, 0, false, false);
    ASSERT_TRUE(f);
    pagamento(*f, 0, kFiado, 100);
    // Registered before Confirma, which opens the dialog; this handler then plays the user's part
    // in it.
    modal_.answerAs<TfrmVendaFiadoCrediario>([](TfrmVendaFiadoCrediario& d) {
        d.btGeraParcelasClick();
        d.btConfirmaClick();
    });
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1);
    // The balance row yields no receivable: only the three instalments are written, each with its
    // own amount and the full 100 of the sale. Ordering by due date keeps the result stable and
    // puts the corrected amount last.
    EXPECT_EQ(texto("select string_agg(concat_ws(':', valor, valor_nota), ' ' order by data_vencimento) "
                    "from creceber where id_venda = :v",
                    {{"v", venda}}),
              "23.33:100.00 23.33:100.00 23.34:100.00");
    // The account is debited the whole sale, 30 - 100 = -70, not just the 70 split into
    // instalments.
    EXPECT_EQ(numero("select saldo_atual from clientes where cli_001 = 1"), -70);
    delete f;
}

}  // namespace
}  // namespace qvx::fechamento::test
