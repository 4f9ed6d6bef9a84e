/*
 * Checks, with literal inputs and expected texts, the string helpers for fiscal documents: digit
 * extraction, padding, accent removal, check digits, Windows-1252 conversion, and XML escaping
 * with its reversal. The tests call free functions and keep no state between them, so their order
 * does not matter. The XML cases lean on one another: the filter's output is compared directly,
 * then run through the reversal, and the shortcut predicate is held to what the filter itself
 * returns.
 */
#include <gtest/gtest.h>

#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "platform/text/utf8.h"
#include "platform/text/win1252.h"

namespace qvx {
namespace {

TEST(Textos, DigitsPaddingAndAccents)
{
    EXPECT_EQ(OnlyNumber("11.222.333/0001-81"), "11222333000181");
    // The bytes of "½" must not count as digits, and the comma goes too, so 1,5 leaves "15".
    EXPECT_EQ(OnlyNumber("R$ ½ 1,5"), "15");
    EXPECT_EQ(Poem_Zeros(35, 4), "0035");
    EXPECT_EQ(Poem_Zeros(123456, 3), "123");  // keeps the leftmost digits
    EXPECT_EQ(IntToStrZero(123456, 3), "456");  // keeps the rightmost digits
    EXPECT_EQ(IntToStrZero(7, 2), "07");
    // Width counts characters, not bytes: "ção" is three characters in five UTF-8 bytes, so two
    // stars are still due.
    EXPECT_EQ(PadLeft("ção", 5, U'*'), "**ção");
    // A text longer than the width is cut on the right, and never inside a multi-byte character.
    EXPECT_EQ(PadLeft("ação", 2), "aç");

    EXPECT_EQ(TiraAcentos("Ação São João ÀÉÎÕÜ ñ ç"), "Acao Sao Joao AEIOU n c");
    // Other characters outside ASCII become blanks; ASCII and line breaks pass.
    EXPECT_EQ(TiraAcentos("Nº 10 – sala\r\n2"), "N  10   sala\r\n2");
    EXPECT_EQ(Trim(" \t\r\n texto \n"), "texto");
}

TEST(Textos, ShortestDecimalIgnoresTheLocale)
{
    for (const auto& [numero, texto] : std::vector<std::pair<double, std::string>>{
             {1.0, "1"}, {1.1, "1.1"}, {4.0, "4"}, {0.0, "0"}, {-2.5, "-2.5"}, {3.10, "3.1"}})
        EXPECT_EQ(DecimalMaisCurto(numero), texto) << numero;
}

TEST(Textos, Modulo11)
{
    // Weights from the right: 2, 3, ..., 9, then 2 again.
    EXPECT_EQ(Modulo11("261533", 2, 9), "9");     // 6+9+20+5+36+14 = 90, remainder 2
    EXPECT_EQ(Modulo11("123456789", 2, 9), "7");  // 18+24+28+30+30+28+24+18+2 = 202, remainder 4
    // The digit is 11 minus the remainder, and results of 10 or 11 become 0. Here 11 - 0 = 11
    // gives "0".
    EXPECT_EQ(Modulo11("0", 2, 9), "0");          // remainder 0
    // 6*2 = 12 leaves remainder 1, and 11 - 1 = 10 does not fit one digit, so it also gives "0".
    EXPECT_EQ(Modulo11("6", 2, 9), "0");          // remainder 1
    EXPECT_EQ(Modulo11("5", 2, 9), "1");          // remainder 10
    EXPECT_EQ(Modulo11("1A", 2, 9), "8");         // the letter counts 0 and takes weight 2
    EXPECT_EQ(Modulo11("123", 1, 2), "3");        // 3*1+2*2+1*1 = 8: weights cycle 1, 2, 1
}

TEST(Textos, Windows1252)
{
    EXPECT_EQ(win1252::fromUtf8("Aé€"), std::string("A\xE9\x80"));
    // One question mark stands for each character without a Windows-1252 code, not for each of its
    // three UTF-8 bytes.
    EXPECT_EQ(win1252::fromUtf8("日本"), "??");
    // Bytes 0x80 and 0x9F are printable in Windows-1252 but control codes in Latin-1, so a plain
    // Latin-1 conversion would fail here.
    EXPECT_EQ(win1252::toUtf8("\x80\xE7\x9F"), "€çŸ");
    // The result stays UTF-8; only characters that Windows-1252 lacks are replaced.
    EXPECT_EQ(win1252::reduce("maçã 日"), "maçã ?");
}

TEST(TextoXML, Filter)
{
    EXPECT_EQ(FiltrarTextoXML(false, "Pão & Cia", false, false, ";"), "Pão &amp; Cia");
    EXPECT_EQ(FiltrarTextoXML(false, "<a href=\"x\">'b'</a>", false, false, ";"),
              "&lt;a href=&quot;x&quot;&gt;&#39;b&#39;&lt;/a&gt;");
    EXPECT_EQ(FiltrarTextoXML(true, "  dois  espaços   aqui ", false, false, ";"), "dois espaços aqui");
    EXPECT_EQ(FiltrarTextoXML(false, "dois  espaços", false, false, ";"), "dois  espaços");
    // CR LF counts as one break, so it yields one ";" and not two; a lone CR or LF yields one as
    // well.
    EXPECT_EQ(FiltrarTextoXML(false, "linha 1\r\nlinha 2\rlinha 3\nlinha 4", false, true, ";"),
              "linha 1;linha 2;linha 3;linha 4");
    EXPECT_EQ(FiltrarTextoXML(false, "linha 1\r\nlinha 2", false, true, "\n"), "linha 1\nlinha 2");
    EXPECT_EQ(FiltrarTextoXML(true, "Feijão  com\r\narroz", true, true, ";"), "Feijao com;arroz");
    // The unsupported characters are dropped first and the ends trimmed afterwards, otherwise
    // "preço " would keep its blank.
    EXPECT_EQ(FiltrarTextoXML(false, "preço 日本", false, false, ";"), "preço");
}

// Every text written into a document holds only what the layouts' text type accepts
// (U+0020 to U+00FF, no blank at the ends): typographic characters become plain ones, what
// has no plain form goes, accents stay unless the setting strips them.
TEST(TextoXML, TypographicCharactersBecomePlainOnes)
{
    // Blank collapsing is off for this table, which is why removing the emoji leaves both blanks
    // in "Pizza  grande".
    const struct {
        std::string_view entrada;
        bool retirarAcentos;
        std::string_view escrito;
    } casos[] = {
        {"Café – expresso", false, "Café - expresso"},
        {"Refri — lata", false, "Refri - lata"},
        {"Vinho € 12", false, "Vinho EUR 12"},
        {"Bolo “da casa”", false, "Bolo &quot;da casa&quot;"},
        {"Pão ‘francês’", false, "Pão &#39;francês&#39;"},
        {"Porção…", false, "Porção..."},
        {"Pizza 🍕 grande", false, "Pizza  grande"},
        {"🍕", false, ""},
        {"X&<>Y", false, "X&amp;&lt;&gt;Y"},
        {"a\tb", false, "a b"},
        {"a\x01" "b\x7f", false, "ab"},
        {"Açaí “grande” – 500ml…", true, "Acai &quot;grande&quot; - 500ml..."},
        {"x\u00a0y", false, "x y"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FiltrarTextoXML(false, c.entrada, c.retirarAcentos, true, ";"), c.escrito) << c.entrada;

    // what comes out, turned back, is a text of the layouts' type
    const std::u32string permitidos = U" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                      U"abcdefghijklmnopqrstuvwxyz{|}~";
    for (const auto& c : casos) {
        // The escapes are undone before checking, and the text is decoded so that the range test
        // sees code points instead of UTF-8 bytes.
        const std::u32string lido = utf8::decode(ReverterFiltroTextoXML(FiltrarTextoXML(true, c.entrada, false, true, ";")));
        for (char32_t cp : lido)
            EXPECT_TRUE(permitidos.find(cp) != std::u32string::npos || (cp >= 0xA1 && cp <= 0xFF)) << c.entrada;
    }
}

// The writer skips the filter for the texts it leaves alone; that shortcut must never take a
// text the filter would change.
TEST(TextoXML, ShortcutOnlyForTextsTheFilterLeavesAlone)
{
    for (const bool retirarEspacos : {true, false}) {
        for (const std::string_view texto :
             {"7891234567895", "123.45", "SP", "NF-e 4.00 (a/b)", "dois  espacos", " x", "x ", "a\tb", "a\nb",
              "a\rb", "a&b", "a<b", "a>b", "a\"b", "a'b", "preço", "\x7f", "", " "}) {
            // The check goes one way: refusing a text that would not change only costs a filter
            // call, but accepting one that would change breaks the output.
            if (TextoXMLInalterado(texto, retirarEspacos)) {
                EXPECT_EQ(FiltrarTextoXML(retirarEspacos, texto, true, true, ";"), texto) << texto;
            }
        }
        // Without this line a predicate that refused everything would pass the loop above.
        EXPECT_TRUE(TextoXMLInalterado("NF-e 4.00 (a/b)", retirarEspacos));
    }
    EXPECT_FALSE(TextoXMLInalterado("dois  espacos", true));
    EXPECT_TRUE(TextoXMLInalterado("dois  espacos", false));
}

TEST(TextoXML, Reverse)
{
    // The reversal makes a single pass, so "&amp;lt;" ends as "&lt;" and not "<". Numeric
    // references to code points that XML forbids, such as 0 or a surrogate, keep their written
    // form.
    const struct {
        std::string_view escrito;
        std::string_view lido;
    } casos[] = {
        {"Pão &amp; Cia", "Pão & Cia"},
        {"R&amp;lt;D", "R&lt;D"},  // each reference once
        {"&quot;a&quot; &#39;b&#39; &gt; &apos;", "\"a\" 'b' > '"},
        {"&#x41;&#66;", "AB"},
        {"caf&#xE9; &#233;", "café é"},
        {"&#x20AC; &#x1F600;", "€ 😀"},
        {"&#x4142;", "䅂"},
        // Not references: stay as written.
        {"&#xZZ;x", "&#xZZ;x"},
        {"fim &#x41", "fim &#x41"},
        {"&#x; &#; &#X41; &nbsp; a & b", "&#x; &#; &#X41; &nbsp; a & b"},
        {"&#0; &#xD800; &#x110000; &#x1;", "&#0; &#xD800; &#x110000; &#x1;"},
        {"&&amp;;", "&&;"},
        {"  texto  ", "texto"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ReverterFiltroTextoXML(c.escrito), c.lido) << c.escrito;
}

TEST(Auxiliar, AddressNumberListsAndPositions)
{
    // Digits are trimmed and padded to three places; longer numbers and texts such as "S/N" pass
    // without padding.
    EXPECT_EQ(ExecutarAjusteTagNro(true, " 7 "), "007");
    EXPECT_EQ(ExecutarAjusteTagNro(true, "12"), "012");
    EXPECT_EQ(ExecutarAjusteTagNro(true, "1234"), "1234");
    EXPECT_EQ(ExecutarAjusteTagNro(true, "S/N"), "S/N");
    EXPECT_EQ(ExecutarAjusteTagNro(false, " 7"), "7");

    EXPECT_TRUE(SubStrEmSubStr("det nItem=\"1\"", "|det|prod|"));
    EXPECT_TRUE(SubStrEmSubStr("infNFe|det", "|det|"));  // right after a "|"
    EXPECT_FALSE(SubStrEmSubStr("xdet", "|det|"));
    // The empty entry between two bars must not match, or it would match every text.
    EXPECT_FALSE(SubStrEmSubStr("det", "||"));

    // Positions count from 1, both in the start argument and in the result, which leaves 0 free to
    // mean not found.
    EXPECT_EQ(RetornarPosEx("ab", "xxabxxab", 1), 3u);
    EXPECT_EQ(RetornarPosEx("ab", "xxabxxab", 4), 7u);
    EXPECT_EQ(RetornarPosEx("ab", "xxabxxab", 8), 0u);
    EXPECT_EQ(IIf(true, std::string("sim"), std::string("não")), "sim");
    EXPECT_EQ(IIf(false, 1, 2), 2);
}

}  // namespace
}  // namespace qvx
