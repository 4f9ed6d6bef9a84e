// The base forms offscreen against the test database, on a small register of groups with
// items that refer to them: the single-table list's searches (a quote bound, a number
// column given text, a date column, contains), the picker's prefix and contains searches
// with the remembered choice, and the register window's states, required fields and
// delete-or-inactivate.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/frm_modelo_cadastro_simples.h"
#include "shell/forms/frm_modelo_consulta_tabela_unica.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/widgets/teclado_touch.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

// Drives the list, picker and register windows through their own widgets and judges them by the
// grid's rows, the statement last built, the prompts recorded and the stored rows. The fixture
// creates two linked tables once and refills them before each test, with company 1 as the current
// one, so no test depends on another. Lists and pickers come from small factory functions over one
// shared select, while register windows are subclasses that bind their edits to a record and then
// start it. Answers to prompts must be queued before the click that asks for them, because the
// click runs the whole dialogue before it returns.
const QString kSelectGrupos = QStringLiteral(
    "select grp_001, grp_002, grp_003, grp_004, cast(fn_situacoes(sit_001) as varchar(100)) as situacao, emp_001 "
    "from tst_grupo");
// Positions in the select above, paired in order with the captions below. Position 5, emp_001, is
// left out: it is selected but must stay hidden in the grid.
const QList<int> kVisiveis{0, 1, 2, 3, 4};
const QStringList kDescricoes{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"),
                              QStringLiteral("Data"), QStringLiteral("Situação")};

class BaseForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the suite and tolerates tables left by an earlier run. Because of "if not
        // exists", changing a column here does not alter a table that is already there. The key
        // joins group and company, so two companies can use the same group number, and the item's
        // foreign key is what makes the database refuse to delete a group in use.
        test::execSql(QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (1, 'UM'), (2, 'DOIS') on conflict do nothing;"
            "create table if not exists tst_grupo ("
            "  grp_001 integer not null, emp_001 integer not null references empresas (emp_001),"
            "  grp_002 varchar(60) not null, grp_003 numeric(15, 2), grp_004 date,"
            "  sit_001 integer not null default 4, primary key (grp_001, emp_001));"
            "create table if not exists tst_item ("
            "  itm_001 integer primary key, grp_001 integer not null, emp_001 integer not null,"
            "  foreign key (grp_001, emp_001) references tst_grupo (grp_001, emp_001));"));
    }

    void SetUp() override
    {
        // Items go first, since their foreign key would block deleting the groups. The rows are
        // chosen to tell searches apart: "ab" starts ABC and abacaxi but sits inside CABANA,
        // O'REILLY carries a quote and null value and date, two rows share one date, and ABC DA
        // OUTRA appears only if the company condition is lost. Item 1 refers to group 1, so only
        // that group cannot be deleted.
        test::execSql(QStringLiteral(
            "delete from tst_item; delete from tst_grupo;"
            "insert into tst_grupo (grp_001, emp_001, grp_002, grp_003, grp_004) values"
            " (1, 1, 'ABC', 10.5, '2024-01-15'), (2, 1, 'CABANA', 2, '2024-02-01'),"
            " (3, 1, 'O''REILLY', null, null), (4, 1, 'abacaxi', 7, '2024-01-15'),"
            " (5, 2, 'ABC DA OUTRA', 1, null);"
            "insert into tst_item values (1, 1, 1);"));
        // The project record is global, so it is reset whole before the company is set; otherwise
        // a value left by an earlier test could leak into this one.
        RecProj = Projeto{};
        RecProj.iEmp = 1;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
};

// The texts of one column of the grid, in the grid's order.
QStringList coluna(const QAbstractItemModel& modelo, int c)
{
    QStringList out;
    for (int r = 0; r < modelo.rowCount(); ++r)
        out << modelo.data(modelo.index(r, c)).toString();
    return out;
}

// Sorted so that a test does not depend on the row order of a select without "order by". The sort
// is case-sensitive, so expected lists put capitals first: ABC, CABANA, abacaxi.
QStringList descricoesOrdenadas(const QAbstractItemModel& modelo)
{
    QStringList d = coluna(modelo, 1);
    d.sort();
    return d;
}

// The search drop-down at the entry of `caption`.
void escolheCampo(QComboBox* cb, const QString& caption)
{
    // findText gives -1 for a caption that is not offered. The assertion then leaves only this
    // helper, not the calling test, which goes on with the field unchanged but is already marked
    // as failed.
    const int i = cb->findText(caption);
    ASSERT_GE(i, 0) << caption.toStdString();
    cb->setCurrentIndex(i);
}

// Shown and active, so the focus can be followed.
void mostraAtiva(QWidget& janela)
{
    // Without an active window QApplication::focusWidget() gives null, so every test that checks
    // the focus or depends on it must come through here first.
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// Offers Código, Descrição and Data for searching (columns 0, 1 and 3) and starts on column 1. The
// condition is passed without "where", which the window adds itself.
std::unique_ptr<TfrmModeloConsultaTabelaUnica> lista(const QString& filtro = QStringLiteral(" emp_001=1"))
{
    return std::make_unique<TfrmModeloConsultaTabelaUnica>(nullptr, kSelectGrupos, kVisiveis, QList<int>{0, 1, 3},
                                                            kDescricoes, 1, filtro, 0, 0);
}

TEST_F(BaseForms, ListShowsTheVisibleColumnsWithCaptionsAndTheFilterColumns)
{
    auto frm = lista();
    EXPECT_EQ(frm->dsConsulta->rowCount(), 4);
    EXPECT_TRUE(frm->cxGrid1->isColumnHidden(5)) << "emp_001 is not a visible column";
    EXPECT_EQ(frm->dsConsulta->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    QStringList filtros;
    for (int i = 0; i < frm->cbCampoFiltro->count(); ++i)
        filtros << frm->cbCampoFiltro->itemText(i);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas of the list would otherwise split the macro's arguments.
    EXPECT_EQ(filtros, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Data")}));
    EXPECT_EQ(frm->cbCampoFiltro->currentText(), QStringLiteral("Descrição"));
    const QStringList valores = coluna(*frm->dsConsulta, 2);
    EXPECT_TRUE(valores.contains(QStringLiteral("10,50"))) << "floating-point columns show #,##0.00";
    // The two spaces after "where" are right: one comes from the window and one from the leading
    // space of the condition passed in.
    EXPECT_TRUE(frm->sqlAtual().endsWith(QStringLiteral("\nwhere  emp_001=1\n limit 10000 ")));
}

TEST_F(BaseForms, ListWithoutFixedConditionShowsEveryRow)
{
    auto frm = lista(QString());
    // Four groups of company 1 plus the one of company 2. An empty condition becomes "where true",
    // which keeps the statement valid.
    EXPECT_EQ(frm->dsConsulta->rowCount(), 5);
    EXPECT_TRUE(frm->sqlAtual().contains(QStringLiteral("\nwhere true\n")));
}

// pg_cursors lists only the cursors of the session that asks, so the count means something only
// while this query and the grid share a connection. The start value of -1 is one that count(*)
// cannot give, so it cannot pass for "none open".
int cursoresAbertos()
{
    int n = -1;
    BuscaCampo(n, QStringLiteral("select count(*) from pg_cursors where is_holdable"));
    return n;
}

TEST_F(BaseForms, ListReadsFiftyRowsAtATimeUpToTenThousand)
{
    {
        // The series has 12000 numbers, more than the limit of 10000, so the test can tell a list
        // stopped by the limit from one that ran out of rows. An empty condition and a single
        // column keep the statement minimal.
        TfrmModeloConsultaTabelaUnica frm(nullptr, QStringLiteral("select g from generate_series(1, 12000) g"),
                                          {0}, {0}, {QStringLiteral("Número")}, 0, QString());
        GradeModel& linhas = *frm.dsConsulta;
        EXPECT_EQ(linhas.rowCount(), 50);
        ASSERT_TRUE(linhas.canFetchMore());
        linhas.fetchMore();
        EXPECT_EQ(linhas.rowCount(), 100);
        // Row 99 is the last of the second page. Its value of 100 shows that the second fetch
        // continued where the first stopped, with no row repeated or skipped.
        EXPECT_EQ(linhas.valor(99, 0), QVariant(100));
        EXPECT_EQ(cursoresAbertos(), 1);
        // Each fetch adds a page, so the loop ends only when the model itself reports that nothing
        // is left, here at the limit and not at 12000.
        while (linhas.canFetchMore())
            linhas.fetchMore();
        EXPECT_EQ(linhas.rowCount(), 10000);
        EXPECT_EQ(cursoresAbertos(), 0) << "a cursor read to its end is closed";

        frm.edBusca->setText(QStringLiteral("77"));
        frm.btPesquisar->click();
        // A number column is compared for equality: a search for "contains" would also bring 177,
        // 770 and many others.
        EXPECT_EQ(linhas.rowCount(), 1);
    }
    // Counted after the block has destroyed the window, so a cursor that outlived it would show up
    // here.
    EXPECT_EQ(cursoresAbertos(), 0);
}

TEST_F(BaseForms, QuoteInTheSearchTextIsBoundAndFound)
{
    auto frm = lista();
    frm->edBusca->setText(QStringLiteral("o'rei"));
    frm->btPesquisar->click();
    EXPECT_EQ(coluna(*frm->dsConsulta, 1), QStringList{QStringLiteral("O'REILLY")});
    // Neither the select nor the fixed condition has a quote, so one found here could only come
    // from the search text being pasted into the statement instead of bound.
    EXPECT_FALSE(frm->sqlAtual().contains(QLatin1Char('\''))) << frm->sqlAtual().toStdString();
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

TEST_F(BaseForms, ListSearchFindsTheTermAnywhere)
{
    auto frm = lista();
    frm->edBusca->setText(QStringLiteral("ab"));
    frm->btPesquisar->click();
    // All three hold "ab" in some position and in either case: at the start of ABC and abacaxi,
    // and after the C in CABANA.
    EXPECT_EQ(descricoesOrdenadas(*frm->dsConsulta),
              (QStringList{QStringLiteral("ABC"), QStringLiteral("CABANA"), QStringLiteral("abacaxi")}));
}

TEST_F(BaseForms, NumberColumnSearchedWithTextKeepsTheRows)
{
    auto frm = lista();
    mostraAtiva(*frm);
    EXPECT_EQ(QApplication::focusWidget(), frm->edBusca) << "on showing, the focus is in the search edit";
    frm->edBusca->setText(QStringLiteral("ab"));
    frm->btPesquisar->click();
    // Taken after a successful search that left three rows, so the refused search below can be
    // compared with a statement and a row count that differ from those of the opening list.
    const QString antes = frm->sqlAtual();
    escolheCampo(frm->cbCampoFiltro, QStringLiteral("Código"));
    // The focus is moved away from the edit on purpose; if it stayed there, the later check that
    // the refusal brings it back would prove nothing.
    frm->btPesquisar->setFocus();
    frm->edBusca->setText(QStringLiteral("dois"));

    frm->btPesquisar->click();

    EXPECT_EQ(frm->sqlAtual(), antes);
    EXPECT_EQ(frm->dsConsulta->rowCount(), 3);
    EXPECT_EQ(QApplication::focusWidget(), frm->edBusca);
    // Text in a number column is refused in silence, with only the focus going back to the edit. A
    // date column behaves differently and shows a message.
    EXPECT_TRUE(prompt_->calls().isEmpty());

    frm->edBusca->setText(QStringLiteral("2"));
    frm->btPesquisar->click();
    // The same field now gets a number, and code 2 is CABANA, so the refusal has not left the
    // search blocked.
    EXPECT_EQ(coluna(*frm->dsConsulta, 1), QStringList{QStringLiteral("CABANA")});
    EXPECT_EQ(QApplication::focusWidget(), frm->cxGrid1) << "rows came back: the focus goes to the grid";
}

TEST_F(BaseForms, DateColumnTakesABrazilianDateAndRefusesOtherText)
{
    auto frm = lista();
    escolheCampo(frm->cbCampoFiltro, QStringLiteral("Data"));
    frm->edBusca->setText(QStringLiteral("15/01/2024"));
    frm->btPesquisar->click();
    // Day comes before month: 15/01/2024 matches the two rows stored as 2024-01-15 and leaves out
    // CABANA, dated 2024-02-01, and O'REILLY, whose date is null.
    EXPECT_EQ(descricoesOrdenadas(*frm->dsConsulta), (QStringList{QStringLiteral("ABC"), QStringLiteral("abacaxi")}));

    frm->edBusca->setText(QStringLiteral("ontem"));
    frm->btPesquisar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O termo de busca não é válido para o campo \"Data\".")});
    EXPECT_EQ(frm->dsConsulta->rowCount(), 2) << "the rows stay";
}

TEST_F(BaseForms, EnterInTheSearchEditSearches)
{
    auto frm = lista();
    mostraAtiva(*frm);
    frm->edBusca->setText(QStringLiteral("cab"));
    // The key goes straight to the edit, with no click on the search button, so the search can
    // only come from the handling of Enter.
    QTest::keyClick(frm->edBusca, Qt::Key_Return);
    EXPECT_EQ(coluna(*frm->dsConsulta, 1), QStringList{QStringLiteral("CABANA")});
}

// A list screen that counts its "Abrir".
class FrmListaGrupos : public TfrmModeloConsultaTabelaUnica {
public:
    FrmListaGrupos()
        : TfrmModeloConsultaTabelaUnica(nullptr, kSelectGrupos, kVisiveis, {0, 1}, kDescricoes, 1,
                                        QStringLiteral(" emp_001=1"))
    {
    }
    int abertos = 0;

protected:
    // Only counts, so a test can tell whether Enter opened a row without needing a real register
    // window.
    void btAbrirRegistroClick() override { ++abertos; }
};

TEST_F(BaseForms, EnterOpensTheRowInTheGridAndMovesOnElsewhere)
{
    FrmListaGrupos frm;
    mostraAtiva(frm);
    frm.cbCampoFiltro->setFocus();
    QTest::keyClick(frm.cbCampoFiltro, Qt::Key_Return);
    // Outside the grid and the search edit, Enter acts like Tab and moves to the next control, and
    // the counter must stay at zero.
    EXPECT_EQ(QApplication::focusWidget(), frm.btPesquisar);
    EXPECT_EQ(frm.abertos, 0);

    frm.cxGrid1->setFocus();
    QTest::keyClick(frm.cxGrid1, Qt::Key_Return);
    EXPECT_EQ(frm.abertos, 1);

    // Empties the grid with a text no group holds. The focus is set on the grid again afterwards,
    // because Enter opens only from there.
    frm.edBusca->setText(QStringLiteral("nenhum"));
    QTest::keyClick(frm.edBusca, Qt::Key_Return);
    ASSERT_EQ(frm.dsConsulta->rowCount(), 0);
    frm.cxGrid1->setFocus();
    QTest::keyClick(frm.cxGrid1, Qt::Key_Return);
    EXPECT_EQ(frm.abertos, 1) << "no rows: nothing to open";
}

// The 0 after the captions is the column whose value the picker returns, grp_001, and the 1 is the
// field it starts searching by. The last argument is the sort column, which appears in the
// statement as "order by grp_002".
std::unique_ptr<TfrmBuscaRegistro> picker(bool touch = false)
{
    return std::make_unique<TfrmBuscaRegistro>(nullptr, kSelectGrupos, kVisiveis, kDescricoes, 0, 1,
                                               QStringLiteral(" emp_001=1"), 0, 0, touch, QStringLiteral("grp_002"));
}

TEST_F(BaseForms, PickerSearchesByPrefixOrAnywhereAndRemembersTheChoiceOnConfirm)
{
    const QString config = settings::caminhoConfiguracaoTerminal();
    {
        auto frm = picker();
        EXPECT_FALSE(frm->ckTermoParcialBusca->isChecked());
        frm->edBusca->setText(QStringLiteral("ab"));
        frm->btPesquisar->click();
        // With the box unchecked the term must start the description, so CABANA is missing here
        // and joins the result once the box is checked.
        EXPECT_EQ(descricoesOrdenadas(*frm->dsConsulta), (QStringList{QStringLiteral("ABC"), QStringLiteral("abacaxi")}));

        frm->ckTermoParcialBusca->setChecked(true);
        frm->btPesquisar->click();
        EXPECT_EQ(descricoesOrdenadas(*frm->dsConsulta),
                  (QStringList{QStringLiteral("ABC"), QStringLiteral("CABANA"), QStringLiteral("abacaxi")}));
        EXPECT_TRUE(frm->sqlAtual().contains(QStringLiteral("\norder by grp_002\n")));
        frm->btCancelar->click();
        EXPECT_EQ(frm->Tag(), 0);
    }
    // The third argument is the value given when the key is absent, so false here means that
    // nothing stored a true choice. The same default makes the later true meaningful, as it can
    // only come from the file.
    EXPECT_FALSE(LerBooleanConfig(kChaveTermoParcialBusca, config, false)) << "remembered only on confirm";
    {
        auto frm = picker();
        frm->ckTermoParcialBusca->setChecked(true);
        frm->edBusca->setText(QStringLiteral("cab"));
        frm->btPesquisar->click();
        frm->btConfirma->click();
        EXPECT_EQ(frm->Tag(), 1);
        // The only row found is CABANA, whose code is 2. The value returned is the code from
        // column 0, not the description that was searched.
        EXPECT_EQ(frm->valor_retorno, QVariant(2));
    }
    EXPECT_TRUE(LerBooleanConfig(kChaveTermoParcialBusca, config, false));
    EXPECT_TRUE(picker()->ckTermoParcialBusca->isChecked()) << "the next picker starts with the choice";
}

TEST_F(BaseForms, PickerCannotConfirmAnEmptyResult)
{
    auto frm = picker();
    EXPECT_TRUE(frm->btConfirma->isEnabled());
    frm->edBusca->setText(QStringLiteral("nada disso"));
    frm->btPesquisar->click();
    EXPECT_FALSE(frm->btConfirma->isEnabled());
    // Called directly because a click on a disabled button does nothing. The method must also
    // refuse by itself, leaving the tag at 0 and the return value invalid.
    frm->Confirma();
    EXPECT_EQ(frm->Tag(), 0);
    EXPECT_FALSE(frm->valor_retorno.isValid());
}

TEST_F(BaseForms, PickerNumberSearchAndTouchKeyboard)
{
    auto frm = picker(true);
    // isHidden is used because this window is never shown: isVisible would be false for the
    // keyboard whether or not it was turned on.
    EXPECT_FALSE(frm->grTecladoTouch->isHidden());
    escolheCampo(frm->cbCampoFiltro, QStringLiteral("Valor"));
    frm->kbTeclado->tecla(QStringLiteral("7"));
    EXPECT_EQ(frm->edBusca->text(), QStringLiteral("7"));
    frm->btPesquisar->click();
    EXPECT_EQ(coluna(*frm->dsConsulta, 1), QStringList{QStringLiteral("abacaxi")});
    for (int c : kVisiveis)
        EXPECT_GE(frm->cxGrid1->columnWidth(c), 65);
}

// A register window of the groups.
class FrmGrupo : public TfrmModeloCadastroSimples {
public:
    // An id of 0 starts a new record and any other opens the one with that code. Table, select,
    // edits and required field are set before iniciaCadastro, which works on them. Calling it from
    // this constructor also matters: in the base constructor a virtual call could not yet reach
    // the novoRegistro below.
    explicit FrmGrupo(int id) : TfrmModeloCadastroSimples(nullptr, QStringLiteral("grp_001"), QStringLiteral("sit_001"), id,
                                                          true, true, true)
    {
        qrCadastro.setTabela(QStringLiteral("tst_grupo"), {QStringLiteral("grp_001"), QStringLiteral("emp_001")});
        // The company is part of the condition because a code is unique only within one company.
        // The situacao text exists only in this select and is no column of the table.
        qrCadastro.setSql(QStringLiteral("select g.*, cast(fn_situacoes(g.sit_001) as varchar(100)) as situacao "
                                         "from tst_grupo g where grp_001 = :grp_001 and emp_001 = :id_empresa"));
        edCodigo = new QLineEdit(this);
        edDescricao = new QLineEdit(this);
        edValor = new QLineEdit(this);
        vincula(edCodigo, QStringLiteral("grp_001"), QStringLiteral("Código"));
        vincula(edDescricao, QStringLiteral("grp_002"), QStringLiteral("Descrição"));
        vincula(edValor, QStringLiteral("grp_003"), QStringLiteral("Valor"));
        campoObrigatorio(QStringLiteral("grp_002"));
        iniciaCadastro();
    }

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edValor;

protected:
    void novoRegistro() override
    {
        // The next code is counted within the company: company 1 ends at 4, so it gets 5, although
        // company 2 already has a group 5. The two do not clash because the key includes emp_001,
        // which must therefore be filled in as well.
        qrCadastro.setValor(QStringLiteral("grp_001"),
                            NovoId(QStringLiteral("tst_grupo"), QStringLiteral("grp_001"), RecProj.iEmp, QStringLiteral("emp_001")));
        qrCadastro.setValor(QStringLiteral("emp_001"), RecProj.iEmp);
    }
};

// The group without a state column: a refused delete cannot offer to inactivate it.
class FrmGrupoSemSituacao : public TfrmModeloCadastroSimples {
public:
    explicit FrmGrupoSemSituacao(int id)
        : TfrmModeloCadastroSimples(nullptr, QStringLiteral("grp_001"), QString(), id, true, true, true)
    {
        qrCadastro.setTabela(QStringLiteral("tst_grupo"), {QStringLiteral("grp_001"), QStringLiteral("emp_001")});
        qrCadastro.setSql(QStringLiteral("select g.* from tst_grupo g where grp_001 = :grp_001 and emp_001 = :id_empresa"));
        edDescricao = new QLineEdit(this);
        vincula(edDescricao, QStringLiteral("grp_002"), QStringLiteral("Descrição"));
        iniciaCadastro();
    }
    QLineEdit* edDescricao;
};

// The enabled state of the five buttons as one value, so a test states the whole expected set at
// once and cannot overlook a button.
struct Botoes {
    bool novo, editar, excluir, salvar, cancelar;
    bool operator==(const Botoes&) const = default;
};
// Lets a failed comparison print the buttons as digits in the order of the fields: 00011 means
// that only salvar and cancelar are enabled.
std::ostream& operator<<(std::ostream& os, const Botoes& b)
{
    return os << b.novo << b.editar << b.excluir << b.salvar << b.cancelar;
}
Botoes botoes(const TfrmModeloCadastroSimples& f)
{
    return {f.btNovo->isEnabled(), f.btEditar->isEnabled(), f.btExcluir->isEnabled(), f.btSalvar->isEnabled(),
            f.btCancelar->isEnabled()};
}

// Reads the state from the table and not from the window. In these tests 4 is the column's
// default, shown as ATIVO, and 3 is INATIVO; 0 is not used by either.
int situacao(int grupo)
{
    int sit = 0;
    BuscaCampo(sit, QStringLiteral("select sit_001 from tst_grupo where grp_001 = %1 and emp_001 = 1").arg(grupo));
    return sit;
}

TEST_F(BaseForms, NewRecordStartsInInsertAndStaysOnScreenWithItsKeyAfterSaving)
{
    FrmGrupo frm(0);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Inserindo);
    EXPECT_EQ(botoes(frm), (Botoes{false, false, false, true, true}));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("5")) << "the company's largest key plus one";

    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O campo obrigatório Descrição não foi preenchido!")});
    EXPECT_EQ(prompt_->calls().front().icon, PromptIcon::Aviso);
    // A refused save must leave the record in insert, so the user can fill in the field and save
    // again, as the next lines do.
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Inserindo);

    frm.edDescricao->setText(QStringLiteral("BEBIDAS"));
    frm.edValor->setText(QStringLiteral("1.234,5"));
    frm.btSalvar->click();

    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    EXPECT_EQ(botoes(frm), (Botoes{true, true, true, false, false}));
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("5"));
    // The text is worked out by the select, so finding it after the save shows that the record was
    // read back from the database.
    EXPECT_EQ(frm.qrCadastro.valor(QStringLiteral("situacao")).toString(), QStringLiteral("ATIVO"));
    double valor = 0;
    BuscaCampo(valor, QStringLiteral("select grp_003 from tst_grupo where grp_001 = 5 and emp_001 = 1"));
    // Typed in the Brazilian form, where the dot groups thousands and the comma marks decimals:
    // "1.234,5" is stored as 1234.5.
    EXPECT_DOUBLE_EQ(valor, 1234.5);
}

TEST_F(BaseForms, EditorsTakeTypingOnlyWhileEditing)
{
    FrmGrupo frm(2);
    EXPECT_EQ(botoes(frm), (Botoes{true, true, true, false, false}));
    EXPECT_TRUE(frm.edDescricao->isReadOnly());
    frm.btEditar->click();
    EXPECT_FALSE(frm.edDescricao->isReadOnly());
    frm.edDescricao->setText(QStringLiteral("CABANA NOVA"));
    frm.btCancelar->click();
    // Cancelling puts back the stored text, not just the read-only state.
    EXPECT_EQ(frm.edDescricao->text(), QStringLiteral("CABANA"));
    frm.btEditar->click();
    frm.edValor->setText(QStringLiteral("dez"));
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("O campo Valor deve conter um número.")});
    EXPECT_TRUE(frm.qrCadastro.emEdicao()) << "nothing typed is lost";
}

TEST_F(BaseForms, SavingAnEditKeepsTheOtherFieldsAsTheyWere)
{
    FrmGrupo frm(1);
    // The edit shows the number without padding, "10,5", while the grid shows the same value as
    // "10,50".
    EXPECT_EQ(frm.edValor->text(), QStringLiteral("10,5"));
    frm.btEditar->click();
    frm.edDescricao->setText(QStringLiteral("ABC NOVO"));
    frm.btSalvar->click();
    // Stops here with the prompt's text if the save was refused, as the reads below would then
    // only show the old values.
    ASSERT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    QString descricao;
    double valor = 0;
    BuscaCampo(descricao, QStringLiteral("select grp_002 from tst_grupo where grp_001 = 1 and emp_001 = 1"));
    BuscaCampo(valor, QStringLiteral("select grp_003 from tst_grupo where grp_001 = 1 and emp_001 = 1"));
    EXPECT_EQ(descricao, QStringLiteral("ABC NOVO"));
    // The value was not touched, yet it is written from an edit holding "10,5"; it must come back
    // as exactly 10.5.
    EXPECT_DOUBLE_EQ(valor, 10.5);
    // Group 5 of company 2 must keep its description, which an update without the right key
    // condition would have overwritten.
    int outraEmpresa = 0;
    BuscaCampo(outraEmpresa, QStringLiteral("select count(*) from tst_grupo where emp_001 = 2 and grp_002 = 'ABC DA OUTRA'"));
    EXPECT_EQ(outraEmpresa, 1);
}

TEST_F(BaseForms, DeleteRefusedByAReferenceOffersInactivationAndSetsState3)
{
    FrmGrupo frm(1);
    // Answers are used in the order queued, so they must follow the order in which the window
    // asks.
    prompt_->answer(PromptAnswer::Sim);  // confirm the delete
    prompt_->answer(PromptAnswer::Sim);  // inactivate instead

    frm.btExcluir->click();

    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[0].text, QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita"));
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(prompt_->calls()[1].text,
              QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no "
                             "sistema. Gostaria de inativar o item?"));
    EXPECT_EQ(prompt_->calls()[1].icon, PromptIcon::Erro);
    // The state is checked in the table as well as on screen, since the window alone could show a
    // change that was never saved.
    EXPECT_EQ(situacao(1), 3);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    EXPECT_EQ(frm.edDescricao->text(), QStringLiteral("ABC")) << "the record stays on screen";
    EXPECT_EQ(frm.qrCadastro.valor(QStringLiteral("situacao")).toString(), QStringLiteral("INATIVO"));
}

// Another table still uses the record and it has no state to inactivate: the refusal is told
// in Portuguese, naming no server text, and the record stays.
TEST_F(BaseForms, ARefusedDeleteWithoutAStateIsToldInPortuguese)
{
    FrmGrupoSemSituacao frm(1);
    prompt_->answer(PromptAnswer::Sim);  // confirm the delete
    frm.btExcluir->click();
    // Two prompts with one queued answer: the confirmation and then a plain message. The subclass
    // passes an empty state column, so there is no second question.
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[1].text,
              QStringLiteral("Erro ao excluir o registro. Nada foi excluído.\r\n"
                             "O registro não pode ser excluído porque ainda é usado em \"outro cadastro\"."));
    EXPECT_EQ(situacao(1), 4);
}

TEST_F(BaseForms, DeleteRefusedAndInactivationDeclinedChangesNothing)
{
    FrmGrupo frm(1);
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Nao);
    frm.btExcluir->click();
    // The foreign key kept the row and the answer "Nao" kept its state, so the column's default of
    // 4 is still there.
    EXPECT_EQ(situacao(1), 4);
}

TEST_F(BaseForms, DeleteOfAnUnreferencedRecordClosesIt)
{
    FrmGrupo frm(2);
    prompt_->answer(PromptAnswer::Sim);
    frm.btExcluir->click();
    int restantes = -1;
    BuscaCampo(restantes, QStringLiteral("select count(*) from tst_grupo where grp_001 = 2"));
    EXPECT_EQ(restantes, 0);
    // Group 2 has no item, so the delete goes through. With no record left only btNovo stays
    // enabled, the same set as when the record asked for is not found.
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Fechado);
    EXPECT_EQ(botoes(frm), (Botoes{true, false, false, false, false}));
}

TEST_F(BaseForms, DeleteNotConfirmedKeepsTheRecord)
{
    FrmGrupo frm(2);
    prompt_->answer(PromptAnswer::Nao);
    frm.btExcluir->click();
    EXPECT_EQ(situacao(2), 4);
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
}

TEST_F(BaseForms, RecordOfAnotherCompanyIsNotOpened)
{
    FrmGrupo frm(5);  // group 5 belongs to company 2
    // The code exists, but the select also asks for the current company, 1, so it finds no row and
    // the window opens empty instead of showing another company's data.
    EXPECT_TRUE(frm.qrCadastro.isEmpty());
    EXPECT_EQ(botoes(frm), (Botoes{true, false, false, false, false}));
}

}  // namespace
}  // namespace qvx
