/*
 * Checks the XML and the text records that TGerador builds, and the alerts it collects about bad
 * values. A test sets options on a generator, makes group and field calls in document order, then
 * compares ArquivoFormatoXML or ArquivoFormatoTXT, and usually ListaDeAlertas, with exact strings.
 * Output and alerts pile up in the same object, so the tests that make several calls compare the
 * joined result. Two tables, one of field types and one of CNPJ/CPF numbers, run one case per
 * generator; the remaining tests cover options, escaping, indentation, validation only, the text
 * template and saving. Some results are read back through TLeitor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {
namespace {

using Alertas = std::vector<std::string>;

// Only the message part of each alert, so that the tables below stay readable.
TGerador geradorSoMensagens()
{
    TGerador g;
    g.Opcoes.FormatoAlerta = "%MSG%";
    return g;
}

// One row of the type table: the arguments of a single wCampo call and what it must leave behind.
// nome becomes the test's name suffix, so it must be unique in the table and hold only ASCII
// letters, digits and underscores, as GoogleTest requires. With ocorrencias 0 the field is
// optional and an empty value normally writes no element; with 1 it is required.
struct CasoTipo {
    const char* nome;
    TpcnTipoCampo tipo;
    int min;
    int max;
    int ocorrencias;
    ValorCampo valor;
    std::string xml;
    Alertas alertas;
};

class TabelaDeTipos : public ::testing::TestWithParam<CasoTipo> {};

TEST_P(TabelaDeTipos, FormataEConfere)
{
    const CasoTipo& c = GetParam();
    // A fresh generator for each row, as output and alerts accumulate.
    TGerador g = geradorSoMensagens();
    g.wCampo(c.tipo, "X01", "campo", c.min, c.max, c.ocorrencias, c.valor);
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
    EXPECT_EQ(g.ListaDeAlertas, c.alertas);
}

// A leap day, an hour past noon and one-digit minutes and seconds, so that a 12-hour clock or a
// missing zero shows in the expected text. kMeiaNoite has no time part, which a time field takes
// as empty.
const TDateTime kDataHora = EncodeDateTime(2024, 2, 29, 13, 5, 9);
const TDateTime kMeiaNoite = EncodeDate(2024, 2, 29);

// Values are written even when they raise an alert: 12345 with a maximum of 3 stays whole. Halves
// go to the even digit, counted on the decimal value: raw 123450 is 12.3450 and gives 12.34, while
// 2.675 gives 2.68 although its binary form lies just below the half. The separator comes on top
// of the minimum, so 1 with a minimum of 4 is padded to 01.00. "Ação" fits a maximum of 4 because
// characters are counted, not its six UTF-8 bytes. An empty optional tcEsp writes nothing and
// still raises an alert.
INSTANTIATE_TEST_SUITE_P(
    Gerador, TabelaDeTipos,
    ::testing::Values(
        CasoTipo{"StrAparado", tcStr, 1, 10, 1, "  abc  ", "<campo>abc</campo>", {}},
        CasoTipo{"StrOpcionalVazio", tcStr, 1, 10, 0, "", "", {}},
        CasoTipo{"StrObrigatorioVazio", tcStr, 1, 10, 1, "", "<campo/>", {"Nenhum valor informado"}},
        CasoTipo{"StrObrigatorioVazioMinimoZero", tcStr, 0, 10, 1, "", "<campo/>", {}},
        CasoTipo{"StrCurto", tcStr, 3, 10, 1, "ab", "<campo>ab</campo>",
                 {"Tamanho menor que o mínimo permitido [ab]"}},
        CasoTipo{"StrContaCaracteresNaoBytes", tcStr, 1, 4, 1, "Ação", "<campo>Acao</campo>", {}},
        CasoTipo{"NumStrCompletaComZeros", tcNumStr, 5, 5, 1, " 12 ", "<campo>00012</campo>", {}},
        CasoTipo{"NumStrVazio", tcNumStr, 5, 5, 0, "", "", {}},
        CasoTipo{"IntCompletaAteOMinimo", tcInt, 2, 2, 1, 5, "<campo>05</campo>", {}},
        CasoTipo{"IntZeroOpcionalFicaDeFora", tcInt, 1, 3, 0, 0, "", {}},
        CasoTipo{"IntZeroObrigatorio", tcInt, 1, 3, 1, 0, "<campo>0</campo>", {}},
        CasoTipo{"IntDeTexto", tcInt, 1, 3, 1, "42", "<campo>42</campo>", {}},
        CasoTipo{"IntSemConversaoEhZero", tcInt, 1, 3, 1, "abc", "<campo>0</campo>", {}},
        CasoTipo{"IntDeDoubleMeioParaPar", tcInt, 1, 3, 1, 6.5, "<campo>6</campo>", {}},
        CasoTipo{"IntLongo", tcInt, 1, 3, 1, 12345, "<campo>12345</campo>",
                 {"Tamanho maior que o máximo permitido [12345]"}},
        CasoTipo{"De2ZeroOpcionalFicaDeFora", tcDe2, 1, 15, 0, 0.0, "", {}},
        CasoTipo{"De2ZeroObrigatorio", tcDe2, 1, 15, 1, 0.0, "<campo>0.00</campo>", {}},
        CasoTipo{"De2MinimoContaOSeparador", tcDe2, 4, 15, 1, 1, "<campo>01.00</campo>", {}},
        CasoTipo{"De2ArredondaNoValorDecimal", tcDe2, 1, 15, 1, 2.675, "<campo>2.68</campo>", {}},
        CasoTipo{"De2DeAmountMeioParaPar", tcDe2, 1, 15, 1, Amount::fromRaw(123450), "<campo>12.34</campo>", {}},
        CasoTipo{"De3", tcDe3, 1, 15, 1, 1.0005, "<campo>1.000</campo>", {}},
        CasoTipo{"De4DeInteiro", tcDe4, 1, 15, 1, 3, "<campo>3.0000</campo>", {}},
        CasoTipo{"De6DeAmount", tcDe6, 1, 15, 1, Amount::fromRaw(15000), "<campo>1.500000</campo>", {}},
        CasoTipo{"De10", tcDe10, 1, 21, 1, 0.1, "<campo>0.1000000000</campo>", {}},
        CasoTipo{"De2DeTextoComVirgula", tcDe2, 1, 15, 1, "1,5", "<campo>1.50</campo>", {}},
        CasoTipo{"De2SemConversao", tcDe2, 1, 15, 1, "abc", "<campo>0.00</campo>", {}},
        CasoTipo{"De2MaximoContaOSeparador", tcDe2, 1, 3, 1, 123.0, "<campo>123.00</campo>",
                 {"Tamanho maior que o máximo permitido [123]"}},
        CasoTipo{"EspDigitos", tcEsp, 1, 10, 1, " 0123 ", "<campo>0123</campo>", {}},
        CasoTipo{"EspComLetra", tcEsp, 1, 10, 1, "12a", "<campo>12a</campo>", {"Conteúdo inválido"}},
        CasoTipo{"EspOpcionalVazio", tcEsp, 1, 10, 0, "", "", {"Conteúdo inválido"}},
        CasoTipo{"Dat", tcDat, 10, 10, 1, kDataHora, "<campo>2024-02-29</campo>", {}},
        CasoTipo{"DatOrigemOpcional", tcDat, 10, 10, 0, DataHoraOrigem, "", {}},
        CasoTipo{"DatOrigemObrigatoria", tcDat, 10, 10, 1, DataHoraOrigem, "<campo/>", {"Nenhum valor informado"}},
        CasoTipo{"DatCFe", tcDatCFe, 8, 8, 1, kDataHora, "<campo>20240229</campo>", {}},
        CasoTipo{"DatHor", tcDatHor, 19, 19, 1, kDataHora, "<campo>2024-02-29T13:05:09</campo>", {}},
        CasoTipo{"Hor", tcHor, 8, 8, 1, kDataHora, "<campo>13:05:09</campo>", {}},
        CasoTipo{"HorMeiaNoiteOpcional", tcHor, 8, 8, 0, kMeiaNoite, "", {}},
        CasoTipo{"HorCFe", tcHorCFe, 6, 6, 1, kDataHora, "<campo>130509</campo>", {}},
        CasoTipo{"DatVcto", tcDatVcto, 10, 10, 1, kDataHora, "<campo>29/02/2024</campo>", {}},
        CasoTipo{"BoolStrVerdadeiro", tcBoolStr, 4, 5, 1, true, "<campo>true</campo>", {}},
        CasoTipo{"BoolStrFalsoNuncaVazio", tcBoolStr, 4, 5, 0, false, "<campo>false</campo>", {}},
        CasoTipo{"DatHorCFeSemRegra", tcDatHorCFe, 0, 14, 0, kDataHora, "<campo></campo>", {}}),
    [](const ::testing::TestParamInfo<CasoTipo>& info) { return std::string(info.param.nome); });

TEST(Gerador, CampoLongoAindaEhEscritoComOValorNoAlerta)
{
    // One character above the maximum of 60: the value is neither cut nor dropped, and the alert
    // quotes it in full.
    TGerador g = geradorSoMensagens();
    const std::string valor(61, 'x');
    g.wCampo(tcStr, "C03", "xNome", 2, 60, 1, valor);
    EXPECT_EQ(g.ArquivoFormatoXML, "<xNome>" + valor + "</xNome>");
    EXPECT_EQ(g.ListaDeAlertas, Alertas{"Tamanho maior que o máximo permitido [" + valor + "]"});
}

TEST(Gerador, ModeloDoAlertaComOCaminhoDosGrupos)
{
    // Keeps the default alert format, since the whole text of the alert is what is compared here.
    TGerador g;
    // Each entry between bars is a group's opening text up to its first equals sign. The groups
    // listed stay out of the path in the alerts, which is why the first alert starts at <ide> and
    // not at <NFe>.
    g.FIgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|";
    g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"", "A01");
    g.wGrupo("ide", "B01");
    g.wCampo(tcStr, "B04", "natOp", 1, 60, 1, "", "Natureza da Operação");
    g.wGrupo("/ide");
    g.wGrupo("det nItem=\"1\"", "H01");
    g.wGrupo("prod", "I01");
    g.wCampo(tcStr, "I04", "xProd", 1, 120, 1, "", " Descrição ");
    g.wGrupo("/prod");
    g.wGrupo("/det");
    // NFe and infNFe are still open here, but both are ignored and the other groups have been
    // closed, so the path is empty. A missing description leaves empty parentheses.
    g.wCampo(tcStr, "W01", "total", 1, 1, 1, "");
    ASSERT_EQ(g.ListaDeAlertas.size(), 3u);
    EXPECT_EQ(g.ListaDeAlertas[0], "TAG:<ide> ID:B04/natOp(Natureza da Operação) - Nenhum valor informado.");
    // The group keeps its attributes in the path, so the alert tells which item it belongs to. The
    // blanks around the description are gone.
    EXPECT_EQ(g.ListaDeAlertas[1],
              "TAG:<det nItem=\"1\"><prod> ID:I04/xProd(Descrição) - Nenhum valor informado.");
    EXPECT_EQ(g.ListaDeAlertas[2], "TAG: ID:W01/total() - Nenhum valor informado.");
}

TEST(Gerador, GrupoComAtributosSaiDoCaminhoAoFechar)
{
    TGerador g;
    g.Opcoes.FormatoAlerta = "%TAGNIVEL%";
    g.wGrupo("evento versao=\"1.00\"");
    // The closing call has only the name, while the path holds the name with its attribute. Unless
    // the two are matched by name, evento would stay in the path and show up before retEvento in
    // the alert.
    g.wGrupo("/evento");
    g.wGrupo("retEvento");
    g.wAlerta("", "", "", "x");
    EXPECT_EQ(g.ListaDeAlertas, Alertas{"<retEvento>"});
}

TEST(Gerador, AlertaSemMensagemNaoEntraNaLista)
{
    TGerador g;
    // A message of blanks counts as no message, so nothing joins the list.
    g.wAlerta("A01", "tag", "desc", "   ");
    EXPECT_TRUE(g.ListaDeAlertas.empty());
    // %ID% stands twice in the format because each occurrence has to be replaced, not just the
    // first.
    g.Opcoes.FormatoAlerta = "%ID%|%TAG%|%DESCRICAO%|%MSG%|%ID%";
    g.wAlerta("A01", "tag", "  desc ", "falhou");
    EXPECT_EQ(g.ListaDeAlertas, Alertas{"A01|tag|desc|falhou|A01"});
}

TEST(Gerador, GruposAbremFechamEAutoFecham)
{
    // The slash in the argument chooses the form: in front it closes the group, at the end it
    // writes an element that needs no closing call, and without one the group stays open.
    TGerador g;
    g.wGrupo("Signature xmlns=\"ns\"");
    g.wGrupo("Transform Algorithm=\"a\"/");
    g.wGrupo("/Signature");
    EXPECT_EQ(g.ArquivoFormatoXML, "<Signature xmlns=\"ns\"><Transform Algorithm=\"a\"/></Signature>");
}

TEST(Gerador, EscapaMarcacaoNosValores)
{
    TGerador g;
    // With the text filter on, as it is by default, the accent is removed as well as the markup
    // escaped: Pão becomes Pao. Both kinds of quote are escaped too.
    g.wCampo(tcStr, "X01", "xNome", 1, 200, 1, "<b>Pão & 'Cia'</b> \"Ltda\"");
    EXPECT_EQ(g.ArquivoFormatoXML, "<xNome>&lt;b&gt;Pao &amp; &#39;Cia&#39;&lt;/b&gt; &quot;Ltda&quot;</xNome>");

    // Without the text filter the markup is still escaped; accents, blanks and line breaks
    // stay as they are.
    TGerador cru;
    // The last argument, false, turns the text filter off for this field alone.
    cru.wCampo(tcStr, "X01", "infCpl", 1, 200, 1, "a<b>&  ção\nfim", "", false);
    EXPECT_EQ(cru.ArquivoFormatoXML, "<infCpl>a&lt;b&gt;&amp;  ção\nfim</infCpl>");

    // A CDATA section is the caller's quoting and passes whole; one that is closed early
    // does not.
    TGerador cdata;
    cdata.wCampo(tcStr, "ZX02", "qrCode", 1, 600, 1, "<![CDATA[https://x/?p=1&q=2]]>", "", false);
    // The first "]]>" comes right after the a, so passing this value whole would make <b/> a real
    // element of the document. The entire value is escaped instead, its CDATA marks included.
    cdata.wCampo(tcStr, "ZX02", "qrCode", 1, 600, 1, "<![CDATA[a]]><b/><![CDATA[c]]>", "", false);
    EXPECT_EQ(cdata.ArquivoFormatoXML,
              "<qrCode><![CDATA[https://x/?p=1&q=2]]></qrCode>"
              "<qrCode>&lt;![CDATA[a]]&gt;&lt;b/&gt;&lt;![CDATA[c]]&gt;</qrCode>");
}

TEST(Gerador, TextoFiltradoVoltaPeloLeitor)
{
    TGerador g;
    // Accents are kept so that the é can be compared after the round trip. The filter still trims
    // the ends, reduces double blanks to one and turns the line break into a semicolon, so the
    // reader returns the filtered text and not the original.
    g.Opcoes.RetirarAcentos = false;
    g.wGrupo("emit");
    g.wCampo(tcStr, "C03", "xNome", 1, 200, 1, "  Bar  &  Lanches <Zé>\r\n\"filial\" 'um' ");
    g.wGrupo("/emit");
    TLeitor l;
    l.Arquivo = g.ArquivoFormatoXML;
    // rCampo searches the current group, so the group has to be extracted first.
    l.rExtrai(1, "emit");
    EXPECT_EQ(l.rCampo(tcStr, "xNome").AsString(), "Bar & Lanches <Zé>;\"filial\" 'um'");
}

TEST(Gerador, SomenteValidarColheAlertasSemEscrever)
{
    TGerador g = geradorSoMensagens();
    // Written before the option is set, so this text stays. What comes after it, groups, fields
    // and free text alike, adds nothing to the XML.
    g.wTexto("<?xml version=\"1.0\"?>");
    g.Opcoes.SomenteValidar = true;
    g.wGrupo("ide", "B01");
    g.wCampo(tcStr, "B04", "natOp", 1, 60, 1, "");
    // A valid value between the faulty field and the end: the list must hold the natOp alert and
    // no other.
    g.wCampo(tcInt, "B02", "cUF", 2, 2, 1, 35);
    g.wTexto("<Signature/>");
    g.wGrupo("/ide");
    EXPECT_EQ(g.ArquivoFormatoXML, "<?xml version=\"1.0\"?>");
    EXPECT_EQ(g.ListaDeAlertas, Alertas{"Nenhum valor informado"});
}

TEST(Gerador, SuprimirDecimais)
{
    TGerador g = geradorSoMensagens();
    // Decimals are dropped only when they are all zero: 10.0 gives 10, but 10.5 keeps both places
    // as 10.50. The same holds for an Amount, where raw 100000 is 10.0000, and for an integer in a
    // four-place field.
    g.Opcoes.SuprimirDecimais = true;
    g.wCampo(tcDe2, "X", "a", 1, 15, 1, 10.0);
    g.wCampo(tcDe2, "X", "b", 1, 15, 1, 10.5);
    g.wCampo(tcDe2, "X", "c", 1, 15, 1, Amount::fromRaw(100000));
    g.wCampo(tcDe4, "X", "d", 1, 15, 1, 7);
    // The minimum no longer counts a separator.
    g.wCampo(tcDe2, "X", "e", 3, 15, 1, 5.0);
    EXPECT_EQ(g.ArquivoFormatoXML, "<a>10</a><b>10.50</b><c>10</c><d>7</d><e>005</e>");
    EXPECT_TRUE(g.ListaDeAlertas.empty());
}

TEST(Gerador, SeparadorDecimalConfiguravel)
{
    TGerador g;
    g.Opcoes.DecimalChar = ',';
    // A double and an Amount are both tried, as both must use the configured separator. Raw 25000
    // is 2.5, written with three places as 2,500.
    g.wCampo(tcDe2, "X", "a", 1, 15, 1, 1.5);
    g.wCampo(tcDe3, "X", "b", 1, 15, 1, Amount::fromRaw(25000));
    EXPECT_EQ(g.ArquivoFormatoXML, "<a>1,50</a><b>2,500</b>");
}

TEST(Gerador, AtributoNoCampoETagVaziaCompleta)
{
    TGerador g;
    // The blanks around the attribute text are trimmed and a single one is put between the tag
    // name and the attribute.
    g.wCampo(tcStr, "X", "obsCont", 0, 60, 1, "", "", true, " xCampo=\"a\" ");
    // Takes effect from the next field on: an empty value is now written as an opening and a
    // closing tag instead of the short form.
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    g.wCampo(tcStr, "X", "obsCont", 0, 60, 1, "", "", true, "xCampo=\"b\"");
    g.wCampo(tcStr, "X", "xTexto", 0, 60, 1, "t", "", true, "xCampo=\"c\"");
    EXPECT_EQ(g.ArquivoFormatoXML,
              "<obsCont xCampo=\"a\"/><obsCont xCampo=\"b\"></obsCont><xTexto xCampo=\"c\">t</xTexto>");
}

TEST(Gerador, Identacao)
{
    TGerador g;
    g.Opcoes.IdentarXML = true;
    // This group closes itself, so no later call would bring the level back down. Listing it here
    // keeps the level unchanged, and nro lines up with it.
    g.FIgnorarTagIdentacao = "|Transform Algorithm|";
    g.wGrupo("emit", "C01");
    g.wCampo(tcStr, "C03", "xNome", 1, 60, 1, "Bar");
    g.wGrupo("enderEmit", "C05");
    g.wCampo(tcStr, "C06", "xLgr", 1, 60, 1, "", "", true, "tipo=\"R\"");
    g.wGrupo("Transform Algorithm=\"a\"/");
    g.wCampo(tcStr, "C07", "nro", 1, 60, 1, "10");
    g.wGrupo("/enderEmit");
    g.wGrupo("/emit");
    EXPECT_EQ(g.ArquivoFormatoXML,
              "<emit>\r\n"
              "   <xNome>Bar</xNome>\r\n"
              "   <enderEmit>\r\n"
              "      <xLgr tipo=\"R\"/>\r\n"
              "      <Transform Algorithm=\"a\"/>\r\n"
              "      <nro>10</nro>\r\n"
              "   </enderEmit>\r\n"
              "</emit>\r\n");
    // Each opening call has been matched by its closing call, so the level is back where it began;
    // a leftover level would push the following elements to the right.
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
}

// One row of the CNPJ/CPF table. obrigatorio and preencheZeros go straight to wCampoCNPJCPF; nome
// follows the same naming rule as in the type table.
struct CasoDocumento {
    const char* nome;
    std::string numero;
    bool obrigatorio;
    bool preencheZeros;
    std::string xml;
    Alertas alertas;
};

class CNPJouCPF : public ::testing::TestWithParam<CasoDocumento> {};

TEST_P(CNPJouCPF, PeloNumeroDeDigitos)
{
    const CasoDocumento& c = GetParam();
    TGerador g;
    // The ID and the tag are in the format because they show which check spoke: E02 for CNPJ, E03
    // for CPF, E02-E03 for the combined one.
    g.Opcoes.FormatoAlerta = "%ID% %TAG% %DESCRICAO%: %MSG%";
    g.wCampoCNPJCPF("E02", "E03", c.numero, c.obrigatorio, c.preencheZeros);
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
    EXPECT_EQ(g.ListaDeAlertas, c.alertas);
}

// Punctuation is removed first and the digits that remain choose the tag. Ten digits are completed
// to eleven and become a CPF; twelve are completed to fourteen and become a CNPJ. Completing does
// not make a number valid: 112223000140 passes as 00112223000140, while the same number ending in
// 141 is written with an alert. Without completion the twelve digits are written as they are and
// raise two alerts, one from the CNPJ check and one from the combined check. A required empty
// number gives <CNPJ/> with no alert.
INSTANTIATE_TEST_SUITE_P(
    Gerador, CNPJouCPF,
    ::testing::Values(
        CasoDocumento{"CPFComPontuacao", " 123.456.789-09 ", true, true, "<CPF>12345678909</CPF>", {}},
        CasoDocumento{"CPFInvalido", "123.456.789-00", true, true, "<CPF>12345678900</CPF>",
                      {"E03 CPF CPF: Conteúdo inválido"}},
        CasoDocumento{"CPFCompletadoComZeros", "1234567890", true, true, "<CPF>01234567890</CPF>", {}},
        CasoDocumento{"CNPJ", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        CasoDocumento{"CNPJCompletadoValido", "112223000140", true, true, "<CNPJ>00112223000140</CNPJ>", {}},
        CasoDocumento{"CNPJCompletadoInvalido", "112223000141", true, true, "<CNPJ>00112223000141</CNPJ>",
                      {"E02 CNPJ CNPJ: Conteúdo inválido"}},
        CasoDocumento{"DozeDigitosSemCompletar", "112223000140", true, false, "<CNPJ>112223000140</CNPJ>",
                      {"E02 CNPJ CNPJ: Conteúdo inválido", "E02-E03 CNPJ-CPF CNPJ/CPF: Conteúdo inválido"}},
        CasoDocumento{"OpcionalVazio", "", false, true, "", {}},
        CasoDocumento{"ObrigatorioVazioSemCompletar", "", true, false, "<CNPJ/>", {}}),
    [](const ::testing::TestParamInfo<CasoDocumento>& info) { return std::string(info.param.nome); });

TEST(Gerador, CNPJeCPFDeTamanhoFixo)
{
    TGerador g;
    g.Opcoes.FormatoAlerta = "%TAG% %DESCRICAO%: %MSG%";
    g.wCampoCNPJ("C02", "11.222.333/0001-81", 1058, true);
    // Unlike wCampoCNPJCPF with completion on, this call does not pad: 123 is written as it stands
    // and reported as too short.
    g.wCampoCNPJ("C02", "123", 1058, true);
    // The same valid number as in the first call; with 249 in place of 1058 the element is written
    // empty.
    g.wCampoCNPJ("C02", "11.222.333/0001-81", 249, true);
    g.wCampoCPF("C02a", "123.456.789-09", 1058, true);
    // Optional and empty, so it adds no element after the first CPF.
    g.wCampoCPF("C02a", "", 1058, false);
    EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ><CNPJ>123</CNPJ><CNPJ/><CPF>12345678909</CPF>");
    EXPECT_EQ(g.ListaDeAlertas, (Alertas{"CNPJ CNPJ(MF): Tamanho menor que o mínimo permitido [123]",
                                         "CNPJ CNPJ(MF): Conteúdo inválido", "CPF CPF: Conteúdo inválido",
                                         "CPF CPF: Conteúdo inválido"}));
}

TEST(Gerador, PrefixoDasVariantesNFSe)
{
    TGerador g;
    g.Prefixo = "ns2:";
    g.wGrupoNFSe("Rps");
    g.wCampoNFSe(tcStr, "X", "Numero", 1, 10, 1, "7");
    // The prefix goes after the slash, giving </ns2:Rps>, so the closing tag matches the opening
    // one.
    g.wGrupoNFSe("/Rps");
    EXPECT_EQ(g.ArquivoFormatoXML, "<ns2:Rps><ns2:Numero>7</ns2:Numero></ns2:Rps>");
}

// A template of three records; the writer fills what the document writer passes and the
// final adjustment empties the rest.
TEST(Gerador, SaidaTXTPeloModelo)
{
    TGerador g;
    // Each entry is one record: its ID in angle brackets, then the fields, each a tag name in
    // capitals followed by ¨. A group call picks the record by ID and the fields replace their
    // marks by name, so natOp lands after CNF¨ although cNF is never given.
    g.LayoutArquivoTXT = {"<A01>A|VERSAO¨|ID¨|", "<B01>B|CUF¨|CNF¨|NATOP¨|", "<C02>C02A|IE¨|",
                          "<E01>E|XNOME¨|"};
    g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"", "A01");
    g.wGrupo("ide", "B01");
    g.wCampo(tcInt, "B02", "cUF", 2, 2, 1, 35);
    g.wCampo(tcStr, "B04", "natOp", 1, 60, 1, "Venda");
    g.wGrupo("/ide");
    g.wGrupo("emit", "C02");
    // The field has ID C17 but fills the record of its group, C02. ^ID^ is a mark that stays in
    // the text until the final adjustment.
    g.wCampo(tcStr, "C17", "IE", 2, 14, 1, "^ID^ISENTO");
    g.wGrupo("/emit");
    g.wGrupo("dest", "E01");
    g.wGrupo("/dest");
    g.wGrupo("/infNFe");
    // Still the intermediate form: record IDs and unfilled marks are in place, which the
    // adjustment relies on. The version attribute of the group has already filled its field.
    EXPECT_EQ(g.ArquivoFormatoTXT,
              "<A01>A|4.00|ID¨|\r\n<B01>B|35|CNF¨|Venda|\r\n<C02>C02A|^ID^ISENTO|\r\n<E01>E|XNOME¨|\r");

    // The argument replaces ^ID^. The leading record IDs go, unfilled marks become empty fields,
    // C02A turns into C02a, and record E, where no field was filled, is left out.
    g.gtAjustarRegistros("NFe1");
    EXPECT_EQ(g.ArquivoFormatoTXT, "A|4.00||\r\nB|35||Venda|\r\nC02a|NFe1ISENTO|\r\n");
}

TEST(Gerador, SalvarArquivo)
{
    TGerador g;
    g.wCampo(tcStr, "X", "a", 1, 5, 1, "b");
    const std::string caminho = ::testing::TempDir() + "gerador_salvar.xml";
    ASSERT_TRUE(g.SalvarArquivo(caminho));
    TLeitor l;
    l.CarregarArquivo(caminho);
    // The reader ends each line it loads from a file with CRLF, so the final line break proves
    // nothing about the saved bytes.
    EXPECT_EQ(l.Arquivo, "<a>b</a>\r\n");
    // A folder that does not exist gives false, not an exception, so the caller has to look at the
    // result.
    EXPECT_FALSE(g.SalvarArquivo(::testing::TempDir() + "pasta-que-nao-existe/x.xml"));
}

}  // namespace
}  // namespace qvx
