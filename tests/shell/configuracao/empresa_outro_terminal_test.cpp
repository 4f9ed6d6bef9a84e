// The settings form confirmed after another terminal (a second real connection) changed the
// company row: only what was changed in the form is written.
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/configuracao/frm_configuracao.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::configuracao {
namespace {

using test::execSql;
using test::texto;

class EmpresaOutroTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        execSql(QStringLiteral("truncate cidades, ceps, ncm cascade"));
        test::empresasLimpas();
        // Logs the user in as an administrator without the first role flag; the form is opened
        // with these rights.
        test::papelUsuarioLogado(false, true);
        // Gives the company known starting values, which `linha` shows as "UM|1|0". The tests
        // compare against these.
        execSql(QStringLiteral("update empresas set emp_004 = '11.222.333/0001-81', emp_003 = 'UM', "
                               "numero_comanda_inicio = 1, numero_comanda_fim = 100, serie_nfce = 1, "
                               "cupom_nota_fiscal = 0 where emp_001 = 1"));
        // A connection of its own, so its updates reach the database without passing through the
        // form.
        outro_.open(test::testDatabaseSettings());
    }

    // The form open, with the company row as it was read.
    static std::unique_ptr<TfrmConfiguracao> abre()
    {
        std::unique_ptr<TfrmConfiguracao> frm(TfrmConfiguracao::Create(nullptr, -1));
        // Create returns null when access is denied, so the form is shown only if there is one.
        if (frm)
            frm->show();
        return frm;
    }

    static QString linha()
    {
        // Reads the row from the database, not from the form, as name, series and fiscal mode.
        // concat_ws skips nulls, so a null column would shorten the result.
        return texto(QStringLiteral("select concat_ws('|', emp_003, serie_nfce, cupom_nota_fiscal) from empresas "
                                    "where emp_001 = 1"));
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    db::Connection outro_;
};

TEST_F(EmpresaOutroTerminal, TheSeriesAndFiscalModeAnotherTerminalSetAreKept)
{
    const auto frm = abre();
    ASSERT_TRUE(frm);
    frm->qrEmpresa.setValor(QStringLiteral("emp_003"), QStringLiteral("LOJA UM"));
    // Must come after the form has read the row. The form still holds series 1 and mode 0; writing
    // the whole row would give "LOJA UM|1|0", while writing only the changed name gives "LOJA
    // UM|2|1".
    outro_.exec(QStringLiteral("update empresas set serie_nfce = 2, cupom_nota_fiscal = 1 where emp_001 = 1"));

    prompt_->answer(PromptAnswer::Sim);
    frm->btConfirmar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Confirma as alterações?"});
    EXPECT_EQ(linha(), "LOJA UM|2|1");
}

TEST_F(EmpresaOutroTerminal, TheSameColumnChangedOnBothIsWarnedAndKeptOnNo)
{
    const auto frm = abre();
    ASSERT_TRUE(frm);
    frm->qrEmpresa.setValor(QStringLiteral("serie_nfce"), 3);
    outro_.exec(QStringLiteral("update empresas set serie_nfce = 2 where emp_001 = 1"));

    prompt_->answer(PromptAnswer::Sim);
    // The first answer confirms the changes and the second refuses to overwrite the other
    // terminal's value. They are used in the order they were queued.
    prompt_->answer(PromptAnswer::Nao);
    frm->btConfirmar->click();
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[1].text,
              "Este registro foi alterado em outro terminal depois de aberto aqui:\n"
              "Série da NFC-e: no outro terminal 2, aqui 3\n\n"
              "Deseja gravar os valores informados aqui no lugar dos do outro terminal?");
    // The series stays at the other terminal's 2, not the 3 entered in the form.
    EXPECT_EQ(linha(), "UM|2|0");
    EXPECT_TRUE(frm->isVisible()) << "the form stays open";
}

TEST_F(EmpresaOutroTerminal, AnAdministratorDemotedWhileTheFormIsOpenWritesNothing)
{
    const auto frm = abre();
    ASSERT_TRUE(frm);
    frm->qrEmpresa.setValor(QStringLiteral("emp_003"), QStringLiteral("LOJA UM"));
    // The right is taken away after the form was opened, so confirming has to check it again in
    // the database. The denial comes after the user's Yes, and the row keeps its starting values.
    outro_.exec(QStringLiteral("update usuarios set b_perfil_administrador = false where usu_001 = 7"));
    prompt_->answer(PromptAnswer::Sim);
    frm->btConfirmar->click();
    EXPECT_EQ(prompt_->texts(), (QStringList{"Confirma as alterações?", "Acesso negado!"}));
    EXPECT_EQ(linha(), "UM|1|0");
    EXPECT_EQ(TfrmConfiguracao::Create(nullptr, -1), nullptr);
}

}  // namespace
}  // namespace qvx::configuracao
