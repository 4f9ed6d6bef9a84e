// The payment-condition register offscreen: instalments generated in memory, the checks
// that block the save, the condition stored with its instalments, and a write error that
// reaches the user.

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

#include "registers/formularios.h"
#include "registers/pagamento/frm_cons_condicao_pagamento.h"
#include "registers/pagamento/frm_detalhe_condicao_pagamento.h"
#include "shell/forms/grade_consulta.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Reads the first column of the grid's model, so it gives the instalments on screen whether or not
// they have been stored.
QStringList diasNaGrade(const TfrmDetalheCondicaoPagamento& frm)
{
    const QAbstractItemModel& m = *frm.grParcelas->model();
    QStringList dias;
    for (int r = 0; r < m.rowCount(); ++r)
        dias << m.data(m.index(r, 0)).toString();
    return dias;
}

QString parcelasGravadas(int condicao)
{
    // string_agg gives null when there are no rows; coalesce turns that into an empty string, so a
    // condition without instalments compares as plain text. Ordering by instalment number keeps
    // the result independent of the order of insertion.
    return texto(QStringLiteral("select coalesce(string_agg(dias_prazo::text, ',' order by nro_parcela), '') "
                                "from condicaopagamentoparcela where id_condicaopagamento = :c and id_empresa = 1"),
                 {{QStringLiteral("c"), condicao}});
}

// Adds payment conditions to the common form fixture. Its SetUp must run the base one first, since
// the inserts need a prepared database. Company 1 has condition 1 with one instalment at 30 days;
// company 2 has conditions 1 and 2, so a new condition of company 1 must be number 2, not 3.
class FrmCondicaoPagamento : public teste::Formulario {
protected:
    void SetUp() override
    {
        Formulario::SetUp();
        execSql(QStringLiteral(
            "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas, "
            "  periodicidade) values (1, 1, '30 DIAS', 1, 30), (1, 2, 'A VISTA', 1, 0), (2, 2, '2X', 2, 30);"
            "insert into condicaopagamentoparcela values (1, 1, 1, 30);"));
    }

    // Takes the numbers as text because the tests also leave a field empty, which an integer could
    // not express. It fills the fields but generates nothing; the caller still has to click the
    // button.
    static void preenche(TfrmDetalheCondicaoPagamento& frm, const char* numero, const char* periodo, bool entrada)
    {
        frm.edNumeroParcelas->setText(QString::fromLatin1(numero));
        frm.edPeriodicidade->setText(QString::fromLatin1(periodo));
        frm.ckPossuiEntrada->setChecked(entrada);
    }
};

TEST_F(FrmCondicaoPagamento, InstalmentsAreGeneratedAndMustMatchTheConditionToBeSaved)
{
    // Number 0 opens the form on a new record, already in edit state and with its number and
    // defaults filled in.
    TfrmDetalheCondicaoPagamento frm(nullptr, 0);
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));
    EXPECT_EQ(frm.edNumeroParcelas->text(), QStringLiteral("1"));
    EXPECT_EQ(frm.edPeriodicidade->text(), QStringLiteral("30"));
    EXPECT_TRUE(frm.btGerarParcelas->isEnabled());
    EXPECT_EQ(frm.grParcelas->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Dias de prazo"));

    frm.edDescricao->setText(QStringLiteral("ENTRADA + 2"));
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(),
              QStringList{QStringLiteral("Não foram informadas as parcelas da condição de pagamento!")});

    // With a down payment the first instalment falls on day 0, so three instalments 30 days apart
    // give 0, 30 and 60.
    preenche(frm, "3", "30", true);
    frm.btGerarParcelas->click();
    EXPECT_EQ(diasNaGrade(frm), (QStringList{"0", "30", "60"}));

    prompt_->clear();
    // Typing a new count leaves the grid as it was, so the condition says 4 while 3 instalments
    // exist, and the save must notice the difference.
    frm.edNumeroParcelas->setText(QStringLiteral("4"));  // not generated again
    frm.btSalvar->click();
    EXPECT_EQ(prompt_->texts(),
              QStringList{QStringLiteral("A quantidade de parcelas informada é diferente das pasrcelas geradas!")});
    // A refused save leaves the record in edit state, and the count of 1 is the seeded condition
    // alone.
    EXPECT_TRUE(frm.qrCadastro.emEdicao());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from condicaopagamento where id_empresa = 1")), 1);

    prompt_->clear();
    // Generating again replaces the earlier rows: the grid ends with four instalments, not with
    // three plus four.
    frm.btGerarParcelas->click();
    frm.btSalvar->click();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join('\n').toStdString();
    EXPECT_EQ(frm.qrCadastro.estado(), RegistroCadastro::Estado::Navegando);
    EXPECT_EQ(frm.edCodigo->text(), QStringLiteral("2"));
    EXPECT_FALSE(frm.btGerarParcelas->isEnabled());
    EXPECT_EQ(diasNaGrade(frm), (QStringList{"0", "30", "60", "90"}));
    EXPECT_EQ(parcelasGravadas(2), QStringLiteral("0,30,60,90"));
    // concat_ws skips nulls, so a column left null would shorten the string and fail the
    // comparison. Here it reads 4 instalments, 30 days apart, with down payment, starting at 0,
    // situation 4.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', descricao, numero_parcelas, periodicidade, possui_entrada, "
                                   "  periodicidade_inicio, id_situacao) from condicaopagamento "
                                   "where id_condicaopagamento = 2 and id_empresa = 1")),
              QStringLiteral("ENTRADA + 2|4|30|t|0|4"));
}

TEST_F(FrmCondicaoPagamento, GeneratingTableOfCases)
{
    // Without a down payment the days start one period later: 30, 60, 90 instead of 0, 30, 60. A
    // period of 0 is valid and puts both instalments on day 0, and a count of 0 gives an empty
    // grid without a warning.
    struct Case {
        const char* numero;
        const char* periodo;
        bool entrada;
        QStringList dias;
    } cases[] = {
        {"3", "30", true, {"0", "30", "60"}},
        {"3", "30", false, {"30", "60", "90"}},
        {"2", "0", false, {"0", "0"}},
        {"0", "30", false, {}},
    };
    // One form serves all the cases, so each generation also has to remove the rows of the case
    // before it; the last case must empty a grid that held two.
    TfrmDetalheCondicaoPagamento frm(nullptr, 0);
    for (const Case& c : cases) {
        preenche(frm, c.numero, c.periodo, c.entrada);
        frm.btGerarParcelas->click();
        EXPECT_EQ(diasNaGrade(frm), c.dias) << c.numero << "/" << c.periodo << "/" << c.entrada;
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());

    // An empty field is refused, although the value 0 was accepted above for both the count and
    // the period.
    preenche(frm, "", "30", false);
    frm.btGerarParcelas->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Número de parcelas inválido!")});
    prompt_->clear();
    preenche(frm, "2", "", false);
    frm.btGerarParcelas->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Periodicidade inválida!")});
}

TEST_F(FrmCondicaoPagamento, AWriteErrorOfTheInstalmentsIsShownAndNothingIsStored)
{
    // Makes the database refuse instalments for the length of the test. The destructor drops the
    // function, and cascade takes the trigger with it, so the schema is restored even when an
    // ASSERT leaves the test early; otherwise later tests could not insert instalments. Being
    // declared before the form, it is destroyed after it.
    struct RecusaParcelas {
        RecusaParcelas()
        {
            execSql(QStringLiteral(
                "create function recusa_parcela() returns trigger language plpgsql as "
                "$$ begin raise exception 'disco cheio'; end $$;"
                "create trigger recusa_parcela before insert on condicaopagamentoparcela "
                "for each row execute function recusa_parcela();"));
        }
        ~RecusaParcelas() { execSql(QStringLiteral("drop function recusa_parcela() cascade")); }
    } recusa;

    // Number 1 opens the stored condition for browsing, so btEditar has to be clicked before the
    // fields are changed.
    TfrmDetalheCondicaoPagamento frm(nullptr, 1);
    EXPECT_EQ(diasNaGrade(frm), QStringList{"30"}) << "the stored instalments are shown";
    frm.btEditar->click();
    frm.edDescricao->setText(QStringLiteral("2X SEM ENTRADA"));
    preenche(frm, "2", "30", false);
    frm.btGerarParcelas->click();
    frm.btSalvar->click();

    // An ASSERT is needed here because the next lines read the first call, which would not exist
    // if no message had been shown.
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_TRUE(prompt_->calls()[0].text.startsWith(
        QStringLiteral("Erro ao gravar as parcelas da condição de pagamento. Nada foi gravado.")));
    EXPECT_TRUE(prompt_->calls()[0].text.contains(QStringLiteral("disco cheio")));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
    EXPECT_TRUE(frm.qrCadastro.emEdicao()) << "what was typed stays on screen";
    // Screen and database now differ on purpose: the grid keeps the new 30 and 60, while the table
    // still has the single 30. The old description below shows that the change to the condition
    // itself was undone along with its instalments.
    EXPECT_EQ(diasNaGrade(frm), (QStringList{"30", "60"}));
    EXPECT_EQ(texto(QStringLiteral("select descricao from condicaopagamento where id_condicaopagamento = 1 "
                                   "and id_empresa = 1")),
              QStringLiteral("30 DIAS"));
    EXPECT_EQ(parcelasGravadas(1), QStringLiteral("30"));
}

TEST_F(FrmCondicaoPagamento, TheListShowsTheCompanysConditions)
{
    TfrmConsCondicaoPagamento lista(nullptr);
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("Condição de Pagamento"));
    // Three conditions are stored, but two are company 2's, so one row is the proof that the list
    // filters by company. It is an ASSERT because the next line reads row 0.
    ASSERT_EQ(lista.dsConsulta->rowCount(), 1);
    EXPECT_EQ(lista.dsConsulta->data(lista.dsConsulta->index(0, 1)).toString(), QStringLiteral("30 DIAS"));
    EXPECT_EQ(lista.dsConsulta->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nro. Parcelas"));
}

}  // namespace
}  // namespace qvx::cadastros
