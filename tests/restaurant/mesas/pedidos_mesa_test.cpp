// Ordering on the table screen: the entry's checks, the 70 % price, the weighed label, the
// product lookup, the direct writes with grouping and fractions, the launch list of waiter
// mode and two terminals writing into one table at once.

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "restaurant/mesas/pedido_mesa.h"
#include "restaurant/mesas/regras_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/pdv/regras_item_pdv.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::inteiro;
using test::texto;

// The database tests write into sale 10 of table type "M". The pure rules are tested separately
// under PedidosMesaRegras, with no fixture and so no database.
class PedidosMesa : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // The product lookup needs a unit, so every product of company 1 except 9 gets one. User 8
        // is made an active waiter, because the lookup test expects that user to be proposed.
        execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), "
            "  (2, 1, 'QUILO', 'KG');"
            "update materiais set uni_001 = 1 where emp_001 = 1 and mat_001 <> 9;"
            "update usuarios set b_funcao_garcom = true, sit_001 = 4 where usu_001 = 8;"));
        venda(10, QStringLiteral("M"));
    }

    // A plain line without size or discount. The total is simply quantity times price, so a test
    // that sets a discount must also overwrite valor_total.
    static ItemPedidoMesa item(int produto, double quantidade, double preco)
    {
        ItemPedidoMesa i;
        i.id_material = produto;
        i.quantidade = quantidade;
        i.valor_unit = preco;
        i.valor_total = quantidade * preco;
        i.setor = 2;
        return i;
    }
};

TEST(PedidosMesaRegras, QuantityAndPriceBounds)
{
    // The cases sit on both sides of each limit. Quantities from 0,001 to 999999 pass and 0,0009
    // and 1000000 do not; a price of 99999999 passes and 100000000 does not.
    const struct {
        double quantidade, preco;
        const char* mensagem;
    } casos[] = {
        {0.001, 10, ""},
        {999999, 10, ""},
        {1, 99999999, ""},
        {0.0009, 10, "Quantidade inválida!"},
        {1000000, 10, "Quantidade inválida!"},
        {0, 10, "Quantidade inválida!"},
        {1, 0, "Valor unitário inválido!"},
        {1, 100000000, "Valor unitário inválido!"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaQuantidadePreco(c.quantidade, c.preco), QString::fromUtf8(c.mensagem))
            << c.quantidade << " x " << c.preco;
}

TEST(PedidosMesaRegras, SeventyPercentOfOneUnitBelowSevenTenths)
{
    // Half a unit costs 70 % of a whole one: 10,00 x 0,7 = 7,00. The unit price is raised to 7,00
    // / 0,5 = 14,00, so that quantity times price gives that amount.
    const std::optional<double> preco = PrecoRegra70(0.5, 10.00);
    ASSERT_TRUE(preco);
    EXPECT_NEAR(*preco, 14.00, 1e-9);
    EXPECT_NEAR(*preco * 0.5, 7.00, 1e-9);
    // a unit price in cents, as the item stores it and its line is reckoned on: 39,99 x 1,4 =
    // 55,986; 40,00 x 0,7 / 0,333 = 84,084; a third typed as 1/3 is reckoned as the 0,333 stored
    for (auto [q, base, esperado] : {std::tuple{0.5, 39.99, 55.99}, {0.333, 40.0, 84.08}, {1.0 / 3, 40.0, 84.08},
                                     {0.25, 10.05, 28.14}, {0.2, 10.03, 35.10}})  // 35,105: half to even
        EXPECT_EQ(PrecoRegra70(q, base).value_or(-1), esperado) << q << " x " << base;
    // The limit is exclusive: at 0,7 the rule would give back the same 10,00. A quantity of 0 has
    // no result either, as it would be the divisor.
    EXPECT_FALSE(PrecoRegra70(0.7, 10.00));
    EXPECT_FALSE(PrecoRegra70(0, 10.00));
    // The mark needs both flags and a quantity below 0,7. Each of the two refusals changes just
    // one of these.
    EXPECT_TRUE(MarcaRegra70(true, true, 0.5));
    EXPECT_FALSE(MarcaRegra70(true, false, 0.5));
    EXPECT_FALSE(MarcaRegra70(true, true, 0.7));
}

TEST(PedidosMesaRegras, WeighedLabelGivesProductAndQuantity)
{
    pdv::ConfigEtiqueta cfg;
    cfg.largura = 12;
    cfg.larguraProduto = 5;
    cfg.digitoInicial = 2;
    // With this layout 200123015009 splits into 2, 00123, 01500 and a last 9. The product loses
    // its leading zeros and becomes 123, and 01500 is read in thousandths as 1,5.
    const pdv::Interpretacao i = InterpretaCodigoMesa(QStringLiteral("200123015009"), cfg);
    ASSERT_TRUE(i.codigo);
    EXPECT_EQ(i.codigo->codigo, QStringLiteral("123"));
    EXPECT_DOUBLE_EQ(i.codigo->quantidade, 1.5);
    const pdv::Interpretacao un = InterpretaCodigoMesa(QStringLiteral("200123000039"), cfg);
    ASSERT_TRUE(un.codigo);
    // The label carries 00003, read as 0,003 like any weight. For a product sold by the piece
    // QuantidadeEtiqueta turns that back into 3 units.
    EXPECT_DOUBLE_EQ(balcao::QuantidadeEtiqueta(un.codigo->quantidade, QStringLiteral("UN")), 3);
    // No "quantity*code" on the table screen: the text is a code as it stands.
    const pdv::Interpretacao vezes = InterpretaCodigoMesa(QStringLiteral("3*101"), cfg);
    ASSERT_TRUE(vezes.codigo);
    EXPECT_EQ(vezes.codigo->codigo, QStringLiteral("3*101"));
    EXPECT_DOUBLE_EQ(vezes.codigo->quantidade, 1);
    EXPECT_FALSE(InterpretaCodigoMesa(QStringLiteral("   "), cfg).codigo);
    // A letter inside the quantity digits makes the label an error with a message, while blank
    // text above merely gives no code.
    EXPECT_EQ(InterpretaCodigoMesa(QStringLiteral("2001230A5009"), cfg).erro, QStringLiteral("Informações inválidas!"));
}

TEST(PedidosMesaRegras, WeightEqualToTheTareClearsTheEntry)
{
    EXPECT_DOUBLE_EQ(pdv::QuantidadeLiquidaBalanca(0.350, 0.350), 0.0);
    EXPECT_NEAR(pdv::QuantidadeLiquidaBalanca(1.350, 0.350), 1.0, 1e-9);
}

TEST_F(PedidosMesa, LookupNeedsUnitAndSizeNamesAndProposesTheWaiter)
{
    // Size G is the default of this product and sets the price of 45. Choosing another size
    // afterwards changes the description and the price together, without a new lookup.
    std::optional<ProdutoMesa> p = BuscaProdutoMesa(QStringLiteral("103"), 10);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tamanho_padrao, QStringLiteral("G"));
    EXPECT_DOUBLE_EQ(p->valor_unit, 45);
    EXPECT_EQ(p->descricao, QStringLiteral("PORTUGUESA"));
    EXPECT_EQ(p->id_garcom, 8);  // no item yet: the lowest active waiter
    p->escolheTamanho(QStringLiteral("M"));
    EXPECT_EQ(p->descricao, QStringLiteral("PORTUGUESA (Média)"));
    EXPECT_DOUBLE_EQ(p->valor_unit, 35);

    EXPECT_FALSE(BuscaProdutoMesa(QStringLiteral("107"), 10));  // no unit row
    execSql(QStringLiteral("delete from desc_tamanho_material where id_empresa = 1"));
    // The same code would otherwise be found, since only the size names were deleted.
    EXPECT_FALSE(BuscaProdutoMesa(QStringLiteral("101"), 10));  // no size names
}

TEST_F(PedidosMesa, GroupingGrowsOnlyAnEqualPlainLine)
{
    ASSERT_TRUE(GravaItemMesa(10, item(1, 1, 30), true));
    ItemPedidoMesa descontado = item(2, 1, 20);
    // item() had computed 20 for this line. The total is set by hand to 18, the 20 less the
    // discount of 2.
    descontado.desconto = 2;
    descontado.valor_total = 18;
    ASSERT_TRUE(GravaItemMesa(10, descontado, false));
    ItemPedidoMesa grande = item(5, 1, 45);
    grande.tamanho = QStringLiteral("G");
    ASSERT_TRUE(GravaItemMesa(10, grande, true));
    execSql(QStringLiteral("update vendaitem set ite_011 = 'S', ite_008 = 'S', quantidade_impressao = 0"));

    ASSERT_TRUE(GravaItemMesa(10, item(1, 2, 30), true));   // grows item 1
    ASSERT_TRUE(GravaItemMesa(10, item(2, 1, 20), true));   // item 2 has a discount: new line
    ASSERT_TRUE(GravaItemMesa(10, item(1, 1, 28), true));   // another price: new line
    ItemPedidoMesa media = item(5, 1, 45);
    media.tamanho = QStringLiteral("M");
    ASSERT_TRUE(GravaItemMesa(10, media, true));            // another size: new line
    EXPECT_EQ(itens(), QStringLiteral("10:1:4:3.000:30.00:0.00:90.00: 10:2:4:1.000:20.00:2.00:18.00: "
                                      "10:3:4:1.000:45.00:0.00:45.00: 10:4:4:1.000:20.00:0.00:20.00: "
                                      "10:5:4:1.000:28.00:0.00:28.00: 10:6:4:1.000:45.00:0.00:45.00:"));
    // The kitchen prints only the added quantity of the grown line.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', ite_011, ite_008, quantidade_impressao) from vendaitem "
                                   "where ven_001 = 10 and ite_001 = 1")),
              QStringLiteral("N|N|2.000"));
    // The sale's total follows every write: 90 + 18 + 45 + 20 + 28 + 45 = 246.
    EXPECT_DOUBLE_EQ(test::numero(QStringLiteral("select ven_009 from venda where ven_001 = 10 and emp_001 = 1")),
                     246.0);
}

TEST_F(PedidosMesa, OnlyAnOpenSaleTakesItems)
{
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 10"));
    EXPECT_FALSE(GravaItemMesa(10, item(1, 1, 30), false));
    EXPECT_FALSE(GravaFracionadoMesa(10, {item(1, 0.5, 30), item(2, 0.5, 20)}));
    // A refused write returns false and shows its message instead of throwing, once for the single
    // item and once for the whole fraction.
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("A venda não está aberta!"),
                                        QStringLiteral("A venda não está aberta!")}));
    EXPECT_EQ(itens(), QString());
}

TEST_F(PedidosMesa, FractionPartsFollowTheHighestItemAndGroup)
{
    // Items 3 to 5 and group 2 are in situation 2, but their numbers stay taken. The new parts
    // must therefore become items 6 and 7 of group 3; counting only the rows in situation 4 would
    // give 3 and 4, which already exist.
    execSql(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, "
        "  item_fracionado) values (1, 10, 1, 1, 1, 30, 30, 4, 1), (1, 10, 2, 2, 1, 20, 20, 4, 1),"
        "  (1, 10, 3, 1, 1, 30, 30, 2, 2), (1, 10, 4, 2, 1, 20, 20, 2, 2), (1, 10, 5, 4, 1, 3.33, 3.33, 2, null)"));
    ItemPedidoMesa a = item(1, 0.5, 30), b = item(6, 0.5, 42);
    b.tamanho = QStringLiteral("G");
    ASSERT_TRUE(GravaFracionadoMesa(10, {a, b}));
    // Part 6 has no size, and concat_ws leaves the null out, so its text is one field shorter than
    // that of part 7.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, item_fracionado, tamanho, "
                                   "  b_venda_tamanho), ' ' order by ite_001) from vendaitem "
                                   "where ven_001 = 10 and ite_001 > 5")),
              QStringLiteral("6:1:3:f 7:6:3:G:t"));
}

TEST_F(PedidosMesa, WaiterModeCollectsTheLaunchWithoutWriting)
{
    LancamentoMesa lancamento;
    // The last argument is the number after which the launch starts counting: with 5 the first row
    // becomes item 6.
    lancamento.adiciona(item(1, 1, 30), true, 5);
    lancamento.adiciona(item(1, 2, 30), true, 5);   // grows the first row
    lancamento.adiciona(item(2, 1, 20), true, 5);
    lancamento.adicionaFracionado({item(1, 0.5, 30), item(2, 0.5, 20)}, 5);
    // Five items were added, but the second merged into the first. Both parts of the fraction keep
    // rows of their own and share fraction number 1.
    ASSERT_EQ(lancamento.rowCount(), 4);
    EXPECT_TRUE(lancamento.pendente());
    const auto& l = lancamento.itens();
    EXPECT_EQ(l[0].nro_item, 6);
    EXPECT_DOUBLE_EQ(l[0].item.quantidade, 3);
    // Nothing of this line has gone to the kitchen, so the whole quantity of 1 + 2 is still to be
    // printed.
    EXPECT_DOUBLE_EQ(l[0].quantidade_impressao, 3);
    EXPECT_DOUBLE_EQ(l[0].item.valor_total, 90);
    EXPECT_EQ(l[1].nro_item, 7);
    EXPECT_EQ(l[2].nro_item, 8);
    EXPECT_EQ(l[3].nro_item, 9);
    EXPECT_EQ(l[2].item_fracionado, 1);
    EXPECT_EQ(l[3].item_fracionado, 1);
    EXPECT_EQ(lancamento.data(lancamento.index(0, LancamentoMesa::kTotal), Qt::DisplayRole).toString(),
              QStringLiteral("90,00"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem")), 0);
    lancamento.limpa();
    EXPECT_FALSE(lancamento.pendente());
}

TEST_F(PedidosMesa, TwoTerminalsWritingIntoOneTableKeepEveryItemAndAmount)
{
    constexpr int kPorTerminal = 15;
    // Each thread opens its own connection and hands it to GravaItemMesa, because one connection
    // cannot serve two threads at the same time.
    const auto garcom = [&](int produto, double preco, int& gravados) {
        db::Connection c;
        c.open(test::testDatabaseSettings());
        // The counter moves only after a successful write, so a refused item is repeated with the
        // same product and grouping.
        for (int n = 0; n < kPorTerminal;) {
            // Each terminal grows its own line and adds new ones; a lock held by the other
            // refuses the write, which the waiter then repeats.
            ItemPedidoMesa i = item(n % 2 == 0 ? produto : 4, 1, n % 2 == 0 ? preco : 3.33);
            // Even turns, 0 to 14, grow the terminal's own product 8 times. The 7 odd ones add
            // product 4 at 3,33 without grouping.
            if (GravaItemMesa(10, i, n % 2 == 0, c)) {
                ++n;
                ++gravados;
            }
        }
    };
    // One counter per thread, passed by std::ref since std::thread copies its arguments. They are
    // read only after both joins.
    int a = 0, b = 0;
    std::thread t1(garcom, 1, 30.0, std::ref(a));
    std::thread t2(garcom, 2, 20.0, std::ref(b));
    t1.join();
    t2.join();
    // Refused attempts may have left messages behind, and how many depends on the timing, so they
    // are dropped unchecked.
    prompt_->clear();
    EXPECT_EQ(a + b, 2 * kPorTerminal);
    // 8 writes of each terminal grow one line per product; the 7 + 7 others are rows of
    // their own.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(mat_001 || ':' || ite_002 || ':' || round(ite_005, 2), ' ' "
                                   "order by mat_001) from vendaitem where ven_001 = 10 and mat_001 in (1, 2)")),
              QStringLiteral("1:8.000:240.00 2:8.000:160.00"));
    EXPECT_DOUBLE_EQ(test::numero(QStringLiteral("select sum(ite_002) from vendaitem where ven_001 = 10")), 30.0);
    // A lost update would show here: 240 + 160 + 46,62 = 446,62 must be reached whatever the order
    // of the writes.
    EXPECT_NEAR(test::numero(QStringLiteral("select ven_009 from venda where ven_001 = 10 and emp_001 = 1")),
                240 + 160 + 14 * 3.33, 0.001);
    // Equal counts mean that no item number was given out twice while both terminals were adding
    // rows.
    EXPECT_EQ(inteiro(QStringLiteral("select count(distinct ite_001) from vendaitem where ven_001 = 10")),
              inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 10")));
}

}  // namespace
}  // namespace qvx::teste
