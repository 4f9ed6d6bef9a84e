// The PDV closing on two real connections: a payment form deactivated or turned another kind
// while the screen is open is named with how it changed; the settings file held by another
// program when the print box is remembered never turns the recorded sale into an error.
#include <QCheckBox>
#include <chrono>

#include "sales/fechamento/fechamento_fixture.h"
#include "shell/settings/terminal_settings.h"
#include "shell/settings/trava_arquivo.h"

namespace qvx::fechamento::test {
namespace {

using qvx::test::inteiro;

class FechamentoNoMomentoDoAto : public FechamentoFixture {
protected:
    void SetUp() override
    {
        FechamentoFixture::SetUp();
        outro_.open(qvx::test::testDatabaseSettings());
    }
    static int encerramentos(int venda)
    {
        return inteiro("select count(*) from encerravenda where ven_001 = :v", {{"v", venda}});
    }
    db::Connection outro_;
};

TEST_F(FechamentoNoMomentoDoAto, AFormChangedOnAnotherTerminalIsNamedWithHowItChanged)
{
    // deactivated: refused once, naming it; the list no longer offers it
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    auto f = abre(venda);
    ASSERT_TRUE(f);
    pagamento(*f, 0, kCartao, 100);
    outro_.exec(QStringLiteral("update formapgto set sit_001 = 3 where for_001 = 2 and emp_001 = 1"));
    f->Confirma();
    EXPECT_EQ(prompt_->texts(), QStringList{"A forma de pagamento CARTAO foi desativada em outro terminal.\n"
                                            "Nada foi gravado: escolha outra forma de pagamento e confirme novamente."});
    EXPECT_EQ(f->Tag(), 0);
    EXPECT_EQ(encerramentos(venda), 0);
    EXPECT_EQ(f->cbFormaPag[0]->findData(kCartao), -1);
    prompt_->clear();
    pagamento(*f, 0, kDinheiro, 100);
    f->Confirma();
    EXPECT_EQ(f->Tag(), 1) << prompt_->texts().join('|').toStdString();
    EXPECT_EQ(encerramentos(venda), 1);

    // another kind: said, and recorded as the form now is
    prompt_->clear();
    const int outra = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    auto g = abre(outra);
    ASSERT_TRUE(g);
    pagamento(*g, 0, kPix, 100);
    outro_.exec(QStringLiteral("update formapgto set sfi_codigo = 4 where for_001 = 4 and emp_001 = 1"));
    g->Confirma();
    EXPECT_EQ(prompt_->texts().value(0), "A forma de pagamento PIX era Outros e agora é Cartao de Débito.\n"
                                         "A venda é fechada com a forma como ela é agora.");
    EXPECT_EQ(g->Tag(), 1);
    EXPECT_EQ(encerramentos(outra), 1);
}

TEST_F(FechamentoNoMomentoDoAto, TheSettingsFileHeldAfterTheRecordingLeavesTheSaleRecorded)
{
    const int venda = novaVenda(TipoVenda::Balcao, {{4, 1, 100}});
    auto f = abre(venda);
    ASSERT_TRUE(f);
    pagamento(*f, 0, kDinheiro, 100);
    {
        // another program holds the terminal's file for the whole confirmation
        // the preference written after the recording gives up on the held file: a write that
        // insisted (the settings' ten-second wait, then its error) would show that error
        const settings::TravaArquivo outroPrograma(settings::caminhoConfiguracaoTerminal());
        f->Confirma();
    }
    EXPECT_EQ(prompt_->texts(), QStringList{}) << "no error after the sale was recorded";
    EXPECT_EQ(f->Tag(), 1);
    EXPECT_EQ(encerramentos(venda), 1);
}

}  // namespace
}  // namespace qvx::fechamento::test
