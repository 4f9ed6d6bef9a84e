// Receivables on a real database: interest by the company's rule, the manual entry with its
// credit checks and release, partial receipts, all-or-nothing receipts, two terminals on
// one instalment, the receipt as tag text and page, and the payments report.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/contas_receber.h"
#include "backoffice/contas/frm_contas_receber_fiado_pagamento.h"
#include "backoffice/contas/frm_contas_receber_inclusao.h"
#include "backoffice/contas/frm_controle_contas_receber_fiado.h"
#include "backoffice/contas/regras_contas.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/conta_cliente.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "support/impressoes_ao_lado.h"
#include "support/dados_negocio.h"
#include "support/fake_printer_port.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/sessoes_servidor.h"

namespace qvx::backoffice {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// The expected interest is checked by plain arithmetic, without the database. Type 1 charges the
// rate once from the first day late, type 2 compounds it per whole month late, and types 3 and 4
// give zero here although the rate is 2.
TEST(JurosReceber, simpleOnceFromTheFirstDayCompoundPerWholeMonthUpToYesterdayAndTheMoraMethodsNothing)
{
    // The rows below are aggregate initialisers, so the field order here must match theirs. `taxa`
    // is a percentage: 2 on 50.00 gives 1.00.
    struct Caso {
        int tipo;
        double taxa, valor;
        QDate vencimento, hoje;
        double juros;
    };
    const QDate v(2024, 1, 10);
    // Months are counted up to the day before `hoje`. On 11 March that day is 10 March, two whole
    // months after 10 January, so 100.00 becomes 100 x 1.02 x 1.02 = 104.04 and the interest is
    // 4.04. On 10 February the count stops at 9 February, one day short of a month, and nothing is
    // due.
    const Caso casos[] = {
        {1, 2, 50.00, v, v, 0.00},                    // on the due day
        {1, 2, 50.00, v, v.addDays(1), 1.00},
        {1, 2, 50.00, v, v.addDays(30), 1.00},        // charged once, whatever the delay
        {2, 2, 100.00, v, QDate(2024, 2, 10), 0.00},  // a month up to yesterday is not yet whole
        {2, 2, 100.00, v, QDate(2024, 2, 11), 2.00},
        {2, 2, 100.00, v, QDate(2024, 3, 11), 4.04},
        {2, 2, 100.00, QDate(2024, 1, 31), QDate(2024, 3, 1), 2.00},  // + 1 month = 29 February
        {3, 2, 100.00, v, QDate(2024, 6, 1), 0.00},
        {4, 2, 100.00, v, QDate(2024, 6, 1), 0.00},
        {2, 0, 100.00, v, QDate(2024, 6, 1), 0.00},
    };
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so CalculaJuros has to return
    // the amount to the cent; the residue of a bare floating-point subtraction could fail here.
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(CalculaJuros(c.tipo, c.taxa, c.valor, DiasAtraso(c.vencimento, c.hoje),
                                      MesesAtraso(c.vencimento, c.hoje)),
                         c.juros)
            << c.tipo << " " << c.vencimento.toString(Qt::ISODate).toStdString() << " "
            << c.hoje.toString(Qt::ISODate).toStdString();
    // Before the due date both counts stop at zero instead of going negative, so an early payment
    // can't produce negative interest.
    EXPECT_EQ(DiasAtraso(v, v.addDays(-3)), 0);
    EXPECT_EQ(MesesAtraso(v, v.addDays(-3)), 0);
}

// Company 1 (trade name LOJA CENTRO) with customer 7 MARIA SILVA, receivables account 2,
// the cash form 1 and the open cash session 2; user 8 MARIA may release a customer with
// overdue instalments, user 9 PEDRO may not.
class ContasReceberTest : public ::testing::Test {
protected:
    // Ids and amounts set here are repeated as literals in the tests (customer 7, account 2, form
    // 1, cash session 2, rate 2, limit 500), so changing one means changing the expectations that
    // use it.
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // The user ids are fixed, so earlier rows have to go before 7, 8 and 9 are inserted. The
        // passwords are stored as hashes; the tests type the plain letters c, m and p.
        execSql(QStringLiteral("delete from usuarios"));
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_libera_venda_conta_atraso) "
                           "values (7, 'CAIXA', 'caixa', :c, false), (8, 'MARIA', 'maria', :m, true), "
                           "  (9, 'PEDRO', 'pedro', :p, false)"),
            {{QStringLiteral("c"), geraHashSenha(QStringLiteral("c"), 1000)},
             {QStringLiteral("m"), geraHashSenha(QStringLiteral("m"), 1000)},
             {QStringLiteral("p"), geraHashSenha(QStringLiteral("p"), 1000)}});
        execSql(QStringLiteral(
            "update empresas set emp_003 = 'LOJA CENTRO', emp_004 = '12.345.678/0001-90', cep_004 = 'RUA DAS FLORES', "
            "  emp_007 = '100', cep_003 = 'CENTRO', emp_013 = '(11) 3333-4444', b_utiliza_controle_cliente = true, "
            "  taxa_juros = 2, tipo_calculo_juros = 2 where emp_001 = 1;"
            "insert into clientes (cli_001, emp_001, cli_002, cep_004, cli_008, cep_003, cidade_desc, cli_012, cli_004, "
            "  saldo_atual, limite_credito) values (7, 1, 'MARIA SILVA', 'AV BRASIL', '55', 'JARDIM', 'CAMPINAS', "
            "  '(19) 99999-0000', '123.456.789-09', 0, 500);"
            "insert into conta (id_conta, id_empresa, descricao, b_receber) values (2, 1, 'VENDAS A PRAZO', true);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, sit_001) values "
            "  (1, 1, 'DINHEIRO', 1, false, 4), (5, 1, 'FIADO', 5, true, 4);"
            "insert into caixa (id_caixa, id_empresa, id_situacao) values (2, 1, 4);"));
        // RecProj is global session state. The login "caixa" belongs to user 7, which is the id
        // the receipts are later expected to carry in id_usuario and id_usuario_pagamento.
        RecProj.iIDCaixa = 2;
        RecProj.sLoginUsuario = QStringLiteral("caixa");
        // Due dates across the tests are chosen against this day: 31 January is one whole month
        // late, 29 February one day late, and 1 March is due today and free of interest.
        hoje(QDate(2024, 3, 1));
    }
    // The fixed date ends with the test, so it doesn't carry over into the next one.
    void TearDown() override { relogio.reset(); }

    // Sets the server's date for the rest of the test, at 09:30. It may be called again in
    // mid-test.
    void hoje(const QDate& dia)
    {
        // The old clock is destroyed before the new one is built. With the assignment alone the
        // new clock would be constructed first and the old one's destructor would run after it,
        // where it could undo the new date.
        relogio.reset();
        relogio = std::make_unique<test::RelogioServidor>(QDateTime(dia, QTime(9, 30)));
    }
    // One open instalment of the customer, due on `vencimento`.
    static int parcela(double valor, const QDate& vencimento, const QString& documento = QStringLiteral("500/1"))
    {
        // The row is written straight into creceber, so no debit reaches the customer's account
        // and saldo_atual stays as it was. Situation 4 is open, and id_venda 0 ties the instalment
        // to no sale. The note is 500 whatever `documento` says.
        return test::testConnection()
            .exec(QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, nota, documento, "
                                 "  valor_nota, valor, data_vencimento, id_situacao, id_venda) values (1, "
                                 "  '2024-01-02 10:00', 7, 2, 500, :doc, :valor, :valor, :venc, 4, 0) "
                                 "returning id_creceber"),
                  {{QStringLiteral("doc"), documento},
                   {QStringLiteral("valor"), valor},
                   {QStringLiteral("venc"), vencimento}})
            .value(0, 0)
            .toInt();
    }
    // Receives part or all of one instalment in cash (form 1) and returns how many instalments
    // were received. The instalment is loaded again at each call, so a second call starts from
    // what the first left open.
    static int recebe(int id, double valor)
    {
        DadosRecebimento d = CarregaParcelasRecebimento({id});
        d.parcelas[0].pagamento = valor;
        d.parcelas[0].observacao = QStringLiteral("PAGO NO BALCAO");
        return RecebeParcelas(d.parcelas, RecProj.iIDCaixa, 1);
    }
    // Queues the answer for the password form, so it has to be called before the action that opens
    // that form. The lambda runs after this method has returned, which is why it holds copies of
    // login and password instead of references.
    void identifica(const QString& login, const QString& senha)
    {
        modal.answerAs<TfrmConfirmacaoSenha>([login, senha](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(login);
            c.edSenha->setText(senha);
            c.btConfirmaClick();
        });
    }
    // The entry form with 100.00 in 3 for the customer, generated.
    std::unique_ptr<TfrmContasareceberinclusao> inclusao()
    {
        // The form is returned generated but not confirmed, so a test can change the database
        // between the entry and Confirma.
        auto form = std::make_unique<TfrmContasareceberinclusao>(nullptr);
        preenche(*form, 100.00, 3, QStringLiteral("900"));
        // The date is set before Gerar, which works out the due dates from it. Starting on the
        // 31st shows the cut to the month's end: the three instalments fall on 29 February, 31
        // March and 30 April.
        form->edData->setDateTime(QDateTime(QDate(2024, 1, 31), QTime(14, 0)));
        form->Gerar();
        return form;
    }
    // The entry form's customer 7 and account 2, with the amount in `parcelas` for the note.
    static void preenche(TfrmContasareceberinclusao& f, double valor, int parcelas, const QString& nota)
    {
        // setText doesn't emit editingFinished as leaving the field would, so the signal is sent
        // by hand for the form to react to the typed customer and account.
        f.edCliente->setText(QStringLiteral("7"));
        Q_EMIT f.edCliente->editingFinished();
        f.edConta->setText(QStringLiteral("2"));
        Q_EMIT f.edConta->editingFinished();
        f.edValorNota->setValue(valor);
        f.edParcelas->setValue(parcelas);
        f.edNota->setText(nota);
    }
    // The documents the list's instalment grid shows that begin with `nota` + "/", sorted.
    static QStringList documentosDaNota(const TfrmControleContasReceberFiado& lista, int nota)
    {
        // Looks through every cell, so the result doesn't depend on which column holds the
        // document. The slash in the prefix keeps note 90 from matching 900/1, and the null check
        // covers cells without an item.
        QStringList documentos;
        for (int l = 0; l < lista.grParcelas->rowCount(); ++l)
            for (int c = 0; c < lista.grParcelas->columnCount(); ++c)
                if (const QTableWidgetItem* i = lista.grParcelas->item(l, c);
                    i && i->text().startsWith(QString::number(nota) + QLatin1Char('/')))
                    documentos << i->text();
        // Sorted as text, which makes the result independent of the grid's row order; the order
        // stays numeric only up to nine instalments.
        documentos.sort();
        return documentos;
    }

    // Held by pointer so that hoje() can replace the clock during a test.
    std::unique_ptr<test::RelogioServidor> relogio;
    // Both scopes take the place of the user: `prompt` answers and records the message boxes,
    // `modal` runs queued answers on the forms that open. Answers are queued before the call that
    // needs them.
    test::PromptScope prompt;
    test::ModalScope modal;
};

TEST_F(ContasReceberTest, theLoadedInstalmentsCarryTheCompanysInterestUnlessCustomerControlIsOff)
{
    // From 31 January to yesterday, 29 February, is one whole month, so the compound rule gives 2
    // % of 100.00 and the proposed payment is 100.00 + 2.00.
    const int id = parcela(100.00, QDate(2024, 1, 31));
    DadosRecebimento d = CarregaParcelasRecebimento({id});
    ASSERT_EQ(d.parcelas.size(), 1);
    EXPECT_DOUBLE_EQ(d.parcelas[0].juros, 2.00);
    EXPECT_DOUBLE_EQ(d.parcelas[0].pagamento, 102.00);
    execSql(QStringLiteral("update clientes set taxa_juros = 3 where cli_001 = 7"));  // the customer's own rate
    EXPECT_DOUBLE_EQ(CarregaParcelasRecebimento({id}).parcelas[0].juros, 3.00);
    // With customer control off the rate is zero even though the company has 2 and the customer
    // now has 3.
    execSql(QStringLiteral("update empresas set b_utiliza_controle_cliente = false"));
    d = CarregaParcelasRecebimento({id});
    EXPECT_DOUBLE_EQ(d.parcelas[0].taxa, 0.00);
    EXPECT_DOUBLE_EQ(d.parcelas[0].juros, 0.00);
    // an edit recomputes, and a payment equal to the old remaining amount follows it
    d.parcelas[0].desconto = 10.00;
    // The payment was 100.00, the whole remaining amount, so after a discount of 10.00 it moves to
    // 90.00. This is what lets an operator type a discount without correcting the payment as well.
    RecalculaParcela(d.parcelas[0], d.tipo_calculo_juros);
    EXPECT_DOUBLE_EQ(d.parcelas[0].pagamento, 90.00);
}

// Launched from the list, the instalments fall due after the list's default period (which
// ends today): the list widens to show them, on their customer.
TEST_F(ContasReceberTest, theListShowsTheInstalmentsJustLaunchedAndANegativeNoteNumberIsRefused)
{
    TfrmControleContasReceberFiado lista(nullptr);
    // Read before the inclusion, since Incluir moves the end date of the period and the test
    // compares the two.
    const QDate fimPadrao = lista.edFim->date();
    // Queued before Incluir, which opens the entry form and runs this on it. The refused attempt
    // leaves the form open, so the same answer can correct the note and confirm again.
    modal.answerAs<TfrmContasareceberinclusao>([](TfrmContasareceberinclusao& f) {
        preenche(f, 100.00, 3, QStringLiteral("-5"));
        f.Gerar();
        f.Confirma();  // refused: nothing written
        f.edNota->setText(QStringLiteral("900"));
        f.Gerar();
        f.Confirma();
    });
    lista.Incluir();
    EXPECT_EQ(prompt->texts().value(0), QStringLiteral("O número da nota \"-5\" não é um número inteiro válido!"));
    // Three rows, not six: the attempt with note -5 wrote nothing and the second one wrote its
    // instalments once.
    EXPECT_EQ(inteiro("select count(*) from creceber where nota = 900"), 3);
    EXPECT_GT(lista.edFim->date(), fimPadrao);
    EXPECT_EQ(documentosDaNota(lista, 900),
              (QStringList{QStringLiteral("900/1"), QStringLiteral("900/2"), QStringLiteral("900/3")}));
}

// Filters left set hid what was just launched: the balance "Com crédito" (the customer is
// now in debt), and the date kind "Lançamento" with a document dated days back.
TEST_F(ContasReceberTest, afterAnInclusionTheListShowsTheNewInstalmentsWhateverTheFiltersLeftSet)
{
    using Saldo = FiltroContasReceber::Saldo;
    using Data = FiltroContasReceber::Data;
    // Each row pairs a balance filter with a date kind that would leave the new instalments out,
    // or, for `Pagamento`, asks for a payment date that unpaid instalments don't have. With
    // dias_atras 10 the document is dated 20 February, while today is 1 March.
    const struct {
        Saldo saldo;
        Data data;
        int dias_atras;  // of the document's date
    } casos[] = {{Saldo::ComCredito, Data::Vencimento, 0},
                 {Saldo::Todos, Data::Lancamento, 10},
                 {Saldo::ComCredito, Data::Lancamento, 10},
                 {Saldo::EmDebito, Data::Pagamento, 3}};
    int nota = 900;
    for (const auto& c : casos) {
        // Rounds share one database, so each has a note of its own, 901 to 904, and the check
        // ignores the instalments of the rounds before it. The list is built anew so that no
        // filter carries over.
        ++nota;
        TfrmControleContasReceberFiado lista(nullptr);
        // The entry is looked up by its data, so the test doesn't depend on the order of the
        // combo's items.
        lista.cbSituacaoSaldo->setCurrentIndex(lista.cbSituacaoSaldo->findData(int(c.saldo)));
        lista.cbTipoData->setCurrentIndex(lista.cbTipoData->findData(int(c.data)));
        // The filters are applied before the inclusion, as if the operator had been working with
        // them.
        lista.Filtrar();
        modal.answerAs<TfrmContasareceberinclusao>([&](TfrmContasareceberinclusao& f) {
            preenche(f, 90.00, 3, QString::number(nota));
            f.edData->setDateTime(QDateTime(QDate(2024, 3, 1).addDays(-c.dias_atras), QTime(8, 0)));
            f.Gerar();
            f.Confirma();
        });
        lista.Incluir();
        EXPECT_EQ(documentosDaNota(lista, nota), QStringList({QStringLiteral("%1/1").arg(nota),
                                                              QStringLiteral("%1/2").arg(nota),
                                                              QStringLiteral("%1/3").arg(nota)}))
            << int(c.saldo) << " " << int(c.data) << " " << c.dias_atras;
    }
}

// The customer chosen on the entry form was removed at another terminal before the
// confirmation: the confirmation reads it again and says so in Portuguese; nothing is launched.
TEST_F(ContasReceberTest, aCustomerRemovedAtAnotherTerminalIsRefusedInPortugueseAndNothingIsLaunched)
{
    // The form looks the customer up while the row still exists; only the later confirmation can
    // notice that it is gone.
    auto form = inclusao();
    // A connection of its own stands for the other terminal. Its delete runs outside a
    // transaction, so it is committed and visible at once.
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    outro.exec(QStringLiteral("delete from clientes where cli_001 = 7"));
    form->Confirma();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Clientes não encontrada(o)!")});
    // Counts can't be negative, so a sum of zero proves both tables empty.
    EXPECT_EQ(inteiro("select count(*) from creceber") + inteiro("select count(*) from movimentocontacliente"), 0);
}

// One form is confirmed four times: with the credit state blocked, with the release question
// answered no, with a user who can't release, and with one who can. A refused confirmation has to
// leave the form usable for the next.
TEST_F(ContasReceberTest, theEntryIsBlockedByTheCreditStateAndByOverdueInstalmentsUntilReleased)
{
    execSql(QStringLiteral("update clientes set id_situacao_spc = 5"));
    auto form = inclusao();
    form->Confirma();
    EXPECT_EQ(prompt->texts(),
              QStringList{QStringLiteral("Não foi possível fazer a venda! Cadastro está no Bloqueado!")});
    EXPECT_EQ(inteiro("select count(*) from creceber") + inteiro("select count(*) from movimentocontacliente"), 0);

    execSql(QStringLiteral("update clientes set id_situacao_spc = 1"));
    // One day late is enough to raise the question. The row also explains the count of 1 in
    // creceber further down: it is this instalment and not a launched one.
    parcela(10.00, QDate(2024, 2, 29));  // overdue since yesterday
    prompt->clear();
    prompt->answer(PromptAnswer::Nao);
    form->Confirma();
    prompt->answer(PromptAnswer::Sim);
    identifica(QStringLiteral("pedro"), QStringLiteral("p"));  // holds no release
    form->Confirma();
    // No answer left in the queue proves that the password form really opened for pedro and that
    // his lack of the release, not a missing form, stopped the entry.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(inteiro("select count(*) from creceber"), 1);
    EXPECT_EQ(inteiro("select count(*) from movimentocontacliente"), 0);
    EXPECT_EQ(prompt->calls().first().text, kPerguntaContasAtraso);

    prompt->clear();
    prompt->answer(PromptAnswer::Sim);
    identifica(QStringLiteral("maria"), QStringLiteral("m"));
    form->Confirma();
    EXPECT_EQ(prompt->texts().last(), QStringLiteral("PARCELAS INSERIDAS COM SUCESSO"));
    EXPECT_EQ(prompt->calls().last().title, QStringLiteral("ALERTA"));
    // 100.00 in three doesn't divide evenly: two instalments take 33.33 and the last takes the
    // rest, 33.34, so the sum is again the note's value.
    EXPECT_EQ(texto("select string_agg(concat_ws(';', documento, valor, data_vencimento, id_situacao, nota, "
                    "valor_nota, id_venda), ' ' order by id_creceber) from creceber where nota = 900"),
              QStringLiteral("900/1;33.33;2024-02-29;4;900;100.00;0 900/2;33.33;2024-03-31;4;900;100.00;0 "
                             "900/3;33.34;2024-04-30;4;900;100.00;0"));
    // The customer's account gets one debit for the whole note, not one per instalment, dated with
    // the entry's date and time and not with the server's day.
    EXPECT_EQ(texto("select concat_ws(';', tipo_movimento, valor, data) from movimentocontacliente"),
              QStringLiteral("S;100.00;2024-01-31 14:00:00"));
    // Debt is a negative balance. The overdue 10.00 isn't in it because parcela() writes no
    // account movement.
    EXPECT_DOUBLE_EQ(numero("select saldo_atual from clientes where cli_001 = 7"), -100.00);
}

TEST_F(ContasReceberTest, twoPartialReceiptsAreNumberedUnderTheInstalmentAndTheSecondPaysIt)
{
    execSql(QStringLiteral("update empresas set tipo_calculo_juros = 1"));
    const int id = parcela(50.00, QDate(2024, 3, 1));  // due today: no interest
    // 20.00 of 50.00 leaves the instalment in situation 4; the next 30.00 completes it and moves
    // it to 7.
    EXPECT_EQ(recebe(id, 20.00), 1);
    EXPECT_EQ(texto("select concat_ws(';', valor_pago, id_situacao) from creceber where id_creceber = :id",
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("20.00;4"));
    EXPECT_EQ(recebe(id, 30.00), 1);
    // The receipts are numbered from 1 under the instalment and stay in situation 4 themselves,
    // even after the instalment has gone to 7.
    EXPECT_EQ(texto("select string_agg(concat_ws(';', parcela, valor, id_situacao, id_usuario), ' ' order by parcela) "
                    "from creceber_parcela"),
              QStringLiteral("1;20.00;4;7 2;30.00;4;7"));
    EXPECT_EQ(texto("select concat_ws(';', valor_pago, id_situacao, valor_total, valor_juros, id_usuario_pagamento, "
                    "descricao) from creceber where id_creceber = :id",
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("50.00;7;50.00;0.00;7;PAGO NO BALCAO"));
    // Each receipt makes its own entry in the cash session. A single arg() fills both places,
    // since it replaces every occurrence of %1.
    EXPECT_EQ(texto("select string_agg(concat_ws(';', tipo_movimento, classificacao, valor, id_creceber, id_formapgto), "
                    "' ' order by item) from caixaitem"),
              QStringLiteral("E;C;20.00;%1;1 E;C;30.00;%1;1").arg(id));
    // The stored remark ends in a space; together with the separator of string_agg it gives the
    // two spaces in the middle, so they must not be tidied up.
    EXPECT_EQ(texto("select string_agg(concat_ws(';', tipo_movimento, valor, observacao), ' ' order by id_movimento) "
                    "from movimentocontacliente"),
              QStringLiteral("E;20.00;Pagamento de conta  E;30.00;Pagamento de conta "));
    // paid now: nothing more to receive
    EXPECT_THROW(recebe(id, 1.00), ErroContas);
}

TEST_F(ContasReceberTest, theListRefusesAPaidAndAnOpenInstalmentTickedTogether)
{
    const int paga = parcela(50.00, QDate(2024, 3, 10), QStringLiteral("500/1"));
    parcela(50.00, QDate(2024, 3, 20), QStringLiteral("500/2"));
    recebe(paga, 50.00);
    TfrmControleContasReceberFiado form(nullptr);
    // Both instalments fall due after today, where the list's default period ends, so the period
    // is widened to the whole of March.
    form.edInicio->setDate(QDate(2024, 3, 1));
    form.edFim->setDate(QDate(2024, 3, 31));
    form.Filtrar();
    ASSERT_EQ(form.grParcelas->rowCount(), 2);
    form.grParcelas->item(0, 0)->setCheckState(Qt::Checked);
    form.grParcelas->item(1, 0)->setCheckState(Qt::Checked);
    // The total adds the paid instalment too, 50.00 + 50.00. The refusal comes only with
    // Pagamento, before the receipt screen opens.
    EXPECT_EQ(form.lbTotalSelecionado->text(), QStringLiteral("Total selecionado: R$ 100,00"));
    form.Pagamento();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral(
                                   "Não é possivel efetuar o recebimento pois uma conta já paga foi selecionada!")});
    EXPECT_TRUE(modal.opened().isEmpty());
}

TEST_F(ContasReceberTest, theReceiptScreenChecksTheTotalAndEachPaymentBeforeWriting)
{
    const int a = parcela(50.00, QDate(2024, 3, 1), QStringLiteral("500/1"));
    const int b = parcela(30.00, QDate(2024, 3, 5), QStringLiteral("500/2"));
    auto form = TfrmContasReceberFiadoPagamento::Cria(nullptr, {a, b});
    ASSERT_TRUE(form);
    // Neither instalment is late, so the proposed total is the plain sum 50.00 + 30.00.
    EXPECT_DOUBLE_EQ(form->edValorPagamento->value(), 80.00);
    form->edValorPagamento->setValue(79.00);
    form->Confirma();
    // Row 1 of the grid is "item 2" in the message. Its 31.00 exceeds the 30.00 owed, and the
    // total is raised to 50.00 + 31.00 = 81.00 so that the first check passes and the one per
    // instalment is reached.
    form->AlteraCelula(1, TfrmContasReceberFiadoPagamento::kColPagamento, 31.00);
    form->edValorPagamento->setValue(81.00);
    form->Confirma();
    EXPECT_EQ(prompt->texts(),
              QStringList({QStringLiteral("O valor informado para pagamento é diferente do total informado nas contas a receber!"),
                           QStringLiteral("O valor de pagamento informado do item 2 é superior ao valor da conta!")}));
    EXPECT_EQ(inteiro("select count(*) from creceber_parcela") + inteiro("select count(*) from caixaitem"), 0);
    // With no instalments there is nothing to receive, and Cria returns null instead of a form;
    // callers have to test for it.
    EXPECT_EQ(TfrmContasReceberFiadoPagamento::Cria(nullptr, {}), nullptr);
}

TEST_F(ContasReceberTest, aFailureInTheMiddleOfAReceiptPostsNothing)
{
    const int a = parcela(50.00, QDate(2024, 3, 1), QStringLiteral("500/1"));
    const int b = parcela(30.00, QDate(2024, 3, 5), QStringLiteral("500/2"));
    // The trigger fails only for the second instalment, so the failure comes in the middle of the
    // batch. The id is joined into the text because a function body can't take query parameters.
    execSql(QStringLiteral("create function falha_recebimento() returns trigger language plpgsql as $$ begin "
                           "  if new.id_creceber = ") + QString::number(b) +
            QStringLiteral(" then raise exception 'falha forçada'; end if; return new; end $$;"
                           "create trigger falha_recebimento before insert on creceber_parcela "
                           "  for each row execute function falha_recebimento()"));
    DadosRecebimento d = CarregaParcelasRecebimento({a, b});
    EXPECT_THROW(RecebeParcelas(d.parcelas, 2, 1), db::DbError);
    // The trigger lives in the shared test database and must be dropped here. EXPECT_THROW doesn't
    // leave the test when it fails, so this line is reached either way.
    execSql(QStringLiteral("drop trigger falha_recebimento on creceber_parcela; drop function falha_recebimento()"));
    // Depth zero shows that the failed receipt closed its transaction; one left open would hold
    // the queries that follow.
    EXPECT_EQ(db::mainConnection().transactionDepth(), 0);
    EXPECT_EQ(inteiro("select count(*) from creceber_parcela") + inteiro("select count(*) from caixaitem") +
                  inteiro("select count(*) from movimentocontacliente"),
              0);
    EXPECT_EQ(inteiro("select count(*) from creceber where id_situacao = 4 and valor_pago = 0"), 2);
}

TEST_F(ContasReceberTest, twoTerminalsReceivingTheLastAmountMakeOneReceipt)
{
    const int id = parcela(50.00, QDate(2024, 3, 1));
    // Read before the other terminal changes anything, so `d` still says 50.00 is owed when it is
    // used below.
    DadosRecebimento d = CarregaParcelasRecebimento({id});  // read by both terminals
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    // The other terminal locks the row, receives the whole 50.00 and holds its transaction open.
    // Until the commit this terminal can neither lock the row nor see the new values.
    outro.exec(QStringLiteral("begin"));
    outro.exec(QStringLiteral("select 1 from creceber where id_creceber = :id for update"), {{QStringLiteral("id"), id}});
    outro.exec(QStringLiteral("insert into creceber_parcela (parcela, id_creceber, id_empresa, valor, data, id_situacao) "
                              "values (1, :id, 1, 50, now(), 4)"),
               {{QStringLiteral("id"), id}});
    outro.exec(QStringLiteral("update creceber set valor_pago = 50, id_situacao = 7 where id_creceber = :id"),
               {{QStringLiteral("id"), id}});
    std::optional<QString> recusa;
    // RecebeParcelas blocks on the row lock, so it runs in a thread while the main one stays free
    // to commit. An exception may not leave a thread function, so the refusal is caught inside and
    // carried out in `recusa`.
    std::thread esteTerminal([&] {
        try {
            RecebeParcelas(d.parcelas, 2, 1);
        } catch (const ErroContas& e) {
            recusa = e.mensagem();
        }
    });
    // this terminal waits on the other's lock before the other commits
    EXPECT_TRUE(test::sessoesEsperandoTrava(1, outro)) << "este terminal não chegou a esperar pelo outro";
    // The wait is checked with EXPECT, so this line and the join run even if it failed. Without
    // the commit the thread would stay blocked, and destroying a thread that is still joinable
    // ends the program.
    outro.exec(QStringLiteral("commit"));
    // `recusa` is written by the thread, so it may be read only after the join.
    esteTerminal.join();
    ASSERT_TRUE(recusa.has_value());
    EXPECT_EQ(*recusa, QStringLiteral("A conta 500/1 foi recebida ou alterada em outro terminal. Atualize a lista e "
                                      "tente novamente."));
    // The single row is the one the other terminal inserted by hand; that insert made no cash
    // entry, so caixaitem stays empty.
    EXPECT_EQ(inteiro("select count(*) from creceber_parcela"), 1);
    EXPECT_EQ(inteiro("select count(*) from caixaitem"), 0);
}

TEST_F(ContasReceberTest, theReceiptAsTagTextAndAsPageAndThePaymentsReport)
{
    const int id = parcela(50.00, QDate(2024, 3, 1));
    recebe(id, 20.00);
    recebe(id, 30.00);
    DadosRecibo dados = CarregaDadosRecibo(7, QStringLiteral("DINHEIRO"));
    // A fixed version keeps the text equal to the golden file whatever the program's own version
    // is.
    dados.versao = QStringLiteral("1.0.0");
    ParcelaRecebimento recebida;
    recebida.documento = QStringLiteral("500/1");
    recebida.vencimento = QDate(2024, 3, 1);
    recebida.pagamento = 50.00;

    QFile golden(QStringLiteral(QVX_GOLDEN_DIR "/recibo_pagamento.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // chopped(1) drops the file's last character, so the golden file must end with exactly one
    // character more than the receipt, such as a final line break.
    EXPECT_EQ(TextoReciboPagamento(dados, {recebida}), QString::fromUtf8(golden.readAll()).chopped(1));

    QTemporaryDir pasta;
    const QString recibo = pasta.filePath(QStringLiteral("recibo.pdf"));
    report::ReportJob job;
    job.add(DocumentoReciboPagamento(dados, {recebida}));
    job.writePdf(recibo);
    const QString textoRecibo = report::testing::pdfPageText(recibo, 1);
    for (const char* esperado : {"*** RECIBO DE PAGAMENTO ***", "LOJA CENTRO", "Cliente: MARIA SILVA", "500/1",
                                 "01/03/2024", "50,00", "DINHEIRO"})
        EXPECT_TRUE(textoRecibo.contains(QString::fromUtf8(esperado))) << esperado << "\n" << textoRecibo.toStdString();

    TfrmControleContasReceberFiado form(nullptr);
    // The instalment is already paid, so the situation filter has to let settled ones through for
    // the report to show it.
    form.cbSituacaoConta->setCurrentIndex(0);
    form.Filtrar();
    const std::optional<report::Document> doc = form.DocumentoRelatorio();
    ASSERT_TRUE(doc.has_value());
    const QString relatorio = pasta.filePath(QStringLiteral("pagamentos.pdf"));
    report::ReportJob jobRelatorio;
    jobRelatorio.add(*doc);
    jobRelatorio.writePdf(relatorio);
    const QString textoRelatorio = report::testing::pdfPageText(relatorio, 1);
    const auto posicao = [&](const char* t) { return textoRelatorio.indexOf(QString::fromUtf8(t)); };
    // indexOf gives -1 for a text that isn't there. These checks come before the order
    // comparisons, where a missing first text would count as "before" and pass.
    for (const char* esperado : {"RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS", "MARIA SILVA", "Limite de crédito: 500,00",
                                 "Valor conta: 50,00", "Valor pago: 50,00", "Parcela: 1 20,00",
                                 "Parcela: 2 30,00"})
        EXPECT_GE(posicao(esperado), 0) << esperado << "\n" << textoRelatorio.toStdString();
    EXPECT_LT(posicao("Valor conta: 50,00"), posicao("Parcela: 1 20,00"));
    EXPECT_LT(posicao("Parcela: 1 20,00"), posicao("Parcela: 2 30,00"));
}

// Three store-credit sales of the customer, 50,00, 100,00 and 30,00, each with its debit on the
// account and its instalment: the first two paid late under simple and compound interest, the
// third settled with a discount of 5,00.
TEST_F(ContasReceberTest, theBalanceFollowsWhatIsOwedThroughInterestDiscountAndEachReversal)
{
    // The limit of 500 set in SetUp is put in force for this customer, which the two checks of the
    // limit further down depend on.
    execSql(QStringLiteral("update clientes set b_limite_fiado = true, saldo_atual = 0 where cli_001 = 7"));
    // On 11 March the instalments due on 10 January are two whole months late, while the one due
    // on 20 March carries no interest.
    hoje(QDate(2024, 3, 11));
    struct Venda {
        int id;
        double valor;
        QDate vencimento;
    };
    const Venda vendas[] = {{11, 50.00, QDate(2024, 1, 10)}, {12, 100.00, QDate(2024, 1, 10)},
                            {13, 30.00, QDate(2024, 3, 20)}};
    QList<int> parcelas;
    for (const Venda& v : vendas) {
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009, "
                               "  cli_001) values (%1, 1, %1, 'B', 1, '2024-01-02 10:00', %2, 7)")
                    .arg(v.id)
                    .arg(v.valor));
        MovimentoContaCliente debito;
        debito.id_empresa = 1;
        debito.id_cliente = 7;
        debito.id_usuario = 7;
        debito.valor = v.valor;
        debito.tipo_movimento = QStringLiteral("S");
        debito.id_venda = v.id;
        InserirMovimentoContaCliente(debito);
        const int id = parcela(v.valor, v.vencimento, QStringLiteral("%1/1").arg(v.id));
        // parcela() writes id_venda 0. The link to the sale is set here so that each instalment
        // belongs to the sale that is cancelled at the end.
        execSql(QStringLiteral("update creceber set id_venda = %1 where id_creceber = %2").arg(v.id).arg(id));
        parcelas << id;
    }
    const auto saldo = [] { return numero("select saldo_atual from clientes where cli_001 = 7 and emp_001 = 1"); };
    ASSERT_DOUBLE_EQ(saldo(), -180.00);

    // each receipt pays what is due; what it settles of the debt moves the balance
    struct Recebimento {
        int tipo_calculo;
        double desconto, pago, saldo_depois;
    };
    // The balance moves by the debt settled, not by the money received. 51.00 includes 1.00 of
    // interest and settles 50.00: -180 + 50 = -130. 104.04 settles 100.00, giving -30. 25.00 with
    // a discount of 5.00 settles the full 30.00, giving 0.
    const Recebimento recebimentos[] = {{1, 0, 51.00, -130.00}, {2, 0, 104.04, -30.00}, {1, 5.00, 25.00, 0.00}};
    for (int i = 0; i < 3; ++i) {
        const Recebimento& r = recebimentos[i];
        // The rule is changed before the load, because the loaded data carry tipo_calculo_juros
        // and RecalculaParcela uses that copy.
        execSql(QStringLiteral("update empresas set tipo_calculo_juros = %1 where emp_001 = 1").arg(r.tipo_calculo));
        DadosRecebimento d = CarregaParcelasRecebimento({parcelas[i]});
        ParcelaRecebimento& p = d.parcelas[0];
        p.desconto = r.desconto;
        RecalculaParcela(p, d.tipo_calculo_juros);
        EXPECT_DOUBLE_EQ(p.pagamento, r.pago) << i;
        ASSERT_EQ(RecebeParcelas(d.parcelas, RecProj.iIDCaixa, 1), 1);
        EXPECT_DOUBLE_EQ(saldo(), r.saldo_depois) << i;
    }
    // the rows keep what was paid, the interest and the discount
    EXPECT_EQ(texto("select string_agg(concat_ws(';', valor_pago, valor_juros, valor_desconto, id_situacao), ' ' "
                    "order by id_creceber) from creceber"),
              QStringLiteral("51.00;1.00;0.00;7 104.04;4.04;0.00;7 25.00;0.00;5.00;7"));
    double saldoFiado = 0, limite = 0;
    // With the balance back at zero the whole limit is free, and the limit itself is still
    // allowed: 500.00 passes and 500.01 doesn't.
    EXPECT_TRUE(VerificaSaldoFiado(saldoFiado, limite, 7, 1, 500.00));
    EXPECT_FALSE(VerificaSaldoFiado(saldoFiado, limite, 7, 1, 500.01));

    // cancelling each sale takes back what its receipt settled, the balance as it was before it
    const double antes[] = {-50.00, -150.00, -180.00};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(CancelaVenda(vendas[i].id, 7, QStringLiteral("LANCADA ERRADA"), false, false, false));
        EXPECT_DOUBLE_EQ(saldo(), antes[i]) << i;
    }
}

// The receipt printer set as the cash desk's ESC/POS profile on a port that takes nothing.
class ReciboImpressoraTest : public ContasReceberTest {
protected:
    // The base comes first because it prepares the database. The printer is then deactivated
    // before it gets the fake port, and the profile is saved under the name CAIXA, which the error
    // message repeats together with the port COM1.
    void SetUp() override
    {
        ContasReceberTest::SetUp();
        QvxPosPrinter1().Desativar();
        log = test::useFakePort(QvxPosPrinter1());
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
        PerfilImpressora perfil;
        perfil.MODELO = 1;
        perfil.PORTA = QStringLiteral("COM1");
        perfil.COLUNAS = 48;
        perfil.PAGINADECODIGO = 2;
        perfil.TRADUZIRTAGS = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
    }
    void TearDown() override
    {
        // Printing runs beside the test, so it has to finish before the printer is deactivated and
        // the fixture's members go away. EXPECT lets the rest of the teardown run even if the wait
        // fails.
        EXPECT_TRUE(AguardaImpressoesAoLado()) << "what a test printed ends within it";
        QvxPosPrinter1().Desativar();
        ContasReceberTest::TearDown();
    }
    test::TempTerminal terminal;
    // The tests use it in both directions: refuseWrite makes the port fail, and `jobs` holds the
    // bytes of what was printed.
    std::shared_ptr<test::FakePrinterLog> log;
};

TEST_F(ReciboImpressoraTest, aPrinterThatRefusesIsReportedTheReceiptKeptAndTheScreenDone)
{
    const int a = parcela(50.00, QDate(2024, 3, 1), QStringLiteral("500/1"));
    const int b = parcela(30.00, QDate(2024, 3, 5), QStringLiteral("500/2"));
    // Set before Confirma, since the print starts there.
    log->refuseWrite = true;
    auto form = TfrmContasReceberFiadoPagamento::Cria(nullptr, {a, b});
    ASSERT_TRUE(form);
    // The second instalment stays in the grid with nothing to receive. The total typed next has to
    // follow, 50.00 + 0.00, or the confirmation would stop at the total check.
    form->AlteraCelula(1, TfrmContasReceberFiadoPagamento::kColPagamento, 0.00);
    form->edValorPagamento->setValue(50.00);
    form->Confirma();
    // The message about the printer comes from the print running aside, so the prompts are read
    // only after waiting for it.
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral(
                                   "Erro ao imprimir! Detalhes:\r\nErro ao enviar dados para a porta \"COM1\": teste"
                                   "\r\n\r\nNão impresso na impressora CAIXA: Recibo de pagamento.")});
    // One row, and the next check shows it belongs to `a`: a payment of zero posts no receipt, and
    // the failed print doesn't undo the one that was posted.
    EXPECT_EQ(inteiro("select count(*) from creceber_parcela"), 1);
    EXPECT_EQ(inteiro("select count(*) from creceber_parcela where id_creceber = :id", {{QStringLiteral("id"), a}}), 1);
    // The screen closes as confirmed in spite of the printer; staying open would invite a second
    // receipt of the same amount.
    EXPECT_EQ(form->Tag, 1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(ReciboImpressoraTest, theReceiptListsEveryInstalmentOfTheGridWithWhatItReceived)
{
    const int a = parcela(50.00, QDate(2024, 3, 1), QStringLiteral("500/1"));
    const int b = parcela(30.00, QDate(2024, 3, 5), QStringLiteral("500/2"));
    auto form = TfrmContasReceberFiadoPagamento::Cria(nullptr, {a, b});
    ASSERT_TRUE(form);
    form->AlteraCelula(1, TfrmContasReceberFiadoPagamento::kColPagamento, 0.00);
    form->edValorPagamento->setValue(50.00);
    form->Confirma();
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join(QLatin1Char('|')).toStdString();
    // An ASSERT, because the next line reads jobs[0] and must not run on an empty list.
    ASSERT_EQ(log->jobs.size(), 1);
    // Latin-1 turns each byte into one character, so the printer's control bytes can't break the
    // decoding and the plain ASCII texts below are found as they stand.
    const QString impresso = QString::fromLatin1(log->jobs[0]);
    EXPECT_TRUE(impresso.contains(QStringLiteral("500/1..........01/03/2024")));
    // The instalment that received nothing is still printed, with R$ 0,00, although it has no row
    // in creceber_parcela.
    EXPECT_TRUE(impresso.contains(QStringLiteral("500/2..........05/03/2024")));
    EXPECT_TRUE(impresso.contains(QStringLiteral("R$ 0,00")));
    EXPECT_TRUE(impresso.contains(QStringLiteral("R$ 50,00")));
}

}  // namespace
}  // namespace qvx::backoffice
