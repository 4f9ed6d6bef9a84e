// A closed quote turned into an outgoing invoice on the real database: items computed, the
// total brought to the quote's by cent corrections, a failing item that leaves nothing behind
// and the counter as it was, a second import refused, and two terminals importing one quote.

#include <gtest/gtest.h>

#include <thread>

#include "backoffice/nota_saida/importacao_orcamento_nfe.h"
#include "backoffice/nota_saida/nota_saida.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Tests here start with the counter of company 1 at 40, so the first invoice numbered is 41.
// orcamento() writes the closed quote that ImportaOrcamentoNotaSaida reads, and numeroNfe() reads
// the counter back to show whether a number was used up.
class ImportacaoOrcamentoNFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // Product 1 has its own CFOP and product 2 has a null one, so a single quote covers both
        // the product's code and the default. The user insert tolerates an existing row 7; the
        // other rows are inserted without that allowance.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'CLIENTE');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, cst_consumidor,"
            "  cso_codigo, pis_codigo_saida, cof_codigo_saida, cfop_consumidor) values"
            "  (1, 1, 'PRODUTO UM', 'P1', 1, '21069090', 0, 0, 102, 1, 1, '5102'),"
            "  (2, 1, 'PRODUTO DOIS', 'P2', 1, '22021000', 0, 0, 102, 1, 1, null);"
            "update empresas set numero_nfe = 40 where emp_001 = 1;"));
        RecProj.iEmp = 1;
    }
    // A quote closed for an invoice with its rows "(item, product, quantity, price, discount)".
    static void orcamento(int id, double total, const QString& itens)
    {
        // The quote's total is passed in and not summed from the rows, so a test can make the two
        // disagree. Each row's total is worked out in SQL as quantity times price less discount: 3
        // x 3.33 - 0 gives 9.99.
        execSql(QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao,"
                               " tipo_fechamento, data, status_ifood, valor_total, valor_desconto, valor_acrescimo)"
                               " values (%1, 1, 1, 7, 11, 'N', now(), 'A', %2, 0, 0);"
                               "insert into orcamento_item (id_orcamento, id_empresa, item, id_material, quantidade,"
                               " valor_unitario, valor_desconto, valor_acrescimo, valor_total)"
                               " select %1, 1, v.item, v.mat, v.q, v.p, v.d, 0, v.q * v.p - v.d"
                               " from (values %3) as v(item, mat, q, p, d)")
                    .arg(id)
                    .arg(total)
                    .arg(itens));
    }
    static QString numeroNfe() { return texto(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")); }
};

TEST_F(ImportacaoOrcamentoNFe, TheQuoteBecomesAnUnsentInvoiceWithItsTotalCorrectedByCents)
{
    // 3 x 3.33 + 1 x 10.00 = 19.99 against a quote of 20.00: a cent spread by the gross values
    orcamento(5, 20.00, QStringLiteral("(1, 1, 3, 3.33, 0), (2, 2, 1, 10.00, 0)"));
    // The last argument is the CFOP. Left empty, it lets item 1 take its product's 5102 and item 2
    // fall back on the default.
    const NotaImportadaOrcamento n = ImportaOrcamentoNotaSaida(testConnection(), 5, 1, 7, QString());
    ASSERT_GT(n.id_nota_saida, 0);
    EXPECT_EQ(n.numero, 41);
    EXPECT_EQ(numeroNfe(), QStringLiteral("41"));
    EXPECT_EQ(texto(QStringLiteral("select id_situacao || '|' || id_orcamento || '|' || cfop || '|' || id_usuario"
                                   " || '|' || valor_total from nota_saida")),
              QStringLiteral("0|5|5102|7|20.00"));
    // The missing 0.01 is shared by gross value: item 1 gets 9.99 / 19.99 of it, 0.004998, which
    // rounds to 0.00, and item 2 gets 10.00 / 19.99, 0.0050025, which rounds to 0.01. The cent is
    // added as an expense because the quote is the larger figure.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item || ':' || cfop || ':' || valor_despesas || ':' ||"
                                   " valor_desconto, ' ' order by item) from nota_saida_item")),
              QStringLiteral("1:5102:0.00:0.00 2:5102:0.01:0.00"))
        << "at most a cent per item, the empty CFOP taking the default";

    try {
        // The refusal must name the number of the invoice already made, so the user can find it.
        ImportaOrcamentoNotaSaida(testConnection(), 5, 1, 7, QString());
        ADD_FAILURE() << "imported twice";
    } catch (const ErroNotaSaida& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Já foi gerada a nota 41 para o orçamento selecionado!"));
    }
    EXPECT_DOUBLE_EQ(CorrecaoItemOrcamento(3.33, 3, 19.99, 20.00), 0.00);
    // An items' total of zero leaves nothing to take a share of, so the division has to be
    // avoided.
    EXPECT_DOUBLE_EQ(CorrecaoItemOrcamento(10, 1, 0, 20.00), 0.00) << "no total, no correction";
}

TEST_F(ImportacaoOrcamentoNFe, AFailingItemLeavesNoInvoiceAndTheCounterAsItWas)
{
    // Only the second product loses its NCM. Item 1 is good, so an import that saved rows as it
    // went without undoing them would leave that item and the header behind.
    execSql(QStringLiteral("update materiais set ncm = null where mat_001 = 2"));
    orcamento(6, 20.00, QStringLiteral("(1, 1, 1, 10.00, 0), (2, 2, 1, 10.00, 0)"));
    try {
        ImportaOrcamentoNotaSaida(testConnection(), 6, 1, 7, QStringLiteral("5102"));
        ADD_FAILURE() << "imported an item without NCM";
    } catch (const ErroNotaSaida& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Item 2 do orçamento: O campo obrigatório NCM não foi preenchido!"));
    }
    EXPECT_EQ(texto(QStringLiteral("select count(*) from nota_saida")), QStringLiteral("0"));
    EXPECT_EQ(texto(QStringLiteral("select count(*) from nota_saida_item")), QStringLiteral("0"));
    // The number goes back with the rows; a counter left at 41 would open a gap in the numbering.
    EXPECT_EQ(numeroNfe(), QStringLiteral("40"));

    // a discount and a surcharge on one item: refused the same way, the item named
    execSql(QStringLiteral("update materiais set ncm = '22021000' where mat_001 = 2;"
                           "update orcamento_item set valor_acrescimo = 1, valor_desconto = 1 where item = 1"));
    // The NCM was restored just before, so this refusal can only come from the discount and
    // surcharge on item 1.
    EXPECT_THROW(ImportaOrcamentoNotaSaida(testConnection(), 6, 1, 7, QString()), ErroNotaSaida);
    EXPECT_EQ(texto(QStringLiteral("select count(*) from nota_saida")), QStringLiteral("0"));
}

TEST_F(ImportacaoOrcamentoNFe, TwoTerminalsImportingOneQuoteGetOneInvoice)
{
    orcamento(7, 20.00, QStringLiteral("(1, 1, 2, 10.00, 0)"));
    // Sized before the threads start: each thread writes only its own slot, so no lock is needed.
    // A failed import leaves its id at 0.
    std::vector<int> ids(4);
    std::vector<QString> falhas(4);
    auto terminal = [&](int i) {
        try {
            // Each thread opens its own connection, as separate terminals do, so the imports
            // compete as separate database sessions.
            db::Connection conexao;
            conexao.open(testDatabaseSettings());
            ids[i] = ImportaOrcamentoNotaSaida(conexao, 7, 1, 7, QString()).id_nota_saida;
        } catch (const ErroNotaSaida& e) {
            falhas[i] = e.mensagem();
        } catch (const std::exception& e) {
            // An exception leaving a std::thread would end the process. Its text is kept instead,
            // and a database error then fails the message comparison below.
            falhas[i] = QString::fromUtf8(e.what());
        }
    };
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back(terminal, i);
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id > 0; }), 1);
    for (const QString& f : falhas) {
        if (!f.isEmpty()) {
            EXPECT_EQ(f, QStringLiteral("Já foi gerada a nota 41 para o orçamento selecionado!"));
        }
    }
    EXPECT_EQ(texto(QStringLiteral("select count(*) from nota_saida")), QStringLiteral("1"));
    // The three refused imports use up no number: the counter moves from 40 to 41, not to 44.
    EXPECT_EQ(numeroNfe(), QStringLiteral("41"));
}

}  // namespace
}  // namespace qvx::test
