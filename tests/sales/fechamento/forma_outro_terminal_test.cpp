// A payment form changed on another terminal (a second real connection) while the sale's
// closing screen is open: the closing records each line as its form is when it records.
#include "sales/fechamento/fechamento_fixture.h"
#include "sales/fechamento/frm_venda_fiado_crediario.h"
#include "sales/fechamento/gravacao_fechamento.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::inteiro;
using qvx::test::texto;

// Both tests follow one pattern: the sale is prepared on the fixture's side, outro_ updates the
// card form's row, and only then does the closing run, so whatever was read earlier about the form
// is stale.
class FormaOutroTerminal : public FechamentoFixture {
protected:
    void SetUp() override
    {
        FechamentoFixture::SetUp();
        outro_.open(qvx::test::testDatabaseSettings());
    }
    db::Connection outro_;
};

TEST_F(FormaOutroTerminal, ACardTurnedStoreCreditIsRecordedAsStoreCreditWithItsReceivable)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    auto f = std::unique_ptr<TfrmPDVFechamento>(TfrmPDVFechamento::Cria(nullptr, venda, false, 0, 0, false, false));
    ASSERT_TRUE(f);
    pagamento(*f, 0, kCartao, 100);
    // The update has to fall between choosing the card and Confirma; made earlier, the screen
    // would already have opened on a store-credit form.
    outro_.exec(QStringLiteral("update formapgto set b_fiado = true, sfi_codigo = 5, id_conta = 20 "
                               "where for_001 = 2 and emp_001 = 1"));
    int planos = 0;
    // The answer is registered before Confirma because the plan dialog opens inside that call;
    // counting in it catches a plan asked twice as well as one never asked.
    modal_.answerAs<TfrmVendaFiadoCrediario>([&planos](TfrmVendaFiadoCrediario& d) {
        ++planos;
        d.btGeraParcelasClick();
        d.btConfirmaClick();
    });
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1) << prompt_->texts().join('|').toStdString();
    EXPECT_EQ(planos, 1) << "the store-credit plan was asked";
    // 100 in three parts gives 33.33 twice and leaves 33.34 for the last due date, so the sum
    // stays exact. Account 20 comes from the update above, which shows the receivable uses the
    // form's new row.
    EXPECT_EQ(texto("select string_agg(concat_ws(':', valor, id_conta), ' ' order by data_vencimento) "
                    "from creceber where id_venda = :v",
                    {{"v", venda}}),
              "33.33:20 33.33:20 33.34:20");
    EXPECT_EQ(qvx::test::numero("select saldo_atual from clientes where cli_001 = 1"), -100);
}

TEST_F(FormaOutroTerminal, AFormChangedBetweenTheConfirmationAndTheRecordingWritesNothing)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}}, 1);
    DadosFechamento d;
    d.id_venda = venda;
    d.id_caixa = 1;
    d.valor_venda = 100;
    d.linhas[0] = {kCartao, 100, false, false};
    // This states the form as it stood at confirmation; the update below makes the row differ from
    // it, and GravaFechamento is expected to throw on that difference.
    d.formasConferidas = {{kCartao, false, false}};
    outro_.exec(QStringLiteral("update formapgto set b_fiado = true, id_conta = 20 where for_001 = 2 and emp_001 = 1"));
    try {
        GravaFechamento(d);
        ADD_FAILURE() << "recorded as a card";
    } catch (const FormaPagamentoAlteradaNoFechamento& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "A forma de pagamento CARTAO foi alterada em outro terminal. Nada foi "
                                                "gravado: confira os pagamentos e confirme novamente.");
    }
    // The count has no sale filter, so it relies on the fixture starting with no closings at all.
    EXPECT_EQ(inteiro("select count(*) from encerravenda"), 0);
    EXPECT_EQ(inteiro("select count(*) from caixaitem where id_venda = :v", {{"v", venda}}), 0);
}

}  // namespace
}  // namespace qvx::fechamento::test
