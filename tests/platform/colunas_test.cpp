// Receipt columns: fields spread at their separators and texts wrapped at blanks, counted in
// characters, not bytes.

#include <gtest/gtest.h>

#include "platform/text/colunas.h"

namespace qvx {
namespace {

TEST(ColunasTexto, PadSpaceSpreadsFieldsToTheWidth)
{
    const struct {
        const char* texto;
        int colunas;
        const char* esperado;
    } casos[] = {
        {"TOTAL R$|12,50", 20, "TOTAL R$       12,50"},
        {"a|b|c", 8, "a   b  c"},          // the first gap takes the odd blank
        {"só", 5, "só   "},                // one field, padded on its right; "ó" is one column
        {"Acréscimo|+1,00", 16, "Acréscimo  +1,00"},
        {"descrição longa|99,99", 10, "descrição longa 99,99"},  // too wide: one blank, nothing lost
        {"|x", 4, "   x"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PadSpace(c.texto, c.colunas), c.esperado) << c.texto;
}

TEST(ColunasTexto, QuebraLinhasBreaksAtBlanksAndKeepsLineBreaks)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(QuebraLinhas("Rua das Flores, 7 Centro São Paulo-SP", 16),
              (L{"Rua das Flores,", "7 Centro São", "Paulo-SP"}));
    EXPECT_EQ(QuebraLinhas("Pão Quente\nPadaria Ltda", 20), (L{"Pão Quente", "Padaria Ltda"}));
    EXPECT_EQ(QuebraLinhas("linha\r\n\r\nfim", 10), (L{"linha", "", "fim"}));
    EXPECT_EQ(QuebraLinhas("35240108723218000186 ok", 8), (L{"35240108", "72321800", "0186 ok"}));
    EXPECT_EQ(QuebraLinhas("", 10), (L{""}));
}

}  // namespace
}  // namespace qvx
