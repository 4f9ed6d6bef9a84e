// The TXT layouts as text: the four versions, upper-cased, one template line per line.

#include <gtest/gtest.h>

#include "fiscal/nfe/xml/layout_txt.h"
#include "txt_teste.h"

namespace qvx::test {
namespace {

TEST(LayoutTXT, Version110IsItsGolden) { EXPECT_EQ(CarregarLayoutTXT("1.10"), goldenTXT("layout_110.txt")); }

TEST(LayoutTXT, OnlyTheFourVersionTextsHaveALayout)
{
    for (const char* versao : {"1.10", "2.00", "3.10", "4.00"}) {
        SCOPED_TRACE(versao);
        const std::string layout = CarregarLayoutTXT(versao);
        EXPECT_TRUE(layout.starts_with(versao == std::string("3.10") || versao == std::string("4.00")
                                           ? "<B>     NOTA FISCAL|1\r\n<B01>   A|"
                                           : "<B01>   NOTA FISCAL|1\r\n<B01>   A|"))
            << layout.substr(0, 60);
        EXPECT_NE(layout.find("|" + std::string(versao) + "|^ID^\r\n"), std::string::npos);
        EXPECT_TRUE(layout.ends_with("¨\r\n"));
    }
    for (const char* versao : {"", "3.00", "4.0", "4", "4,00", " 4.00", "4.00 ", "5.00"})
        EXPECT_EQ(CarregarLayoutTXT(versao), "") << '"' << versao << '"';
}

TEST(LayoutTXT, LoadLayoutAppendsTheLineUpperCased)
{
    std::string layout = "<A>  X\r\n";
    LoadLayout(layout, "<C01>   C02a|CPF¨|xNome¨");
    EXPECT_EQ(layout, "<A>  X\r\n<C01>   C02A|CPF¨|XNOME¨\r\n");
    // The place mark stays the one code point it is, two bytes of UTF-8.
    EXPECT_NE(layout.find("CPF\xC2\xA8|"), std::string::npos);
}

}  // namespace
}  // namespace qvx::test
