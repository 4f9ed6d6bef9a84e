/*
 * Checks the rules behind payment forms by direct calls and SQL, with no window opened. The
 * fixture resets the company data and seeds accounts and forms for two companies, and the tests
 * then read default values, the store-credit check and the account lookup from the point of view
 * of company 1. Refusals come back as a value with message, title and field, as a recorded prompt,
 * or as a database error, depending on the layer that makes them.
 */
#include <gtest/gtest.h>

#include "registers/contas/conta.h"
#include "registers/pagamento/forma_pagamento.h"
#include "shell/db/db_error.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::texto;

class FormasPagamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // Account 10 is active (4), 11 inactive (3) and 12 belongs to company 2. Company 1 has two
        // forms and company 2 three, so a next number counted over the wrong company would be 4
        // instead of 3.
        execSql(QStringLiteral(
            "insert into conta (id_conta, id_empresa, descricao, id_situacao) values "
            "  (10, 1, 'VENDAS A PRAZO', 4), (11, 1, 'ANTIGA', 3), (12, 2, 'OUTRA EMPRESA', 4);"
            "insert into formapgto (for_001, emp_001, for_002) values (1, 1, 'DINHEIRO'), (2, 1, 'PIX'), "
            "  (1, 2, 'DINHEIRO'), (2, 2, 'CHEQUE'), (3, 2, 'CARTAO');"));
    }
};

TEST_F(FormasPagamento, ANewFormStartsWithTheDefaultsAndTheCompanysNextNumber)
{
    const QVariantMap f = valoresNovaFormaPagamento();
    EXPECT_EQ(f.value("for_001").toInt(), 3);  // company 2 has more forms; company 1 counts
    EXPECT_EQ(f.value("emp_001").toInt(), 1);
    EXPECT_EQ(f.value("usu_001_1").toInt(), 7);
    EXPECT_TRUE(f.value("dat_001_1").toDateTime().isValid());
    EXPECT_FALSE(f.contains("sfi_codigo"));  // chosen by the user
    EXPECT_FALSE(f.value("b_fiado").toBool());
    EXPECT_FALSE(f.value("b_devolucao").toBool());
    EXPECT_FALSE(f.value("b_tef").toBool());
    EXPECT_EQ(f.value("bandeira_cartao").toString(), QStringLiteral("O"));
    EXPECT_EQ(f.value("codigo_ecf").toInt(), 1);
    EXPECT_EQ(f.value("sit_001").toInt(), 4);
}

TEST_F(FormasPagamento, StoreCreditNeedsAnAccount)
{
    // The account is a QVariant because it may be null, text or a number; a lone blank must count
    // as no account.
    struct Case {
        bool fiado;
        QVariant conta;
        bool recusa;
    } cases[] = {
        {true, QVariant(), true},
        {true, QStringLiteral(" "), true},
        {true, 10, false},
        {false, QVariant(), false},
        {false, 10, false},  // an account kept after unchecking store credit
    };
    for (const Case& c : cases) {
        const Verificacao v = verificaContaFiado(c.fiado, c.conta);
        ASSERT_EQ(v.has_value(), c.recusa) << c.fiado << " " << c.conta.toString().toStdString();
        // An accepted case holds no value, so reading the message through v would be undefined
        // behaviour.
        if (!v)
            continue;
        EXPECT_EQ(v->mensagem, QStringLiteral("Informe o tipo de conta para Fiado!"));
        EXPECT_EQ(v->titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(v->campo, QStringLiteral("edCodConta"));
    }
}

TEST_F(FormasPagamento, TheAccountOfAFormBelongsToItsCompany)
{
    // This valid update stays outside the try, so an error in it fails the test instead of passing
    // for the expected one. Account 12 does exist, so the second update can break the foreign key
    // only if the key also covers the company.
    execSql(QStringLiteral("update formapgto set b_fiado = true, id_conta = 10 where for_001 = 2 and emp_001 = 1"));
    try {
        execSql(QStringLiteral("update formapgto set id_conta = 12 where for_001 = 2 and emp_001 = 1"));
        FAIL() << "stored with another company's account";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isForeignKeyViolation());
    }
}

TEST_F(FormasPagamento, OnlyActiveAccountsOfTheCompanyAreNamed)
{
    test::PromptScope prompt;
    EXPECT_EQ(nomeContaAtiva(10, 1, true), QStringLiteral("VENDAS A PRAZO"));
    EXPECT_TRUE(prompt->calls().isEmpty());
    // Inactive, another company's and nonexistent accounts must all give the same answer. The
    // prompt is cleared on each pass so that the count of one belongs to the current account.
    for (int conta : {11, 12, 99}) {
        prompt->clear();
        EXPECT_FALSE(nomeContaAtiva(conta, 1, true)) << conta;
        ASSERT_EQ(prompt->calls().size(), 1) << conta;
        EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Conta não encontrada(o)!"));
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);
    }
}

TEST_F(FormasPagamento, TheFiscalTypesComeWithTheInstallation)
{
    QStringList textos;
    for (const OpcaoCodigo& t : tiposPagamentoFiscal())
        textos << QString::number(t.codigo.toInt()) + QLatin1Char(' ') + t.descricao;
    EXPECT_EQ(textos, QStringList({"1 Dinheiro", "2 Cheque", "3 Cartao de Crédito", "4 Cartao de Débito",
                                   "5 Crédito Loja", "6 Vale Alimentação", "7 Vale Refeição", "8 Vale Presente",
                                   "9 Vale Combustivel", "10 Outros"}));
    // The fiscal code is not the row's own number: the sixth type has code 10 and the tenth 99.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(codigo_fiscal, ',' order by sfi_codigo) from formapgto_fiscal")),
              QStringLiteral("01,02,03,04,05,10,11,12,13,99"));
}

}  // namespace
}  // namespace qvx::cadastros
