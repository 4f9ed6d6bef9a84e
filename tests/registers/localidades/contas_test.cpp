/*
 * Checks accounts and bank accounts against the test database, from a fresh record through insert,
 * reload and update to the refusal of an incomplete one. The global RecProj.iEmp selects the
 * company a new record is proposed for, so each test sets it before asking for one. The id in a
 * new record is a proposal; the insert returns the stored key, and later reads must use that key
 * together with the company.
 */
#include <gtest/gtest.h>

#include "registers/contas/conta.h"
#include "registers/contas/conta_corrente.h"
#include "shell/postings/conta_corrente.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class Contas : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
    }
};

TEST_F(Contas, ANewAccountIsReadBackByTheKeyTheDatabaseGave)
{
    // Keys come from one sequence for every company, so company 1's first account does not
    // get the number its register proposes.
    RecProj.iEmp = 2;
    Conta outra = novaConta();
    outra.descricao = QStringLiteral("ALUGUEL");
    EXPECT_EQ(insereConta(outra), 1);

    RecProj.iEmp = 1;
    Conta c = novaConta();
    EXPECT_EQ(c.id_conta, 1);  // the proposal shown while typing
    EXPECT_TRUE(c.b_pagar);
    EXPECT_TRUE(c.b_receber);
    EXPECT_EQ(c.id_situacao, 4);
    c.descricao = QStringLiteral("VENDAS A PRAZO");
    c.b_pagar = false;
    const int chave = insereConta(c);
    EXPECT_EQ(chave, 2);

    const auto lida = carregaConta(chave, 1);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->descricao, QStringLiteral("VENDAS A PRAZO"));
    EXPECT_FALSE(lida->b_pagar);
    EXPECT_TRUE(lida->b_receber);
    // Key 1 exists but belongs to company 2, so the loader has to match key and company together
    // to find nothing here.
    EXPECT_FALSE(carregaConta(1, 1));

    Conta editada = *lida;
    editada.descricao = QStringLiteral("CREDIÁRIO");
    atualizaConta(editada);
    // Reads the whole table, so it also shows that the update left company 2's row alone.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(id_conta || ':' || id_empresa || ':' || descricao, ';' "
                                   "order by id_conta) from conta")),
              QStringLiteral("1:2:ALUGUEL;2:1:CREDIÁRIO"));
}

TEST_F(Contas, AnAccountNeedsADescription)
{
    // The record stays as novaConta made it, so the test relies on the description starting out
    // empty.
    Conta c = novaConta();
    const auto v = verificaConta(c);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mensagem, QStringLiteral("O campo obrigatório Descrição não foi preenchido!"));
}

TEST_F(Contas, ABankAccountKeepsItsOpeningBalanceAndThePostingsMoveIt)
{
    RecProj.iEmp = 2;
    ContaCorrente outra = novaContaCorrente();
    outra.agencia = QStringLiteral("0001");
    outra.conta = QStringLiteral("1-9");
    outra.banco = QStringLiteral("BANCO DOIS");
    EXPECT_EQ(insereContaCorrente(outra), 1);

    RecProj.iEmp = 1;
    ContaCorrente c = novaContaCorrente();
    EXPECT_EQ(c.id_contacorrente, 1);
    EXPECT_DOUBLE_EQ(c.saldo, 0.0);
    c.agencia = QStringLiteral("1234");
    c.conta = QStringLiteral("56789-0");
    c.banco = QStringLiteral("BANCO UM");
    // The opening balance is stored with the record, and the postings below move that stored
    // value.
    c.saldo = 100;
    c.observacao = QStringLiteral("Movimento");
    const int chave = insereContaCorrente(c);
    EXPECT_EQ(chave, 2);
    auto lida = carregaContaCorrente(chave, 1);
    ASSERT_TRUE(lida);
    EXPECT_DOUBLE_EQ(lida->saldo, 100.0);
    EXPECT_EQ(lida->banco, QStringLiteral("BANCO UM"));
    EXPECT_EQ(lida->observacao, QStringLiteral("Movimento"));

    MovimentoContaCorrente m;
    m.id_empresa = 1;
    m.id_contacorrente = chave;
    m.id_usuario = 7;
    m.valor = 50;
    m.tipo_movimento = QStringLiteral("E");
    // The amount stays positive and the type gives the direction: E adds and S subtracts, so 100 +
    // 50 - 30.25 = 119.75.
    InserirMovimentoContaCorrente(m);
    m.valor = 30.25;
    m.tipo_movimento = QStringLiteral("S");
    InserirMovimentoContaCorrente(m);
    EXPECT_DOUBLE_EQ(carregaContaCorrente(chave, 1)->saldo, 119.75);
    EXPECT_DOUBLE_EQ(carregaContaCorrente(1, 2)->saldo, 0.0);
}

TEST_F(Contas, ABankAccountNeedsBranchNumberAndBank)
{
    // The member pointer lets one loop blank a different field in each case; controle is the edit
    // the refusal must name.
    struct Case {
        QString ContaCorrente::*campo;
        QString mensagem;
        QString controle;
    } cases[] = {
        {&ContaCorrente::agencia, QStringLiteral("O campo obrigatório Agência não foi preenchido!"),
         QStringLiteral("edAgencia")},
        {&ContaCorrente::conta, QStringLiteral("O campo obrigatório Conta não foi preenchido!"),
         QStringLiteral("edConta")},
        {&ContaCorrente::banco, QStringLiteral("O campo obrigatório Banco não foi preenchido!"),
         QStringLiteral("edBanco")},
    };
    for (const Case& k : cases) {
        ContaCorrente c = novaContaCorrente();
        // All three fields are filled before one is blanked, so the refusal can only come from
        // that one. Two spaces count as not filled in.
        c.agencia = c.conta = c.banco = QStringLiteral("1");
        c.*k.campo = QStringLiteral("  ");
        const auto v = verificaContaCorrente(c);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->mensagem, k.mensagem);
        EXPECT_EQ(v->campo, k.controle);
    }
}

}  // namespace
}  // namespace qvx::cadastros
