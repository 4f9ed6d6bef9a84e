// A cashier deactivated on another terminal (a second real connection) while the point of
// sale is open: his right to cancel is read at the moment he cancels, so the sale is not
// cancelled in his name without a manager identifying himself; and a sale another terminal is
// closing takes no customer from this one.
#include "sales/seletores/frm_pdv_cliente.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "pdv_fixture.h"

namespace qvx::pdv::teste {
namespace {

class CancelamentoOutroTerminal : public PdvFixture {
protected:
    void SetUp() override
    {
        PdvFixture::SetUp();
        execSql(QStringLiteral("update usuarios set b_cancelamento_pdv = true where usu_001 = 7"));
        outro_.open(test::testDatabaseSettings());
    }
    db::Connection outro_;
};

TEST_F(CancelamentoOutroTerminal, ADeactivatedCashierCannotCancelASaleInHisOwnName)
{
    auto f = std::unique_ptr<TfrmPDV>(TfrmPDV::Create(nullptr));
    ASSERT_TRUE(f);
    digita(*f, QStringLiteral("1234"));
    const int venda = f->id_venda();
    outro_.exec(QStringLiteral("update usuarios set sit_001 = 3 where usu_001 = 7"));

    prompt_->answer(PromptAnswer::Sim);
    modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.reject(); });
    f->CancelaVendaAtual();
    EXPECT_EQ(modal_.opened().size(), 1) << "the identification is asked";
    EXPECT_EQ(f->id_venda(), venda);
    EXPECT_EQ(texto("select concat_ws('|', sit_001, coalesce(usu_001_3, 0)) from venda where ven_001 = :v",
                    {{"v", venda}}),
              "0|0")
        << "nothing written";
}

// The customer (F4) is a writer of the sale as its items are: while another terminal holds
// the sale's closing, the answer is refused aloud and the sale keeps its buyer.
TEST_F(CancelamentoOutroTerminal, ACustomerIsNotWrittenOnASaleAnotherTerminalIsClosing)
{
    auto f = std::unique_ptr<TfrmPDV>(TfrmPDV::Create(nullptr));
    ASSERT_TRUE(f);
    digita(*f, QStringLiteral("1234"));
    const int venda = f->id_venda();
    ASSERT_GT(venda, 0);
    outro_.exec(QStringLiteral("select pg_advisory_lock(hashtext('fechamento:' || :emp::text), :venda)"),
                {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("venda"), venda}});
    mensagens();

    modal_.answerAs<TfrmPDVCliente>([](TfrmPDVCliente& c) {
        c.cpf = QStringLiteral("111.444.777-35");
        c.nome_cliente = QStringLiteral("COMPRADOR");
        c.accept();
    });
    f->Cliente();
    EXPECT_EQ(modal_.opened().size(), 1);
    EXPECT_EQ(texto("select concat_ws('|', coalesce(cpf_cliente, ''), coalesce(nome_cliente, '')) from venda "
                    "where ven_001 = :v",
                    {{"v", venda}}),
              "|")
        << "nothing written";
    EXPECT_TRUE(mensagens().join(QLatin1Char('\n')).contains(QStringLiteral("em outro terminal")));

    outro_.exec(QStringLiteral("select pg_advisory_unlock_all()"));
    modal_.answerAs<TfrmPDVCliente>([](TfrmPDVCliente& c) {
        c.cpf = QStringLiteral("111.444.777-35");
        c.nome_cliente = QStringLiteral("COMPRADOR");
        c.accept();
    });
    f->Cliente();
    EXPECT_EQ(texto("select concat_ws('|', cpf_cliente, nome_cliente) from venda where ven_001 = :v", {{"v", venda}}),
              "111.444.777-35|COMPRADOR")
        << "once let go, the customer is written";
}

}  // namespace
}  // namespace qvx::pdv::teste
