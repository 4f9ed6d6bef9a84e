// The closing's stock posting of a whole sale in a few statements writes what the one-item
// posting writes, item by item, for the same sale.
#include <gtest/gtest.h>

#include "shell/db/connection.h"
#include "shell/postings/movimento_produto.h"
#include "shell/postings/saida_venda.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

class SaidaVenda : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // A pizza of flour (sector 5) and a box (no sector), a drink in sector 1 and one in
        // no sector. Sales 1 and 2 hold the same items: the pizza twice (3 and 0.5), the
        // drink, a cancelled item and a removed one, and the sectorless drink; sale 3 of
        // company 2 shares the ids.
        execSql(QStringLiteral(
            "insert into materiais (mat_001, emp_001, mat_003, id_setor) values "
            "  (1, 1, 'PIZZA', 2), (2, 1, 'REFRIGERANTE', 1), (3, 1, 'AGUA', null), (1, 2, 'OUTRA', 1);"
            "insert into composicao (id_composicao, id_empresa, valor_custo, rendimento, id_setor) values "
            "  (10, 1, 4.00, 100, 5), (11, 1, 1.50, 100, null);"
            "insert into materiais_composicao values (1, 1, 10, 0.200), (1, 1, 11, 1.000);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (2, 1, 1, 50);"
            "insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) values (10, 5, 1, 8);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'M', 4), (2, 1, 'M', 4), (3, 2, 'M', 4);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "  (1, 1, 1, 1, 3, 40, 120, 4), (1, 1, 2, 2, 2, 5, 10, 4), (1, 1, 3, 2, 9, 5, 45, 2), "
            "  (1, 1, 4, 1, 0.5, 40, 20, 4), (1, 1, 5, 3, 1.250, 2, 2.5, 4), (1, 1, 6, 2, 7, 5, 35, 0), "
            "  (1, 2, 1, 1, 3, 40, 120, 4), (1, 2, 2, 2, 2, 5, 10, 4), (1, 2, 3, 2, 9, 5, 45, 2), "
            "  (1, 2, 4, 1, 0.5, 40, 20, 4), (1, 2, 5, 3, 1.250, 2, 2.5, 4), (1, 2, 6, 2, 7, 5, 35, 0), "
            "  (2, 3, 1, 1, 4, 1, 4, 4);"));
    }

    // What the closing posted before, one item at a time.
    static void postaItemAItem(int venda)
    {
        db::Connection& c = db::mainConnection();
        db::Transaction t(c);
        const db::Result itens = c.exec(
            QStringLiteral("select i.ite_001, i.mat_001, i.ite_002, m.id_setor from vendaitem i "
                           "join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                           "where i.ven_001 = :venda and i.emp_001 = 1 and i.sit_001 not between 0 and 3 "
                           "order by i.ite_001"),
            {{QStringLiteral("venda"), venda}});
        for (int i = 0; i < itens.rowCount(); ++i) {
            MovimentoProduto m;
            m.id_produto = itens.value(i, 1).toInt();
            m.quantidade = itens.value(i, 2).toDouble();
            m.tipo_mov = QStringLiteral("S");
            m.id_usuario = RecProj.iUsuario;
            m.id_venda = venda;
            m.id_vendaitem = itens.value(i, 0).toInt();
            m.movimenta_composicao = true;
            m.id_setor_movimento = itens.value(i, 3).toInt();
            InserirMovimentoProduto(m, c);
        }
        t.commit();
    }

    static void postaEmLote(int venda)
    {
        db::Connection& c = db::mainConnection();
        db::Transaction t(c);
        postings::InserirSaidaEstoqueVenda(c, venda, RecProj.iUsuario);
        t.commit();
    }

    // Every column of the sale's movement rows but their own ids and the sale's.
    static QString movimentos(const char* tabela, const char* item, int venda)
    {
        return texto(QStringLiteral(
            "select string_agg(concat_ws('|', id_empresa, %2, quantidade, id_usuario, observacao, tipo_movimento, "
            "  data = localtimestamp(0), coalesce(id_fornecedor::text, '-'), valor_venda, valor_custo, id_vendaitem, "
            "  coalesce(id_setor::text, '-'), coalesce(id_setor_destino::text, '-')), ';' order by id_movimento) "
            "from %1 where id_venda = %3")
                         .arg(QLatin1String(tabela), QLatin1String(item))
                         .arg(venda));
    }
    static QString saldos()
    {
        return texto(QStringLiteral(
            "select string_agg(x, ';' order by x) from ("
            "  select concat_ws('|', 'M', id_empresa, id_material, id_setor, quantidade) x from setor_estoque_material "
            "  union all "
            "  select concat_ws('|', 'C', id_empresa, id_composicao, id_setor, quantidade) from setor_estoque_composicao) s"));
    }
};

TEST_F(SaidaVenda, WritesWhatTheItemByItemPostingWrites)
{
    // both in one transaction, so that "now" is one moment for the rows of both
    db::Transaction t(db::mainConnection());
    const QString saldosAntes = saldos();
    postaItemAItem(1);
    const QString saldosItemAItem = saldos();
    postaEmLote(2);

    EXPECT_EQ(movimentos("movimentoestoque", "id_material", 2), movimentos("movimentoestoque", "id_material", 1));
    EXPECT_EQ(movimentos("movimento_estoque_composicao", "id_composicao", 2),
              movimentos("movimento_estoque_composicao", "id_composicao", 1));
    // the live items only, in item order, each ingredient after its product's own
    EXPECT_EQ(texto("select string_agg(id_vendaitem::text, ',' order by id_movimento) from movimentoestoque "
                    "where id_venda = 2"),
              "1,2,4,5");
    EXPECT_EQ(texto("select string_agg(id_vendaitem || ':' || id_composicao, ',' order by id_movimento) "
                    "from movimento_estoque_composicao where id_venda = 2"),
              "1:10,1:11,4:10,4:11");
    // the second posting moved each balance by as much again as the first
    EXPECT_NE(saldosAntes, saldosItemAItem);
    EXPECT_EQ(saldos(), QStringLiteral("C|1|10|5|6.600000;C|1|11|0|-7.000000;M|1|1|2|-7.000;M|1|2|1|46.000;M|1|3|0|-2.500"));
    t.rollback();
}

TEST_F(SaidaVenda, ASaleWithoutLiveItemsOrRecipesMovesOnlyWhatItHas)
{
    execSql(QStringLiteral("update vendaitem set sit_001 = 2 where ven_001 = 1 and emp_001 = 1"));
    postaEmLote(1);
    EXPECT_EQ(inteiro("select count(*) from movimentoestoque"), 0);
    EXPECT_EQ(inteiro("select count(*) from movimento_estoque_composicao"), 0);

    // company 2's sale: its own product, no recipe, a new balance row
    RecProj.iEmp = 2;
    db::Connection& c = db::mainConnection();
    db::Transaction t(c);
    const auto idas = [&c] { return c.roundTrips() - c.preparations(); };  // a first run prepares
    const quint64 antes = idas();
    postaEmLote(3);
    // savepoint, the products' lock, the balances' lock, the movements, the balances, release
    EXPECT_EQ(idas() - antes, 6u);
    EXPECT_EQ(movimentos("movimentoestoque", "id_material", 3), QStringLiteral("2|1|4|7||S|t|-|0|0|1|1|-"));
    EXPECT_EQ(inteiro("select count(*) from setor_estoque_material where id_empresa = 2 and quantidade = -4"), 1);
    t.rollback();
}

}  // namespace
}  // namespace qvx
