/*
 * Exercises the district, city and NCM rules directly against the database, without forms:
 * proposed numbers and defaults, field checks, storing, and deletes that run into a foreign key.
 * New districts and cities take their company from the global RecProj.iEmp, while reading a
 * district names the company explicitly. Deletes pass through excluiOuInativa, which asks its
 * questions through the scripted prompt, so the answers must be queued before the call.
 */
#include <gtest/gtest.h>

#include "shell/forms/exclusao.h"
#include "registers/localidades/bairro.h"
#include "registers/localidades/cidade.h"
#include "registers/ncm/ncm.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class Localidades : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        // empresas refers to cidades: emptying the cities empties the companies too
        execSql(QStringLiteral("truncate cidades, ncm cascade"));
        // Must follow the truncate, whose cascade removes the company rows; the city tests update
        // company 1 and need it to exist.
        test::empresasLimpas();
    }
};

// --- districts

Bairro bairro(const char* nome, double taxa)
{
    // Starting from novoBairro gives the record its company's next number, so RecProj.iEmp must be
    // set before this helper is called.
    Bairro b = novoBairro();
    b.bai_002 = QString::fromUtf8(nome);
    b.bai_003 = taxa;
    return b;
}

TEST_F(Localidades, DistrictsAreNumberedPerCompany)
{
    execSql(QStringLiteral("insert into bairro (bai_001, emp_001, bai_002, bai_003) values "
                           "  (1, 1, 'CENTRO', 5), (2, 1, 'VILA NOVA', 7.5), (1, 2, 'CENTRO', 3);"));
    // Asking for a proposal reserves nothing: the helper on the next line asks again and gets 3
    // once more.
    EXPECT_EQ(novoBairro().bai_001, 3);
    EXPECT_EQ(insereBairro(bairro("JARDIM", 6.25)), 3);

    // Company 1 now has districts 1 to 3, but company 2 has only district 1, so its next number is
    // 2.
    RecProj.iEmp = 2;
    EXPECT_EQ(novoBairro().bai_001, 2);
    EXPECT_EQ(insereBairro(bairro("JARDIM", 4)), 2);

    // The company is passed in, so company 1's row is read although RecProj.iEmp is still 2.
    const auto lido = carregaBairro(3, 1);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->bai_002, QStringLiteral("JARDIM"));
    EXPECT_DOUBLE_EQ(*lido->bai_003, 6.25);
    EXPECT_EQ(lido->sit_001, 4);
    // User 7 and the date were not set by this test, so they come from creating or storing the
    // record.
    EXPECT_EQ(lido->usu_001_1, 7);
    EXPECT_TRUE(lido->dat_001_1.isValid());
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select bai_003 from bairro where bai_001 = 2 and emp_001 = 2")), 4.0);
    EXPECT_EQ(texto(QStringLiteral("select bai_002 from bairro where bai_001 = 1 and emp_001 = 2")),
              QStringLiteral("CENTRO"));

    // The copy carries its own key, number 3 of company 1. The update has to follow that key and
    // not the selected company, which is still 2.
    Bairro editado = *lido;
    editado.bai_003 = 8;
    atualizaBairro(editado);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select bai_003 from bairro where bai_001 = 3 and emp_001 = 1")), 8.0);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select bai_003 from bairro where bai_001 = 2 and emp_001 = 2")), 4.0);
}

TEST_F(Localidades, ADistrictNeedsNameAndFee)
{
    Bairro b = bairro("CENTRO", 0);
    EXPECT_FALSE(verificaBairro(b));  // a fee of zero is a fee

    // The fee is optional, so resetting it makes it absent, which differs from the zero accepted
    // above.
    b.bai_003.reset();
    auto v = verificaBairro(b);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mensagem, QStringLiteral("Taxa não informada!"));
    EXPECT_EQ(v->campo, QStringLiteral("edTaxa"));

    // The fee is still absent, yet the name is what gets reported: it is checked first, and a
    // single space counts as empty.
    b.bai_002 = QStringLiteral(" ");
    v = verificaBairro(b);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mensagem, QStringLiteral("Descrição não informada!"));
    EXPECT_EQ(v->titulo, QStringLiteral("Atenção"));
}

TEST_F(Localidades, ADistrictInUseMayBeInactivatedInstead)
{
    // a table of this test refers to district 1 of company 1
    struct Referencia {
        // Tying the table to an object drops it on leaving the test, even when an ASSERT returns
        // early. Otherwise the next create would fail because the table exists.
        Referencia()
        {
            // The foreign key spans number and company, so it holds only district 1 of company 1;
            // LIVRE and company 2's CENTRO stay free to be deleted.
            execSql(QStringLiteral("create table entrega_teste (bai_001 integer, emp_001 integer, "
                                   "  foreign key (bai_001, emp_001) references bairro (bai_001, emp_001));"));
        }
        ~Referencia() { execSql(QStringLiteral("drop table entrega_teste")); }
    } referencia;
    execSql(QStringLiteral(
        "insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 5), (2, 1, 'LIVRE', 5), "
        "  (1, 2, 'CENTRO', 5);"
        "insert into entrega_teste values (1, 1);"));
    const auto chave = [](int id) {
        return ChaveRegistro{{QStringLiteral("bai_001"), id}, {QStringLiteral("emp_001"), 1}};
    };
    // The first callable deletes; the second is the fallback, run when the database refuses the
    // delete and the user agrees to inactivate. Both build the same key, so they act on the same
    // row.
    const auto excluir = [&](int id) {
        return excluiOuInativa([&] { return excluiRegistro(QStringLiteral("bairro"), chave(id)); },
                               [&] { inativaRegistro(QStringLiteral("bairro"), QStringLiteral("sit_001"), chave(id)); });
    };

    test::PromptScope prompt;
    // The first yes confirms the delete, the second accepts the offer to inactivate.
    prompt->answer(PromptAnswer::Sim);
    prompt->answer(PromptAnswer::Sim);
    EXPECT_EQ(excluir(1), ResultadoExclusao::Inativado);
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_EQ(prompt->calls()[0].text, kPerguntaExclusao);
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(prompt->calls()[1].text, kPerguntaInativar);
    EXPECT_EQ(prompt->calls()[1].icon, PromptIcon::Erro);
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from bairro where bai_001 = 1 and emp_001 = 1")), 3);
    // Company 2's district with the same number keeps state 4, so the inactivation used both parts
    // of the key.
    EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from bairro where bai_001 = 1 and emp_001 = 2")), 4);

    prompt->clear();
    // A no to the first question ends the attempt with the row intact, which the second attempt
    // needs in order to delete it.
    prompt->answer(PromptAnswer::Nao);
    EXPECT_EQ(excluir(2), ResultadoExclusao::Desistiu);
    prompt->answer(PromptAnswer::Sim);
    EXPECT_EQ(excluir(2), ResultadoExclusao::Excluido);
    // The remaining row is district 1, inactivated but still stored.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from bairro where emp_001 = 1")), 1);
}

// --- cities

TEST_F(Localidades, ANewCityStartsInTheStateOfTheCompanysCity)
{
    EXPECT_EQ(estadoPadraoNovaCidade(1), 26);  // no city of its own: São Paulo
    EXPECT_EQ(estadoPadraoNovaCidade(99), 26);  // nor a company row
    EXPECT_EQ(texto(QStringLiteral("select est_003 from estados where est_001 = 26")), QStringLiteral("SP"));

    execSql(QStringLiteral("insert into cidades values (5, 'NITERÓI', '3303302', 19);"
                           "update empresas set cid_001 = 5 where emp_001 = 1;"));
    QVariantMap nova = valoresNovaCidade();
    EXPECT_EQ(nova.value("est_001").toInt(), 19);
    // The next number follows the highest key, 5, and not the number of rows, which would give 2.
    EXPECT_EQ(nova.value("cid_001").toInt(), 6);
    RecProj.iEmp = 2;  // cities are numbered over the whole table
    nova = valoresNovaCidade();
    // Company 2 has no city, so it falls back to state 26 even though company 1 now starts in 19.
    EXPECT_EQ(nova.value("est_001").toInt(), 26);
    EXPECT_EQ(nova.value("cid_001").toInt(), 6);

    const QList<Estado> estados = estadosPorSigla();
    // The 26 states and the Federal District, sorted by abbreviation, run from AC to TO.
    ASSERT_EQ(estados.size(), 27);
    EXPECT_EQ(estados.first().uf, QStringLiteral("AC"));
    EXPECT_EQ(estados.last().uf, QStringLiteral("TO"));
}

TEST_F(Localidades, ACityInUseIsOnlyReported)
{
    execSql(QStringLiteral("insert into cidades values (5, 'NITERÓI', '3303302', 19);"
                           "update empresas set cid_001 = 5 where emp_001 = 1;"));
    test::PromptScope prompt;
    prompt->answer(PromptAnswer::Sim);
    // Without a second callable there is nothing to fall back on: a refused delete is only
    // reported and the result is Mantido. The single queued yes answers the confirmation.
    const auto r = excluiOuInativa(
        [] { return excluiRegistro(QStringLiteral("cidades"), {{QStringLiteral("cid_001"), 5}}); });
    EXPECT_EQ(r, ResultadoExclusao::Mantido);
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_EQ(prompt->calls()[1].text, QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso "
                                                      "o item já tenha sido usado no sistema!"));
    EXPECT_EQ(prompt->calls()[1].icon, PromptIcon::Erro);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cidades")), 1);
}

// --- NCM codes

TEST_F(Localidades, NcmCodesAreDigitsAndNeverTwice)
{
    execSql(QStringLiteral("insert into ncm values ('22030000', 'Cervejas de malte')"));
    // The cases share one table and run in order. A code of eleven digits is one too many,
    // 22O30000 contains the letter O, and the spaces around 22030000 must be trimmed for it to be
    // recognised as a duplicate and not refused as non-numeric.
    struct Case {
        const char* codigo;
        const char* descricao;
        QString mensagem;  // empty: stored
    } cases[] = {
        {"", "Sem código", QStringLiteral("CAMPO CÓDIGO NÃO PODE SER VAZIO")},
        {"   ", "Sem código", QStringLiteral("CAMPO CÓDIGO NÃO PODE SER VAZIO")},
        {"2203.00.00", "Com pontos", QStringLiteral("CAMPO CÓDIGO DEVE TER APENAS NÚMEROS (ATÉ 10 DÍGITOS)")},
        {"22O30000", "Com letra", QStringLiteral("CAMPO CÓDIGO DEVE TER APENAS NÚMEROS (ATÉ 10 DÍGITOS)")},
        {"12345678901", "Longo", QStringLiteral("CAMPO CÓDIGO DEVE TER APENAS NÚMEROS (ATÉ 10 DÍGITOS)")},
        {"19059090", " ", QStringLiteral("CAMPO DESCIÇÃO NÃO PODE SER VAZIO")},
        {"22030000", "Outra descrição",
         QStringLiteral("NCM JÁ CADASTRADOR, POR FAVOR INFORME UM NCM SEM CADASTRO")},
        {" 22030000 ", "Outra descrição",
         QStringLiteral("NCM JÁ CADASTRADOR, POR FAVOR INFORME UM NCM SEM CADASTRO")},
        {"19059090", "Outros produtos de padaria", {}},
    };
    for (const Case& c : cases) {
        const Verificacao v = cadastraNcm(QString::fromUtf8(c.codigo), QString::fromUtf8(c.descricao));
        // An empty expected message marks the case that must be stored, so there is no refusal to
        // look into.
        if (c.mensagem.isEmpty()) {
            EXPECT_FALSE(v) << c.codigo;
            continue;
        }
        ASSERT_TRUE(v) << c.codigo;
        EXPECT_EQ(v->mensagem, c.mensagem) << c.codigo;
        EXPECT_EQ(v->titulo, QStringLiteral("ALERTA")) << c.codigo;
    }
    // One code was added, and 22030000 keeps its first description after two attempts to register
    // it again.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ncm_codigo || '=' || ncm_descricao, ';' order by ncm_codigo) "
                                   "from ncm")),
              QStringLiteral("19059090=Outros produtos de padaria;22030000=Cervejas de malte"));
}

TEST_F(Localidades, TheNcmTableItselfRefusesAnythingButDigits)
{
    // Writes straight to the table, past the checks in cadastraNcm, so only the database can
    // refuse.
    try {
        execSql(QStringLiteral("insert into ncm values ('2203.00', 'x')"));
        FAIL() << "stored a code with dots";
    } catch (const db::DbError& e) {
        // 23514 is the SQLSTATE of a check constraint violation, so a failure of another kind does
        // not pass as the expected refusal.
        EXPECT_EQ(e.sqlstate(), QStringLiteral("23514"));
    }
}

}  // namespace
}  // namespace qvx::cadastros
