// The payment-form register and list offscreen: the fiscal type and the store-credit
// account it needs, the account lookup and picker, and the list that opens the register.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

#include "registers/formularios.h"
#include "registers/pagamento/frm_cons_forma_pgto.h"
#include "registers/pagamento/frm_detalhe_forma_pgto.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_consulta.h"

namespace qvx::cadastros {
namespace {

using teste::Botoes;
using test::execSql;
using test::texto;

// Prepares accounts and payment forms on top of the common form fixture, whose SetUp has to run
// first. Company 1 has a single form, so its next number is 2, while company 2 has three. Accounts
// 10, 11 and 12 are active, inactive and another company's, the three cases that the lookup and
// the picker must tell apart.
class FrmFormaPgto : public teste::Formulario {
protected:
    void SetUp() override
    {
        Formulario::SetUp();
        execSql(QStringLiteral(
            "insert into conta (id_conta, id_empresa, descricao, id_situacao) values "
            "  (10, 1, 'VENDAS A PRAZO', 4), (11, 1, 'ANTIGA', 3), (12, 2, 'OUTRA EMPRESA', 4);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1), "
            "  (1, 2, 'DINHEIRO', 1), (2, 2, 'CHEQUE', 2), (3, 2, 'CARTAO', 3);"));
    }

    // Joins the stored columns of one form of company 1 into a single text. concat_ws leaves out
    // nulls, so a missing account or user makes the text shorter instead of leaving an empty place
    // between bars. The registration date is reduced to whether it is set, as its value changes
    // from run to run.
    static QString linhaGravada(int numero)
    {
        return texto(QStringLiteral("select concat_ws('|', for_002, sfi_codigo, b_fiado, id_conta, b_devolucao, "
                                    "  bandeira_cartao, codigo_ecf, b_tef, sit_001, usu_001_1, dat_001_1 is not null) "
                                    "from formapgto where emp_001 = 1 and for_001 = :n"),
                     {{QStringLiteral("n"), numero}});
    }
};

TEST_F(FrmFormaPgto, ANewFormNeedsItsFiscalTypeAndAStoreCreditFormItsAccount)
{
    TfrmDetalheFormaPgto frm(nullptr, 0);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Cadastro de Forma de Pagamento"));
    EXPECT_EQ(teste::botoes(frm), (Botoes{false, false, false, true, true}));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));
    EXPECT_EQ(frm.cbTipoSAT->currentIndex(), -1) << "the fiscal type starts empty";
    EXPECT_EQ(frm.cbBandeira->currentText(), QStringLiteral("Outro"));
    EXPECT_EQ(frm.edCodigoECF->text(), QStringLiteral("1"));
    EXPECT_FALSE(frm.ckFiado->isChecked());
    EXPECT_FALSE(frm.edCodConta->isEnabled());
    EXPECT_FALSE(frm.edDataCadastro->text().isEmpty());

    // The description is given but the fiscal type is still empty, so the save has to stop at the
    // fiscal type.
    frm.edDescricao->setText(QStringLiteral("CREDIÁRIO"));
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(),
              QStringList{QStringLiteral("O campo obrigatório Tipo de forma de pagamento (SAT) não foi preenchido!")});
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));

    prompt_->clear();
    // The type is picked by its text because the test should not depend on its position in the
    // list.
    frm.cbTipoSAT->setCurrentIndex(frm.cbTipoSAT->findText(QStringLiteral("Crédito Loja")));
    frm.ckFiado->setChecked(true);
    EXPECT_TRUE(frm.edCodConta->isEnabled()) << "the account follows the check box at once";
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Informe o tipo de conta para Fiado!")});
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_TRUE(frm.qrCadastro.emEdicao());
    // The single row is the seeded form; the refused save added none.
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from formapgto where emp_001 = 1")), 1) << "nothing stored";

    prompt_->clear();
    frm.edCodConta->setText(QStringLiteral("10"));
    // setText does not emit editingFinished, which Qt emits when the user leaves the field or
    // presses Enter, so the test emits it to start the account lookup.
    Q_EMIT frm.edCodConta->editingFinished();
    EXPECT_EQ(frm.lbConta->text(), QStringLiteral("VENDAS A PRAZO"));
    frm.btSalvar->click();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join('\n').toStdString();
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));
    // Read in column order: fiscal type 5, store credit on, account 10, no return, card brand O,
    // ECF code 1, no TEF, situation 4, user 7 and a registration date.
    EXPECT_EQ(linhaGravada(2), QStringLiteral("CREDIÁRIO|5|t|10|f|O|1|f|4|7|t"));
}

TEST_F(FrmFormaPgto, AnAccountThatIsNotActiveInTheCompanyIsRefusedWhileEditing)
{
    // Written directly to the table, since the form itself would refuse an inactive account. The
    // foreign key checks only that the account exists, not its situation.
    execSql(QStringLiteral("update formapgto set b_fiado = true, id_conta = 11 where for_001 = 1 and emp_001 = 1"));
    TfrmDetalheFormaPgto frm(nullptr, 1);
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Conta não encontrada(o)!")}) << "the account went inactive";
    // While browsing, a failed lookup warns but must not alter the record; the same account is
    // cleared once the form is in edit state.
    EXPECT_EQ(frm.edCodConta->text(), QStringLiteral("11")) << "kept while browsing";
    frm.btEditar->click();
    // These are another company's account, one that does not exist and the inactive one. The
    // stored account comes last, so having been in the record before does not excuse it when it is
    // typed again.
    for (const char* conta : {"12", "99", "11"}) {
        prompt_->clear();
        frm.edCodConta->setText(QString::fromLatin1(conta));
        Q_EMIT frm.edCodConta->editingFinished();
        EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Conta não encontrada(o)!")}) << conta;
        EXPECT_EQ(frm.edCodConta->text(), QString()) << conta;
        EXPECT_EQ(frm.lbConta->text(), QString()) << conta;
    }
}

TEST_F(FrmFormaPgto, UncheckingStoreCreditDisablesTheAccountButKeepsIt)
{
    execSql(QStringLiteral("update formapgto set b_fiado = true, id_conta = 10 where for_001 = 1 and emp_001 = 1"));
    TfrmDetalheFormaPgto frm(nullptr, 1);
    EXPECT_EQ(frm.lbConta->text(), QStringLiteral("VENDAS A PRAZO")) << "named when the record is shown";
    EXPECT_FALSE(frm.edCodConta->isEnabled()) << "not while browsing";
    frm.btEditar->click();
    EXPECT_TRUE(frm.edCodConta->isEnabled());
    // The account is enabled only while the record is being edited and store credit is ticked;
    // this step removes the second condition and leaves the first.
    frm.ckFiado->setChecked(false);
    EXPECT_FALSE(frm.edCodConta->isEnabled());
    EXPECT_FALSE(frm.btBuscaConta->isEnabled());
    EXPECT_EQ(frm.edCodConta->text(), QStringLiteral("10"));
    frm.btSalvar->click();
    EXPECT_TRUE(prompt_->calls().isEmpty());
    // The seeded row has no user, and concat_ws drops that null, so situation 4 is followed
    // directly by the f for the missing date. Store credit is now f while account 10 remains
    // stored.
    EXPECT_EQ(linhaGravada(1), QStringLiteral("DINHEIRO|1|f|10|f|O|1|f|4|f"));
}

TEST_F(FrmFormaPgto, ThePickerOffersTheCompanysActiveAccounts)
{
    TfrmDetalheFormaPgto frm(nullptr, 0);
    // A new record is already being edited, so ticking store credit is enough to enable the
    // picker's button.
    frm.ckFiado->setChecked(true);
    QStringList oferecidas;
    // The answer has to be registered before the click, because the click opens a modal dialog and
    // does not return until that is closed. The lambda runs inside the click, so the local list it
    // captures by reference is still alive.
    modal_.answerAs<TfrmBuscaRegistro>([&](TfrmBuscaRegistro& busca) {
        for (int r = 0; r < busca.dsConsulta->rowCount(); ++r)
            oferecidas << busca.dsConsulta->data(busca.dsConsulta->index(r, 1)).toString();
        EXPECT_EQ(busca.cbCampoFiltro->currentText(), QStringLiteral("Conta"));
        busca.Confirma();
    });
    frm.btBuscaConta->click();
    // Accounts 11 and 12 must be absent, and Confirma then has just one row to take, which fills
    // both the number and the name below.
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("VENDAS A PRAZO")});
    EXPECT_EQ(frm.edCodConta->text(), QStringLiteral("10"));
    EXPECT_EQ(frm.lbConta->text(), QStringLiteral("VENDAS A PRAZO"));
}

TEST_F(FrmFormaPgto, TheListShowsTheCompanysFormsAndIsReadAgainAfterTheRegister)
{
    // An inactive form has to stay in the list and be marked as such, unlike inactive accounts,
    // which the picker hides.
    execSql(QStringLiteral("update formapgto set sit_001 = 3 where for_001 = 1 and emp_001 = 1"));
    TfrmConsFormaPgto lista(nullptr);
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("Formas de Pagamento"));
    ASSERT_EQ(lista.dsConsulta->rowCount(), 1);
    EXPECT_EQ(lista.dsConsulta->data(lista.dsConsulta->index(0, 2)).toString(), QStringLiteral("INATIVO"));
    EXPECT_EQ(lista.cbCampoFiltro->currentText(), QStringLiteral("Descrição"));

    // Starts at a value no form has, so a dialog that never opened could not pass for form 1.
    int aberto = -1;
    modal_.answerAs<TfrmDetalheFormaPgto>([&](TfrmDetalheFormaPgto& frm) { aberto = frm.edCodigo->text().toInt(); });
    lista.btAbrirRegistro->click();
    EXPECT_EQ(aberto, 1);
    // Plays the user inside the register: it notes the number, fills in the two fields that have
    // no default and saves. The number 2 shows that btNovo opened a new record and not the
    // selected one.
    modal_.answerAs<TfrmDetalheFormaPgto>([&](TfrmDetalheFormaPgto& frm) {
        aberto = frm.edCodigo->text().toInt();
        frm.edDescricao->setText(QStringLiteral("PIX"));
        frm.cbTipoSAT->setCurrentIndex(frm.cbTipoSAT->findText(QStringLiteral("Outros")));
        frm.btSalvar->click();
    });
    lista.btNovo->click();
    EXPECT_EQ(aberto, 2);
    EXPECT_EQ(lista.dsConsulta->rowCount(), 2) << "the new form is listed";
}

}  // namespace
}  // namespace qvx::cadastros
