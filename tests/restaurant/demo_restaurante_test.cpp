// The demo data (db/demo, as the run script loads it) runs a restaurant: its tables on the
// touch map, a half-and-half of its two pizza flavours, its waiter, the demo customer's
// delivery fee and the payables account of imported invoices.

#include <gtest/gtest.h>

#include <QDir>

#include "restaurant/pedido_entrega.h"
#include "restaurant/preco_item_fracionado.h"
#include "restaurant/venda_touch.h"
#include "sales/item_fracionado.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::teste {
namespace {

using namespace restaurante;

class DemoRestaurante : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Connection& banco = test::testConnection();
        test::empresasLimpas();
        const QDir demo(QStringLiteral(QVX_SOURCE_DIR "/db/demo"));
        const QStringList arquivos = demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(arquivos.isEmpty());
        for (const QString& arquivo : arquivos)
            banco.execScript(QString::fromUtf8(test::readFile(demo.filePath(arquivo))));
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
};

TEST_F(DemoRestaurante, TablesWaiterDeliveryFeeAndPayablesAccount)
{
    QStringList mesas;
    for (const LinhaMapaTouch& l : CarregaMapaTouch())
        if (l.id_mesa != 0)
            mesas << QStringLiteral("%1:%2").arg(l.nro_nome_mesa).arg(l.status);
    EXPECT_EQ(mesas.size(), 10);
    EXPECT_EQ(mesas.value(0), QStringLiteral("1:4"));
    EXPECT_EQ(test::texto(QStringLiteral("select ambiente1 from ambiente where id_empresa = 1 and id_ambiente is null")),
              QStringLiteral("SALÃO"));
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from mesa where emp_001 = 1 and ambiente = 1")), 10);
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from usuarios where b_funcao_garcom and sit_001 = 4")), 1);
    EXPECT_DOUBLE_EQ(TaxaEntregaCliente(1), 6.50);
    EXPECT_EQ(test::texto(QStringLiteral("select c.descricao from empresas e join conta c "
                                         "  on c.id_conta = e.id_conta_padrao_cpagar_nfe and c.id_empresa = e.emp_001 "
                                         "where e.emp_001 = 1 and c.b_pagar")),
              QStringLiteral("FORNECEDORES"));
}

TEST_F(DemoRestaurante, AHalfAndHalfOfTheTwoPizzaFlavoursIsAccepted)
{
    test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                                 "values (1, 1, 'M', 8, 1, 1)"));
    QList<ParteItemFracionado> partes;
    const db::Result pizzas = test::testConnection().exec(QStringLiteral(
        "select m.mat_001, m.mat_003, m.valor_tam_g, m.cat_001, m.mat_021 from materiais m join categoria c "
        "  on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
        "where m.emp_001 = 1 and c.cat_002 = 'PIZZAS' and m.b_venda_tamanho order by m.mat_001"));
    ASSERT_EQ(pizzas.rowCount(), 2);
    for (int i = 0; i < pizzas.rowCount(); ++i) {
        const int id = pizzas.value(i, 0).toInt();
        ASSERT_EQ(RecusaNovaParte(partes, id), QString()) << id;
        ParteItemFracionado p;
        p.id_material = id;
        p.descricao = pizzas.text(i, 1);
        p.valor_unit = p.valor_unit_ref = pizzas.value(i, 2).toDouble();
        p.id_categoria = pizzas.value(i, 3).toInt();
        p.cod_impressora = pizzas.value(i, 4).toInt();
        partes << p;
    }
    // the mean of the two prices of the size, without the dearest-half setting
    EXPECT_DOUBLE_EQ(RecalculaItemFracionado(partes, QStringLiteral("G"), QStringLiteral("GRANDE"), {}), 54.00);
    const int grupo = InsereItemFracionado(1, partes, [](const ParteItemFracionado&) { return QString(); });
    EXPECT_GT(grupo, 0);
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(mat_001 || ':' || ite_002 || ':' || tamanho, ' ' "
                                         "  order by ite_001) from vendaitem where ven_001 = 1 and item_fracionado = :g"),
                          {{QStringLiteral("g"), grupo}}),
              QStringLiteral("4:0.500:G 10:0.500:G"));
}

}  // namespace
}  // namespace qvx::teste
