// A cashier deactivated on another terminal (a second real connection) while the point of
// sale is open: his right to cancel is read at the moment he cancels, so the sale is not
// cancelled in his name without a manager identifying himself.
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

}  // namespace
}  // namespace qvx::pdv::teste
