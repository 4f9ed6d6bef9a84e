// The settings form confirmed while another program holds the terminal's settings file: the
// form waits for the file before it writes the company row, so a till numbering an NFC-e
// meanwhile (its counter is on that row) takes the row at once instead of waiting on it.
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "shell/configuracao/frm_configuracao.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "shell/settings/terminal_settings.h"
#include "shell/settings/trava_arquivo.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::configuracao {
namespace {

using test::execSql;
using test::texto;

class ArquivoAntesDaLinha : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        execSql(QStringLiteral("truncate cidades, ceps, ncm cascade"));
        test::empresasLimpas();
        test::papelUsuarioLogado(false, true);
        execSql(QStringLiteral("update empresas set emp_004 = '11.222.333/0001-81', emp_003 = 'UM', "
                               "numero_comanda_inicio = 1, numero_comanda_fim = 100, serie_nfce = 1, "
                               "cupom_nota_fiscal = 0, numero_nfce = 41 where emp_001 = 1"));
        outro_.open(test::testDatabaseSettings());
    }
    void TearDown() override { settings::ObservaEsperasDaTrava({}); }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    db::Connection outro_;
};

TEST_F(ArquivoAntesDaLinha, ATillNumbersAnNfceWhileTheFormWaitsForTheFile)
{
    std::unique_ptr<TfrmConfiguracao> frm(TfrmConfiguracao::Create(nullptr, -1));
    ASSERT_TRUE(frm);
    frm->show();
    frm->qrEmpresa.setValor(QStringLiteral("emp_003"), QStringLiteral("LOJA UM"));

    // another program writing the terminal's file
    auto outroPrograma = std::make_unique<settings::TravaArquivo>(settings::caminhoConfiguracaoTerminal());
    int esperas = 0;
    QString linhaLivre;
    int numero = 0;
    settings::ObservaEsperasDaTrava([&](std::chrono::milliseconds) {
        ++esperas;
        // the form waits for the file now: the company row is not held, so the till's
        // numbering takes it without a wait (NOWAIT refuses a row held by anyone)
        try {
            db::Transaction t(outro_);
            outro_.exec(QStringLiteral("select 1 from empresas where emp_001 = 1 for update nowait"));
            numero = outro_.exec(QStringLiteral("select fn_proximo_numero_dfe(1, 1, 'numero_nfce', 'nfce_emissao')"))
                         .value(0, 0)
                         .toInt();
            outro_.exec(QStringLiteral("update empresas set numero_nfce = :n where emp_001 = 1"), {{"n", numero}});
            t.commit();
            linhaLivre = QStringLiteral("livre");
        } catch (const db::DbError& e) {
            linhaLivre = e.sqlstate();
        }
        outroPrograma.reset();  // the other program is done with the file
    });

    prompt_->answer(PromptAnswer::Sim);
    frm->btConfirmar->click();
    EXPECT_EQ(esperas, 1);
    EXPECT_EQ(linhaLivre, QStringLiteral("livre")) << "55P03: the form held the company row while it waited";
    EXPECT_EQ(numero, 42);
    // the form's own write went on once the file was free, and kept the till's number
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', emp_003, numero_nfce) from empresas where emp_001 = 1")),
              QStringLiteral("LOJA UM|42"));
    EXPECT_EQ(prompt_->texts(), QStringList{"Confirma as alterações?"});
}

}  // namespace
}  // namespace qvx::configuracao
