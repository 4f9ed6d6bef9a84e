/*
 * Checks how TLeitor cuts groups out of an XML text and converts their fields and attributes. The
 * document goes into Arquivo, by assignment or from a file or stream; rExtrai then copies a group
 * to a numbered level and makes it the current Grupo, and rCampo and rAtributo read from that
 * group. Because of this shared state, the tests extract a group before reading its fields, and a
 * later extraction changes what the same field call returns. The tests cover numbered items, stop
 * tags, conversion by type, malformed values, attribute forms and file encodings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {
namespace {

// A trimmed-down NF-e: an identifier with attributes, the issuer's address before its CNPJ,
// three items and a total that repeats a tag name of the items.
const std::string kNota =
    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<infNFe versao=\"4.00\" Id=\"NFe35240211222333000181650010000000011000000019\">"
    "<ide><cUF>35</cUF><nNF>-5</nNF><dhEmi>2024-02-29T13:05:09-03:00</dhEmi><dEmi>2024-02-29</dEmi></ide>"
    "<emit><enderEmit><xLgr>Rua A &amp; B</xLgr></enderEmit><CNPJ>11222333000181</CNPJ></emit>"
    "<dest><CPF>12345678909</CPF><xNome> Consumidor  </xNome></dest>"
    "<det nItem=\"1\"><prod><cProd>A</cProd><vProd>1.50</vProd></prod></det>"
    "<det nItem=\"2\"><prod><cProd>B</cProd><vProd>2,25</vProd></prod></det>"
    "<det nItem=\"3\"><prod><cProd>C</cProd><vProd>x</vProd></prod></det>"
    "<total><ICMSTot><vProd>3.75</vProd></ICMSTot></total>"
    "</infNFe></NFe>";

// Gives each test its own reader, already loaded with kNota, so the groups extracted by one test
// do not reach another.
class Leitor : public ::testing::Test {
protected:
    void SetUp() override { leitor.Arquivo = kNota; }
    TLeitor leitor;
};

TEST_F(Leitor, ItensContadosPeloFechamento)
{
    // Level 2 is searched inside what level 1 found, so infNFe has to be extracted before its
    // items.
    ASSERT_FALSE(leitor.rExtrai(1, "infNFe").empty());
    EXPECT_EQ(leitor.rExtrai(2, "det", "", 3), "<det nItem=\"3\"><prod><cProd>C</cProd><vProd>x</vProd></prod></det>");
    EXPECT_EQ(leitor.rCampo(tcStr, "cProd").AsString(), "C");

    leitor.rExtrai(2, "det", "", 2);
    // There is no fourth item. The result and Grupo become empty, but Nivel[2] still holds item 2
    // from the call before, so a caller must test the result and not the level.
    EXPECT_EQ(leitor.rExtrai(2, "det", "", 4), "");
    EXPECT_EQ(leitor.Grupo, "");
    EXPECT_EQ(leitor.Nivel[2], "<det nItem=\"2\"><prod><cProd>B</cProd><vProd>2,25</vProd></prod></det>");
    EXPECT_EQ(leitor.Nivel[0], kNota);
}

TEST_F(Leitor, GrupoComAtributosEPrimeiroFechamento)
{
    // The start tag with attributes is found by its blank form.
    const std::string infNFe = leitor.rExtrai(1, "infNFe");
    EXPECT_TRUE(infNFe.starts_with("<infNFe versao=\"4.00\""));
    EXPECT_TRUE(infNFe.ends_with("</infNFe>"));
    EXPECT_EQ(leitor.rAtributo("Id"), "NFe35240211222333000181650010000000011000000019");
    EXPECT_EQ(leitor.rAtributo("versao"), "4.00");
    // The second argument sets where the search begins. Without it the first nItem in the group,
    // that of item 1, would be found.
    EXPECT_EQ(leitor.rAtributo("nItem", "det nItem=\"2\""), "2");

    // The first closing tag of the name ends the group: nesting is not balanced.
    TLeitor aninhado;
    // The inner closing tag is the first one, so the result stops there and the outer 2</a> is
    // lost.
    aninhado.Arquivo = "<a><a>1</a>2</a>";
    EXPECT_EQ(aninhado.rExtrai(1, "a"), "<a><a>1</a>");
    // Groups are matched with letter case respected.
    EXPECT_EQ(leitor.rExtrai(1, "INFNFE"), "");
    // A start tag without its closing tag is no group.
    aninhado.Arquivo = "<b>sem fim";
    EXPECT_EQ(aninhado.rExtrai(1, "b"), "");
    // A different end tag.
    aninhado.Arquivo = "<retorno><cStat>100</cStat><fim/></retorno>";
    // The third argument names another closing tag to end the group, here </cStat>, so the rest of
    // retorno is left out.
    EXPECT_EQ(aninhado.rExtrai(1, "retorno", "cStat"), "<retorno><cStat>100</cStat>");
}

TEST_F(Leitor, CampoComAtributosEIgnorandoMaiusculas)
{
    // With no item number given, the first det is taken. Its fields are then found whatever their
    // letter case, unlike group names.
    leitor.rExtrai(1, "det");
    EXPECT_EQ(leitor.rCampo(tcStr, "CPROD").AsString(), "A");
    EXPECT_EQ(leitor.rCampo(tcStr, " cProd ").AsString(), "A");

    TLeitor l;
    l.Arquivo = "<dest><email tipo=\"1\"> a@b.com </email><fone></fone></dest>";
    l.rExtrai(1, "dest");
    EXPECT_EQ(l.rCampo(tcStr, "email").AsString(), "a@b.com");
    // An empty field and an absent one both give an empty text, so this call cannot tell them
    // apart.
    EXPECT_EQ(l.rCampo(tcStr, "fone").AsString(), "");
    EXPECT_EQ(l.rCampo(tcStr, "xNome").AsString(), "");
}

TEST_F(Leitor, TagDeParada)
{
    leitor.rExtrai(1, "emit");
    // The address comes before the CNPJ in emit, so a search that stops at enderEmit never reaches
    // it. For xLgr the stop tag lies after the field and changes nothing.
    EXPECT_EQ(leitor.rCampo(tcStr, "CNPJ", "enderEmit").AsString(), "");
    EXPECT_EQ(leitor.rCampo(tcStr, "CNPJ").AsString(), "11222333000181");
    EXPECT_EQ(leitor.rCampo(tcStr, "xLgr", "CNPJ").AsString(), "Rua A & B");
    // An absent stop tag does not stop anything.
    EXPECT_EQ(leitor.rCampo(tcStr, "CNPJ", "xFant").AsString(), "11222333000181");

    EXPECT_EQ(leitor.rCampoCNPJCPF(), "11222333000181");
    leitor.rExtrai(1, "dest");
    // The same call returns the CPF when the group has no CNPJ.
    EXPECT_EQ(leitor.rCampoCNPJCPF(), "12345678909");
}

TEST_F(Leitor, ConversaoPorTipo)
{
    leitor.rExtrai(1, "ide");
    EXPECT_EQ(leitor.rCampo(tcInt, "cUF").AsInteger(), 35);
    // A number is read whole, with its sign.
    EXPECT_EQ(leitor.rCampo(tcInt, "nNF").AsInteger(), -5);
    // An absent number reads as 0, and an absent date, below, as DataHoraOrigem; neither raises an
    // error.
    EXPECT_EQ(leitor.rCampo(tcInt, "ausente").AsInteger(), 0);
    // The offset after the seconds is ignored.
    EXPECT_EQ(leitor.rCampo(tcDatHor, "dhEmi").AsDateTime(), EncodeDateTime(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(leitor.rCampo(tcDat, "dEmi").AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(leitor.rCampo(tcDat, "ausente").AsDateTime(), DataHoraOrigem);

    leitor.rExtrai(1, "dest");
    EXPECT_EQ(leitor.rCampo(tcStr, "xNome").AsString(), "Consumidor");

    leitor.rExtrai(1, "det", "", 1);
    EXPECT_DOUBLE_EQ(leitor.rCampo(tcDe2, "vProd").AsFloat(), 1.5);
    leitor.rExtrai(1, "det", "", 2);
    // The document has 2,25: a comma is accepted as the decimal separator. An Amount keeps four
    // places, so 2.25 is raw 22500.
    EXPECT_EQ(leitor.rCampo(tcDe2, "vProd").AsAmount(), Amount::fromRaw(22500));
    // An amount that is not a number makes the document unreadable, never 0.
    leitor.rExtrai(1, "det", "", 3);
    EXPECT_THROW(leitor.rCampo(tcDe2, "vProd"), EQvxDFeException);
}

TEST(LeitorDatas, FormatosDosLayouts)
{
    struct Caso {
        TpcnTipoCampo tipo;
        std::string conteudo;
        TDateTime esperado;
    };
    // The type chooses the layout, but tcDatHor takes both year-first and day-first dates, and a
    // date alone reads as midnight. A time alone falls on 30/12/1899, the day zero of TDateTime.
    // The CFe types have no separators, so their digits are read by position.
    const Caso casos[] = {
        {tcDatHor, "2024-02-29T13:05:09", EncodeDateTime(2024, 2, 29, 13, 5, 9)},
        {tcDatHor, "29/02/2024 13:05:09", EncodeDateTime(2024, 2, 29, 13, 5, 9)},
        {tcDatHor, "2024-02-29", EncodeDate(2024, 2, 29)},
        {tcHor, "13:05:09", EncodeDateTime(1899, 12, 30, 13, 5, 9)},
        {tcDatCFe, "20240229", EncodeDate(2024, 2, 29)},
        {tcHorCFe, "130509", EncodeDateTime(1899, 12, 30, 13, 5, 9)},
        {tcDatVcto, "29/02/2024", EncodeDate(2024, 2, 29)},
        {tcDatHorCFe, "20240229130509", EncodeDateTime(2024, 2, 29, 13, 5, 9)},
    };
    for (const Caso& c : casos) {
        TLeitor l;
        l.Arquivo = "<g><d>" + c.conteudo + "</d></g>";
        l.rExtrai(1, "g");
        EXPECT_EQ(l.rCampo(c.tipo, "d").AsDateTime(), c.esperado) << c.conteudo;
    }
}

TEST(LeitorDatas, DataMalFormadaLevantaErroDeConversao)
{
    TLeitor l;
    // A month out of range, letters in place of the month, and a day that 2023, not a leap year,
    // does not have. The error is std::invalid_argument, not the EQvxDFeException raised for a bad
    // amount, so a handler for one does not catch the other.
    for (const char* conteudo : {"2024-13-01", "2024-xx-01", "29/02/2023"}) {
        l.Arquivo = std::string("<g><d>") + conteudo + "</d></g>";
        l.rExtrai(1, "g");
        EXPECT_THROW(l.rCampo(tcDat, "d"), std::invalid_argument) << conteudo;
    }
    l.Arquivo = "<g><d>29/02/2023</d></g>";
    l.rExtrai(1, "g");
    // The due date type reads the day first, so this text has the right form and fails only
    // because the day does not exist.
    EXPECT_THROW(l.rCampo(tcDatVcto, "d"), std::invalid_argument);
}

TEST(LeitorTipos, TiposSemLeituraSempreLevantam)
{
    TLeitor l;
    l.Arquivo = "<g><b>true</b></g>";
    l.rExtrai(1, "g");
    try {
        l.rCampo(tcBoolStr, "b");
        FAIL() << "tcBoolStr lido";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tag <b> com conteúdo inválido. true");
    }
    // The tag is absent here and the call still throws: it is the type that is refused, not the
    // content. The generator writes tcBoolStr and tcNumStr, but a field written that way has to be
    // read back with another type.
    EXPECT_THROW(l.rCampo(tcBoolStr, "vazio"), std::runtime_error);
    EXPECT_THROW(l.rCampo(tcStrOrig, "b"), std::runtime_error);
    EXPECT_THROW(l.rCampo(tcNumStr, "b"), std::runtime_error);
}

TEST(LeitorAtributo, FormasDoIgualEDasAspas)
{
    struct Caso {
        std::string grupo;
        std::string atributo;
        std::string tag;
        std::string esperado;
    };
    // Blanks around the equals sign, single quotes, a blank after the opening quote and a name
    // given with its equals sign are all accepted. A tag moves the start of the search, so "<b"
    // gives 2 and not 1. An absent attribute and an empty name both give an empty text.
    const Caso casos[] = {
        {"<infEvento Id=\"ID1101\">", "Id", "", "ID1101"},
        {"<infEvento Id = 'ID1102'>", "Id", "", "ID1102"},
        {"<infEvento Id=' ID1103'>", "Id=", "", "ID1103"},
        {"<a Id=\"x&amp;y\">", "Id", "", "x&y"},
        {"<a Id=\"\">", "Id", "", ""},
        {"<a Id=\"1\"><b Id=\"2\">", "Id", "<b", "2"},
        {"<a versao=\"1\">", "Id", "", ""},
        {"<a Id=\"1\">", "", "", ""},
    };
    for (const Caso& c : casos) {
        TLeitor l;
        // rAtributo looks only at Grupo, so the test sets it directly, without a document or an
        // extraction.
        l.Grupo = c.grupo;
        EXPECT_EQ(l.rAtributo(c.atributo, c.tag), c.esperado) << c.grupo;
    }
}

TEST(LeitorArquivo, LinhasUnidasPorCRLF)
{
    const std::string pasta = ::testing::TempDir();
    // Written in binary mode so that the line breaks and the encoding bytes reach the disk exactly
    // as given.
    const auto gravar = [&](const std::string& nome, const std::string& bytes) {
        std::ofstream(pasta + nome, std::ios::binary) << bytes;
        return pasta + nome;
    };
    TLeitor l;
    // LF and CRLF mixed in one file: both come out as CRLF, and the last line gets one although
    // the file has none.
    EXPECT_TRUE(l.CarregarArquivo(gravar("leitor_lf.xml", "<a>\n<b>ção</b>\r\n</a>")));
    EXPECT_EQ(l.Arquivo, "<a>\r\n<b>ção</b>\r\n</a>\r\n");

    l.CarregarArquivo(gravar("leitor_bom.xml", "\xEF\xBB\xBF<a/>"));
    EXPECT_EQ(l.Arquivo, "<a/>\r\n");
    // The length is given because the text contains zero bytes, where a plain literal would end.
    // It is 2 bytes of byte order mark plus 5 characters of 2 bytes, 12 in all.
    l.CarregarArquivo(gravar("leitor_utf16.xml", std::string("\xFF\xFE<\0a\0/\0>\0\xE7\0", 12)));
    EXPECT_EQ(l.Arquivo, "<a/>ç\r\n");
    // Not UTF-8: the legacy code page.
    l.CarregarArquivo(gravar("leitor_1252.xml", "<a>S\xE3o</a>"));
    EXPECT_EQ(l.Arquivo, "<a>São</a>\r\n");

    EXPECT_THROW(l.CarregarArquivo(pasta + "nao_existe.xml"), EQvxDFeException);

    std::istringstream fluxo("<x>\n</x>");
    EXPECT_TRUE(l.CarregarArquivo(fluxo));
    // Unlike a file, a stream is kept as it came: the LF stays and no line break is added at the
    // end.
    EXPECT_EQ(l.Arquivo, "<x>\n</x>");
}

TEST(LeitorUtil, PosLast)
{
    // Positions count from 1, so the last of the 8 characters is 8, and 0 is free to mean not
    // found. An empty search text also gives 0.
    EXPECT_EQ(TLeitor::PosLast(">", "<a>b</a>"), 8u);
    EXPECT_EQ(TLeitor::PosLast("</a>", "<a>b</a>"), 5u);
    EXPECT_EQ(TLeitor::PosLast("x", "<a>"), 0u);
    EXPECT_EQ(TLeitor::PosLast("", "<a>"), 0u);
}

}  // namespace
}  // namespace qvx
