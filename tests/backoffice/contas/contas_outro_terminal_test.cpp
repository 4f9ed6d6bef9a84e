// A payable or receivable corrected on another terminal (a second real connection) while
// its payment screen is open here: the payment at the old figures is refused and writes
// nothing, neither cash nor bank line.

#include <QDoubleSpinBox>
#include <gtest/gtest.h>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/contas_receber.h"
#include "backoffice/contas/frm_contas_pagar_pagamento.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

// Each test plays two terminals: the code under test loads an account at one set of figures,
// outro_ then changes the row through its own connection, and the payment is attempted with the
// figures already loaded. The tests check that the attempt is refused, that the row keeps the
// other terminal's figures and that no money line appears.
class ContasOutroTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // The opening cash line has item 0, which linhasDeDinheiro() leaves out, and the 1000 in
        // both the drawer and the bank account exceeds every amount used in these tests.
        execSql(QStringLiteral(
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia) values (1, 1, 'DISTRIBUIDORA SUL');"
            "insert into conta (id_conta, id_empresa, descricao, b_pagar, b_receber) "
            "  values (1, 1, 'FORNECEDORES', true, false), (2, 1, 'VENDAS A PRAZO', false, true);"
            "insert into contacorrente (id_contacorrente, id_empresa, saldo, agencia, conta, banco) "
            "  values (1, 1, 1000, '0001', '123-4', 'BANCO');"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, sit_001) values (1, 1, 'DINHEIRO', 1, 4);"
            "insert into caixa (id_caixa, id_empresa, id_situacao) values (2, 1, 4);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao)"
            "  values (2, 1, 0, 'E', 1000, 'FUNDO');"
            "insert into clientes (cli_001, emp_001, cli_002, saldo_atual, limite_credito) "
            "  values (7, 1, 'MARIA SILVA', 0, 500);"));
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        // Must match the id_caixa seeded above; the receivable test passes it to RecebeParcelas.
        RecProj.iIDCaixa = 2;
        outro_.open(test::testDatabaseSettings());
    }

    // Creates one payable with a single installment, document 77/1, and returns that installment's
    // id. Repeated calls reuse the same note and document, so rows are told apart by id only.
    int conta(double valor)
    {
        return InsereContasPagar({1, 1, QDate(2024, 3, 1), 77, valor, 7},
                                 {{1, QDate(2024, 3, 10), QStringLiteral("77/1"), 5, valor, QStringLiteral("COMPRA")}})
            .value(0);
    }
    // Counts cash lines beyond the opening one plus every bank movement, so a single zero rules
    // out a write by either route.
    static int linhasDeDinheiro()
    {
        return inteiro("select (select count(*) from caixaitem where item > 0) + "
                       "       (select count(*) from movimentocontacorrente)");
    }

    test::PromptScope prompt_;
    test::ModalScope modal_;
    db::Connection outro_;
};

TEST_F(ContasOutroTerminal, APayableCorrectedElsewhereIsNotPaidAtItsOldAmount)
{
    // correcao is the SET fragment run by the other terminal; linha is the row expected
    // afterwards, as situation, amount, discount and surcharge.
    struct Caso {
        const char* correcao;
        const char* linha;
    };
    // Each case changes just one of the three figures, so a check that compared valor alone would
    // pass the first and fail the other two.
    for (const Caso& c : {Caso{"valor = 80", "4|80.00|0.00|0.00"}, Caso{"valor_desconto = 5", "4|50.00|5.00|0.00"},
                          Caso{"valor_acrescimo = 2", "4|50.00|0.00|2.00"}}) {
        SCOPED_TRACE(c.correcao);
        // Dropping the previous pass's prompts keeps the count of two and the index 1 below valid
        // for this pass.
        prompt_->clear();
        const int id = conta(50);
        // The form has to be built before the update below, so that it holds 50 with no discount
        // or surcharge while the row moves on.
        TfrmContasPagarPagamento form(nullptr, 7, {id});
        form.EscolheRota(RotaPagamento::Caixa);
        form.edValorCaixa->setValue(50);
        outro_.exec(QStringLiteral("update cpagar set %1 where id_cpagar = :id").arg(QLatin1String(c.correcao)),
                    {{QStringLiteral("id"), id}});

        // Answers the first of the two prompts; the second is the refusal.
        prompt_->answer(PromptAnswer::Sim);
        form.Confirma();
        EXPECT_EQ(form.Tag, 0);
        ASSERT_EQ(prompt_->calls().size(), 2);
        EXPECT_TRUE(prompt_->calls()[1].text.startsWith("A conta 77/1 foi alterada em outro terminal"))
            << prompt_->calls()[1].text.toStdString();
        // concat_ws skips nulls, so without coalesce an unset discount would vanish and shift the
        // fields; the cast makes the zero print as 0.00.
        EXPECT_EQ(texto("select concat_ws('|', id_situacao, valor, coalesce(valor_desconto, 0)::numeric(15, 2), "
                        "  coalesce(valor_acrescimo, 0)::numeric(15, 2)) from cpagar where id_cpagar = :id",
                        {{QStringLiteral("id"), id}}),
                  c.linha)
            << "open at its new figures";
        EXPECT_EQ(linhasDeDinheiro(), 0);
    }
    // The last pass is not cleared, so this is the surcharge case: the message gives 50,00 and
    // 2,00 separately, not a total of 52,00.
    EXPECT_EQ(prompt_->calls().back().text,
              "A conta 77/1 foi alterada em outro terminal depois de aberto o pagamento: agora vale R$ 50,00, com "
              "desconto de R$ 0,00 e acréscimo de R$ 2,00. Nada foi pago; abra o pagamento novamente.");

    // the bank route checks the same figures: no movement on the account
    const int id = conta(50);
    PagamentoContas p;
    p.rota = RotaPagamento::ContaBancaria;
    p.id_contacorrente = 1;
    p.id_usuario = 7;
    // Built by hand, without the form: ValoresAbertura{50, 0, 0} stands for the figures seen on
    // opening, which the update to 80 then makes stale.
    p.linhas << PagamentoContaPagar{id, 1, QStringLiteral("PAGO"), {}, 0, 0, 50, ValoresAbertura{50, 0, 0}};
    outro_.exec(QStringLiteral("update cpagar set valor = 80 where id_cpagar = :id"), {{QStringLiteral("id"), id}});
    EXPECT_THROW(PagaContasPagar(p), ErroContas);
    EXPECT_EQ(linhasDeDinheiro(), 0);
    // Three payables from the loop plus this one, all still in situation 4.
    EXPECT_EQ(inteiro("select count(*) from cpagar where id_situacao = 4"), 4);
}

TEST_F(ContasOutroTerminal, AReceivableCorrectedElsewhereIsNotReceivedAtItsOldAmount)
{
    const int id = test::testConnection()
                       .exec(QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, nota, "
                                            "  documento, valor_nota, valor, data_vencimento, id_situacao, id_venda) "
                                            "values (1, localtimestamp, 7, 2, 500, '500/1', 50, 50, "
                                            "  current_date + 10, 4, 0) returning id_creceber"))
                       .value(0, 0)
                       .toInt();
    // The installments are loaded before the update, so d.parcelas still carries 50 when it
    // reaches RecebeParcelas.
    DadosRecebimento d = CarregaParcelasRecebimento({id});
    ASSERT_EQ(d.parcelas.size(), 1);
    outro_.exec(QStringLiteral("update creceber set valor = 80 where id_creceber = :id"), {{QStringLiteral("id"), id}});
    // A try block instead of EXPECT_THROW, because the message is compared too; returning normally
    // is recorded as a failure.
    try {
        RecebeParcelas(d.parcelas, RecProj.iIDCaixa, 1);
        ADD_FAILURE() << "received at the old amount";
    } catch (const ErroContas& e) {
        EXPECT_EQ(e.mensagem(),
                  "A conta 500/1 foi recebida ou alterada em outro terminal. Atualize a lista e tente novamente.");
    }
    // No where clause is needed, as this test inserts a single receivable: it keeps the corrected
    // 80 with nothing paid.
    EXPECT_EQ(texto("select concat_ws('|', id_situacao, valor, coalesce(valor_pago, 0)::numeric(15, 2)) from creceber"), "4|80.00|0.00");
    EXPECT_EQ(inteiro("select count(*) from creceber_parcela"), 0);
    EXPECT_EQ(linhasDeDinheiro(), 0);
}

}  // namespace
}  // namespace qvx::backoffice
