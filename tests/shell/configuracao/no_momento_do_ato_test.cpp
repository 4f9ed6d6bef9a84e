// The settings form writes over the terminal's file as it is at the confirmation, and only
// the keys changed in it; the company row, on a second real connection, is settled first.
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/configuracao/frm_configuracao.h"
#include "shell/rec_proj.h"
#include "shell/settings/settings_store.h"
#include "support/dados_negocio.h"
#include "support/find_control.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::configuracao {
namespace {

using test::execSql;
using test::texto;

// Checks what a confirmation of the settings form writes when the terminal's file or the company
// row has changed since the form opened. SetUp puts one company in the database and four known
// keys in the file; a test then opens the form, lets a second writer change the file through a
// fresh store or the company through outro_, and clicks btConfirmar with its answers already
// queued. The outcome is read from the file and the database by arquivo() and empresa(), not from
// the form. The second write must come after abre(), because the form compares against what it
// loaded then.
class ConfiguracaoNoMomentoDoAto : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        execSql(QStringLiteral("truncate cidades, ceps, ncm cascade"));
        test::empresasLimpas();
        test::papelUsuarioLogado(false, true);
        execSql(QStringLiteral("update empresas set emp_004 = '11.222.333/0001-81', emp_003 = 'UM', "
                               "numero_comanda_inicio = 1, numero_comanda_fim = 100, serie_nfce = 1 where emp_001 = 1"));
        // The percentage belongs to the class and not to one form, so a value left by an earlier
        // test would carry over into this one.
        TfrmConfiguracao::PorcentagemIfood = 0.0;
        // Set before the first grava(), which opens whatever path cfg_ holds.
        cfg_ = terminal_.path(QStringLiteral("CONF/CONFIGURACAO.XML"));
        // what the terminal held when the form opened
        grava([](settings::SettingsStore& s) {
            s.setText(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_A"));
            s.setLogical(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), false);
            s.setLogical(QStringLiteral("CKUTILIZAGAVETA"), false);
            s.setNumber(QStringLiteral("RGNFCETIPOAMB"), 1);
        });
        // Opened once the rows above are in place; an update through it is seen by the form as
        // coming from another terminal.
        outro_.open(test::testDatabaseSettings());
    }

    std::unique_ptr<TfrmConfiguracao> abre()
    {
        // Create may give back no form, so the null is passed on and the tests assert on it before
        // using the form.
        std::unique_ptr<TfrmConfiguracao> frm(TfrmConfiguracao::Create(nullptr, -1));
        if (frm)
            frm->show();
        return frm;
    }
    void grava(const std::function<void(settings::SettingsStore&)>& f) const
    {
        // A new store is opened for each call, so f edits the file as it stands now and the keys
        // it leaves alone keep their values.
        settings::SettingsStore store(cfg_);
        f(store);
        store.save();
    }
    // The keys another program (the kitchen set-up, the fiscal console) writes meanwhile.
    void outroProgramaGrava() const
    {
        grava([](settings::SettingsStore& s) {
            s.setText(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_B"));
            s.setLogical(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
            s.setNumber(QStringLiteral("RGNFCETIPOAMB"), 0);
        });
    }
    QString arquivo() const
    {
        const settings::SettingsStore s(cfg_);
        // The order is cash printer, kitchen flag, drawer flag, environment: the start values give
        // "CAIXA_A|0|0|1". A missing text shows "-" and a missing number -1, but a missing flag
        // reads 0, the same as false.
        return QStringLiteral("%1|%2|%3|%4")
            .arg(s.text(QStringLiteral("CAMIMPCAIXA")).value_or(QStringLiteral("-")))
            .arg(s.logical(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA")).value_or(false))
            .arg(s.logical(QStringLiteral("CKUTILIZAGAVETA")).value_or(false))
            .arg(s.number(QStringLiteral("RGNFCETIPOAMB")).value_or(-1));
    }
    static QString empresa()
    {
        return texto(QStringLiteral("select concat_ws('|', emp_003, serie_nfce) from empresas where emp_001 = 1"));
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    QString cfg_;
    db::Connection outro_;
};

TEST_F(ConfiguracaoNoMomentoDoAto, AConfirmationKeepsTheKeysAnotherProgramWroteMeanwhile)
{
    // nothing changed in the form, and then one key only
    for (const bool muda : {false, true}) {
        SCOPED_TRACE(muda);
        // The file is put back for the second round, which would otherwise start from the CAIXA_B
        // left by the first.
        grava([](settings::SettingsStore& s) {
            s.setText(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_A"));
            s.setLogical(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), false);
            s.setLogical(QStringLiteral("CKUTILIZAGAVETA"), false);
            s.setNumber(QStringLiteral("RGNFCETIPOAMB"), 1);
        });
        const auto frm = abre();
        ASSERT_TRUE(frm);
        if (muda)
            test::controle<QCheckBox>(*frm, "CKUTILIZAGAVETA")->click();
        // Written between the opening and the confirmation, so the form still holds CAIXA_A, 0 and
        // 1 for these three keys.
        outroProgramaGrava();
        prompt_->answer(PromptAnswer::Sim);
        frm->btConfirmar->click();
        EXPECT_EQ(prompt_->texts(), QStringList{"Confirma as alterações?"});
        prompt_->clear();
        // Both rounds keep the other program's CAIXA_B, 1 and 0; the drawer flag, third in the
        // text, is 1 only when the box was clicked in the form.
        EXPECT_EQ(arquivo(), muda ? "CAIXA_B|1|1|0" : "CAIXA_B|1|0|0");
    }
}

TEST_F(ConfiguracaoNoMomentoDoAto, NoToTheCompanysConflictWritesNothingOfTheForm)
{
    const auto frm = abre();
    ASSERT_TRUE(frm);
    // Three values of the series are now in play: 1 when the form opened, 3 in the form, and 2
    // once the other connection updates the row.
    frm->qrEmpresa.setValor(QStringLiteral("serie_nfce"), 3);
    test::controle<QCheckBox>(*frm, "CKUTILIZAGAVETA")->click();
    outro_.exec(QStringLiteral("update empresas set serie_nfce = 2 where emp_001 = 1"));
    prompt_->answer(PromptAnswer::Sim);
    // The first answer accepts the confirmation, the second refuses to overwrite the other
    // terminal's series.
    prompt_->answer(PromptAnswer::Nao);
    frm->btConfirmar->click();
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_TRUE(prompt_->calls()[1].text.contains(QStringLiteral("Série da NFC-e: no outro terminal 2, aqui 3")));
    // The 2 of the other connection stands, neither the 3 typed here nor the 1 loaded at the
    // opening.
    EXPECT_EQ(empresa(), "UM|2");
    EXPECT_EQ(arquivo(), "CAIXA_A|0|0|1") << "the terminal's keys are not written either";
    EXPECT_TRUE(frm->isVisible());
}

}  // namespace
}  // namespace qvx::configuracao
