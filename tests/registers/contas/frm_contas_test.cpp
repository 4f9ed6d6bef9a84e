// The account and bank-account registers offscreen: keys given by the database and read
// back, the opening balance, and the screens registered for the ribbon.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "registers/formularios.h"
#include "registers/telas_registros.h"
#include "registers/contas/frm_cons_conta.h"
#include "registers/contas/frm_cons_conta_corrente.h"
#include "registers/contas/frm_detalhe_conta.h"
#include "registers/contas/frm_detalhe_conta_corrente.h"
#include "shell/forms/grade_consulta.h"
#include "shell/postings/conta_corrente.h"
#include "shell/screens/screen_registry.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::texto;

using FrmContas = teste::Formulario;

// Drives the account and bank-account detail screens, their lists and the screen registry against
// the test database. Each test seeds what it needs with SQL, works a screen through its widgets or
// opens it by name, and then checks the stored rows or what a screen shows. The rows seeded for
// company 2 matter: they use up keys of the shared sequence and must stay out of company 1's
// lists.
TEST_F(FrmContas, ANewAccountIsShownUnderTheKeyTheDatabaseGaveIt)
{
    // One sequence numbers the accounts of every company, so company 1's first account
    // is not stored under the number its register proposes.
    execSql(QStringLiteral("insert into conta (id_empresa, descricao) values (2, 'ALUGUEL')"));
    // Id 0 starts a new record. The code it shows is only a proposal: 1, although company 2's row
    // already holds that key.
    TfrmDetalheConta frm(nullptr, 0);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Cadastro de Contas"));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("1")) << "the proposal";
    EXPECT_TRUE(frm.ckPagar->isChecked());
    EXPECT_TRUE(frm.ckReceber->isChecked());
    frm.edDescricao->setText(QStringLiteral("VENDAS A PRAZO"));
    frm.ckPagar->setChecked(false);
    frm.btSalvar->click();

    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join('\n').toStdString();
    // A save leaves the form navigating on the stored record, so the code changes from the
    // proposed 1 to the real 2.
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));
    EXPECT_EQ(frm.edDescricao->text(), QStringLiteral("VENDAS A PRAZO"));
    // All rows fold into one string, with booleans as t or f. The insert for ALUGUEL named neither
    // the flags nor the situation, so its t|t|4 is what the table fills in by itself.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws('|', id_conta, id_empresa, descricao, b_pagar, "
                                   "  b_receber, id_situacao), ';' order by id_conta) from conta")),
              QStringLiteral("1|2|ALUGUEL|t|t|4;2|1|VENDAS A PRAZO|f|t|4"));
}

TEST_F(FrmContas, ABankAccountKeepsItsOpeningBalanceAndThePostingsMoveIt)
{
    // This row takes key 1, so the account saved below must come back as 2.
    execSql(QStringLiteral("insert into contacorrente (id_empresa, agencia, conta, banco) values (2, '1', '2', 'X')"));
    // Kept outside the block because the form that saved the account is destroyed at its end.
    int chave = 0;
    {
        TfrmDetalheContaCorrente frm(nullptr, 0);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Cadastro de Conta Corrente"));
        EXPECT_EQ(frm.edSaldo->text(), QStringLiteral("0"));
        // Nothing is filled in yet; the refused save leaves the form open for a second try.
        frm.btSalvar->click();
        EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O campo obrigatório Agência não foi preenchido!")});
        frm.edAgencia->setText(QStringLiteral("1234"));
        frm.edConta->setText(QStringLiteral("56789-0"));
        frm.edBanco->setText(QStringLiteral("BANCO UM"));
        frm.edSaldo->setText(QStringLiteral("100,00"));
        frm.btSalvar->click();
        // An assert, because the key read next means nothing unless the save went through.
        ASSERT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
        chave = frm.edCodigo->text().toInt();
    }
    EXPECT_EQ(chave, 2);

    // The amount is positive both ways and the type gives the sign: 100 + 50 as "E" - 30.25 as "S"
    // = 119.75.
    MovimentoContaCorrente m;
    m.id_empresa = 1;
    m.id_contacorrente = chave;
    m.id_usuario = 7;
    m.valor = 50;
    m.tipo_movimento = QStringLiteral("E");
    InserirMovimentoContaCorrente(m);
    m.valor = 30.25;
    m.tipo_movimento = QStringLiteral("S");
    InserirMovimentoContaCorrente(m);

    TfrmDetalheContaCorrente frm(nullptr, chave);
    EXPECT_EQ(frm.edSaldo->text(), QStringLiteral("119,75"));
    EXPECT_EQ(frm.edBanco->text(), QStringLiteral("BANCO UM"));
}

TEST_F(FrmContas, TheListsShowTheCompanysAccounts)
{
    execSql(QStringLiteral("insert into conta (id_empresa, descricao, b_pagar, id_situacao) values "
                           "  (1, 'FORNECEDORES', true, 4), (1, 'ANTIGA', false, 3), (2, 'OUTRA', true, 4);"
                           "insert into contacorrente (id_empresa, agencia, conta, banco, saldo) values "
                           "  (1, '0001', '123-4', 'BANCO UM', 1500.5);"));
    TfrmConsConta contas(nullptr);
    EXPECT_EQ(contas.windowTitle(), QStringLiteral("Contas"));
    ASSERT_EQ(contas.dsConsulta->rowCount(), 2);
    EXPECT_EQ(contas.cbCampoFiltro->currentText(), QStringLiteral("Conta"));
    QStringList linha;
    // Row 1 is ANTIGA: b_pagar false reads NÃO, the unnamed b_receber reads SIM, and situation 3
    // reads INATIVO.
    for (int c = 0; c < 5; ++c)
        linha << contas.dsConsulta->data(contas.dsConsulta->index(1, c)).toString();
    EXPECT_EQ(linha, (QStringList{"2", "ANTIGA", "NÃO", "SIM", "INATIVO"}));

    TfrmConsContaCorrente bancos(nullptr);
    EXPECT_EQ(bancos.windowTitle(), QStringLiteral("Conta Corrente"));
    EXPECT_EQ(bancos.cbCampoFiltro->currentText(), QStringLiteral("Agência"));
    ASSERT_EQ(bancos.dsConsulta->rowCount(), 1);
    EXPECT_EQ(bancos.dsConsulta->data(bancos.dsConsulta->index(0, 4)).toString(), QStringLiteral("1.500,50"));
}

TEST_F(FrmContas, EveryScreenOfTheseRegistersIsRegisteredForTheRibbon)
{
    ScreenRegistry& registro = ScreenRegistry::instance();
    registrarTelas(registro);
    QStringList abertas;
    // One answer is queued for each screen opened below. Each notes the dialog's class and rejects
    // it, so that open() can return.
    for (int i = 0; i < 7; ++i)
        modal_.answer([&](QDialog& d) {
            abertas << d.metaObject()->className();
            return int(QDialog::Rejected);
        });
    for (const char* nome : {"TfrmConsFormaPgto", "TfrmConsCondicaoPagamento", "TfrmConsContaCorrente", "TfrmConsConta",
                             "TfrmConsBairro", "TfrmConsCidade", "TfrmDetalhencm"})
        registro.open(QString::fromLatin1(nome), nullptr);
    EXPECT_EQ(abertas, (QStringList{"qvx::cadastros::TfrmConsFormaPgto", "qvx::cadastros::TfrmConsCondicaoPagamento",
                                    "qvx::cadastros::TfrmConsContaCorrente", "qvx::cadastros::TfrmConsConta",
                                    "qvx::cadastros::TfrmConsBairro", "qvx::cadastros::TfrmConsCidade",
                                    "qvx::cadastros::TfrmDetalhencm"}));
    // A screen name the registry could not open would have left a message here.
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

}  // namespace
}  // namespace qvx::cadastros
