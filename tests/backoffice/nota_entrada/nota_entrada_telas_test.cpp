// The incoming invoice screens offscreen on the real database: who opens the list and the XML
// import (a refused confirmation opens nothing, a master user included for the import), the
// list's filter, delete and launch with their texts, and the import screen's bad file.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "support/carga_na_tela.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "backoffice/nota_entrada/frm_detalhe_nota_entrada_filhos.h"
#include "backoffice/nota_entrada/frm_detalhe_nota_fiscal_entrada.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "backoffice/telas_backoffice.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// The tests build the screens without showing them, set their fields, call their handlers and then
// check both the texts shown and the rows written. ModalScope answers dialogs and PromptScope
// answers questions, and since both are asked in the middle of a call, the answer has to be queued
// before that call. Access is tested through the screen registry, where the confirmation is asked;
// the other tests construct the screens directly and so skip it. SetUp logs in user 7 as neither
// master nor admin and without invoice access, and the first test raises those rights step by
// step.
class NotaEntradaTelas : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // The user may already exist, so the conflict branch forces b_acesso_nfe back to false; a
        // flag left at true would let the import open without the confirmation.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002, b_acesso_nfe) values (7, 'CAIXA', false)"
            "  on conflict (usu_001) do update set b_acesso_nfe = false;"
            "insert into fornecedor (id_fornecedor, id_empresa, razao_social) values (3, 1, 'DISTRIBUIDORA');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001) values (1, 1, 'UM', 'P1', 1);"));
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        RecProj.isUsuarioMaster = false;
        RecProj.isUsuarioAdmin = false;
        registrarTelas(registro);
    }
    // The session record and the registry outlive the fixture, so the master role and the two
    // screens are taken back here.
    void TearDown() override
    {
        RecProj.isUsuarioMaster = false;
        for (const char* t : {"TfrmControleNotaFiscalEntrada", "TfrmControleNotaFiscalEntradaImportacao"})
            registro.unregister(QLatin1String(t));
    }
    // One date serves for both issue and entry, so the list finds the invoice by either. The
    // single item lets the invoice be launched.
    static int nota(int numero, const QString& entrada, const QString& cfop = QStringLiteral("5102"))
    {
        const int id = inteiro(QStringLiteral("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero,"
                                              " data_emissao, data_entrada, cfop) values (1, 3, 7, :n, :e, :e, :c)"
                                              " returning id_nota_entrada"),
                               {{QStringLiteral("n"), numero}, {QStringLiteral("e"), entrada}, {QStringLiteral("c"), cfop}});
        execSql(QStringLiteral("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, unidade,"
                               " quantidade, valor_unitario) values (%1, 1, 1, 1, 'UN', 1, 2)")
                    .arg(id));
        return id;
    }
    // Queues a refusal for the next password dialog. The tests then expect pending() to be 0,
    // which shows the dialog really came up and used it.
    static void recusaConfirmacao(ModalScope& modal)
    {
        modal.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.reject(); });
    }
    ScreenRegistry& registro = ScreenRegistry::instance();
};

TEST_F(NotaEntradaTelas, ARefusedConfirmationOpensNothingAndTheMasterPassesOnlyForTheList)
{
    PromptScope prompt;
    {
        // Each step has its own scope, so the dialogs counted and the answers left belong to that
        // step alone.
        ModalScope modal;
        recusaConfirmacao(modal);
        EXPECT_EQ(registro.create(QStringLiteral("TfrmControleNotaFiscalEntrada"), nullptr), nullptr);
        EXPECT_EQ(modal.pending(), 0) << "the confirmation was asked";
    }
    // Raises the user to master and passes the admin flag on as it stands.
    qvx::test::papelUsuarioLogado(true, RecProj.isUsuarioAdmin);
    {
        ModalScope modal;
        EXPECT_NE(registro.create(QStringLiteral("TfrmControleNotaFiscalEntrada"), nullptr), nullptr);
        EXPECT_TRUE(modal.opened().isEmpty()) << "no confirmation for the master";
    }
    {
        ModalScope modal;
        recusaConfirmacao(modal);
        // The master role that opened the list a moment ago is not enough here: user 7 still lacks
        // b_acesso_nfe, so the dialog appears and its refusal yields no screen.
        EXPECT_EQ(registro.create(QStringLiteral("TfrmControleNotaFiscalEntradaImportacao"), nullptr,
                                  {{QStringLiteral("id_usuario"), 7}}),
                  nullptr)
            << "the import asks a master too";
        EXPECT_EQ(modal.pending(), 0);
    }
    execSql(QStringLiteral("update usuarios set b_acesso_nfe = true where usu_001 = 7"));
    {
        ModalScope modal;
        auto tela = registro.create(QStringLiteral("TfrmControleNotaFiscalEntradaImportacao"), nullptr,
                                    {{QStringLiteral("id_usuario"), 7}});
        ASSERT_NE(tela, nullptr) << "the holder passes as himself";
        // With the flag set no dialog is asked, and the import is recorded under user 7 himself.
        EXPECT_EQ(static_cast<TfrmControleNotaFiscalEntradaImportacao&>(*tela).id_usuario_importacao, 7);
        EXPECT_TRUE(modal.opened().isEmpty());
    }
}

TEST_F(NotaEntradaTelas, TheListFiltersDeletesAndLaunchesWithItsTexts)
{
    PromptScope prompt;
    nota(100, QStringLiteral("2026-01-31"));
    // Inserted second but entered earlier, so it is expected in row 0 with 100 below it. The steps
    // that follow pick invoices by these rows.
    const int segunda = nota(101, QStringLiteral("2026-01-15"));
    // The screen is given user 9 while the session holds 7, so the movement's user shows which of
    // the two the launch takes.
    TfrmControleNotaFiscalEntrada tela(nullptr, 9);
    tela.dtpDataInicial->setDate(QDate(2026, 1, 1));
    tela.dtpDataFinal->setDate(QDate(2026, 1, 31));
    tela.edCFOP->setText(QStringLiteral("51'2"));
    // setText does not emit editingFinished, so the test emits it to run the check that leaving
    // the field would run.
    Q_EMIT tela.edCFOP->editingFinished();
    EXPECT_TRUE(tela.edCFOP->text().isEmpty()) << "not a CFOP: cleared";
    tela.edCodFornecedor->setText(QStringLiteral("3"));
    Q_EMIT tela.edCodFornecedor->editingFinished();
    EXPECT_EQ(tela.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA"));
    tela.Filtrar();
    ASSERT_EQ(tela.grNotas->rowCount(), 2) << "the 31st included";
    EXPECT_EQ(tela.grNotas->item(0, 0)->text(), QStringLiteral("101"));
    EXPECT_EQ(tela.grNotas->item(0, 9)->text(), QStringLiteral("EM DIGITAÇÃO"));

    // launch the first row (101)
    tela.grNotas->setCurrentCell(0, 0);
    // The yes must be waiting before the click handler runs, because the question is asked inside
    // it.
    prompt->answer(PromptAnswer::Sim);
    tela.LancarNotaClick();
    EXPECT_TRUE(prompt->texts().contains(
        QStringLiteral("Confirma o lançamento dos itens em estoque e contas a pagar da nota 101?")));
    EXPECT_TRUE(prompt->texts().contains(QStringLiteral("Nota itens em estoque e contas a pagar lançados com sucesso!")));
    EXPECT_EQ(inteiro(QStringLiteral("select id_usuario from movimentoestoque")), 9) << "the list's user";
    EXPECT_EQ(inteiro(QStringLiteral("select id_situacao from nota_entrada where id_nota_entrada = :id"),
                      {{QStringLiteral("id"), segunda}}),
              1);
    // Drops the launch's texts so that the next comparison can demand the exact list.
    prompt->clear();
    tela.grNotas->setCurrentCell(0, 0);
    // No answer is queued: a launched invoice is refused before any confirmation is asked, so the
    // refusal is the only text.
    tela.Excluir();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Esta nota já foi lançada, não será possível sua exclusão!")});
    prompt->clear();
    tela.grNotas->setCurrentCell(1, 0);
    prompt->answer(PromptAnswer::Sim);
    tela.Excluir();
    // The extra parentheses keep the comma inside the braces from being read as another macro
    // argument.
    EXPECT_EQ(prompt->texts(), (QStringList{QStringLiteral("Confirma a exclusão da nota 100?"),
                                            QStringLiteral("Nota excluída com sucesso!")}));
    // The list was reloaded by the delete itself; only invoice 101 is left.
    EXPECT_EQ(tela.grNotas->rowCount(), 1);
}

TEST_F(NotaEntradaTelas, TheImportScreenShowsWhyAFileCannotBeLoaded)
{
    PromptScope prompt;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("texto.xml"));
    // The name ends in .xml but the content is plain text, so the failure comes from reading it
    // and not from a missing file.
    writeFile(arquivo, QByteArrayLiteral("isto não é uma nota"));
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    EXPECT_FALSE(test::carregaNaTela(tela, arquivo));
    ASSERT_EQ(prompt->calls().size(), 1);
    // Only the beginning is compared, since the reason for the failure may follow it.
    EXPECT_TRUE(prompt->texts().first().startsWith(kFalhaCarregarXML));
    EXPECT_EQ(tela.grItens->rowCount(), 0);
    prompt->clear();
    // After the failed load the screen holds no invoice, so importing must say so and write
    // nothing.
    EXPECT_TRUE(test::importaNotaNaTela(tela));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Nenhuma nota selecionada para importar!")});
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada")), 0);
    // The screen has to fit a 1024 x 768 display.
    EXPECT_LE(tela.width(), 1024);
    EXPECT_LE(tela.height(), 768);
}

TEST_F(NotaEntradaTelas, TheEditorSavesTheHeaderBeforeItsItemsAndOpensALaunchedInvoiceReadOnly)
{
    PromptScope prompt;
    ModalScope modal;
    // Key 0 opens the editor on a new invoice that has no row yet.
    TfrmDetalheNotaFiscalEntrada tela(nullptr, 7, 0);
    tela.edFornecedor->setText(QStringLiteral("3"));
    Q_EMIT tela.edFornecedor->editingFinished();
    tela.edNumero->setText(QStringLiteral("55"));
    tela.edCFOP->setText(QStringLiteral("5102"));
    Q_EMIT tela.edCFOP->editingFinished();
    tela.edValorFrete->setValue(4);

    prompt->answer(PromptAnswer::Sim);
    // Runs when the item dialog opens inside Adicionar: it fills in 3 units of product 1 at 2 each
    // and saves. The fields are set in typing order, each followed by the signal its calculation
    // waits for.
    modal.answerAs<TfrmDetalheNotaEntradaItem>([](TfrmDetalheNotaEntradaItem& f) {
        f.edMaterial->setText(QStringLiteral("1"));
        Q_EMIT f.edMaterial->editingFinished();
        f.edQuantidade->setValue(3);
        f.edValorUnitario->setValue(2);
        Q_EMIT f.edValorUnitario->editingFinished();
        f.btSalvar->click();
    });
    // An item row needs the header's key, so the editor asks first, saves the header on the yes,
    // and only then opens the item dialog.
    tela.Adicionar(QStringLiteral("nota_entrada_item"));
    EXPECT_EQ(prompt->texts().value(0),
              QStringLiteral("A nota atual deve ser salva para poder inserir os itens, gostaria de salvar agora?"));
    ASSERT_NE(tela.id_nota_entrada, 0);
    // 3 x 2 gives 6.00, and with a single item the whole freight of 4 falls on it. The header's
    // total is then 6 + 4 = 10.
    EXPECT_EQ(texto(QStringLiteral("select item || ':' || quantidade || ':' || valor_total || ':' || cfop ||"
                                   " ':' || valor_frete::numeric(15,2) from nota_entrada_item")),
              QStringLiteral("1:3.000:6.00:5102:4.00"))
        << "the item computed, the header's CFOP taken and the freight spread";
    EXPECT_EQ(numero(QStringLiteral("select valor_total from nota_entrada")), 10.0);
    EXPECT_EQ(tela.grItens->rowCount(), 1);

    // Launched behind the back of the open editor, which still shows the invoice as being typed.
    ASSERT_TRUE(LancarNota(testConnection(), tela.id_nota_entrada, 1, 7).lancada);
    TfrmDetalheNotaFiscalEntrada lancada(nullptr, 7, tela.id_nota_entrada);
    EXPECT_TRUE(lancada.somente_leitura);
    EXPECT_FALSE(lancada.btSalvar->isEnabled());
    for (QPushButton* b : lancada.botoesFilhos)
        EXPECT_FALSE(b->isEnabled());
    // the editor opened before the launch cannot write
    tela.edNumero->setText(QStringLiteral("56"));
    prompt->clear();
    // The save has to look at the invoice's current state in the database, because this editor was
    // opened before the launch; number 55 stays.
    EXPECT_FALSE(tela.SalvaCabecalho());
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Esta nota já foi lançada!")});
    EXPECT_EQ(inteiro(QStringLiteral("select numero from nota_entrada")), 55);
}

}  // namespace
}  // namespace qvx::test
