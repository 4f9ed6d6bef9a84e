/*
 * Checks the price arithmetic on plain numbers, with no database or window. The main table runs
 * the same cost, recipe cost, price and margin through both directions, price from margin and
 * margin from price; an empty result means there is nothing to calculate.
 */
#include <gtest/gtest.h>

#include "registers/produtos/preco_produto.h"

namespace qvx::cadastros {
namespace {

struct CasoPreco {
    const char* nome;
    ComposicaoPreco composicao;
    std::optional<double> preco;   // kind "P"
    std::optional<double> margem;  // kind "V"
};

TEST(PrecoProduto, PriceFromMarginAndMarginFromPrice)
{
    const CasoPreco casos[] = {
        // cost 0: typing the margin leaves the price, even with a recipe cost
        {"sem custo", {0, 10, 0, 50}, std::nullopt, -100},
        {"custo e receita", {10, 5, 18, 20}, 18, 20},
        {"preco digitado", {10, 5, 30, 20}, 18, 100},
        {"sem margem", {10, 0, 12, 0}, std::nullopt, 20},
        {"nada de custo", {0, 0, 12, 30}, std::nullopt, std::nullopt},
        {"receita de 10 e custo 10", {10, 10, 0, 20}, 24, -100},
    };
    for (const CasoPreco& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto preco = precoPelaMargem(c.composicao);
        // Presence is compared first and stops the test on a mismatch, so neither optional is read
        // while empty.
        ASSERT_EQ(preco.has_value(), c.preco.has_value());
        if (preco) {
            EXPECT_DOUBLE_EQ(*preco, *c.preco);
        }
        const auto margem = margemPeloPreco(c.composicao);
        ASSERT_EQ(margem.has_value(), c.margem.has_value());
        if (margem) {
            EXPECT_DOUBLE_EQ(*margem, *c.margem);
        }
    }
}

TEST(PrecoProduto, TermPriceOnlyWithTheCompanySwitchAndAPrice)
{
    // A 10% surcharge on 20 gives 22.
    EXPECT_DOUBLE_EQ(*precoAPrazo(20, {true, 10}), 22);
    EXPECT_FALSE(precoAPrazo(20, {false, 10}));
    EXPECT_FALSE(precoAPrazo(0, {true, 10}));
}

TEST(PrecoProduto, PlatformPriceAndTheDefaultSizesColumn)
{
    // The percentage is added to the price, 20 + 15% = 23, and 0% leaves it unchanged.
    EXPECT_DOUBLE_EQ(precoIfood(20, 15), 23);
    EXPECT_DOUBLE_EQ(precoIfood(20, 0), 20);
    EXPECT_EQ(campoPrecoTamanho("GG"), "valor_tam_gg");
    EXPECT_EQ(campoPrecoTamanho("E"), "valor_tam_extra");
    EXPECT_EQ(campoPrecoTamanho("XG"), "");
}

}  // namespace
}  // namespace qvx::cadastros
