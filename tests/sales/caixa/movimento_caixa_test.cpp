/*
 * Drives the cash movement form against a real database: each test builds the form, fills its
 * edits, queues an answer for the password dialog, clicks confirm and then reads back the prompts,
 * the form's Tag and the caixaitem rows. The fixture's open session is shared through RecProj,
 * which carregaCaixaUsuario fills from the caixa table, so a change to that table reaches the
 * terminal only when something reloads it. A dialog answer has to be queued before the call that
 * opens the dialog. Tag ends at 1 after a stored movement and stays 0 after a refusal.
 */
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "sales/caixa/frm_caixa_lanca_movimento.h"
#include "sessao_fixture.h"
#include "shell/login/carrega_caixa_usuario.h"

namespace qvx::caixa {
namespace {

using qvx::test::execSql;
using qvx::test::inteiro;
using qvx::test::texto;

// Session 1 of CAIXA01, open, with its opening line and two sale lines.
class MovimentoCaixa : public test::SessaoCaixaTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it clears the companies' data and creates the users
        // and payment forms that these rows refer to.
        SessaoCaixaTest::SetUp();
        // The opening line has no payment form, the 20.00 sale uses form 1 (cash) and the 10.00
        // sale form 2 (card). The balance is therefore 80.00, of which 70.00 is cash, and the next
        // free item is 4.
        execSql("insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
                "  values (1, 1, 50, 7, 4, 'CAIXA01');"
                "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (1, 1, 'B', 1, 30);"
                "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, "
                "  classificacao) values (1, 1, 1, 'E', 50, null, null, null), (1, 1, 2, 'E', 20, 1, 1, 'V'),"
                "  (1, 1, 3, 'E', 10, 2, 1, 'V')");
        // Has to follow the inserts: it puts the new session into RecProj, where the form looks
        // for it.
        carregaCaixaUsuario();
        relogio(QTime(14, 5));
    }

    std::unique_ptr<TfrmCaixaLancaMovimento> cria(const char* modo)
    {
        // Yields null when the movement is refused, so callers assert the pointer before they
        // touch its widgets.
        return TfrmCaixaLancaMovimento::Cria(nullptr, QLatin1String(modo));
    }
    // The logged user retypes his password.
    void senhaPropria(const QString& senha)
    {
        // Only the password is typed, while identifica also fills in the user. The lambda runs
        // later, when the dialog opens inside btConfirmaClick.
        modal.answerAs<TfrmConfirmacaoSenha>([senha](TfrmConfirmacaoSenha& c) {
            c.edSenha->setText(senha);
            c.btConfirmaClick();
        });
    }
    static QStringList formas(const TfrmCaixaLancaMovimento& f)
    {
        QStringList nomes;
        for (int k = 0; k < f.cbFormapgto->count(); ++k)
            nomes << f.cbFormapgto->itemText(k);
        return nomes;
    }
};

TEST_F(MovimentoCaixa, AWithdrawalListsOnlyCashFormsAndASupplyEveryActiveForm)
{
    auto retirada = cria("S");
    ASSERT_TRUE(retirada);
    EXPECT_EQ(retirada->windowTitle(), "MOVIMENTO DE CAIXA - RETIRADA");
    // DINHEIRO ANTIGO is also a cash form but inactive (sit_001 = 3), so it appears neither here
    // nor in the supply's list.
    EXPECT_EQ(formas(*retirada), QStringList{"DINHEIRO"});
    EXPECT_TRUE(retirada->rbSaida->isChecked());
    EXPECT_EQ(retirada->cbCategoria->currentText(), "Retirada/Sangria");
    EXPECT_EQ(retirada->lbUsuario->text(), "CAIXA");
    EXPECT_EQ(retirada->lbData->text(), "10/03/2026 14:05");

    auto suprimento = cria("E");
    ASSERT_TRUE(suprimento);
    EXPECT_EQ(suprimento->windowTitle(), "MOVIMENTO DE CAIXA - SUPRIMENTO");
    EXPECT_EQ(formas(*suprimento),
              (QStringList{"DINHEIRO", "CARTAO CREDITO", "CARTAO DEBITO", "CHEQUE", "FIADO", "VALE"}));
    EXPECT_EQ(suprimento->cbFormapgto->currentText(), "DINHEIRO");
    EXPECT_TRUE(suprimento->rbEntrada->isChecked());
    // the letter is compared as it comes: a lower-case "s" is a supply
    auto minuscula = cria("s");
    ASSERT_TRUE(minuscula);
    EXPECT_TRUE(minuscula->rbEntrada->isChecked());
}

TEST_F(MovimentoCaixa, EachCategoryStoresItsDirectionAndClassificationOnConsecutiveItems)
{
    const struct {
        const char* modo;
        int categoria;
        const char* esperado;  // tipo_movimento/classificacao
    } casos[] = {{"S", 0, "S/R"}, {"S", 1, "S/D"}, {"E", 0, "E/S"}, {"E", 1, "E/C"}};
    // Raised before each read-back, so the four movements are expected on items 4, 5, 6 and 7.
    int item = 3;  // after the sale lines
    for (const auto& caso : casos) {
        auto f = cria(caso.modo);
        ASSERT_TRUE(f);
        f->cbCategoria->setCurrentIndex(caso.categoria);
        // The two withdrawals run first and take 24.68 together, well within the 70.00 of cash, so
        // the drawer check does not interfere.
        f->edValor->setValue(12.34);
        f->edObservacao->setText(f->cbCategoria->currentText());
        if (caso.modo == QLatin1String("E"))
            f->cbFormapgto->setCurrentIndex(5);  // VALE
        senhaPropria("c");
        // Leaves only this round's message for the comparison below.
        prompt->clear();
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(prompt->texts(), QStringList{"Movimento de caixa inserido com sucessso!"});
        ++item;
        // concat_ws skips nulls, so a null id_venda is turned into '-' to stay visible. The first
        // supply, for example, reads "E/S|12.34|6|Suprimento|7|-": form 6 is VALE, at index 5 of
        // the list.
        EXPECT_EQ(texto("select concat_ws('|', tipo_movimento || '/' || classificacao, valor, id_formapgto, observacao, "
                        "  id_usuario, coalesce(id_venda::text, '-')) "
                        "  from caixaitem where id_caixa = 1 and id_empresa = 1 and item = :item",
                        {{"item", item}}),
                  QStringLiteral("%1|12.34|%2|%3|7|-")
                      .arg(QLatin1String(caso.esperado), caso.modo == QLatin1String("E") ? "6" : "1",
                           f->cbCategoria->currentText()));
    }
    EXPECT_EQ(inteiro("select max(item) from caixaitem where id_caixa = 1"), 7);
}

// The drawer holds the opening's 50.00 and 20.00 of cash (the card's 10.00 is no cash): a
// withdrawal or a debit beyond that is refused with the figure, and the whole of it goes.
TEST_F(MovimentoCaixa, MoneyOutOnlyOfADrawerThatHoldsIt)
{
    // The cases share one drawer and their order matters: both refusals leave 70.00 in it, the
    // third case empties it, and the last finds 0.00. linhas is the running count of lines, which
    // grows only on the accepted case.
    const struct {
        int categoria;
        double valor;
        QStringList mensagens;
        int linhas;
    } casos[] = {
        {0, 70.01,
         {"O caixa não tem dinheiro suficiente para esta retirada!\r\nDinheiro no caixa: R$ 70,00\r\n"
          "Valor da retirada: R$ 70,01"},
         3},
        {1, 70.01,
         {"O caixa não tem dinheiro suficiente para esta retirada!\r\nDinheiro no caixa: R$ 70,00\r\n"
          "Valor da retirada: R$ 70,01"},
         3},
        {0, 70.00, {"Movimento de caixa inserido com sucessso!"}, 4},
        {0, 0.01,
         {"O caixa não tem dinheiro suficiente para esta retirada!\r\nDinheiro no caixa: R$ 0,00\r\n"
          "Valor da retirada: R$ 0,01"},
         4},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        auto f = cria("S");
        ASSERT_TRUE(f);
        f->cbCategoria->setCurrentIndex(caso.categoria);
        f->edValor->setValue(caso.valor);
        senhaPropria("c");
        prompt->clear();
        f->btConfirmaClick();
        EXPECT_EQ(prompt->texts(), caso.mensagens);
        EXPECT_EQ(inteiro("select count(*) from caixaitem where id_caixa = 1"), caso.linhas);
    }
    // 50.00 + 20.00 - 70.00; the card's 10.00 is still in the session but does not count here.
    EXPECT_EQ(texto("select fn_dinheiro_caixa(1, 1)"), "0.00");
}

TEST_F(MovimentoCaixa, AuthorisedByAnotherUserItIsStoredUnderTheLoggedUser)
{
    // Changes only the logged user; the session loaded in SetUp stays in RecProj.
    entraPedro();
    // Queued before cria, because the form asks for an authorised user while it is being created.
    identifica("maria", "m");
    auto f = cria("E");
    ASSERT_TRUE(f);
    // The form keeps the authorising user (8, MARIA) apart from the logged one, whose name is on
    // the label and whose id goes into the line.
    EXPECT_EQ(f->id_usuario_caixa, 8);
    EXPECT_EQ(f->lbUsuario->text(), "PEDRO");
    f->edValor->setValue(40);
    // The confirmation wants PEDRO's password, not that of MARIA who authorised the form.
    senhaPropria("p");
    f->btConfirmaClick();
    EXPECT_EQ(texto("select concat_ws('|', item, id_usuario) from caixaitem where id_caixa = 1 and item = 4"), "4|9");

    // PEDRO alone holds no right to it
    identifica("pedro", "p");
    EXPECT_FALSE(cria("S"));
}

TEST_F(MovimentoCaixa, NothingIsStoredWithoutAnAmountOrTheOwnPassword)
{
    auto f = cria("S");
    ASSERT_TRUE(f);
    // The amount is still 0, and it is refused without a password answer having been queued.
    f->btConfirmaClick();
    EXPECT_EQ(prompt->texts(), QStringList{"Valor inválido!"});
    EXPECT_EQ(f->Tag, 0);
    f->edValor->setValue(-5);  // the edit refuses negatives
    EXPECT_EQ(f->edValor->value(), 0);

    f->edValor->setValue(5);
    // A valid amount this time, so the click reaches the password dialog and cancelling it is what
    // stops the insert.
    modal.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.btCancelar->click(); });
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(inteiro("select count(*) from caixaitem"), 3);
}

TEST_F(MovimentoCaixa, RefusedWithoutASessionOrAFormToTakeIt)
{
    // Takes away the last active cash form; the supply still opens because the card, cheque and
    // other forms remain.
    execSql("update formapgto set sit_001 = 3 where sfi_codigo = 1");
    EXPECT_FALSE(cria("S"));
    EXPECT_TRUE(cria("E"));
    execSql("update formapgto set sit_001 = 3");
    EXPECT_FALSE(cria("E"));
    execSql("update caixa set id_situacao = 1");
    // Without this reload RecProj would still hold the session. The forms are inactive too by now,
    // yet the message is about the session, so that check comes first.
    carregaCaixaUsuario();
    EXPECT_FALSE(cria("E"));
    // The prompt is not cleared in between, so the three refusals add up in order and the supply
    // that opened adds nothing.
    EXPECT_EQ(prompt->texts(), (QStringList{"Não existe forma de pagamento em dinheiro ativa para a retirada!",
                                            "Não existe forma de pagamento ativa para o suprimento!",
                                            "Não existe caixa aberto para o usuário CAIXA!"}));
    EXPECT_EQ(inteiro("select count(*) from caixaitem"), 3);
}

// The form was opened on a session that another terminal closed before "Confirma": nothing is
// written, the terminal learns it has no session any more and the form closes.
TEST_F(MovimentoCaixa, ASessionClosedOnAnotherTerminalTakesNoLine)
{
    auto f = cria("E");
    ASSERT_TRUE(f);
    ASSERT_EQ(RecProj.iIDCaixa, 1);
    // Closes the session in the database only. carregaCaixaUsuario is deliberately not called, so
    // RecProj keeps the stale id 1 until the click.
    execSql("update caixa set id_situacao = 1, valor_total = fn_saldo_caixa(1, 1) where id_caixa = 1");
    f->edValor->setValue(40);
    senhaPropria("c");
    prompt->clear();
    f->btConfirmaClick();
    EXPECT_EQ(prompt->texts(), QStringList{"O caixa deste terminal foi fechado em outro terminal; nada foi gravado."});
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(RecProj.iIDCaixa, 0);
    // Line count, computed balance and stored total. Had the supply of 40.00 been written, the
    // first two would read 4 and 120.00.
    EXPECT_EQ(texto("select concat_ws('|', (select count(*) from caixaitem), fn_saldo_caixa(1, 1), valor_total) "
                    "from caixa where id_caixa = 1"),
              "3|80.00|80.00");
}

}  // namespace
}  // namespace qvx::caixa
