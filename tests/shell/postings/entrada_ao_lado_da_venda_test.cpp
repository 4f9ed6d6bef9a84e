// A supplier invoice's stock posting beside terminals that sell its products: what the
// posting holds until its commit does not stop a sale item naming one of them.

#include <gtest/gtest.h>

#include "shell/db/db_error.h"
#include "shell/postings/movimentos_estoque.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

constexpr int kProdutos = 300;
constexpr int kLinhasPorProduto = 10;  // 3 000 lines
constexpr int kTerminais = 4;

TEST(EntradaAoLadoDaVenda, TheInvoicesStockPostingHeldOpenRefusesNoSaleItemOfItsProducts)
{
    test::testConnection();
    test::empresasLimpas();
    RecProj.iEmp = 1;
    test::execSql(QStringLiteral(
        "insert into materiais (mat_001, emp_001, mat_003, mat_006, mat_008, mat_012, mat_018, id_setor) "
        "  select g, 1, 'PRODUTO ' || g, 0, 10, 5, 0, 1 from generate_series(1, %1) g;"
        "insert into venda (ven_001, emp_001, ven_024) select g, 1, 'P' from generate_series(1, %2) g;")
                      .arg(kProdutos)
                      .arg(kTerminais));

    std::vector<postings::ItemMovimentoEstoque> itens;
    for (int linha = 0; linha < kProdutos * kLinhasPorProduto; ++linha) {
        postings::ItemMovimentoEstoque i;
        i.id_item = linha % kProdutos + 1;
        i.quantidade = 1;
        i.id_setor = 0;
        i.valor_custo = 6;
        itens.push_back(i);
    }
    db::Connection importacao;
    importacao.open(test::testDatabaseSettings());
    db::Transaction t(importacao);
    postings::InserirMovimentosEstoque(importacao, itens, QStringLiteral("E"), 1, QStringLiteral("NF 123"), false);

    // The terminals give up on any lock after a fifth of a second: a wait on the posting's
    // rows would show as a refusal, not as a delay.
    int recusas = 0;
    int gravados = 0;
    for (int terminal = 1; terminal <= kTerminais; ++terminal) {
        db::ConnectionSettings s = test::testDatabaseSettings();
        s.lockTimeoutMs = 200;
        db::Connection caixa;
        caixa.open(s);
        for (int produto = terminal, item = 1; produto <= kProdutos; produto += 12, ++item) {
            try {
                caixa.exec(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, "
                                          "ite_005) values (1, :venda, :item, :produto, 1, 10, 10)"),
                           {{QStringLiteral("venda"), terminal}, {QStringLiteral("item"), item},
                            {QStringLiteral("produto"), produto}});
                ++gravados;
            } catch (const db::DbError& e) {
                ++recusas;
                ADD_FAILURE() << e.what();
                break;
            }
        }
    }
    EXPECT_EQ(recusas, 0);
    EXPECT_EQ(gravados, 100);
    t.commit();
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem")), 100);
}

}  // namespace
}  // namespace qvx
