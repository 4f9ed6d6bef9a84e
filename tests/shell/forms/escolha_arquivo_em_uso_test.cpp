// The record picker's "Confirma" while another program holds the terminal's settings file: the
// row is returned, the search choice is not kept, and the user is told which file is in use;
// the write waited only the bound of a remembered choice, not the writers' own.
#include <QCheckBox>
#include <QPushButton>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

#include "shell/forms/frm_busca_registro.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/settings/trava_arquivo.h"
#include "platform/scope_guard.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using std::chrono::milliseconds;

// Each test gets a temporary terminal and a scripted prompt of its own, and esperas_ collects the
// waits reported while the settings file is locked.
class EscolhaComArquivoEmUso : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is created only if missing and then emptied, so earlier runs leave nothing
        // behind. Key 7 is VARANDA and key 8 is SALAO, so key order and description order differ.
        test::execSql(QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (1, 'UM') on conflict do nothing;"
            "create table if not exists tst_mesa_busca (mb_001 integer primary key, emp_001 integer not null,"
            "  mb_002 varchar(60) not null);"
            "delete from tst_mesa_busca;"
            "insert into tst_mesa_busca values (7, 1, 'VARANDA'), (8, 1, 'SALAO');"));
        RecProj = Projeto{};
        RecProj.iEmp = 1;
        settings::ObservaEsperasDaTrava([this](milliseconds espera) { esperas_.push_back(espera); });
    }
    // The observer captures this, so it has to be removed before the fixture is destroyed.
    void TearDown() override { settings::ObservaEsperasDaTrava({}); }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    std::vector<milliseconds> esperas_;
};

TEST_F(EscolhaComArquivoEmUso, ThePickerReturnsTheRowAndSaysTheFileIsInUse)
{
    const QString config = settings::caminhoConfiguracaoTerminal();
    // A stored false makes the tick below a real change, so there is a choice for Confirma to try
    // to write.
    GravaBooelanConfig(kChaveTermoParcialBusca, false, config);
    TfrmBuscaRegistro frm(nullptr, QStringLiteral("select mb_001, mb_002, emp_001 from tst_mesa_busca"), {0, 1},
                          {QStringLiteral("Código"), QStringLiteral("Descrição")}, 0, 1, QStringLiteral(" emp_001=1"),
                          0, 0, false, QStringLiteral("mb_002"));
    frm.ckTermoParcialBusca->setChecked(true);
    {
        // The lock lasts only for this block. It is released before the file is read back at the
        // end of the test.
        const settings::TravaArquivo outroPrograma(config);
        frm.btConfirma->click();
    }
    EXPECT_EQ(frm.Tag(), 1);
    // The search is ordered by mb_002, so SALAO (8) comes before VARANDA (7) despite its higher
    // key.
    EXPECT_EQ(frm.valor_retorno, QVariant(8)) << "the first row by description";
    ASSERT_EQ(prompt_->calls().size(), 1) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Aviso);
    EXPECT_TRUE(prompt_->calls()[0].text.contains(QStringLiteral("CONFIGURACAO.XML"))) << prompt_->texts()[0].toStdString();
    EXPECT_TRUE(prompt_->calls()[0].text.contains(QStringLiteral("ele está em uso por outro programa")))
        << prompt_->texts()[0].toStdString();
    EXPECT_EQ(esperas_, std::vector<milliseconds>{kEsperaEscolha}) << "one wait, bounded as a remembered choice";
    // The default passed is true, so false can only come from the value stored before the lock.
    EXPECT_FALSE(LerBooleanConfig(kChaveTermoParcialBusca, config, true)) << "the choice was not kept";
}

}  // namespace
}  // namespace qvx
