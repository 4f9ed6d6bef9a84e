// The district, city and NCM registers offscreen.

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "registers/formularios.h"
#include "registers/localidades/frm_cons_bairro.h"
#include "registers/localidades/frm_cons_cidade.h"
#include "registers/localidades/frm_detalhe_bairro.h"
#include "registers/localidades/frm_detalhe_cidade.h"
#include "registers/ncm/frm_detalhe_ncm.h"
#include "shell/forms/grade_consulta.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

using teste::Botoes;
using test::execSql;
using test::inteiro;
using test::texto;

using FrmLocalidades = teste::Formulario;

// --- districts

TEST_F(FrmLocalidades, ANewDistrictTakesItsCompanysNextNumber)
{
    // Company 1 holds district 1 and company 2 holds 1 and 2, so company 1's next number is 2.
    // Taking the highest number of the whole table would propose 3.
    execSql(QStringLiteral("insert into bairro (bai_001, emp_001, bai_002, bai_003) values "
                           "  (1, 1, 'CENTRO', 5), (1, 2, 'CENTRO', 3), (2, 2, 'VILA NOVA', 4);"));
    // Id 0 opens the form on a new record; the later tests pass an existing id to load that row.
    TfrmDetalheBairro frm(nullptr, 0);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Cadastro de Bairros"));
    EXPECT_EQ(frm.estado(), TfrmDetalheBairro::Estado::Inserindo);
    EXPECT_EQ(teste::botoes(frm), (Botoes{false, false, false, true, true}));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));

    // A save reports one missing field at a time, description before fee, and the form goes on
    // accepting input after the refusal.
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Descrição não informada!")});
    // The prompt keeps its messages until it is cleared, and the checks compare the whole list, so
    // it is emptied between two saves.
    prompt_->clear();
    // Sends key events as typing would, because the change to capitals during input is part of
    // what is checked.
    QTest::keyClicks(frm.edBairro, QStringLiteral("jardim"));
    EXPECT_EQ(frm.edBairro->text(), QStringLiteral("JARDIM"));
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Taxa não informada!")});
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));

    prompt_->clear();
    // The fee is typed with a decimal comma. After the save the field shows it with two places as
    // 6,50, while the database gives 6.50.
    QTest::keyClicks(frm.edTaxa, QStringLiteral("6,5"));
    frm.btSalvar->click();
    EXPECT_TRUE(prompt_->calls().isEmpty());
    EXPECT_EQ(frm.estado(), TfrmDetalheBairro::Estado::Navegando);
    EXPECT_EQ(teste::botoes(frm), (Botoes{true, true, true, false, false}));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));
    EXPECT_EQ(frm.edTaxa->text(), QStringLiteral("6,50"));
    // Neither state 4 nor user 7 was typed, so the save has to supply both.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', bai_002, bai_003, sit_001, usu_001_1) from bairro "
                                   "where bai_001 = 2 and emp_001 = 1")),
              QStringLiteral("JARDIM|6.50|4|7"));
    EXPECT_EQ(texto(QStringLiteral("select bai_002 from bairro where bai_001 = 2 and emp_001 = 2")),
              QStringLiteral("VILA NOVA")) << "the other company's district 2 is another district";
}

TEST_F(FrmLocalidades, ADistrictIsEditedInPlaceAndTheFormHoldsNothingAfterADelete)
{
    // Both companies have a district 1, so an update or delete that matched the number alone would
    // hit two rows and fail the checks below.
    execSql(QStringLiteral("insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 5), "
                           "  (1, 2, 'CENTRO', 3);"));
    TfrmDetalheBairro frm(nullptr, 1);
    EXPECT_EQ(teste::botoes(frm), (Botoes{true, true, true, false, false}));
    EXPECT_TRUE(frm.edBairro->isReadOnly());
    frm.btEditar->click();
    frm.edTaxa->lineEdit()->setText(QStringLiteral("7,25"));
    // Cancelling brings back the stored 5,00, so the edit must be started and the fee entered
    // again before it can be saved.
    frm.btCancelar->click();
    EXPECT_EQ(frm.edTaxa->text(), QStringLiteral("5,00"));
    frm.btEditar->click();
    frm.edTaxa->lineEdit()->setText(QStringLiteral("7,25"));
    frm.btSalvar->click();
    // Ordered by company: 7.25 is the edited fee and 3.00 is company 2's, untouched.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(bai_003::text, ',' order by emp_001) from bairro")),
              QStringLiteral("7.25,3.00"));

    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled.
    prompt_->answer(PromptAnswer::Sim);
    frm.btExcluir->click();
    EXPECT_EQ(prompt_->texts(),
              QStringList{QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita")});
    EXPECT_EQ(frm.estado(), TfrmDetalheBairro::Estado::Fechado);
    EXPECT_EQ(teste::botoes(frm), (Botoes{true, false, false, false, false}));
    EXPECT_EQ(frm.edBairro->text(), QString());
    // The one row left is company 2's district 1.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from bairro")), 1);
}

TEST_F(FrmLocalidades, TheDistrictListShowsTheCompanysDistrictsWithTheirFees)
{
    // District 2 is inactive (state 3) but still belongs in the list, so two rows are expected for
    // company 1 and company 2's OUTRO is left out.
    execSql(QStringLiteral("insert into bairro (bai_001, emp_001, bai_002, bai_003, sit_001) values "
                           "  (1, 1, 'CENTRO', 5, 4), (2, 1, 'PORTO', 8, 3), (1, 2, 'OUTRO', 3, 4);"));
    TfrmConsBairro lista(nullptr);
    ASSERT_EQ(lista.dsConsulta->rowCount(), 2);
    EXPECT_EQ(lista.cbCampoFiltro->currentText(), QStringLiteral("Bairro"));
    EXPECT_TRUE(lista.cxGrid1->isColumnHidden(1)) << "emp_001 is not shown";
    QStringList linha;
    // Row 1 is PORTO. The model hands out text ready for display: the fee 8 becomes 8,00 and state
    // 3 becomes INATIVO.
    for (int c : {0, 2, 3, 5})
        linha << lista.dsConsulta->data(lista.dsConsulta->index(1, c)).toString();
    EXPECT_EQ(linha, (QStringList{"2", "PORTO", "8,00", "INATIVO"}));
}

// --- cities

TEST_F(FrmLocalidades, ANewCityStartsInTheStateOfTheCompanysCity)
{
    {
        // The inner block ends the first form before the company is given a city. The starting
        // state is chosen when a form is built, so the second check needs a new form.
        TfrmDetalheCidade frm(nullptr, 0);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Cadastro de Cidade"));
        EXPECT_EQ(frm.cbUF->currentText(), QStringLiteral("SP"));
        EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("1"));
        frm.edCidade->setText(QStringLiteral("NITERÓI"));
        frm.edCodigoIBGE->setText(QStringLiteral("3303302"));
        // findText gives -1 for a missing entry, which would clear the selection, so this step
        // relies on RJ being in the list.
        frm.cbUF->setCurrentIndex(frm.cbUF->findText(QStringLiteral("RJ")));
        frm.btSalvar->click();
        EXPECT_TRUE(prompt_->calls().isEmpty());
    }
    // The city row holds only the state's key; the join turns it back into the abbreviation picked
    // in the form.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', c.cid_001, c.cid_002, c.cid_003, e.est_003) "
                                   "from cidades c join estados e on e.est_001 = c.est_001")),
              QStringLiteral("1|NITERÓI|3303302|RJ"));
    // City 1 lies in RJ, so once the company points to it the next new city starts in RJ instead
    // of SP.
    execSql(QStringLiteral("update empresas set cid_001 = 1 where emp_001 = 1"));
    TfrmDetalheCidade frm(nullptr, 0);
    EXPECT_EQ(frm.cbUF->currentText(), QStringLiteral("RJ"));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O campo obrigatório Cidade não foi preenchido!")});
}

TEST_F(FrmLocalidades, ACityInUseCannotBeDeletedNorInactivated)
{
    // State 19 is RJ and 26 is SP. Only city 1 is referred to by a company, so city 2 serves as
    // the one that can be deleted.
    execSql(QStringLiteral("insert into cidades values (1, 'NITERÓI', '3303302', 19), (2, 'SANTOS', null, 26);"
                           "update empresas set cid_001 = 1 where emp_001 = 1;"));
    TfrmDetalheCidade frm(nullptr, 1);
    prompt_->answer(PromptAnswer::Sim);
    frm.btExcluir->click();
    // The first call is the confirmation and the second reports the refusal. Unlike the district
    // delete, no inactivation is offered, so one queued answer is enough.
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[1].text, QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o "
                                                       "item já tenha sido usado no sistema!"));
    EXPECT_EQ(prompt_->calls()[1].icon, PromptIcon::Erro);
    // After a refused delete the form still holds its record.
    EXPECT_EQ(frm.edCidade->text(), QStringLiteral("NITERÓI"));

    // The same steps on a city nobody refers to: the confirmation is the only prompt and the form
    // ends up closed.
    TfrmDetalheCidade livre(nullptr, 2);
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    livre.btExcluir->click();
    EXPECT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(livre.qrCadastro.estado(), RegistroCadastro::Estado::Fechado);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cidades")), 1);
}

TEST_F(FrmLocalidades, TheCityListIsReadAgainOnlyAfterACityIsOpened)
{
    execSql(QStringLiteral("insert into cidades values (1, 'NITERÓI', '3303302', 19)"));
    TfrmConsCidade lista(nullptr);
    EXPECT_EQ(lista.cbCampoFiltro->currentText(), QStringLiteral("Cidade"));
    ASSERT_EQ(lista.dsConsulta->rowCount(), 1);
    EXPECT_EQ(lista.dsConsulta->data(lista.dsConsulta->index(0, 3)).toString(), QStringLiteral("RJ"));
    // Plays the part of the detail dialog while a city is added behind the list. It returns
    // Rejected, so a refresh cannot be credited to an accepted dialog.
    const auto outraCidade = [](QDialog&) {
        execSql(QStringLiteral("insert into cidades values ((select max(cid_001) + 1 from cidades), 'SANTOS', null, 26)"));
        return int(QDialog::Rejected);
    };
    modal_.answer(outraCidade);
    lista.btNovo->click();
    // The table holds two cities by now, but btNovo does not read the list again.
    EXPECT_EQ(lista.dsConsulta->rowCount(), 1);
    modal_.answer(outraCidade);
    lista.btAbrirRegistro->click();
    // Opening a record does read again, so the cities added during both dialogs appear at once: 1
    // + 2 = 3.
    EXPECT_EQ(lista.dsConsulta->rowCount(), 3);
}

// --- NCM codes

TEST_F(FrmLocalidades, TheNcmFormOnlyAddsCodesOfDigits)
{
    execSql(QStringLiteral("insert into ncm values ('22030000', 'Cervejas de malte')"));
    TfrmDetalhencm frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("CADASTRO DE NCM"));
    EXPECT_EQ(teste::botoes(frm), (Botoes{true, false, false, false, true}));
    // The code can only be entered after btNovo; until then the field is locked.
    EXPECT_FALSE(frm.edCodigo->isEnabled());

    frm.btNovo->click();
    EXPECT_EQ(teste::botoes(frm), (Botoes{false, false, false, true, true}));
    // The dots, the dash and the x are dropped while typing, which leaves exactly the code already
    // stored above.
    QTest::keyClicks(frm.edCodigo, QStringLiteral("22.03-00x00"));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("22030000")) << "digits only";
    frm.btSalvar->click();
    // The code is a duplicate too, yet the empty description is reported first, so that check runs
    // before the lookup of the code.
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("CAMPO DESCIÇÃO NÃO PODE SER VAZIO")});
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("ALERTA"));
    prompt_->clear();
    frm.edDescricao->setText(QStringLiteral("Outra descrição"));
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(),
              QStringList{QStringLiteral("NCM JÁ CADASTRADOR, POR FAVOR INFORME UM NCM SEM CADASTRO")});
    EXPECT_EQ(texto(QStringLiteral("select ncm_descricao from ncm where ncm_codigo = '22030000'")),
              QStringLiteral("Cervejas de malte")) << "an existing description is never changed";

    prompt_->clear();
    // Only the code is replaced; the description from the refused attempt is still in the form and
    // is stored with the new code.
    frm.edCodigo->setText(QStringLiteral("19059090"));
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("NCM CADASTRADO COM SUCESSO")});
    EXPECT_EQ(teste::botoes(frm), (Botoes{true, false, false, false, true}));
    EXPECT_FALSE(frm.edCodigo->isEnabled());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from ncm")), 2);

    // After a successful save the form shows the same buttons as when it opened. Cancelling is
    // what switches to browsing, enables btExcluir and empties the code field.
    frm.btCancelar->click();
    EXPECT_EQ(teste::botoes(frm), (Botoes{true, true, true, false, false}));
    EXPECT_EQ(frm.edCodigo->text(), QString());
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    // The code field is blank at this point, yet the code just added is the one removed, so the
    // row to delete is not taken from the visible text.
    frm.btExcluir->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("DESEJA REALMENTE EXCLUIR")});
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("ALERTA"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ncm_codigo, ',') from ncm")), QStringLiteral("22030000"));
}

}  // namespace
}  // namespace qvx::cadastros
