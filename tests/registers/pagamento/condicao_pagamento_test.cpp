/*
 * Exercises payment conditions and their instalments through the functions behind the form,
 * without a window, against the test database. A condition starts from the proposed values,
 * geraParcelas turns number, period and down payment into a list of due days, and
 * salvaCondicaoPagamento stores header and list together. Both report a problem by returning a
 * filled Verificacao, and an empty one means success. The list must be generated again after a
 * change of the number, or the save is refused. Conditions are numbered within each company, so
 * rows are addressed by condition and company together.
 */
#include <gtest/gtest.h>

#include "shell/forms/exclusao.h"
#include "registers/pagamento/condicao_pagamento.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Also checks on the way that the instalments are numbered from 1 without a gap, so callers need
// to compare only the days. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value.
QList<int> dias(const QList<ParcelaCondicao>& parcelas)
{
    QList<int> out;
    for (int i = 0; i < parcelas.size(); ++i) {
        EXPECT_EQ(parcelas[i].nro_parcela, i + 1);
        out << parcelas[i].dias_prazo;
    }
    return out;
}

// Gives the rows as number:days in order, such as 1:30,2:60. The coalesce is there because
// string_agg over no rows is null.
QString parcelasGravadas(int condicao, int empresa)
{
    return texto(QStringLiteral("select coalesce(string_agg(nro_parcela || ':' || dias_prazo, ',' order by nro_parcela), '') "
                                "from condicaopagamentoparcela where id_condicaopagamento = :c and id_empresa = :e"),
                 {{QStringLiteral("c"), condicao}, {QStringLiteral("e"), empresa}});
}

class CondicoesPagamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // Company 2 holds numbers 1 to 3 and company 1 only number 1. The next number for company
        // 1 is therefore 2, while counting across companies would give 4.
        execSql(QStringLiteral(
            "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas) values "
            "  (1, 1, '30 DIAS', 1), (1, 2, 'A VISTA', 1), (2, 2, '2X', 2), (3, 2, '3X', 3);"
            "insert into condicaopagamentoparcela values (1, 1, 1, 30);"));
    }

    // Leaves the instalments out on purpose: a test calls geraParcelas itself, or sets a list of
    // its own, before saving.
    static CondicaoPagamento condicao(int numero, int periodo, bool entrada)
    {
        CondicaoPagamento c;
        c.id_condicaopagamento = valoresNovaCondicaoPagamento().value(QStringLiteral("id_condicaopagamento")).toInt();
        c.id_empresa = 1;
        c.descricao = QStringLiteral("PLANO");
        c.numero_parcelas = numero;
        c.periodicidade = periodo;
        c.possui_entrada = entrada;
        return c;
    }
};

TEST_F(CondicoesPagamento, ANewConditionStartsWithOneInstalmentOfThirtyDays)
{
    const QVariantMap c = valoresNovaCondicaoPagamento();
    EXPECT_EQ(c.value("id_condicaopagamento").toInt(), 2);  // company 2's numbers do not count
    EXPECT_EQ(c.value("id_empresa").toInt(), 1);
    EXPECT_EQ(c.value("numero_parcelas").toInt(), 1);
    EXPECT_EQ(c.value("periodicidade").toInt(), 30);
    EXPECT_EQ(c.value("periodicidade_inicio").toInt(), 0);
    EXPECT_FALSE(c.value("possui_entrada").toBool());
    EXPECT_EQ(c.value("id_situacao").toInt(), 4);
}

TEST_F(CondicoesPagamento, InstalmentsAreGeneratedFromNumberPeriodAndDownPayment)
{
    // Without a down payment instalment i falls due after i periods, with one after i - 1: 3 of 30
    // days give 30, 60, 90 or 0, 30, 60. A period of zero makes every instalment due at once
    // either way, and a number of zero is valid and gives an empty list.
    struct Case {
        int numero, periodo;
        bool entrada;
        QList<int> dias;
    } cases[] = {
        {3, 30, true, {0, 30, 60}},
        {3, 30, false, {30, 60, 90}},
        {2, 0, false, {0, 0}},
        {2, 0, true, {0, 0}},
        {1, 45, false, {45}},
        {0, 30, false, {}},
    };
    for (const Case& c : cases) {
        CondicaoPagamento cond = condicao(c.numero, c.periodo, c.entrada);
        // Longer than the list expected in any case, so an instalment left over from before would
        // show.
        cond.parcelas = {{1, 7}, {2, 8}, {3, 9}, {4, 10}};  // a previous generation is replaced
        EXPECT_FALSE(geraParcelas(cond)) << c.numero << "/" << c.periodo;
        EXPECT_EQ(dias(cond.parcelas), c.dias) << c.numero << "/" << c.periodo << "/" << c.entrada;
    }
}

TEST_F(CondicoesPagamento, AnInvalidNumberOrPeriodKeepsTheInstalments)
{
    struct Case {
        // An unset value stands for a field without a number and is refused like a negative one.
        // Zero is not among these cases, since it is accepted above.
        std::optional<int> numero, periodo;
        QString mensagem, campo;
    } cases[] = {
        {std::nullopt, 30, QStringLiteral("Número de parcelas inválido!"), QStringLiteral("edNumeroParcelas")},
        {-1, 30, QStringLiteral("Número de parcelas inválido!"), QStringLiteral("edNumeroParcelas")},
        {3, std::nullopt, QStringLiteral("Periodicidade inválida!"), QStringLiteral("edPeriodicidade")},
        {3, -30, QStringLiteral("Periodicidade inválida!"), QStringLiteral("edPeriodicidade")},
    };
    for (const Case& c : cases) {
        CondicaoPagamento cond = condicao(1, 30, false);
        cond.numero_parcelas = c.numero;
        cond.periodicidade = c.periodo;
        // The 15 days do not fit the valid case of 1 instalment every 30 days, so a list generated
        // in spite of the error would show a changed day.
        cond.parcelas = {{1, 15}};
        const Verificacao v = geraParcelas(cond);
        ASSERT_TRUE(v) << c.mensagem.toStdString();
        EXPECT_EQ(v->mensagem, c.mensagem);
        EXPECT_EQ(v->campo, c.campo);
        EXPECT_EQ(v->titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(dias(cond.parcelas), QList<int>{15});
    }
}

TEST_F(CondicoesPagamento, InstalmentsThatDoNotMatchTheConditionBlockTheSave)
{
    // Zero instalments pass the generation without an error; it is the save that refuses the empty
    // list.
    CondicaoPagamento c = condicao(0, 30, false);
    geraParcelas(c);  // zero instalments empty the list
    Verificacao v = salvaCondicaoPagamento(c, true);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mensagem, QStringLiteral("Não foram informadas as parcelas da condição de pagamento!"));

    c.numero_parcelas = 3;
    geraParcelas(c);
    // The list still has the 3 instalments generated before, so the save compares 4 with 3 and
    // refuses instead of generating the missing one.
    c.numero_parcelas = 4;  // changed after generating, not generated again
    v = salvaCondicaoPagamento(c, true);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mensagem, QStringLiteral("A quantidade de parcelas informada é diferente das pasrcelas geradas!"));
    EXPECT_EQ(v->campo, QStringLiteral("edNumeroParcelas"));

    // Only the condition from the set-up is there, so neither refused save left a header behind.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from condicaopagamento where id_empresa = 1")), 1);
}

TEST_F(CondicoesPagamento, AConditionIsStoredWithItsInstalments)
{
    CondicaoPagamento c = condicao(3, 30, true);
    geraParcelas(c);
    ASSERT_FALSE(salvaCondicaoPagamento(c, true));
    // The proposed number holds after the save: the 2 of the other company is no clash, as the
    // company is part of the key.
    EXPECT_EQ(c.id_condicaopagamento, 2);  // company 2 has number 3 already
    EXPECT_EQ(parcelasGravadas(2, 1), QStringLiteral("1:0,2:30,3:60"));

    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', descricao, numero_parcelas, periodicidade, possui_entrada, "
                                   "  id_situacao) from condicaopagamento where id_condicaopagamento = 2 "
                                   "and id_empresa = 1")),
              QStringLiteral("PLANO|3|30|t|4"));
    EXPECT_EQ(carregaParcelas(2, 1), c.parcelas);

    // fewer instalments on an edit: the stored rows follow the list
    c.numero_parcelas = 2;
    // Without the down payment the first due day moves from 0 to 30, so this edit changes the rows
    // that stay as well as dropping the third.
    c.possui_entrada = false;
    geraParcelas(c);
    ASSERT_FALSE(salvaCondicaoPagamento(c, false));
    EXPECT_EQ(parcelasGravadas(2, 1), QStringLiteral("1:30,2:60"));
    // Condition 1 of the same company must come through untouched when the rows of condition 2 are
    // replaced.
    EXPECT_EQ(parcelasGravadas(1, 1), QStringLiteral("1:30"));
}

TEST_F(CondicoesPagamento, AnInstalmentWriteErrorIsReportedAndNothingIsWritten)
{
    // instalments beyond 60 days are refused by the server while the guard lives
    struct RecusaParcelas {
        RecusaParcelas()
        {
            execSql(QStringLiteral(
                "create function recusa_parcela() returns trigger language plpgsql as "
                "$$ begin if new.dias_prazo > 60 then raise exception 'prazo acima do permitido'; end if; "
                "return new; end $$;"
                "create trigger recusa_parcela before insert on condicaopagamentoparcela "
                "for each row execute function recusa_parcela();"));
        }
        // The cascade drops the trigger along with its function. Being in a destructor, it also
        // runs when an ASSERT leaves the test early, so later tests can insert long terms again.
        ~RecusaParcelas() { execSql(QStringLiteral("drop function recusa_parcela() cascade")); }
    } recusa;

    // The days are 30, 60 and 90, so the first two are allowed and the third is refused. Anything
    // written before the error must be undone for the checks below to hold.
    CondicaoPagamento c = condicao(3, 30, false);
    c.id_condicaopagamento = 1;
    c.descricao = QStringLiteral("30/60/90");
    geraParcelas(c);
    Verificacao v = salvaCondicaoPagamento(c, false);
    ASSERT_TRUE(v);
    // The fixed text comes first and the server's own message follows on the next line, so the two
    // are checked separately.
    EXPECT_TRUE(v->mensagem.startsWith(QStringLiteral("Erro ao gravar as parcelas da condição de pagamento. "
                                                      "Nada foi gravado.\r\n")))
        << v->mensagem.toStdString();
    EXPECT_TRUE(v->mensagem.contains(QStringLiteral("prazo acima do permitido")));
    EXPECT_EQ(v->icone, PromptIcon::Erro);
    // the condition keeps what it had, header and instalments
    EXPECT_EQ(texto(QStringLiteral("select descricao || '/' || numero_parcelas from condicaopagamento "
                                   "where id_condicaopagamento = 1 and id_empresa = 1")),
              QStringLiteral("30 DIAS/1"));
    EXPECT_EQ(parcelasGravadas(1, 1), QStringLiteral("1:30"));

    // The same refusal on an insertion: here the header is new, and it must not remain without its
    // instalments.
    CondicaoPagamento nova = condicao(3, 30, false);
    geraParcelas(nova);
    ASSERT_TRUE(salvaCondicaoPagamento(nova, true));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from condicaopagamento where id_empresa = 1")), 1);
    EXPECT_EQ(nova.id_condicaopagamento, 2);  // still the proposal: nothing was stored
}

TEST_F(CondicoesPagamento, DeletingAConditionTakesItsInstalments)
{
    // Both key columns are needed, as company 2 also has a condition 1. Only the header is named,
    // and its instalments have to go with it.
    EXPECT_EQ(excluiRegistro(QStringLiteral("condicaopagamento"),
                             {{QStringLiteral("id_condicaopagamento"), 1}, {QStringLiteral("id_empresa"), 1}}),
              Exclusao::Excluido);
    EXPECT_EQ(parcelasGravadas(1, 1), QString());
    // Four conditions were inserted by the set-up, so 3 left means that just the one of company 1
    // was deleted.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from condicaopagamento")), 3);
}

}  // namespace
}  // namespace qvx::cadastros
