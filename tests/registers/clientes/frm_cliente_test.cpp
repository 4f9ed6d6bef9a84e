// The customer register offscreen: a new customer's number and defaults, the person-type
// rule, the CPF/CNPJ question, the postal code, the account movements with the credit
// limit, delete or inactivate, points, the history and two terminals saving at once.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "registers/clientes/frm_cons_cliente.h"
#include "registers/clientes/frm_detalhe_cliente.h"
#include "registers/clientes/frm_detalhe_cliente_movimento_conta.h"
#include "registers/formularios.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/users/frm_memo.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Gives the tests one user, 7 CAIXA, allowed into the customer screens, and helpers that act on
// widgets as a person would. digita and escolhe set a value and then emit the signal that user
// input would raise; lanca queues its answer to the modal movement dialog before opening it.
class FrmCliente : public teste::Formulario {
protected:
    void SetUp() override
    {
        Formulario::SetUp();
        execSql(QStringLiteral("delete from usuarios;"
                               "insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_acesso_clientes) "
                               "  values (7, 'CAIXA', 'caixa', 4, true)"));
    }
    static void digita(QLineEdit* edit, const QString& valor)
    {
        edit->setText(valor);
        // setText alone does not emit editingFinished, and the document, postal code and city
        // lookups checked below start from that signal.
        Q_EMIT edit->editingFinished();
    }
    static void escolhe(QComboBox* combo, const QString& texto)
    {
        // findText gives -1 for a text the list lacks, which would leave the combo with no choice,
        // so the text must match an item. setCurrentIndex does not emit activated, hence the
        // explicit signal.
        combo->setCurrentIndex(combo->findText(texto));
        Q_EMIT combo->activated(combo->currentIndex());
    }
    static void cliente(int id, int empresa, const QString& nome, const QString& documento = {})
    {
        test::testConnection().exec(
            QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cli_004) values (:id, :empresa, :nome, :doc)"),
            {{"id", id}, {"empresa", empresa}, {"nome", nome}, {"doc", documento.isEmpty() ? QVariant() : documento}});
    }
    // Answers the movement dialog with the amount and reason and confirms.
    void lanca(QPushButton* botao, const QString& valor, const QString& motivo)
    {
        // The answer is registered before the click because the click opens the dialog modally and
        // does not return until it closes. The texts are captured by value, and the amount is
        // typed key by key since the number field judges the keys.
        modal_.answerAs<TfrmDetalheClienteMovimentoConta>([valor, motivo](TfrmDetalheClienteMovimentoConta& d) {
            d.edValor->setFocus();
            d.edValor->lineEdit()->selectAll();
            QTest::keyClicks(d.edValor, valor);
            d.edObservacao->setText(motivo);
            d.btConfirma->click();
        });
        botao->click();
    }
};

// Customer 9 belongs to company 2, so the next number for company 1 is 3 + 1 = 4 and not 10. The
// same row shows that the list leaves out other companies: it must hold just 3 and 4.
TEST_F(FrmCliente, ANewCustomerTakesTheCompanysNextNumberItsDefaultsAndIsListed)
{
    cliente(3, 1, QStringLiteral("JOSÉ"));
    cliente(9, 2, QStringLiteral("DA OUTRA EMPRESA"));
    std::unique_ptr<TfrmDetalheCliente> frm(TfrmDetalheCliente::Create(nullptr, 0));
    ASSERT_TRUE(frm);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Cadastro de Clientes"));
    EXPECT_EQ(frm->qrCadastro.estado(), RegistroCadastro::Estado::Inserindo);
    EXPECT_EQ(frm->cbSexo->currentText(), QStringLiteral("Feminino"));
    EXPECT_EQ(frm->cbSituacaoIE->currentText(), QStringLiteral("Não contribuinte"));

    frm->btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Favor informar o nome")});
    EXPECT_EQ(frm->qrCadastro.estado(), RegistroCadastro::Estado::Inserindo);

    prompt_->clear();
    // The name is typed in lower case and stored in capitals, and it also ends up in cli_003,
    // which the test does not fill in.
    QTest::keyClicks(frm->edNome, QStringLiteral("maria da silva"));
    Q_EMIT frm->edNome->editingFinished();
    frm->btSalvar->click();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(frm->qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    EXPECT_EQ(frm->edCodigo->text(), QStringLiteral("4"));
    EXPECT_EQ(frm->property("id").toInt(), 4);  // handed back to the screen that opened it
    EXPECT_EQ(frm->edSituacao->text(), texto(QStringLiteral("select fn_situacoes(4)")));
    // concat_ws leaves out nulls, so a default that was not set would shorten the text and fail.
    // For dat_001_1 the query asks only whether it is filled, since its value changes with the
    // run.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', cli_002, cli_003, sit_001, id_situacao_spc, b_limite_fiado, "
                                   "tipo_pessoa, situacao_ie, sexo, dat_001_1 is not null) from clientes "
                                   "where emp_001 = 1 and cli_001 = 4")),
              QStringLiteral("MARIA DA SILVA|MARIA DA SILVA|4|1|t|F|N|F|t"));

    TfrmConsCliente lista(nullptr);
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("Clientes"));
    EXPECT_EQ(lista.cbCampoFiltro->currentText(), QStringLiteral("Nome"));
    EXPECT_EQ(lista.cbCampoFiltro->count(), 6) << "every column but the state is searchable";
    ASSERT_EQ(lista.dsConsulta->rowCount(), 2) << "only the company's customers";
}

// Seven buttons are compared together in each state of the record: viewing, editing, inserting,
// cancelled back to a customer, and empty after cancelling a first new record. The last part takes
// the user's right away and expects Create to return null.
TEST_F(FrmCliente, ButtonsFollowTheRecordsState)
{
    cliente(1, 1, QStringLiteral("ANA"));
    // The braced lists below are read in this order. conta is off while editing or inserting, and
    // pontos and ativar are on only for a saved customer being edited.
    struct Estado {
        bool novo, editar, salvar, conta, pontos, bairros, ativar;
        bool operator==(const Estado&) const = default;
    };
    const auto estado = [](const TfrmDetalheCliente& f) {
        return Estado{f.btNovo->isEnabled(),       f.btEditar->isEnabled(),     f.btSalvar->isEnabled(),
                      f.btLancarCreditoCC->isEnabled(), f.btMaisPontos->isEnabled(), f.btIncluirBairro->isEnabled(),
                      f.btAtivar->isEnabled()};
    };
    TfrmDetalheCliente frm(nullptr, 1);
    EXPECT_TRUE((estado(frm) == Estado{true, true, false, true, false, false, false}));
    frm.btEditar->click();
    EXPECT_TRUE((estado(frm) == Estado{false, false, true, false, true, true, true}));
    EXPECT_EQ(frm.btAtivar->text(), QStringLiteral("Desativar Cliente"));
    frm.btCancelar->click();
    frm.btNovo->click();
    EXPECT_TRUE((estado(frm) == Estado{false, false, true, false, false, true, false}));
    frm.btCancelar->click();
    EXPECT_TRUE((estado(frm) == Estado{true, true, false, true, false, false, false})) << "back on the customer shown";
    TfrmDetalheCliente novo(nullptr, 0);
    // No customer was shown before this new one, so cancelling has nothing to go back to and
    // leaves only btNovo enabled of the seven.
    novo.btCancelar->click();
    EXPECT_TRUE((estado(novo) == Estado{true, false, false, false, false, false, false})) << "an unsaved new one leaves it empty";

    execSql(QStringLiteral("update usuarios set b_acesso_clientes = false"));
    prompt_->clear();
    EXPECT_EQ(TfrmDetalheCliente::Create(nullptr, 1), nullptr);
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Acesso negado para o usuário CAIXA!")});
}

// The keys of the window, typed where a cashier types them: F2 is Novo or, on the postal
// code, city and district fields, their pickers; F3 Editar, F5 Salvar, F6 Cancelar, F4
// Excluir; Enter moves to the next field.
TEST_F(FrmCliente, TheFunctionKeysAndEnter)
{
    cliente(1, 1, QStringLiteral("ANA"));
    TfrmDetalheCliente frm(nullptr, 1);
    frm.show();
    // Focus is given only within the active window, and offscreen no person activates it, so
    // without this focusWidget would not follow setFocus or Enter.
    QApplication::setActiveWindow(&frm);
    QTest::keyClick(frm.edNome, Qt::Key_F3);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Editando);
    frm.edNome->setFocus();
    QTest::keyClick(frm.edNome, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), frm.edNome);

    // F2 on the city field opens the city picker, not a new record
    int pickers = 0;
    modal_.answerAs<TfrmBuscaRegistro>([&](TfrmBuscaRegistro& busca) {
        ++pickers;
        busca.reject();
    });
    frm.edIDCidade->setFocus();
    QTest::keyClick(frm.edIDCidade, Qt::Key_F2);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Editando);

    digita(frm.edNome, QStringLiteral("ANA MARIA"));
    QTest::keyClick(frm.edNome, Qt::Key_F5);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando) << prompt_->texts().join('|').toStdString();
    EXPECT_EQ(texto(QStringLiteral("select cli_002 from clientes where cli_001 = 1 and emp_001 = 1")),
              QStringLiteral("ANA MARIA"));

    // The name field has no picker, so here F2 means a new record, and F6 must then bring back the
    // customer with the name saved above.
    QTest::keyClick(frm.edNome, Qt::Key_F2);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Inserindo);
    QTest::keyClick(frm.edNome, Qt::Key_F6);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    EXPECT_EQ(frm.edNome->text(), QStringLiteral("ANA MARIA"));

    // F4 asks before deleting; answered No, the customer stays
    prompt_->answer(PromptAnswer::Nao);
    QTest::keyClick(frm.edNome, Qt::Key_F4);
    EXPECT_FALSE(prompt_->calls().isEmpty());
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from clientes where cli_001 = 1 and emp_001 = 1")), 1);
}

// On a new record, Jurídica sets situacao_ie to C and the sex to Não se aplica, and Física puts
// the defaults back. On a saved customer being edited the same choice must leave both as stored,
// here N and M.
TEST_F(FrmCliente, ThePersonTypeSetsTaxpayerAndSexOnlyWhileInserting)
{
    TfrmDetalheCliente frm(nullptr, 0);
    escolhe(frm.cbTipoPessoa, QStringLiteral("Jurídica"));
    EXPECT_EQ(frm.qrCadastro.valor(QStringLiteral("situacao_ie")).toString(), QStringLiteral("C"));
    EXPECT_EQ(frm.cbSexo->currentText(), QStringLiteral("Não se aplica"));
    escolhe(frm.cbTipoPessoa, QStringLiteral("Física"));
    EXPECT_EQ(frm.cbSituacaoIE->currentText(), QStringLiteral("Não contribuinte"));
    EXPECT_EQ(frm.cbSexo->currentText(), QStringLiteral("Feminino"));

    execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, tipo_pessoa, situacao_ie, sexo) "
                           "values (2, 1, 'JOÃO', 'F', 'N', 'M')"));
    TfrmDetalheCliente salvo(nullptr, 2);
    salvo.btEditar->click();
    escolhe(salvo.cbTipoPessoa, QStringLiteral("Jurídica"));
    EXPECT_EQ(salvo.qrCadastro.valor(QStringLiteral("situacao_ie")).toString(), QStringLiteral("N"));
    EXPECT_EQ(salvo.qrCadastro.valor(QStringLiteral("sexo")).toString(), QStringLiteral("M"));
}

TEST_F(FrmCliente, ADocumentAnotherCustomerHasIsAskedAboutWithOrWithoutPunctuation)
{
    // ANA's document is stored as digits and BETO's with punctuation, so the comparison is tried
    // in both directions. The third belongs to company 2 and must not count.
    cliente(5, 1, QStringLiteral("ANA"), QStringLiteral("12345678909"));
    cliente(6, 1, QStringLiteral("BETO"), QStringLiteral("987.654.321-00"));
    cliente(7, 2, QStringLiteral("DA OUTRA"), QStringLiteral("11122233344"));
    const auto pergunta = [](const char* cliente) {
        return QStringLiteral("O CPF/CNPJ informado já está cadastrado para o cliente: \n%1\n"
                              "Deseja continuar com o registro mesmo assim?")
            .arg(QString::fromUtf8(cliente));
    };
    struct Caso {
        const char* nome;
        QString digitado;
        PromptAnswer resposta;
        QStringList perguntas;
        bool fica;
    };
    // The % would match every stored document if it reached a LIKE pattern as it is, so no
    // question may follow it.
    const Caso casos[] = {
        {"punctuated finds digits, No empties", QStringLiteral("123.456.789-09"), PromptAnswer::Nao, {pergunta("5 - ANA")}, false},
        {"digits find punctuated, Yes keeps", QStringLiteral("98765432100"), PromptAnswer::Sim, {pergunta("6 - BETO")}, true},
        {"another company's is no duplicate", QStringLiteral("111.222.333-44"), PromptAnswer::Nao, {}, true},
        {"a wildcard is only a character", QStringLiteral("%"), PromptAnswer::Nao, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        prompt_->clear();
        TfrmDetalheCliente frm(nullptr, 0);
        prompt_->answer(c.resposta);
        digita(frm.edCPFCNPJ, c.digitado);
        EXPECT_EQ(prompt_->texts(), c.perguntas);
        EXPECT_EQ(frm.edCPFCNPJ->text(), c.fica ? c.digitado : QString());
    }

    prompt_->clear();
    // Customer 5 holds this very number as digits, so the search has to leave out the record being
    // edited.
    TfrmDetalheCliente proprio(nullptr, 5);
    proprio.btEditar->click();
    digita(proprio.edCPFCNPJ, QStringLiteral("123.456.789-09"));
    EXPECT_TRUE(prompt_->calls().isEmpty()) << "the customer's own document retyped";
}

TEST_F(FrmCliente, APostalCodeFillsStreetAndCityButNotTheDistrict)
{
    // The postal code carries the district CENTRO, which must not replace the ICARAÍ typed
    // beforehand.
    execSql(QStringLiteral("insert into cidades values (1, 'NITERÓI', '3303302', 19);"
                           "insert into ceps (cep_002, cep_003, cep_004, cid_001) values "
                           "  ('24020-000', 'CENTRO', 'RUA DA CONCEIÇÃO', 1);"));
    TfrmDetalheCliente frm(nullptr, 0);
    digita(frm.edBairro, QStringLiteral("ICARAÍ"));
    digita(frm.edIdCep, QStringLiteral("99999-999"));
    EXPECT_EQ(frm.edEndereco->text(), QString()) << "an unknown postal code changes nothing";
    EXPECT_EQ(frm.edIDCidade->text(), QString());
    EXPECT_TRUE(prompt_->calls().isEmpty());

    digita(frm.edIdCep, QStringLiteral("24020-000"));
    EXPECT_EQ(frm.edEndereco->text(), QStringLiteral("RUA DA CONCEIÇÃO"));
    EXPECT_EQ(frm.edIDCidade->text(), QStringLiteral("1"));
    EXPECT_EQ(frm.edCidadeDesc->text(), QStringLiteral("NITERÓI"));
    EXPECT_EQ(frm.edUF->text(), texto(QStringLiteral("select est_003 from estados where est_001 = 19")));
    EXPECT_EQ(frm.edBairro->text(), QStringLiteral("ICARAÍ"));

    // Unlike an unknown postal code, an unknown city or district code is reported, and the city
    // field is emptied; the record stays in editing.
    digita(frm.edIDCidade, QStringLiteral("77"));
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Cidade não encontrada(o)!")});
    EXPECT_EQ(frm.edIDCidade->text(), QString());
    prompt_->clear();
    digita(frm.edIDBairro, QStringLiteral("3"));
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Bairro não encontrada(o)!")});
    EXPECT_TRUE(frm.qrCadastro.emEdicao());
}

TEST_F(FrmCliente, ADebitStopsAtTheCreditLimitOnlyWithTheLimitFlag)
{
    // Both customers have balance 0 and limit 100 and differ only in b_limite_fiado, so the flag
    // alone decides whether the limit holds.
    execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, saldo_atual, limite_credito, b_limite_fiado) "
                           "values (1, 1, 'COM LIMITE', 0, 100, true), (2, 1, 'SEM LIMITE', 0, 100, false)"));
    const QString recusa = QStringLiteral("O cliente não possui saldo suficente!\nSaldo: R$ 0,00\nLimite: R$ 100,00");
    struct Caso {
        const char* nome;
        int cliente;
        QString valor;
        QString motivo;
        QStringList mensagens;
        double saldo;
    };
    // The limit itself may be reached: 0 - 100,00 gives -100 and passes, 0 - 100,01 gives -100,01
    // and is refused. A reason made of spaces counts as none. The refused rows come first, so
    // customer 1 is still at 0 when the allowed debit is made.
    const Caso casos[] = {
        {"nothing typed", 1, QStringLiteral("0"), QStringLiteral("x"), {QStringLiteral("Valor inválido!")}, 0},
        {"no reason", 1, QStringLiteral("10"), QStringLiteral("   "), {QStringLiteral("Informe o motivo do lançamento!")}, 0},
        {"over the limit", 1, QStringLiteral("100,01"), QStringLiteral("compra"), {recusa}, 0},
        {"down to the limit", 1, QStringLiteral("100,00"), QStringLiteral("compra"), {}, -100},
        {"without the flag any amount", 2, QStringLiteral("5.000,00"), QStringLiteral("compra"), {}, -5000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        prompt_->clear();
        TfrmDetalheCliente frm(nullptr, c.cliente);
        lanca(frm.btLancarDebitoCC, c.valor, c.motivo);
        EXPECT_EQ(prompt_->texts(), c.mensagens);
        EXPECT_DOUBLE_EQ(test::numero(QStringLiteral("select saldo_atual from clientes where cli_001 = :c and emp_001 = 1"),
                                      {{"c", c.cliente}}),
                         c.saldo);
    }
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentocontacliente")), 2) << "refusals post nothing";
}

TEST_F(FrmCliente, ACreditRaisesTheBalanceShownAsAManualEntry)
{
    execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, saldo_atual, limite_credito) "
                           "values (1, 1, 'ANA', 10, 0)"));
    TfrmDetalheCliente frm(nullptr, 1);
    // This field shows the balance: 10 at opening, then 10 + 50 = 60 without the form being
    // reopened.
    EXPECT_EQ(frm.edTotalGastos->text(), QStringLiteral("10,00"));
    lanca(frm.btLancarCreditoCC, QStringLiteral("50,00"), QStringLiteral("adiantamento"));
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(frm.edTotalGastos->text(), QStringLiteral("60,00"));
    // No filter is used, since the credit must be the single movement in the table. The last two
    // values say that it is marked as manual and tied to no sale.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', tipo_movimento, valor, observacao, id_usuario, "
                                   "lancamento_manual, id_venda is null) from movimentocontacliente")),
              QStringLiteral("E|50.00|adiantamento|7|t|t"));
}

TEST_F(FrmCliente, ACustomerWithSalesIsOfferedInactivationAndTheFormEndsEmpty)
{
    cliente(1, 1, QStringLiteral("ANA"));
    // This sale is what keeps the customer from being deleted and leads to the second question.
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, cli_001) values (1, 1, 'P', 1)"));
    // No has to come first: both rounds use the same customer, and after Yes its state is 3, so a
    // later No could not find the 4 it expects.
    for (const PromptAnswer inativar : {PromptAnswer::Nao, PromptAnswer::Sim}) {
        prompt_->clear();
        TfrmDetalheCliente frm(nullptr, 1);
        // Answers are used in the order given: the first confirms the deletion, the second replies
        // to the offer to inactivate.
        prompt_->answer(PromptAnswer::Sim);
        prompt_->answer(inativar);
        frm.btExcluir->click();
        // An assertion, because the next line reads the second call and would go past the end of a
        // shorter list.
        ASSERT_EQ(prompt_->calls().size(), 2);
        EXPECT_EQ(prompt_->calls()[1].icon, PromptIcon::Erro);
        EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from clientes where cli_001 = 1")),
                  inativar == PromptAnswer::Sim ? 3 : 4);
        EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Fechado);
        EXPECT_TRUE(frm.edNome->text().isEmpty());
        EXPECT_TRUE(frm.btNovo->isEnabled());
        EXPECT_FALSE(frm.btEditar->isEnabled());
    }
}

TEST_F(FrmCliente, PointsGoBelowZeroAndBlockingKeepsItsReason)
{
    cliente(1, 1, QStringLiteral("ANA"));
    TfrmDetalheCliente frm(nullptr, 1);
    frm.btEditar->click();
    // Two clicks from a customer without points must give -2; there is no floor at 0.
    frm.btMenosPontos->click();
    frm.btMenosPontos->click();
    // Blocking asks for its reason in a modal TfrmMemo, so the reply is queued before btBloquear
    // is clicked.
    modal_.answerAs<TfrmMemo>([](TfrmMemo& d) {
        d.mmJustificativa->setPlainText(QStringLiteral("não paga"));
        d.btConfirma->click();
    });
    frm.btBloquear->click();
    frm.btSalvar->click();
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', pontos_atuais, sit_001, obs_bloqueio) from clientes")),
              QStringLiteral("-2|5|não paga"));
    frm.btEditar->click();
    EXPECT_TRUE(frm.btDesbloquear->isEnabled());
    EXPECT_FALSE(frm.btBloquear->isEnabled());
}

TEST_F(FrmCliente, TheHistoryShowsTheCustomersReceivables)
{
    cliente(1, 1, QStringLiteral("ANA"));
    cliente(2, 1, QStringLiteral("BETO"));
    // Sale 10 has 10 of 30 paid, sale 11 is paid in full, and sale 12 is another customer's. So
    // the history holds two rows totalling 30 + 20,50 = 50,50, the open list one with 30 - 10 = 20
    // left, and the received list just sale 11.
    execSql(QStringLiteral(
        "insert into creceber (id_empresa, id_venda, id_cliente, id_situacao, data, valor_nota, valor, valor_pago, "
        "  data_vencimento) values "
        "  (1, 10, 1, 4, '2026-03-01 10:00', 30, 30, 10, '2026-04-01'),"
        "  (1, 11, 1, 7, '2026-03-02 10:00', 20.5, 20.5, 20.5, '2026-04-02'),"
        "  (1, 12, 2, 4, '2026-03-02 10:00', 99, 99, 0, '2026-04-02')"));
    TfrmDetalheCliente frm(nullptr, 1);
    ASSERT_EQ(frm.dsHistoricoCompras->rowCount(), 2);
    EXPECT_EQ(frm.dsHistoricoCompras->valor(0, 1).toString(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(frm.lbTotalHistorico->text(), QStringLiteral("R$ 50,50"));
    ASSERT_EQ(frm.dsContasAReceber->rowCount(), 1);
    EXPECT_DOUBLE_EQ(frm.dsContasAReceber->valor(0, 4).toDouble(), 20.0);
    ASSERT_EQ(frm.dsContasRecebidas->rowCount(), 1);
    EXPECT_EQ(frm.dsContasRecebidas->valor(0, 0).toInt(), 11);
}

TEST_F(FrmCliente, TwoTerminalsSavingNewCustomersGetDistinctNumbersAndEachItsOwnRow)
{
    // A second connection plays the other terminal. It is declared before the forms, so it
    // outlives them.
    db::Connection outro;
    outro.open(test::testDatabaseSettings());
    db::Connection& principal = db::mainConnection();
    TfrmDetalheCliente a(nullptr, 0);
    // The main connection is outro from here until b has saved, so b is built and saved through
    // it, while a uses principal for both.
    db::setMainConnection(&outro);
    TfrmDetalheCliente b(nullptr, 0);
    digita(b.edNome, QStringLiteral("DO OUTRO TERMINAL"));
    digita(a.edNome, QStringLiteral("DESTE TERMINAL"));
    b.btSalvar->click();
    // Put back before a saves, and before the test ends, since outro is a local object and the
    // main connection must not point to it afterwards.
    db::setMainConnection(&principal);
    // another terminal stored the next number too, after the second form's save
    execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002) values (2, 1, 'TERCEIRO')"));
    // The form a was opened when the table was empty, yet 1 and 2 are taken by now, so its number
    // has to be settled at the save: 3.
    a.btSalvar->click();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.edCodigo->text(), QStringLiteral("1"));
    EXPECT_EQ(b.edNome->text(), QStringLiteral("DO OUTRO TERMINAL"));
    EXPECT_EQ(a.edCodigo->text(), QStringLiteral("3"));
    EXPECT_EQ(a.edNome->text(), QStringLiteral("DESTE TERMINAL"));
}

}  // namespace
}  // namespace qvx::cadastros
