#include <gtest/gtest.h>

#include "registers/contas/conta.h"
#include "registers/pagamento/forma_pagamento.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

class FormasPagamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        execSql(QStringLiteral(
            "insert into conta (id_conta, id_empresa, descricao, id_situacao) values "
            "  (10, 1, 'VENDAS A PRAZO', 4), (11, 1, 'ANTIGA', 3), (12, 2, 'OUTRA EMPRESA', 4);"
            "insert into formapgto (for_001, emp_001, for_002) values (1, 1, 'DINHEIRO'), (2, 1, 'PIX'), "
            "  (1, 2, 'DINHEIRO'), (2, 2, 'CHEQUE'), (3, 2, 'CARTAO');"));
    }

    static FormaPagamento valida()
    {
        FormaPagamento f = novaFormaPagamento();
        f.for_002 = QStringLiteral("CREDIÁRIO");
        f.sfi_codigo = 5;
        return f;
    }
};

TEST_F(FormasPagamento, ANewFormStartsWithTheDefaultsAndTheCompanysNextNumber)
{
    const FormaPagamento f = novaFormaPagamento();
    EXPECT_EQ(f.for_001, 3);  // company 2 has more forms; company 1 counts
    EXPECT_EQ(f.emp_001, 1);
    EXPECT_EQ(f.usu_001_1, 7);
    EXPECT_TRUE(f.dat_001_1.isValid());
    EXPECT_FALSE(f.sfi_codigo);
    EXPECT_FALSE(f.b_fiado);
    EXPECT_FALSE(f.b_devolucao);
    EXPECT_FALSE(f.b_tef);
    EXPECT_EQ(f.bandeira_cartao, QStringLiteral("O"));
    EXPECT_EQ(f.codigo_ecf, 1);
    EXPECT_EQ(f.sit_001, 4);
}

TEST_F(FormasPagamento, SavingChecksTheFiscalTypeAndTheStoreCreditAccount)
{
    struct Case {
        const char* nome;
        std::function<void(FormaPagamento&)> muda;
        QString mensagem;  // empty: accepted
        QString campo;
    } cases[] = {
        {"sem tipo fiscal", [](FormaPagamento& f) { f.sfi_codigo.reset(); },
         QStringLiteral("O campo obrigatório Tipo de forma de pagamento (SAT) não foi preenchido!"),
         QStringLiteral("cbTipoSAT")},
        {"sem descrição", [](FormaPagamento& f) { f.for_002 = QStringLiteral("  "); },
         QStringLiteral("O campo obrigatório Descrição não foi preenchido!"), QStringLiteral("edDescricao")},
        {"sem código ECF", [](FormaPagamento& f) { f.codigo_ecf.reset(); },
         QStringLiteral("O campo obrigatório Código ECF não foi preenchido!"), QStringLiteral("edCodigoECF")},
        {"fiado sem conta", [](FormaPagamento& f) { f.b_fiado = true; },
         QStringLiteral("Informe o tipo de conta para Fiado!"), QStringLiteral("edCodConta")},
        {"fiado com conta", [](FormaPagamento& f) { f.b_fiado = true; f.id_conta = 10; }, {}, {}},
        {"conta mantida ao desmarcar fiado", [](FormaPagamento& f) { f.id_conta = 10; }, {}, {}},
        {"pronta", [](FormaPagamento&) {}, {}, {}},
    };
    for (const Case& c : cases) {
        FormaPagamento f = valida();
        c.muda(f);
        const Verificacao v = verificaFormaPagamento(f);
        if (c.mensagem.isEmpty()) {
            EXPECT_FALSE(v) << c.nome;
            continue;
        }
        ASSERT_TRUE(v) << c.nome;
        EXPECT_EQ(v->mensagem, c.mensagem) << c.nome;
        EXPECT_EQ(v->campo, c.campo) << c.nome;
        EXPECT_EQ(v->titulo, QStringLiteral("Atenção")) << c.nome;
    }
}

TEST_F(FormasPagamento, AStoredFormReadsBackWithItsNumberAndAccount)
{
    FormaPagamento f = valida();
    f.b_fiado = true;
    f.id_conta = 10;
    f.bandeira_cartao = QStringLiteral("V");
    f.codigo_ecf = 4;
    const int numero = insereFormaPagamento(f);
    EXPECT_EQ(numero, 3);

    auto lida = carregaFormaPagamento(numero, 1);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->for_002, QStringLiteral("CREDIÁRIO"));
    EXPECT_EQ(lida->sfi_codigo, 5);
    EXPECT_TRUE(lida->b_fiado);
    EXPECT_EQ(lida->id_conta, 10);
    EXPECT_EQ(lida->bandeira_cartao, QStringLiteral("V"));
    EXPECT_EQ(lida->codigo_ecf, 4);
    EXPECT_EQ(lida->usu_001_1, 7);
    EXPECT_EQ(lida->sit_001, 4);

    lida->b_fiado = false;  // the account stays
    atualizaFormaPagamento(*lida);
    EXPECT_EQ(inteiro(QStringLiteral("select id_conta from formapgto where for_001 = 3 and emp_001 = 1")), 10);
    EXPECT_EQ(texto(QStringLiteral("select for_002 from formapgto where for_001 = 3 and emp_001 = 2")),
              QStringLiteral("CARTAO"));  // company 2's form of the same number untouched
}

TEST_F(FormasPagamento, AnotherCompanysAccountIsRefused)
{
    FormaPagamento f = valida();
    f.b_fiado = true;
    f.id_conta = 12;
    try {
        insereFormaPagamento(f);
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
    const QList<OpcaoCodigo> tipos = tiposPagamentoFiscal();
    QStringList textos;
    for (const OpcaoCodigo& t : tipos)
        textos << QString::number(t.codigo.toInt()) + QLatin1Char(' ') + t.descricao;
    EXPECT_EQ(textos, QStringList({"1 Dinheiro", "2 Cheque", "3 Cartao de Crédito", "4 Cartao de Débito",
                                   "5 Crédito Loja", "6 Vale Alimentação", "7 Vale Refeição", "8 Vale Presente",
                                   "9 Vale Combustivel", "10 Outros"}));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(codigo_fiscal, ',' order by sfi_codigo) from formapgto_fiscal")),
              QStringLiteral("01,02,03,04,05,10,11,12,13,99"));
}

}  // namespace
}  // namespace qvx::cadastros
