/*
 * Drives the screen that creates and deletes a company's tables in bulk and the one that assigns
 * ranges of table numbers to environments, and checks the range validation on its own. The fixture
 * sets up two companies' environments and one foreign table, then the tests press the forms'
 * buttons and read the outcome from the scripted prompt and from the database. Whether a table
 * counts as free depends on its bills as well as its state, which decides both number clashes and
 * bulk deletion.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "registers/mesas/frm_detalhe_mesa.h"
#include "registers/mesas/frm_vinculacao_mesa_ambiente.h"
#include "registers/mesas/mesas.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

class MesasAmbientes : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // Environment 7 is active, 8 is inactive and 9 belongs to company 2, so only 7 may be
        // offered to company 1.
        execSql("insert into ambiente (id_ambiente, id_empresa, descricao, id_situacao) values "
                "  (7, 1, 'SALÃO', 4), (8, 1, 'VARANDA', 3), (9, 2, 'OUTRA', 4);"
                // a table of another company keeps company 1's ids its own
                "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (40, 2, 'X', 1)");
    }

    static void cria(TfrmDetalhemesa& f, const QString& prefixo, int inicial, int final)
    {
        // btNovo has to come first: btSalvar is disabled until then, and clicking a disabled
        // button does nothing.
        f.btNovo->click();
        f.edPrefixo->setText(prefixo);
        f.edNumeroInicial->setValue(inicial);
        f.edNumeroFinal->setValue(final);
        f.btSalvar->click();
    }

    static QString mesas()
    {
        // concat_ws skips nulls, so a table inserted without environment and user shows four
        // parts, as in 5:BALCÃO:99:8, while one made by the form shows six. The order by keeps the
        // text stable.
        return texto("select string_agg(concat_ws(':', mes_001, mes_002, mes_003, sit_001, ambiente, usu_001_1), ' ' "
                     " order by mes_001) from mesa where emp_001 = 1");
    }

    // As a fixture member it exists before a test builds its forms, and it collects messages until
    // it is cleared.
    test::PromptScope prompt_;
};

TEST_F(MesasAmbientes, ARangeCreatesNamedNumberedFreeTables)
{
    // Company 1's highest id is 5 and company 2's is 40, so the new tables must get ids from 6 on.
    // Number 99 lies outside the range created below.
    execSql("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (5, 1, 'BALCÃO', 99, 8)");
    TfrmDetalhemesa f;
    EXPECT_TRUE(f.btNovo->isEnabled() && f.btEditar->isEnabled());
    EXPECT_FALSE(f.btExcluir->isEnabled() || f.btSalvar->isEnabled() || f.edPrefixo->isEnabled());
    f.btNovo->click();
    EXPECT_EQ(f.cbAmbiente->count(), 1);  // only the company's offered environments
    EXPECT_EQ(f.cbAmbiente->currentText(), QStringLiteral("SALÃO"));
    f.edPrefixo->setText("MESA");
    f.edNumeroInicial->setValue(1);
    f.edNumeroFinal->setValue(3);
    f.btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"MESAS CADASTRADAS COM SUCESSO!"});
    // In 6:MESA 1:1:4:7:7 the tail is state 4, environment 7 (SALÃO) and user 7.
    EXPECT_EQ(mesas(), QStringLiteral("5:BALCÃO:99:8 6:MESA 1:1:4:7:7 7:MESA 2:2:4:7:7 8:MESA 3:3:4:7:7"));
    EXPECT_TRUE(f.btNovo->isEnabled() && f.btExcluir->isEnabled());
    EXPECT_FALSE(f.edPrefixo->isEnabled());
    EXPECT_EQ(f.edPrefixo->text(), "");

    execSql("delete from mesa where emp_001 = 1 and mes_002 like 'MESA %'");
    // Both ends are included, so 0 to 5 makes six tables. Zero is a valid start here, although a
    // range of 0 to 0 is refused.
    cria(f, "BAR", 0, 5);
    EXPECT_EQ(inteiro("select count(*) from mesa where emp_001 = 1 and mes_002 like 'BAR %'"), 6);
    EXPECT_EQ(texto("select mes_002 from mesa where emp_001 = 1 and mes_003 = 0"), "BAR 0");
}

TEST_F(MesasAmbientes, EachCheckStopsWithItsMessageAndWritesNothing)
{
    // table 9 is occupied as the restaurant leaves an opened table: state 4 and its open bill
    execSql("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values "
            "  (1, 1, 'MESA 4', 4, 4), (2, 1, 'MESA 9', 9, 4), (3, 1, 'MESA 10', 10, 19);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) values "
            "  (70, 1, 'M', 8, 70, 2, 18.00)");
    struct Caso {
        QString prefixo;
        int inicial, final;
        QString mensagem;
    };
    // Each case breaks one rule. The range 3 to 5 clashes through table 4, which has state 4 and
    // no bill and is therefore free.
    const Caso casos[] = {
        {"", 1, 2, "CAMPO DESCRIÇÃO NÃO PODE SER VAZIO"},
        {"MESA", 0, 0, "FAIXA DE MESAS NÃO PODE SER 0"},
        {"MESA", 5, 2,
         "NÚMERO INICIAL DA MESA NÃO PODE SER MENOR QUE O NÚMERO FINAL,POR FAVOR UM VALOR INVÁLIDO! "},
        {"MESA", 3, 5, "ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO"},
    };
    for (const Caso& c : casos) {
        // A new form for each case keeps earlier input from carrying over.
        TfrmDetalhemesa f;
        prompt_->clear();
        cria(f, c.prefixo, c.inicial, c.final);
        EXPECT_EQ(prompt_->texts(), QStringList{c.mensagem}) << c.prefixo.toStdString() << c.inicial;
        EXPECT_EQ(prompt_->calls().value(0).title, "ALERTA");
        // A refused save leaves the form in editing, so the user can correct the values.
        EXPECT_TRUE(f.btSalvar->isEnabled());
        EXPECT_EQ(inteiro("select count(*) from mesa where emp_001 = 1"), 3);
    }

    // an occupied (9) or reserved (10) table does not hold its number: only free tables count
    TfrmDetalhemesa f;
    prompt_->clear();
    cria(f, "MESA", 9, 10);
    EXPECT_EQ(prompt_->texts(), QStringList{"MESAS CADASTRADAS COM SUCESSO!"});
    // Numbers 9 and 10 now exist twice each: the old occupied and reserved tables plus the two new
    // ones.
    EXPECT_EQ(inteiro("select count(*) from mesa where emp_001 = 1 and mes_003 in (9, 10)"), 4);

    // "Excluir" takes the free tables only: not the open table, the reserved one, nor one whose
    // closed bill awaits cleaning
    execSql("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (20, 1, 'MESA 11', 11, 4);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_015) values "
            "  (71, 1, 'M', 1, 71, 20, 1)");
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    f.btExcluir->click();
    EXPECT_EQ(prompt_->texts(), QStringList({"DESEJA REALMENTE EXCLUIR TODAS AS MESAS ?", "MESAS EXCLUIDAS COM SUCESSO"}));
    // Gone are MESA 4 and the two tables just created. MESA 9 and MESA 11 also have state 4, so it
    // is their bills that keep them.
    EXPECT_EQ(mesas(), "2:MESA 9:9:4 3:MESA 10:10:19 20:MESA 11:11:4");
    // the open bill on its own table
    EXPECT_EQ(texto("select concat_ws(':', m.mes_002, v.sit_001, v.ven_009) from venda v join mesa m "
                    "  on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 where v.ven_001 = 70"),
              "MESA 9:8:18.00");
    // Unlike a save, the bulk delete closes the dialog as accepted.
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(MesasAmbientes, AFailureInTheMiddleOfARangeStoresNoTable)
{
    // The trigger fails at number 3, when 1 and 2 have already been processed. The count of zero
    // below therefore holds only if the range is stored whole or not at all.
    execSql("create function recusa_mesa_3() returns trigger language plpgsql as "
            "$$ begin if new.mes_003 = 3 then raise exception 'mesa 3 recusada'; end if; return new; end $$;"
            "create trigger recusa_mesa_3 before insert on mesa for each row execute function recusa_mesa_3()");
    TfrmDetalhemesa f;
    cria(f, "MESA", 1, 5);
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
    EXPECT_TRUE(prompt_->texts()[0].contains("nenhuma foi gravada"));
    EXPECT_EQ(inteiro("select count(*) from mesa where emp_001 = 1"), 0);
    // The trigger has to go, or a later test that creates a table number 3 would be refused.
    execSql("drop trigger recusa_mesa_3 on mesa; drop function recusa_mesa_3()");
}

TEST_F(MesasAmbientes, RangesMustRiseWithoutOverlapping)
{
    // There are four ranges of first and last number, and 0 to 0 marks an unused one. The index
    // ambiente counts from 0 while the message counts from 1, so index 2 belongs to "ambiente 3".
    struct Caso {
        FaixasAmbientes faixas;
        QString mensagem;  // empty: accepted
        int ambiente;
    };
    const QString sobreposicao = QStringLiteral(
        "Faixas de mesas inválidas! O número da mesa não deve repetir em outro ambiente, verifique se não houve "
        "sobreposição!");
    // 1-10 and 10-20 share number 10 and are refused at index 1. An unused range is skipped, so
    // 5-8 at index 2 is still compared with 1-10. 25-21 runs backwards, which has its own message.
    const Caso casos[] = {
        {{{{1, 10}, {11, 20}, {0, 0}, {0, 0}}}, {}, 0},
        {{{{1, 10}, {10, 20}, {0, 0}, {0, 0}}}, sobreposicao, 1},
        {{{{1, 10}, {0, 0}, {5, 8}, {0, 0}}}, sobreposicao, 2},
        {{{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, {}, 0},
        {{{{1, 10}, {11, 20}, {25, 21}, {0, 0}}}, "Faixa de mesa inválida para o ambiente 3!", 2},
    };
    for (const Caso& c : casos) {
        const auto recusa = validaFaixas(c.faixas);
        EXPECT_EQ(recusa ? recusa->mensagem : QString(), c.mensagem);
        if (recusa) {
            EXPECT_EQ(recusa->ambiente, c.ambiente);
        }
    }
}

TEST_F(MesasAmbientes, TheLinkingScreenNamesTheEnvironmentsAndAssignsTheRanges)
{
    // All 25 tables start in environment 1, and number 12 alone gets state 8 to show that an
    // occupied table is moved as well.
    for (int n = 1; n <= 25; ++n)
        test::testConnection().exec("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001, ambiente) "
                                    "values (:n, 1, 'M', :n, case when :n = 12 then 8 else 4 end, 1)",
                                    {{"n", n}});
    TfrmVinculacaomesaeambiente f;
    // The screen works out a range from the tables themselves: environment 1 spans 1 to 25, and
    // environment 2, having none, shows 0.
    EXPECT_EQ(f.edDe[0]->value(), 1);
    EXPECT_EQ(f.edA[0]->value(), 25);
    EXPECT_EQ(f.edDe[1]->value(), 0);
    f.edAmbiente[0]->setText("SALÃO");
    f.edAmbiente[1]->setText("VARANDA");
    f.edA[0]->setValue(10);
    // Number 10 now ends the first range and starts the second, so the save must be refused.
    f.edDe[1]->setValue(10);
    f.edA[1]->setValue(20);
    f.Salvar();
    EXPECT_EQ(prompt_->calls().value(0).title, "Atenção");
    // The three rows are the fixture's; storing the names would have added a fourth.
    EXPECT_EQ(inteiro("select count(*) from ambiente"), 3);  // nothing written

    f.edDe[1]->setValue(11);
    f.edDe[2]->setValue(30);
    f.edA[2]->setValue(40);
    // Dropping the third environment discards its range of 30 to 40, so only two names are stored.
    f.btNaoUtilizar[2]->click();
    // Numbers 1 to 10 stay in environment 1, 11 to 20 move to 2, and 21 to 25 lie in neither
    // range, which gives 15 and 10 tables.
    f.Salvar();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The screen keeps its names in one row per company, marked by a null id_ambiente, with a
    // column for each environment.
    EXPECT_EQ(texto("select concat_ws('|', ambiente1, ambiente2) from ambiente where id_empresa = 1 and "
                    " id_ambiente is null"),
              "SALÃO|VARANDA");
    // the occupied table 12 moves too; 21 to 25 keep their environment
    EXPECT_EQ(texto("select string_agg(ambiente::text || 'x' || count, ',' order by ambiente) from "
                    " (select ambiente, count(*) from mesa where emp_001 = 1 group by ambiente) a"),
              "1x15,2x10");

    TfrmVinculacaomesaeambiente outra;
    EXPECT_EQ(outra.edAmbiente[1]->text(), "VARANDA");
    EXPECT_EQ(outra.edDe[1]->value(), 11);
    EXPECT_EQ(outra.edA[1]->value(), 20);
    // On reopening, environment 1 reaches up to 25 again because 21 to 25 still belong to it. That
    // would overlap 11 to 20, so the end is set back to 10 before saving.
    outra.edA[0]->setValue(10);
    outra.edAmbiente[1]->setText("TERRAÇO");
    outra.Salvar();
    // The second save changes the existing row of names and does not add another.
    EXPECT_EQ(inteiro("select count(*) from ambiente where id_empresa = 1 and id_ambiente is null"), 1);
    EXPECT_EQ(texto("select ambiente2 from ambiente where id_empresa = 1 and id_ambiente is null"), "TERRAÇO");
}

}  // namespace
}  // namespace qvx::cadastros
