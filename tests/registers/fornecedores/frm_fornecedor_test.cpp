// The supplier register offscreen: person type and documents, their questions, the postal
// code and city lookups, the database's key and the rows the supplier import stores.

#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "acceptance/conferencia_tela.h"
#include "registers/formularios.h"
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/frm_detalhe_produto.h"
#include "registers/fornecedores/frm_busca_fornecedores.h"
#include "registers/fornecedores/frm_cons_fornecedor.h"
#include "registers/fornecedores/frm_detalhe_fornecedor.h"
#include "registers/telas_registros.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/janela_na_tela.h"
#include "shell/forms/grade_model.h"
#include "shell/screens/screen_registry.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Passes the CNPJ check. The weighted sum over the first twelve digits is 102, with remainder 3
// modulo 11, giving 8. The sum over thirteen digits is 120, with remainder 10, giving 1. Hence the
// ending 81.
const QString kCnpj = QStringLiteral("11222333000181");
// Same number with the last check digit raised from 1 to 2, so only the digit check can object to
// it.
const QString kCnpjDigitoErrado = QStringLiteral("11222333000182");

class FrmFornecedor : public teste::Formulario {
protected:
    // setText alone never emits editingFinished, and the lookups and document questions are
    // expected when a field is left. Any prompt answer must therefore be scripted before this
    // call, because the question comes up inside it.
    static void digita(QLineEdit* edit, const QString& valor)
    {
        edit->setText(valor);
        Q_EMIT edit->editingFinished();
    }
    // activated is emitted by Qt only for a user's choice, not by setCurrentIndex, so it is sent
    // here. A text missing from the list makes findText return -1, which leaves the combo with no
    // selection.
    static void escolheTipo(TfrmDetalheFornecedor& frm, const QString& tipo)
    {
        frm.cbTipoPessoa->setCurrentIndex(frm.cbTipoPessoa->findText(tipo));
        Q_EMIT frm.cbTipoPessoa->activated(frm.cbTipoPessoa->currentIndex());
    }
};

// The form as the program shows it fits a 1024x768 terminal: every field and its button row
// in sight.
TEST_F(FrmFornecedor, TheFormFitsA1024By768Screen)
{
    TfrmDetalheFornecedor frm(nullptr, 0);
    frm.show();
    // Lets the pending show, layout and resize events run, so the geometry read below is the final
    // one.
    QApplication::processEvents();
    EXPECT_LE(frm.frameGeometry().height(), 768);
    EXPECT_LE(frm.frameGeometry().width(), 1024);
    EXPECT_EQ(qvx::test::ConfereJanela(frm), QStringList{});
    // Built from size(), which leaves out the window frame, because mapTo gives the button's
    // position in the form's own client coordinates.
    const QRect janela(QPoint(0, 0), frm.size());
    for (QPushButton* b : {frm.btSalvar})
        EXPECT_TRUE(janela.contains(QRect(b->mapTo(&frm, QPoint(0, 0)), b->size()))) << b->text().toStdString();
}

TEST_F(FrmFornecedor, ANewSupplierIsACompanyThatNeedsItsCnpjAndAPersonNeedsACpf)
{
    // a supplier stored by another path took the number the window proposes
    execSql(QStringLiteral("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia) values (1, 2, 'OUTRA');"
                           "select setval(pg_get_serial_sequence('fornecedor', 'id_fornecedor'), 40)"));
    TfrmDetalheFornecedor frm(nullptr, 0);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Cadastro de Fornecedor"));
    EXPECT_EQ(frm.cbTipoPessoa->currentText(), QStringLiteral("Jurídica"));
    EXPECT_TRUE(frm.edCNPJ->isEnabled());
    EXPECT_FALSE(frm.edCPF->isEnabled());
    // Sent as key presses rather than setText, so the field handles each character as typed. The
    // lower-case input is expected back as CASA DO PAO after the save.
    QTest::keyClicks(frm.edFornecedor, QStringLiteral("casa do pao"));
    frm.edRazaoSocial->setText(QStringLiteral("CASA DO PÃO LTDA"));
    frm.btSalvar->click();
    // Comparing the whole list also proves that nothing else was asked. The refused save must
    // leave the record in edit, so the same form can go on to the next attempt.
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O CNPJ não foi informado!")});
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_TRUE(frm.qrCadastro.emEdicao());

    // Recorded prompts add up, so they are emptied before each step that compares the full list.
    prompt_->clear();
    escolheTipo(frm, QStringLiteral("Física"));
    EXPECT_FALSE(frm.edCNPJ->isEnabled());
    EXPECT_TRUE(frm.edCPF->isEnabled());
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O CPF não foi informado!")});

    prompt_->clear();
    // A CPF with correct check digits: the first sum is 210, remainder 1, which gives 0, and the
    // second is 255, remainder 2, which gives 9. The save can then go through without a question.
    digita(frm.edCPF, QStringLiteral("12345678909"));
    frm.btSalvar->click();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    // setval left the sequence at 40, so the next key drawn is 41. A key worked out from the
    // highest stored id would have been 2.
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("41")) << "the key the database gave";
    EXPECT_EQ(frm.edFornecedor->text(), QStringLiteral("CASA DO PAO"));
    // concat_ws skips nulls, so a missing column shortens the string and fails the comparison. The
    // situation, user and date are never entered in this test, so they must be filled in by the
    // save itself. The company filter leaves out OUTRA.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', nome_fantasia, tipo_pessoa, cpf, id_situacao, "
                                   "id_usuario_cadastro, data_cadastro is not null) from fornecedor where id_empresa = 1")),
              QStringLiteral("CASA DO PAO|F|12345678909|4|7|t"));

    TfrmConsFornecedor lista(nullptr);
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("Fornecedores"));
    EXPECT_EQ(lista.cbCampoFiltro->currentText(), QStringLiteral("Fornecedor"));
    // Stops the test here if the count is wrong, since the next check reads row 0. OUTRA belongs
    // to company 2 and must not be listed.
    ASSERT_EQ(lista.dsConsulta->rowCount(), 1) << "only the company's suppliers";
    // The table stores F, while the list has to show the readable word.
    EXPECT_EQ(lista.dsConsulta->data(lista.dsConsulta->index(0, 3)).toString(), QStringLiteral("Física"));
}

TEST_F(FrmFornecedor, DocumentQuestionsKeepOrEmptyTheDocument)
{
    // One supplier in the login's company and one in company 2, so the same duplicate search can
    // be tried on both sides of the company boundary.
    execSql(QStringLiteral("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, cnpj) values "
                           "  (5, 1, 'ATACADO', '11222333000181'), (6, 2, 'OUTRA EMPRESA', '99888777000100')"));
    // One row of the table below: the number typed, the scripted answer, the exact questions
    // expected, and what must remain in the field and the record.
    struct Caso {
        const char* nome;
        QString cnpj;
        PromptAnswer resposta;
        QStringList perguntas;
        QString fica;
    };
    const QString invalido = QStringLiteral("O CNPJ informado é inválido! Deseja continuar com o registro mesmo assim?");
    // The question names the supplier already holding the number, so the 5 and ATACADO come from
    // the row inserted above.
    const QString duplicado = QStringLiteral("O CNPJ informado já está cadastrado para o fornecedor: \n5 - ATACADO\n"
                                             "Deseja continuar com o registro mesmo assim?");
    // The last row scripts a No that should never be used. If the search ignored the company, the
    // question would appear and that No would empty the field.
    const Caso casos[] = {
        {"wrong check digit kept on Yes", kCnpjDigitoErrado, PromptAnswer::Sim, {invalido}, kCnpjDigitoErrado},
        {"wrong check digit emptied on No", kCnpjDigitoErrado, PromptAnswer::Nao, {invalido}, QString()},
        {"a duplicate asks, No empties", kCnpj, PromptAnswer::Nao, {duplicado}, QString()},
        {"another company's CNPJ is no duplicate", QStringLiteral("99888777000100"), PromptAnswer::Nao, {},
         QStringLiteral("99888777000100")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        prompt_->clear();
        // A new form for each case, so no document or state carries over from the previous one.
        TfrmDetalheFornecedor frm(nullptr, 0);
        prompt_->answer(c.resposta);
        digita(frm.edCNPJ, c.cnpj);
        EXPECT_EQ(prompt_->texts(), c.perguntas);
        // Record and widget are both checked, because emptying just one would leave the screen and
        // the data to be saved in disagreement. QString() equals any empty text, so a null value
        // in the record passes too.
        EXPECT_EQ(frm.qrCadastro.valor(QStringLiteral("cnpj")).toString(), c.fica);
        EXPECT_EQ(frm.edCNPJ->text(), c.fica);
        EXPECT_TRUE(frm.qrCadastro.emEdicao());
    }

    prompt_->clear();
    // A stored supplier opens for browsing, so btEditar has to be clicked before typing. The
    // duplicate search must leave out the record being edited, or supplier 5 would be reported as
    // a duplicate of itself.
    TfrmDetalheFornecedor proprio(nullptr, 5);
    proprio.btEditar->click();
    digita(proprio.edCNPJ, kCnpj);
    EXPECT_TRUE(prompt_->calls().isEmpty()) << "the supplier's own CNPJ retyped";
}

TEST_F(FrmFornecedor, APostalCodeFillsOnlyEmptyFieldsAndACityOverwrites)
{
    // The cities are inserted by column position, so this depends on the table's column order. The
    // postal code points to city 1 through cid_001, which is how NITERÓI and RJ are reached below.
    execSql(QStringLiteral("insert into cidades values (1, 'NITERÓI', '3303302', 19), (2, 'SANTOS', null, 26);"
                           "insert into ceps (cep_002, cep_003, cep_004, cid_001) values "
                           "  ('24020-000', 'CENTRO', 'RUA DA CONCEIÇÃO', 1);"));
    TfrmDetalheFornecedor frm(nullptr, 0);
    digita(frm.edEndereco, QStringLiteral("RUA JÁ DIGITADA"));
    // The address is put in the record as well as in the widget, so it counts as filled whichever
    // of the two the lookup consults.
    frm.qrCadastro.setValor(QStringLiteral("endereco_logradouro"), QStringLiteral("RUA JÁ DIGITADA"));
    digita(frm.edCEP, QStringLiteral("99999-999"));
    EXPECT_EQ(frm.edBairro->text(), QString()) << "an unknown postal code changes nothing";
    EXPECT_EQ(frm.edNomeCidade->text(), QString());

    // Typed without the hyphen although the table holds 24020-000, so the lookup has to match both
    // forms. The address typed earlier stays, and only the empty fields are filled.
    digita(frm.edCEP, QStringLiteral("24020000"));
    EXPECT_EQ(frm.edEndereco->text(), QStringLiteral("RUA JÁ DIGITADA"));
    EXPECT_EQ(frm.edBairro->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(frm.edCidade->text(), QStringLiteral("1"));
    EXPECT_EQ(frm.edNomeCidade->text(), QStringLiteral("NITERÓI"));
    EXPECT_EQ(frm.edUF->text(), QStringLiteral("RJ"));

    // Unlike the postal code, a city code replaces a name and state that are already filled:
    // NITERÓI and RJ become SANTOS and SP.
    digita(frm.edCidade, QStringLiteral("2"));
    EXPECT_EQ(frm.edNomeCidade->text(), QStringLiteral("SANTOS"));
    EXPECT_EQ(frm.edUF->text(), QStringLiteral("SP"));
    EXPECT_TRUE(prompt_->calls().isEmpty());
    // An unknown code is reported and its field emptied, but the name of the last city found stays
    // on screen.
    digita(frm.edCidade, QStringLiteral("77"));
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Cidade não encontrada(o)!")});
    EXPECT_EQ(frm.edCidade->text(), QString());
    EXPECT_EQ(frm.edNomeCidade->text(), QStringLiteral("SANTOS"));
}

// The pickers beside the postal code and the city: the chosen value goes into its field and
// runs its lookup; a record that is only being browsed takes nothing.
TEST_F(FrmFornecedor, ThePostalCodeAndCityPickersFillTheAddress)
{
    execSql(QStringLiteral("insert into cidades values (1, 'NITERÓI', '3303302', 19), (2, 'SANTOS', null, 26);"
                           "insert into ceps (cep_002, cep_003, cep_004, cid_001) values "
                           "  ('24020-000', 'CENTRO', 'RUA DA CONCEIÇÃO', 1);"));
    TfrmDetalheFornecedor frm(nullptr, 0);
    QStringList titulos;
    // Scripted before the click, because the handler runs while the picker is open and click()
    // returns only after it closes.
    modal_.answerAs<TfrmBuscaRegistro>([&](TfrmBuscaRegistro& busca) {
        // Hidden columns are skipped, so the list holds just the headings a user would see.
        for (int c = 0; c < busca.dsConsulta->columnCount(); ++c)
            if (!busca.cxGrid1->isColumnHidden(c))
                titulos << busca.dsConsulta->headerData(c, Qt::Horizontal).toString();
        // Confirms without choosing a row; the table has a single postal code, so that is the one
        // taken.
        busca.Confirma();
    });
    frm.btBuscaCep->click();
    EXPECT_EQ(titulos, (QStringList{"CEP", "Endereço", "Bairro", "Cidade", "Estado", "Pais"}));
    EXPECT_EQ(frm.edCEP->text(), QStringLiteral("24020-000"));
    EXPECT_EQ(frm.edEndereco->text(), QStringLiteral("RUA DA CONCEIÇÃO"));
    EXPECT_EQ(frm.edBairro->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(frm.edCidade->text(), QStringLiteral("1"));
    EXPECT_EQ(frm.edUF->text(), QStringLiteral("RJ"));

    // The handler appends to this list, so the postal code headings must go first.
    titulos.clear();
    modal_.answerAs<TfrmBuscaRegistro>([&](TfrmBuscaRegistro& busca) {
        for (int c = 0; c < busca.dsConsulta->columnCount(); ++c)
            if (!busca.cxGrid1->isColumnHidden(c))
                titulos << busca.dsConsulta->headerData(c, Qt::Horizontal).toString();
        // Finds SANTOS by its text instead of assuming a row order. If it were not found, the
        // selection would stay as it was and the city checks below would tell.
        for (int r = 0; r < busca.dsConsulta->rowCount(); ++r)
            if (busca.dsConsulta->data(busca.dsConsulta->index(r, 1)).toString() == QLatin1String("SANTOS"))
                busca.cxGrid1->setCurrentIndex(busca.dsConsulta->index(r, 1));
        busca.Confirma();
    });
    frm.btBuscaCidade->click();
    EXPECT_EQ(titulos, (QStringList{"Cidade", "Estado", "Pais"}));
    EXPECT_EQ(frm.edCidade->text(), QStringLiteral("2"));
    EXPECT_EQ(frm.edNomeCidade->text(), QStringLiteral("SANTOS"));
    EXPECT_EQ(frm.edUF->text(), QStringLiteral("SP"));

    // saved and browsed: the pickers do not open
    frm.edFornecedor->setText(QStringLiteral("PEÇAS"));
    frm.edRazaoSocial->setText(QStringLiteral("PEÇAS LTDA"));
    digita(frm.edCNPJ, kCnpj);
    frm.btSalvar->click();
    // Must stop here on failure: a refused save leaves the record in edit, and the click below
    // would then test the wrong state.
    ASSERT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando) << prompt_->texts().join('|').toStdString();
    frm.btBuscaCidade->click();  // an unscripted dialog would fail the test
    EXPECT_EQ(frm.edCidade->text(), QStringLiteral("2"));
}

TEST_F(FrmFornecedor, AnImportShapedRowInsertsAndOpens)
{
    // Gives no key, person type or registration date, so the database has to supply all three.
    execSql(QStringLiteral("insert into fornecedor (id_empresa, nome_fantasia, razao_social, cnpj, id_situacao) "
                           "values (1, 'IMPORTADO', 'IMPORTADO SA', '11222333000181', 4)"));
    // Read back rather than assumed, since the sequence's position is not set here. The query has
    // no filter and relies on this being the only supplier.
    const int id = inteiro(QStringLiteral("select id_fornecedor from fornecedor"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', tipo_pessoa, cpf is null, data_cadastro is not null) "
                                   "from fornecedor")),
              QStringLiteral("J|t|t"));
    TfrmDetalheFornecedor frm(nullptr, id);
    EXPECT_EQ(frm.edRazaoSocial->text(), QStringLiteral("IMPORTADO SA"));
    EXPECT_EQ(frm.cbTipoPessoa->currentText(), QStringLiteral("Jurídica"));
}

TEST_F(FrmFornecedor, ThePickerRegistersASupplierAndComesBackAsItWas)
{
    execSql(QStringLiteral("insert into fornecedor (id_empresa, nome_fantasia) values (1, 'ATACADO')"));
    TfrmBuscafornecedores busca(nullptr, QStringLiteral("select id_fornecedor, nome_fantasia from fornecedor"), {0, 1},
                                {QStringLiteral("Código"), QStringLiteral("Fornecedor")}, 0, 1,
                                QStringLiteral(" id_empresa=1"));
    EXPECT_EQ(busca.windowTitle(), QStringLiteral("Pesquisa fornecedor"));
    ASSERT_EQ(busca.dsConsulta->rowCount(), 1);
    bool vazio = false;
    // The cast is to a reference, so it throws if the button opens any window other than the
    // supplier register. The state is noted before any field is filled, to show that the register
    // opened on a new record.
    modal_.answer([&](QDialog& d) {
        auto& cadastro = dynamic_cast<TfrmDetalheFornecedor&>(d);
        vazio = cadastro.qrCadastro.estado() == RegistroCadastro::Estado::Inserindo;
        cadastro.edFornecedor->setText(QStringLiteral("NOVO"));
        cadastro.edRazaoSocial->setText(QStringLiteral("NOVO LTDA"));
        digita(cadastro.edCNPJ, kCnpj);
        cadastro.btSalvar->click();
        return int(QDialog::Accepted);
    });
    busca.btCadastraFornecedor->click();
    EXPECT_TRUE(vazio);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from fornecedor")), 2);
    EXPECT_EQ(busca.dsConsulta->rowCount(), 1) << "not read again";
    busca.Pesquisar();
    // The new row passes the picker's company filter, so it was saved under company 1.
    EXPECT_EQ(busca.dsConsulta->rowCount(), 2);
}

TEST_F(FrmFornecedor, TheSupplierScreensAreRegistered)
{
    ScreenRegistry& registro = ScreenRegistry::instance();
    registrarTelas(registro);
    QStringList abertas;
    // One scripted answer for each open() below. Each notes which window appeared and closes it,
    // and the class names come with their namespace because className() gives the qualified name.
    for (int i = 0; i < 2; ++i)
        modal_.answer([&](QDialog& d) {
            abertas << d.metaObject()->className();
            return int(QDialog::Rejected);
        });
    registro.open(QStringLiteral("TfrmConsFornecedor"), nullptr);
    registro.open(QStringLiteral("TfrmDetalheFornecedor"), nullptr);
    EXPECT_EQ(abertas, (QStringList{"qvx::cadastros::TfrmConsFornecedor", "qvx::cadastros::TfrmDetalheFornecedor"}));
}

// Starts from the product fixture instead of Formulario, so it has to bring its own scripted
// dialogs.
class IncluirFornecedor : public test::CadastrosProduto {
protected:
    test::ModalScope modal_;
};

TEST_F(IncluirFornecedor, TheSupplierSavedFromTheProductBecomesTheProducts)
{
    registrarTelas(ScreenRegistry::instance());
    std::unique_ptr<TfrmDetalheProduto> produto(TfrmDetalheProduto::Create(nullptr, 0, 0));
    ASSERT_TRUE(produto);
    modal_.answer([](QDialog& d) {
        auto& cadastro = dynamic_cast<TfrmDetalheFornecedor&>(d);
        cadastro.edFornecedor->setText(QStringLiteral("NOVO"));
        cadastro.edRazaoSocial->setText(QStringLiteral("NOVO LTDA"));
        // Set without editingFinished, unlike digita, so the save has to accept the number without
        // the field having been left.
        cadastro.edCNPJ->setText(kCnpj);
        cadastro.btSalvar->click();
        return int(QDialog::Accepted);
    });
    produto->btIncluirFornecedor->click();
    const int novo = inteiro(QStringLiteral("select id_fornecedor from fornecedor"));
    EXPECT_GT(novo, 0);
    // Checks the product's record, not just the screen, for the key the database gave the new
    // supplier.
    EXPECT_EQ(produto->cadastro().registro().inteiro(QStringLiteral("id_fornecedor")), novo);

    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    produto->btIncluirFornecedor->click();
    EXPECT_EQ(produto->cadastro().registro().inteiro(QStringLiteral("id_fornecedor")), novo)
        << "a window closed without a saved supplier changes nothing";
}

// The register opened from a window low on the screen (Qt centres a dialog over its owner)
// is kept inside the screen: its frame ends above the screen's bottom, and within a 1024x768
// terminal's screen too.
TEST_F(FrmFornecedor, TheRegisterWindowStaysInsideTheScreenWhereverItsOwnerIs)
{
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget dono;
    // Puts the owner in the lower half. On a screen 800 high its centre is at 600, so a dialog 700
    // high centred there would reach from 250 to 950, past the bottom.
    dono.setGeometry(tela.left(), tela.top() + tela.height() / 2, tela.width(), tela.height() / 2);
    dono.show();
    TfrmDetalheFornecedor frm(&dono, 0);
    frm.show();
    QApplication::processEvents();
    EXPECT_TRUE(tela.contains(frm.frameGeometry())) << frm.frameGeometry().y() << "+" << frm.frameGeometry().height();
    const QRect terminal(0, 0, 1024, 768);
    // Repeats the check with a fixed area, independent of the real screen. Starting at 40, any
    // frame taller than 728 would pass 768 until MantemNaArea moves it back.
    frm.move(0, 40);
    MantemNaArea(frm, terminal);
    EXPECT_TRUE(terminal.contains(frm.frameGeometry())) << frm.frameGeometry().y() << "+" << frm.frameGeometry().height();
}

}  // namespace
}  // namespace qvx::cadastros
