// The outgoing invoice editor offscreen on the real database: a first save that takes the
// number, the header's checks as the user meets them, the two child editors, the complementary
// text by regime, and an invoice another terminal sent, which opens read-only or refuses the
// save of a window opened before it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "backoffice/nota_saida/frm_detalhe_nota_saida.h"
#include "backoffice/nota_saida/nota_saida.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Drives the invoice window and its two child dialogs as a user would, by filling fields, emitting
// their signals and calling the save, then compares the messages shown and the rows stored.
// Prompts and modal dialogs are answered by two scripted scopes held in the fixture, so answers
// have to be queued before the call that opens a dialog. SetUp puts company 1 at number 40 and
// regime 3, under which the typed complementary text is kept. State changes made elsewhere are
// imitated with direct SQL behind an open window.
class TelaDetalheNotaSaida : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // The client needs a name here because the window shows it beside the code. Regime 3 is
        // set explicitly, since the text rule depends on it.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002, sit_001) values (1, 1, 'CLIENTE UM', 4);"
            "update empresas set numero_nfe = 40, crt_codigo = 3 where emp_001 = 1;"));
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
    }
    // A new invoice typed as the user types it.
    std::unique_ptr<TfrmDetalheNotaSaida> nova(const QString& cfop = QStringLiteral("5102"))
    {
        // Id 0 opens the window on a new invoice. It has no parent, so the returned pointer alone
        // owns it.
        auto f = std::make_unique<TfrmDetalheNotaSaida>(nullptr, 0, 7);
        f->edCliente->setText(QStringLiteral("1"));
        // Setting text from code does not emit editingFinished, so it is emitted by hand; without
        // it neither the client's name nor the CFOP check would be triggered.
        Q_EMIT f->edCliente->editingFinished();
        f->edCFOP->setText(cfop);
        Q_EMIT f->edCFOP->editingFinished();
        return f;
    }
    // Gives an empty text when no prompt appeared, because taking the last element of an empty
    // list is not allowed; the comparison then fails readably.
    static QString ultima(PromptScope& p) { return p->texts().isEmpty() ? QString() : p->texts().last(); }

    // As members, both scopes exist before SetUp and outlast every window created in a test body.
    PromptScope prompt_;
    ModalScope modal_;
};

TEST_F(TelaDetalheNotaSaida, TheFirstSaveTakesTheNumberAndTheCompanysTextRule)
{
    auto f = nova();
    // Counter 40 plus one. The counter itself moves only when the save succeeds, so an abandoned
    // window uses up no number.
    EXPECT_EQ(f->lbNumero->text(), QStringLiteral("41")) << "a proposal";
    EXPECT_EQ(f->lbCliente->text(), QStringLiteral("CLIENTE UM"));
    f->mmInfo->setPlainText(QStringLiteral("Texto do usuário"));
    f->Salvar();
    ASSERT_EQ(f->result(), QDialog::Accepted) << prompt_->texts().join(QStringLiteral(" | ")).toStdString();
    // In SQL a null in any part makes the whole concatenation null, so this also proves that all
    // six columns were filled. The test never touches the last two, SIM and 1: they come from the
    // window.
    EXPECT_EQ(texto(QStringLiteral("select numero || '|' || id_usuario || '|' || id_situacao || '|' || info_complementar"
                                   " || '|' || tipo_consumidor || '|' || transp_modalidade from nota_saida")),
              QStringLiteral("41|7|0|Texto do usuário|SIM|1"));
    EXPECT_EQ(texto(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), QStringLiteral("41"));

    // any regime but 3 gets the Simples Nacional text in place of the typed one
    execSql(QStringLiteral("update empresas set crt_codigo = 1 where emp_001 = 1"));
    // A fresh window, opened after the regime changed, saves the second invoice; that is why the
    // query below selects number 42.
    auto g = nova();
    g->mmInfo->setPlainText(QStringLiteral("Texto do usuário"));
    g->Salvar();
    EXPECT_TRUE(texto(QStringLiteral("select info_complementar from nota_saida where numero = 42"))
                    .startsWith(QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES")));
}

TEST_F(TelaDetalheNotaSaida, TheHeadersChecksStopTheSaveWithTheirTexts)
{
    // an entry CFOP on an exit purpose is cleared as it is typed
    auto f = nova(QStringLiteral("1102"));
    // The message comes from the signal emitted inside nova, before any save is tried.
    EXPECT_EQ(ultima(prompt_), QStringLiteral("O CFOP informado não é de saída!"));
    EXPECT_TRUE(f->edCFOP->text().isEmpty());
    // Forgets the earlier message, so the next one read must come from the save. With the CFOP
    // cleared, that save stops at the mandatory field.
    prompt_->clear();
    f->Salvar();
    EXPECT_EQ(ultima(prompt_), QStringLiteral("O campo obrigatório CFOP não foi preenchido!"));

    // a plate state in lower case is refused, empty is accepted
    f->edCFOP->setText(QStringLiteral("5102"));
    // The CFOP is valid again and the plate's state is the only thing wrong, so the refusal can
    // come from nothing else.
    f->edPlacaUf->setText(QStringLiteral("ex"));
    f->Salvar();
    EXPECT_EQ(ultima(prompt_), QStringLiteral("UF da placa do veículo de transporte inválida!"));
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(texto(QStringLiteral("select count(*) from nota_saida")), QStringLiteral("0"));
    EXPECT_EQ(texto(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), QStringLiteral("40"))
        << "a refused first save takes no number";

    // 5202 needs a referenced document: a short key is refused, a key of 44 digits is kept
    auto g = nova(QStringLiteral("5202"));
    g->Salvar();
    EXPECT_EQ(ultima(prompt_),
              QStringLiteral("O CFOP 5202 exige que seja informadas as chaves dos documentos fiscais referenciados!"));
    // The refusal also brings forward the second tab, whose index counts from 0.
    EXPECT_EQ(g->pcPaginas->currentIndex(), 1);
    prompt_->answer(PromptAnswer::Sim);  // the invoice is saved first
    // Runs while the dialog is open inside Adicionar. The cast to a reference throws if some other
    // dialog appears, so a wrong window cannot pass unnoticed.
    modal_.answer([](QDialog& d) {
        auto& doc = dynamic_cast<TfrmDetalheNotaSaidaDocReferenciado&>(d);
        doc.edChave->setText(QStringLiteral("3526"));
        doc.btSalvar->click();
        EXPECT_TRUE(doc.qrCadastro.emEdicao()) << "refused, still in edit";
        // The refused dialog keeps its record in edit, so the key is corrected and saved in place
        // without reopening it.
        doc.edChave->setText(QString(44, QLatin1Char('3')));
        doc.btSalvar->click();
        return doc.result();
    });
    g->Adicionar(QStringLiteral("nota_saida_doc_referenciado"));
    // Looks through all the messages, not just the last, because the question about saving the
    // invoice was asked in the same call.
    EXPECT_TRUE(prompt_->texts().contains(QStringLiteral("A chave da NFe/SAT é inválida!")));
    // Must hold before the cell is read, as the table returns a null item for a row that does not
    // exist.
    ASSERT_EQ(g->grDocRef->rowCount(), 1);
    EXPECT_EQ(g->grDocRef->item(0, 0)->text(), QStringLiteral("1"));
    // The same save that was refused above now passes, the only change being the referenced
    // document on file.
    g->Salvar();
    EXPECT_EQ(g->result(), QDialog::Accepted) << ultima(prompt_).toStdString();
}

TEST_F(TelaDetalheNotaSaida, InstalmentsProposeTheRemainderAndStopAtTheTotal)
{
    const int id = SalvaNotaSaida(testConnection(), 1, 0,
                                  {{QStringLiteral("id_cliente"), 1}, {QStringLiteral("id_usuario"), 7},
                                   {QStringLiteral("cfop"), QStringLiteral("5102")}})
                       .id_nota_saida;
    // The invoice has no items, so its total is set by hand: 100 less the instalment of 60 leaves
    // 40 to propose.
    execSql(QStringLiteral("update nota_saida set valor_total = 100 where id_nota_saida = %1;"
                           "insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata, valor,"
                           " data_vencimento, id_situacao) values (%1, 1, 1, '41/1', 60, current_date, 4)")
                .arg(id));
    TfrmDetalheNotaSaida f(nullptr, id, 7);
    // Filled in by reference from inside the dialog and checked once it has closed; it has to
    // outlive the call to Adicionar.
    double proposto = 0;
    modal_.answer([&proposto](QDialog& d) {
        auto& dup = dynamic_cast<TfrmDetalheNotaSaidaDuplicata&>(d);
        proposto = dup.edValor->value();
        dup.edNumero->setText(QStringLiteral("41/2"));
        dup.btSalvar->click();
        return dup.result();
    });
    f.Adicionar(QStringLiteral("nota_saida_duplicata"));
    EXPECT_DOUBLE_EQ(proposto, 40.00);
    EXPECT_EQ(f.grDuplicatas->rowCount(), 2);
    prompt_->clear();
    // 60 + 40 reach the 100 of the invoice, so the call ends with a message. No dialog answer is
    // queued for it, since none should open.
    f.Adicionar(QStringLiteral("nota_saida_duplicata"));
    EXPECT_EQ(ultima(prompt_), QStringLiteral("O valor das duplicatas já atingiu o valor total da nota!"));
    EXPECT_EQ(modal_.pending(), 0);
}

TEST_F(TelaDetalheNotaSaida, AnInvoiceAnotherTerminalSentIsNeitherEditedNorSavedOver)
{
    const int id = SalvaNotaSaida(testConnection(), 1, 0,
                                  {{QStringLiteral("id_cliente"), 1}, {QStringLiteral("id_usuario"), 7},
                                   {QStringLiteral("cfop"), QStringLiteral("5102")}})
                       .id_nota_saida;
    TfrmDetalheNotaSaida aberta(nullptr, id, 7);
    // The window was loaded while the invoice was still unsent, so its button stays enabled after
    // the update below; the refusal has to come from the state checked at the save.
    EXPECT_TRUE(aberta.btSalvar->isEnabled());
    execSql(QStringLiteral("update nota_saida set id_situacao = 11, chave_autorizacao = '1' where id_nota_saida = %1")
                .arg(id));
    aberta.edMarca->setText(QStringLiteral("OUTRA"));
    aberta.Salvar();
    EXPECT_EQ(ultima(prompt_), QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível sua alteração!"));
    EXPECT_NE(aberta.result(), QDialog::Accepted);
    // The column may be null, which coalesce turns into an empty text; Qt treats a null and an
    // empty QString as equal.
    EXPECT_EQ(texto(QStringLiteral("select coalesce(transp_marca, '') from nota_saida")), QString());

    TfrmDetalheNotaSaida depois(nullptr, id, 7);
    // Opened after the sending, the window is read-only from the start: saving and the buttons for
    // child rows are both disabled.
    EXPECT_FALSE(depois.btSalvar->isEnabled());
    for (QPushButton* b : depois.botoesFilhos)
        EXPECT_FALSE(b->isEnabled());
    // Shown before measuring, since the frame's size is only settled then; the window must fit a
    // 1024 × 768 screen.
    depois.show();
    EXPECT_LE(depois.frameGeometry().width(), 1024);
    EXPECT_LE(depois.frameGeometry().height(), 768);
}

}  // namespace
}  // namespace qvx::test
