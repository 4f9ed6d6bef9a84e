// An incoming invoice's launch and the supplier import in a few statements whatever the
// number of items: the launch leaves the rows the item-by-item posting leaves on the same
// invoice (movements, balances, prices, costs, margins, recipe costs, with the company's
// yield and recipe-cost switches on), its statements do not grow with the items, and the
// import's creation of new products finds a repeated item through the record just created.

#include <gtest/gtest.h>

#include "backoffice/nota_entrada/importacao_nota_entrada.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "shell/db/connection.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

class NotaEntradaLote : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // Products 1 and 2 bought for resale, product 3 made of flour (yield 80 %) and
        // cheese, product 4 with no price yet; the company counts yields and keeps recipe
        // costs in step.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (9, 'COMPRAS') on conflict do nothing;"
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj) values"
            "  (3, 1, 'DISTRIBUIDORA', 'DISTRIBUIDORA SUL LTDA', '11222333000181');"
            "update empresas set b_atualiza_custo_material_composicao = true,"
            "  b_considera_rendimento_entrada_composicao = true where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002, sit_001) values (1, 1, 'GERAL', 4);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, id_setor, mat_008, mat_012, mat_006)"
            "  values (1, 1, 'PRODUTO UM', 'P1', 1, 1, 10, 4, 0), (2, 1, 'PRODUTO DOIS', 'P2', 1, 1, 20, 8, 0),"
            "  (3, 1, 'PIZZA', 'P3', 1, 1, 40, 2, 9), (4, 1, 'SEM PRECO', 'P4', 1, 1, 0, 0, 0);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, rendimento, id_unidade)"
            "  values (5, 1, 'FARINHA', 2, 80, 1), (6, 1, 'QUEIJO', 30, null, 1);"
            "insert into materiais_composicao values (3, 1, 5, 0.300), (3, 1, 6, 0.200);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (1, 1, 1, 5);"));
        RecProj.iEmp = 1;
        RecProj.iUsuario = 9;
    }

    // An invoice being typed with its items "M|C:id:qty:cost:sale|null[:state]".
    static int nota(int numero, const QStringList& itens)
    {
        const int id = inteiro(QStringLiteral("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero,"
                                              "  data_emissao, cfop, valor_total)"
                                              " values (1, 3, 9, :numero, '2026-01-10', '5102', 300)"
                                              " returning id_nota_entrada"),
                               {{QStringLiteral("numero"), numero}});
        int n = 0;
        for (const QString& i : itens) {
            const QStringList c = i.split(QLatin1Char(':'));
            const bool produto = c[0] == QLatin1String("M");
            execSql(QStringLiteral("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, tipo_item,"
                                   "  id_material, id_composicao, unidade, quantidade, valor_unitario, valor_venda,"
                                   "  id_situacao) values (%1, 1, %2, '%3', %4, %5, 'UN', %6, %7, %8, %9)")
                        .arg(id)
                        .arg(++n)
                        .arg(c[0], produto ? c[1] : QStringLiteral("null"), produto ? QStringLiteral("null") : c[1],
                             c[2], c[3], c[4], c.size() > 5 ? c[5] : QStringLiteral("4")));
        }
        return id;
    }

    // The launch's stock as it was posted before: one InserirMovimentoProduto per active
    // item in item order, with the values the launch passes.
    static void lancaItemAItem(int id)
    {
        db::Connection& c = testConnection();
        db::Transaction t(c);
        const db::Result r = c.exec(QStringLiteral(
            "select coalesce(id_material, id_composicao), quantidade, tipo_item, valor_unitario, coalesce(valor_venda, 0)"
            " from nota_entrada_item where id_situacao = 4 and id_nota_entrada = :id and id_empresa = 1 order by item"),
            {{QStringLiteral("id"), id}});
        for (int k = 0; k < r.rowCount(); ++k) {
            MovimentoProduto m;
            m.id_produto = r.value(k, 0).toInt();
            m.quantidade = r.value(k, 1).toDouble();
            m.tipo_mov = QStringLiteral("E");
            m.observacao = QStringLiteral("Nota: %1").arg(id);
            m.id_usuario = 9;
            m.tipo_item_mov = r.value(k, 2).toString();
            m.id_fornecedor = 3;
            m.valor_custo = r.value(k, 3).toDouble();
            m.valor_venda = r.value(k, 4).toDouble();
            m.atualiza_preco_venda = true;
            m.id_setor_movimento = 1;
            InserirMovimentoProduto(m, c);
        }
        execSql(QStringLiteral("update nota_entrada set id_situacao = 1 where id_nota_entrada = %1").arg(id));
        t.commit();
    }

    // Every row the launch may write or change, but the movements' own keys.
    static QString linhas()
    {
        return texto(QStringLiteral(
            "select concat_ws(' / ',"
            " (select string_agg(concat_ws('|', id_empresa, id_material, quantidade, id_usuario, observacao,"
            "    tipo_movimento, data = localtimestamp(0), id_fornecedor, valor_venda, valor_custo,"
            "    coalesce(id_venda::text, '-'), coalesce(id_setor::text, '-')), ';' order by id_movimento)"
            "  from movimentoestoque),"
            " (select string_agg(concat_ws('|', id_empresa, id_composicao, quantidade, id_usuario, observacao,"
            "    tipo_movimento, data = localtimestamp(0), id_fornecedor, valor_venda, valor_custo,"
            "    coalesce(id_setor::text, '-')), ';' order by id_movimento) from movimento_estoque_composicao),"
            " (select string_agg(concat_ws('|', id_material, id_setor, quantidade), ';' order by id_material, id_setor)"
            "  from setor_estoque_material),"
            " (select string_agg(concat_ws('|', id_composicao, id_setor, quantidade), ';' order by id_composicao, id_setor)"
            "  from setor_estoque_composicao),"
            " (select string_agg(concat_ws('|', mat_001, mat_006, mat_008, mat_012, mat_018), ';' order by mat_001)"
            "  from materiais where emp_001 = 1),"
            " (select string_agg(concat_ws('|', id_composicao, valor_custo), ';' order by id_composicao)"
            "  from composicao where id_empresa = 1),"
            " (select string_agg(id_situacao::text, ';') from nota_entrada))"));
    }
};

TEST_F(NotaEntradaLote, TheLaunchLeavesTheRowsTheItemByItemPostingLeaves)
{
    // Repeated products and raw materials (the last price and cost win, the balance takes
    // the sum), a cost of 0 and no sale price (nothing changes), 4-decimal costs and
    // 3-decimal quantities, a yield that rounds to the even cent, an inactive item.
    const int id = nota(50, {QStringLiteral("M:1:2.000:5.3800:7.5000"), QStringLiteral("M:2:3.000:0:null"),
                             QStringLiteral("C:5:10.000:1.1250:null"), QStringLiteral("M:1:1.500:6.1235:8.1000"),
                             QStringLiteral("C:6:4.250:31.9999:null"), QStringLiteral("M:3:1.000:3.0000:45.0000"),
                             QStringLiteral("C:5:2.000:1.3000:null"), QStringLiteral("M:4:1.000:2.0000:3.0000"),
                             QStringLiteral("M:2:9.000:9.0000:9.0000:3")});
    db::Connection& c = testConnection();
    // both in one transaction, so that "now" is one moment for the rows of both
    db::Transaction fora(c);
    QString itemAItem;
    {
        db::Transaction t(c);
        lancaItemAItem(id);
        itemAItem = linhas();
        t.rollback();
    }
    const QString antes = linhas();
    const LancamentoNotaEntrada l = LancarNota(c, id, 1, 9);
    EXPECT_TRUE(l.lancada);
    EXPECT_NE(antes, itemAItem);
    EXPECT_EQ(linhas(), itemAItem);
    fora.rollback();
}

TEST_F(NotaEntradaLote, TheLaunchsStatementsDoNotGrowWithTheItems)
{
    db::Connection& c = testConnection();
    const auto idas = [&c] { return c.roundTrips() - c.preparations(); };  // a first run prepares
    const auto lanca = [&](int numero, int vezes) {
        QStringList itens;
        for (int k = 0; k < vezes; ++k)
            itens << QStringLiteral("M:1:1:5:7") << QStringLiteral("C:5:2:1.5:null") << QStringLiteral("M:3:1:2:0");
        const int id = nota(numero, itens);
        const quint64 antes = idas();
        LancarNota(c, id, 1, 9);
        return idas() - antes;
    };
    lanca(1, 1);  // prepares the statements
    const quint64 tres = lanca(2, 1);
    const quint64 trinta = lanca(3, 10);
    EXPECT_EQ(trinta, tres);
    EXPECT_LE(tres, 20u);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 2 + 2 + 2 * 10);
}

// Items of new products: two share a supplier code, two a barcode, one has neither.
NotaImportacao notaNova(int itens)
{
    NotaImportacao n;
    n.carregada = true;
    n.cabecalho.numero = 700 + itens;
    n.cabecalho.serie = 1;
    n.cabecalho.data_emissao = QDateTime(QDate(2026, 1, 10), QTime(10, 0));
    n.cabecalho.cfop = QStringLiteral("5102");
    n.cabecalho.fornecedor_cnpj = QStringLiteral("11222333000181");
    for (int k = 1; k <= itens; ++k) {
        ItemImportacao i;
        i.item = k;
        i.codigo = QStringLiteral("F%1").arg(k);
        i.codigo_ean = QStringLiteral("SEM GTIN");
        i.descricao = QStringLiteral("ITEM %1").arg(k);
        i.unidade = QStringLiteral("CX");
        i.cfop = QStringLiteral("5102");
        i.quantidade = 2;
        i.valor_unitario = 1.5 + k;
        i.valor_venda = i.valor_unitario;
        i.valor_total = 2 * i.valor_unitario;
        n.itens.push_back(i);
    }
    return n;
}

TEST_F(NotaEntradaLote, NewProductsAreCreatedOncePerCodeInStatementsLinearInTheItems)
{
    db::Connection& c = testConnection();
    NotaImportacao n = notaNova(5);
    n.itens[3].codigo = n.itens[0].codigo;                   // the supplier's code again
    n.itens[1].codigo_ean = QStringLiteral("7891000100103");
    n.itens[4].codigo_ean = n.itens[1].codigo_ean;           // the barcode again
    ImportaCadastros(c, 1, 9, n, false);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from materiais where emp_001 = 1 and mat_001 > 4")), 3);
    for (const ItemImportacao& i : n.itens)
        EXPECT_TRUE(i.flag_encontrado) << i.item;
    EXPECT_EQ(n.itens[3].id_produto_interno.toInt(), n.itens[0].id_produto_interno.toInt());
    EXPECT_EQ(n.itens[4].id_produto_interno.toInt(), n.itens[1].id_produto_interno.toInt());
    EXPECT_EQ(n.itens[4].cod_ref_interno.toString(), QStringLiteral("7891000100103"));

    // the import of the same file then stores every item on its product and launches it
    const ImportacaoConcluida feita = ImportaNFe(c, 1, 9, n, false);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item || ':' || id_material || ':' || codigo_fornecedor || ':'"
                                   " || valor_unitario || ':' || valor_venda, ' ' order by item) from nota_entrada_item"
                                   " where id_nota_entrada = :id"),
                    {{QStringLiteral("id"), feita.id_nota_entrada}}),
              QStringLiteral("1:%1:F1:2.5000:2.5000 2:%2:F2:3.5000:3.5000 3:%3:F3:4.5000:4.5000 4:%1:F1:5.5000:5.5000 "
                             "5:%2:F5:6.5000:6.5000")
                  .arg(n.itens[0].id_produto_interno.toInt())
                  .arg(n.itens[1].id_produto_interno.toInt())
                  .arg(n.itens[2].id_produto_interno.toInt()));

    // the statements of creating and matching grow with the items, not with their square
    const auto idas = [&c] { return c.roundTrips() - c.preparations(); };
    const auto cria = [&](int itens) {
        NotaImportacao m = notaNova(itens);
        for (ItemImportacao& i : m.itens)
            i.codigo += QStringLiteral("-%1").arg(itens);
        const quint64 antes = idas();
        ImportaCadastros(c, 1, 9, m, false);
        return idas() - antes;
    };
    const quint64 dez = cria(10), vinte = cria(20), quarenta = cria(40);
    EXPECT_EQ(quarenta - vinte, 2 * (vinte - dez));
}

}  // namespace
}  // namespace qvx::test
