// The CF-e writer: the sale data and the complete CF-e byte for byte for the sample sales,
// what the layouts 0.07 and 0.08 write differently, the rules of each group in the sale
// data, and the alerts it records instead of refusing a document.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_w.h"

namespace qvx::cfe {
namespace {

using test::valor;

// Joins the recorded alerts one per line, so that a failed expectation prints what the writer
// complained about.
std::string alertas(const TCFeW& writer)
{
    std::string texto;
    for (const auto& a : writer.Gerador.ListaDeAlertas)
        texto += a + "\n";
    return texto;
}

// Compares whole alerts, not parts of them. An expected text must therefore carry the full tag
// path, the field ID, the description and the message exactly as the writer composes them, accents
// included.
bool temAlerta(const std::vector<std::string>& lista, const std::string& texto)
{
    for (const auto& item : lista)
        if (item == texto)
            return true;
    return false;
}

// One golden file: the fixture's name, the function that fills the document, and the flag handed
// to GerarXML, where true gives the sale data and false the complete CF-e.
struct CasoDourado {
    const char* arquivo;
    void (*preencher)(TCFe&);
    bool apenasTagsAplicacao;
};

class CFeDourado : public ::testing::TestWithParam<CasoDourado> {};

// Any difference fails, even one in blanks or attribute order, so a deliberate change in the
// writer's output needs the fixtures changed with it.
TEST_P(CFeDourado, GeraOArquivoByteAByte)
{
    TCFe cfe;
    GetParam().preencher(cfe);
    const std::string xml = cfe.GerarXML(GetParam().apenasTagsAplicacao);
    EXPECT_EQ(xml, test::fixture(GetParam().arquivo));
    // GerarXML also leaves its result in the document, and XMLOriginal must return that same text.
    EXPECT_EQ(cfe.XMLOriginal(), xml);
}

// Both layouts are crossed with both kinds of output. No name generator is given, so gtest numbers
// the cases 0 to 3 in this order.
INSTANTIATE_TEST_SUITE_P(Vendas, CFeDourado,
                         ::testing::Values(CasoDourado{"venda_dados_007.xml", test::VendaDinheiro007, true},
                                           CasoDourado{"venda_dados_008.xml", test::Venda008, true},
                                           CasoDourado{"cfe_completo_007.xml", test::CFeCompleto007, false},
                                           CasoDourado{"cfe_completo_008.xml", test::CFeCompleto008, false}));

TEST(CFeEscrita, DadosDeVendaCorretosNaoGeramAlertas)
{
    for (auto preencher : {test::VendaDinheiro007, test::Venda008}) {
        TCFe cfe;
        preencher(cfe);
        TCFeW writer(cfe);
        // The result of GerarXml is the check here; the alert list is printed only when it comes
        // back false.
        EXPECT_TRUE(writer.GerarXml(true)) << alertas(writer);
    }
}

// The document holds two lists of observations, one of its own and one under InfAdic, and the
// layout decides which is written. The field names xCampoDoc and xCampoIgnorado tell them apart,
// so each layout is checked for the list it writes and for the absence of the other.
TEST(CFeEscrita, Layout008TrazCESTEObservacoesNoDocumento)
{
    TCFe cfe;
    test::CFeCompleto008(cfe);
    const std::string xml008 = cfe.GerarXML(false);
    EXPECT_NE(xml008.find("<CEST>0300700</CEST>"), std::string::npos);
    // The closing infAdic before the element and the closing infCFe after it pin the place: in
    // 0.08 the observation is a sibling of infAdic, not its child.
    EXPECT_NE(xml008.find("</infAdic><obsFisco xCampo=\"xCampoDoc\"><xTexto>Texto do fisco</xTexto></obsFisco>"
                          "</infCFe>"),
              std::string::npos);
    EXPECT_EQ(xml008.find("xCampoIgnorado"), std::string::npos);

    // The same document in layout 0.07: no CEST, observations inside infAdic only.
    cfe.infCFe.versaoDadosEnt = valor("0.07");
    // The same object is written again after only its version changed, which shows that the layout
    // is chosen at writing time and that the first run dropped nothing from the document.
    const std::string xml007 = cfe.GerarXML(false);
    EXPECT_EQ(xml007.find("<CEST>"), std::string::npos);
    // The doubled blanks in the complementary text are part of the expectation, because this field
    // keeps them while other texts have theirs collapsed.
    EXPECT_NE(xml007.find("<infCpl>Pedido  123 - Mesa  4</infCpl><obsFisco xCampo=\"xCampoIgnorado\">"
                          "<xTexto>nao sai</xTexto></obsFisco></infAdic></infCFe>"),
              std::string::npos);
    EXPECT_EQ(xml007.find("xCampoDoc"), std::string::npos);

    // The sale data carries neither list.
    const std::string venda = cfe.GerarXML(true);
    // The blank after the name matters: without it the search would also match the obsFiscoDet
    // elements that belong to the items.
    EXPECT_EQ(venda.find("<obsFisco "), std::string::npos);
}

// One rule of the sale data, as a change to a known sale and the fragment it must produce. The
// name becomes part of the gtest name, so it must be unique and made of letters and digits only.
struct CasoVenda {
    const char* nome;
    std::function<void(TCFe&)> alterar;
    std::string esperado;   // found in the sale data
    std::string ausente;    // not found in it (when given)
};

class CFeDadosDeVenda : public ::testing::TestWithParam<CasoVenda> {};

// The alteration runs after the sample is filled and before the XML is made, so each case differs
// from VendaDinheiro007 only in what its lambda sets. The whole XML is printed on failure because
// the expectations are only fragments.
TEST_P(CFeDadosDeVenda, Escreve)
{
    TCFe cfe;
    test::VendaDinheiro007(cfe);
    GetParam().alterar(cfe);
    const std::string xml = cfe.GerarXML(true);
    EXPECT_NE(xml.find(GetParam().esperado), std::string::npos) << xml;
    // Searching for an empty text succeeds at position 0, so without this guard a case that gives
    // no absent fragment would fail.
    if (!GetParam().ausente.empty()) {
        EXPECT_EQ(xml.find(GetParam().ausente), std::string::npos) << xml;
    }
}

// Fragments often include the neighbouring tags, which proves order and omission as well as
// content: "</PIS><COFINS>" can only appear when no PISST stands between the two. The document
// cases show the normalising of numbers: a CPF of nine digits, 123456797, is filled on the left to
// eleven, 00123456797, and a punctuated CNPJ is reduced to its fourteen digits. An empty CNPJ of
// the software house or of the issuer comes out as fourteen zeros.
INSTANTIATE_TEST_SUITE_P(
    Regras, CFeDadosDeVenda,
    ::testing::Values(
        CasoVenda{"CaixaZero", [](TCFe& c) { c.ide.numeroCaixa = 0; }, "<numeroCaixa>000</numeroCaixa>", ""},
        CasoVenda{"CNPJDaSoftwareHouseVazio", [](TCFe& c) { c.ide.CNPJ.clear(); },
                  "<ide><CNPJ>00000000000000</CNPJ>", ""},
        CasoVenda{"CNPJDoEmitenteVazio", [](TCFe& c) { c.Emit.CNPJ.clear(); }, "<emit><CNPJ>00000000000000</CNPJ>",
                  ""},
        CasoVenda{"ConsumidorSemDocumento", [](TCFe&) {}, "<dest></dest>", ""},
        CasoVenda{"CPFDeNoveDigitos", [](TCFe& c) { c.Dest.CNPJCPF = "123456797"; },
                  "<dest><CPF>00123456797</CPF></dest>", ""},
        CasoVenda{"CNPJDoConsumidorComPontuacao", [](TCFe& c) { c.Dest.CNPJCPF = "61.362.400/0001-31"; },
                  "<dest><CNPJ>61362400000131</CNPJ></dest>", ""},
        CasoVenda{"IMComRegimeEspecial",
                  [](TCFe& c) {
                      // The special ISSQN regime depends on the municipal registration. With both
                      // set, IM and cRegTribISSQN are written, here as 5; with only IM the regime
                      // is left out; with only the regime neither appears between IE and
                      // indRatISSQN.
                      c.Emit.IM = "998877";
                      c.Emit.cRegTribISSQN = RTISSMEI;
                  },
                  "<IE>111111111111</IE><IM>998877</IM><cRegTribISSQN>5</cRegTribISSQN><indRatISSQN>", ""},
        CasoVenda{"IMSemRegimeEspecial", [](TCFe& c) { c.Emit.IM = "998877"; },
                  "<IM>998877</IM><indRatISSQN>", "<cRegTribISSQN>"},
        CasoVenda{"RegimeSemIM", [](TCFe& c) { c.Emit.cRegTribISSQN = RTISSMEI; }, "<IE>111111111111</IE><indRat",
                  "<cRegTribISSQN>"},
        CasoVenda{"RegimeNormalComCST10",
                  [](TCFe& c) {
                      // CST 10 has no group of its own in this writer, so the ICMS element stays
                      // but is empty. CSOSN 101 gives the same result further down.
                      c.Emit.cRegTrib = RTRegimeNormal;
                      c.Det[0].Imposto.ICMS.CST = cst10;
                  },
                  "<ICMS></ICMS>", ""},
        CasoVenda{"RegimeNormalComCST41",
                  [](TCFe& c) {
                      // CST 41 goes into the group named ICMS40, which serves more than one code;
                      // the CST tag inside it keeps the real one, and the direct import origin is
                      // written as 1.
                      c.Emit.cRegTrib = RTRegimeNormal;
                      c.Det[0].Imposto.ICMS.CST = cst41;
                      c.Det[0].Imposto.ICMS.orig = oeEstrangeiraImportacaoDireta;
                  },
                  "<ICMS><ICMS40><Orig>1</Orig><CST>41</CST></ICMS40></ICMS>", ""},
        CasoVenda{"SimplesComCSOSN101", [](TCFe& c) { c.Det[0].Imposto.ICMS.CSOSN = csosn101; }, "<ICMS></ICMS>",
                  ""},
        CasoVenda{"SimplesComCSOSN900",
                  [](TCFe& c) {
                      // A rate of 2.5 is written with two decimals as 2.50. The tax value 0.65 is
                      // set as well, yet the group closes right after pICMS, because the sale data
                      // does not carry the calculated tax.
                      c.Det[0].Imposto.ICMS.CSOSN = csosn900;
                      c.Det[0].Imposto.ICMS.pICMS = valor("2.5");
                      c.Det[0].Imposto.ICMS.vICMS = valor("0.65");
                  },
                  "<ICMS><ICMSSN900><Orig>0</Orig><CSOSN>900</CSOSN><pICMS>2.50</pICMS></ICMSSN900></ICMS>", ""},
        CasoVenda{"ServicoSemValoresDeISSQN", [](TCFe& c) { c.Det[0].Imposto.ISSQN.cNatOp = 1; },
                  "<imposto><vItem12741>3.50</vItem12741><PIS>", "<ISSQN>"},
        CasoVenda{"PISSTSoComValoresNegativos", [](TCFe& c) { c.Det[0].Imposto.PISST.vBc = valor("-1"); },
                  "</PIS><COFINS>", "<PISST>"},
        CasoVenda{"COFINSSTSoComValoresNegativos", [](TCFe& c) { c.Det[0].Imposto.COFINSST.vCOFINS = valor("-2"); },
                  "</COFINS></imposto>", "<COFINSST>"},
        CasoVenda{"PISPorQuantidade",
                  [](TCFe& c) {
                      // The values go in by position, so the order of the struct's fields matters:
                      // the last two, 2 and 0.1, come out as qBCProd and vAliqProd with four
                      // decimals. The 0.05 before them is the tax value, which the sale data
                      // omits.
                      c.Det[0].Imposto.PIS = {pis03, {}, {}, valor("0.05"), valor("2"), valor("0.1")};
                  },
                  "<PIS><PISQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.1000</vAliqProd></PISQtde></PIS>",
                  "<vPIS>"},
        CasoVenda{"PISNaoTributado", [](TCFe& c) { c.Det[0].Imposto.PIS.CST = pis07; },
                  "<PIS><PISNT><CST>07</CST></PISNT></PIS>", ""},
        CasoVenda{"COFINSOutrasPorValor",
                  [](TCFe& c) { c.Det[0].Imposto.COFINS = {cof50, valor("25.8"), valor("3"), {}, {}, {}}; },
                  "<COFINSOutr><CST>50</CST><vBC>25.80</vBC><pCOFINS>3.0000</pCOFINS></COFINSOutr>", ""},
        CasoVenda{"COFINSSTSemValorDoTributoNaVenda",
                  [](TCFe& c) {
                      // The base takes two decimals and the rate four, so 10 and 0.03 become 10.00
                      // and 0.0300. The group ends there, without a tax value.
                      c.Det[0].Imposto.COFINSST.vBC = valor("10");
                      c.Det[0].Imposto.COFINSST.pCOFINS = valor("0.03");
                  },
                  "<COFINSST><vBC>10.00</vBC><pCOFINS>0.0300</pCOFINS></COFINSST>", ""},
        CasoVenda{"ItemQueNaoEhCombustivelVoltaAArredondamento",
                  [](TCFe& c) { c.Det[0].Prod.indRegra = irTruncamento; }, "<vUnCom>12.90</vUnCom><indRegra>A</",
                  ""},
        CasoVenda{"CombustivelComTresCasas",
                  [](TCFe& c) {
                      // Fuel changes two things at once: the unit price gets three decimals
                      // instead of two, and the rule becomes T. The price itself is rounded, not
                      // cut: 6.1239 gives 6.124, where truncation would give 6.123.
                      c.Det[0].Prod.EhCombustivel = true;
                      c.Det[0].Prod.vUnCom = 6.1239;
                  },
                  "<vUnCom>6.124</vUnCom><indRegra>T</indRegra>", ""},
        CasoVenda{"NumeroDaEntregaComDoisDigitos",
                  [](TCFe& c) { c.Entrega = {"Rua A", "12", "", "Centro", "Campinas", "SP"}; },
                  "<entrega><xLgr>Rua A</xLgr><nro>012</nro><xBairro>Centro</xBairro>", ""},
        CasoVenda{"NumeroDaEntregaSemAjuste",
                  [](TCFe& c) {
                      // With the adjustment off the number stays 12; the case above leaves it on
                      // and gets 012. Empty address texts still produce self-closed tags, except
                      // the third one, which leaves no tag at all.
                      c.AjustarTagNro = false;
                      c.Entrega = {"", "12", "", "", "", ""};
                  },
                  "<entrega><xLgr/><nro>12</nro><xBairro/><xMun/><UF/></entrega>", ""},
        CasoVenda{"ObservacoesSemTextoComplementar", [](TCFe& c) { c.InfAdic.obsFisco.New() = {"campo", "texto"}; },
                  "</pgto><infAdic></infAdic></infCFe>", "<obsFisco "},
        CasoVenda{"TextoComplementarEmBranco", [](TCFe& c) { c.InfAdic.infCpl = "   "; }, "</pgto></infCFe>", ""},
        CasoVenda{"BrancosRepetidosSaemDosTextos",
                  [](TCFe& c) {
                      // Runs of blanks shrink to one in this field, three becoming one here. The
                      // next case shows that infCpl is exempt.
                      c.Det[0].infAdProd = "lote   77";
                  },
                  "<infAdProd>lote 77</infAdProd>", ""},
        CasoVenda{"BrancosRepetidosFicamNoTextoComplementar", [](TCFe& c) { c.InfAdic.infCpl = "Mesa   7"; },
                  "<infAdic><infCpl>Mesa   7</infCpl></infAdic>", ""},
        CasoVenda{"AcrescimoSobreSubtotal", [](TCFe& c) { c.Total.DescAcrEntr.vAcresSubtot = valor("0.5"); },
                  "<total><DescAcrEntr><vAcresSubtot>0.50</vAcresSubtot></DescAcrEntr><vCFeLei12741>", ""},
        CasoVenda{"CartaoComCredenciadora", [](TCFe& c) { c.Pagto.New() = {mpCartaodeDebito, valor("5"), 12}; },
                  "<MP><cMP>04</cMP><vMP>5.00</vMP><cAdmC>012</cAdmC></MP></pgto>", "<vTroco>"},
        CasoVenda{"MarcacaoNosTextosEscapada",
                  [](TCFe& c) {
                      // Two conversions meet in one text: accented letters lose their accents, and
                      // then the ampersand, the angle brackets and the quotes appear as entities.
                      // The plain words remain as typed.
                      c.Det[0].Prod.xProd = "Pão & <Café> \"Especial\"";
                  },
                  "<xProd>Pao &amp; &lt;Cafe&gt; &quot;Especial&quot;</xProd>", ""},
        CasoVenda{"AtributoComAspasEscapado", [](TCFe& c) { c.Det[0].Prod.obsFiscoDet.New() = {"Cod\"x", "a<b"}; },
                  "<obsFiscoDet xCampoDet=\"Cod&quot;x\"><xTextoDet>a&lt;b</xTextoDet></obsFiscoDet></prod>", ""}),
    [](const ::testing::TestParamInfo<CasoVenda>& info) { return std::string(info.param.nome); });

// Writing is not read-only: the writer corrects the rounding rule in the document it was given.
// Item 2 of the sample is fuel and goes back to truncation, while item 1 keeps rounding.
TEST(CFeEscrita, CombustivelPassaATruncamentoNoDocumento)
{
    TCFe cfe;
    test::Venda008(cfe);
    cfe.Det[1].Prod.indRegra = irArredondamento;
    cfe.GerarXML(true);
    EXPECT_EQ(cfe.Det[1].Prod.indRegra, irTruncamento);
    EXPECT_EQ(cfe.Det[0].Prod.indRegra, irArredondamento);
}

// Zero means "not numbered yet" for these four fields, so their tags are left out and ide starts
// directly with mod. The state code is nevertheless reported as invalid, so omission and alert are
// independent.
TEST(CFeEscrita, NumeracaoZeradaFicaForaDoCupomCompleto)
{
    TCFe cfe;
    test::CFeCompleto007(cfe);
    cfe.ide.cUF = 0;
    cfe.ide.cNF = 0;
    cfe.ide.nCFe = 0;
    cfe.ide.cDV = 0;
    // A date without a time of day is midnight. The expected text goes from dEmi straight to
    // tpAmb, so no time tag is written for it.
    cfe.ide.dhEmi = EncodeDate(2024, 1, 15);
    // The writer is used directly instead of cfe.GerarXML because the test needs its alert list as
    // well as the text.
    TCFeW writer(cfe);
    writer.GerarXml(false);
    EXPECT_NE(writer.Gerador.ArquivoFormatoXML.find(
                  "<ide><mod>59</mod><nserieSAT>900004019</nserieSAT><dEmi>20240115</dEmi><tpAmb>2</tpAmb>"),
              std::string::npos)
        << writer.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(
        temAlerta(writer.Gerador.ListaDeAlertas, "TAG:<CFe><ide> ID:B02/cUF(Código IBGE da UF) - Conteúdo inválido."))
        << alertas(writer);
}

// PISOutr accepts either a value base with a percentage or a quantity with a unit rate. With both
// filled, the quantity pair wins, the value pair is not written, and an alert names the conflict.
TEST(CFeEscrita, PISOutrComAsDuasBasesEscreveAQuantidadeEAvisa)
{
    TCFe cfe;
    test::CFeCompleto008(cfe);
    // A reference, so the two assignments below change the item inside the document rather than a
    // copy.
    TPIS& pis = cfe.Det[2].Imposto.PIS;
    pis.qBCProd = valor("1");
    pis.vAliqProd = valor("0.2");
    TCFeW writer(cfe);
    // False reports that alerts were recorded; the XML is built all the same and is checked next.
    EXPECT_FALSE(writer.GerarXml(false));
    EXPECT_NE(writer.Gerador.ArquivoFormatoXML.find("<PISOutr><CST>99</CST><qBCProd>1.0000</qBCProd>"
                                                    "<vAliqProd>0.2000</vAliqProd><vPIS>0.13</vPIS></PISOutr>"),
              std::string::npos);
    EXPECT_TRUE(temAlerta(writer.Gerador.ListaDeAlertas,
                       "TAG:<CFe><det nItem=\"3\"><imposto><PIS> ID:Q06/PISOutr(Grupo PIS outras operações) - "
                       "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                       "<vAliqProd>."))
        << alertas(writer);
}

// Exceeding a limit must not cut anything: each excess below is expected both in the XML and in
// the alerts, except for the payments and the state code, whose alerts alone are checked.
TEST(CFeEscrita, LimitesDoLayoutViramAlertasEAsListasSaemInteiras)
{
    TCFe cfe;
    test::CFeCompleto007(cfe);
    // Adds 500 items, numbered 2 to 501, to the one the sample already has, which goes just past
    // the maximum of 500.
    for (int i = 2; i <= 501; ++i) {
        TDetCollectionItem& det = cfe.Det.New();
        det.nItem = i;
        det.Prod = cfe.Det[0].Prod;
    }
    // Ten payments on top of the sample's own exceed the maximum of 10.
    for (int i = 0; i < 10; ++i)
        cfe.Pagto.New() = {mpDinheiro, valor("1"), 0};
    // This identifier has 29 characters. It is reported as too long but still written whole.
    cfe.InfAdic.obsFisco.New() = {"um identificador longo demais", "x"};
    // An identifier of blanks only is trimmed to nothing: the attribute comes out empty and the
    // alert is the one for a missing value, not for a bad length.
    cfe.InfAdic.obsFisco.New() = {"  ", "y"};
    // XX is not a Brazilian state code, which is what the last alert of the test reports.
    cfe.Entrega = {"Rua A", "1", "", "Centro", "Campinas", "XX"};

    TCFeW writer(cfe);
    EXPECT_FALSE(writer.GerarXml(false));
    const std::string& xml = writer.Gerador.ArquivoFormatoXML;
    EXPECT_NE(xml.find("<det nItem=\"501\">"), std::string::npos);
    EXPECT_NE(xml.find("<obsFisco xCampo=\"um identificador longo demais\">"), std::string::npos);
    EXPECT_NE(xml.find("<obsFisco xCampo=\"\"><xTexto>y</xTexto></obsFisco>"), std::string::npos);
    const auto& lista = writer.Gerador.ListaDeAlertas;
    EXPECT_TRUE(temAlerta(lista, "TAG:<CFe> ID:H02/nItem(Numero do item) - Número de ocorrências maior que o máximo "
                              "permitido - Máximo 500."))
        << alertas(writer);
    EXPECT_TRUE(temAlerta(lista, "TAG:<CFe> ID:WA02/MP(Grupo de informações sobre Pagamento do CFe) - Número de "
                              "ocorrências maior que o máximo permitido - Máximo 10."));
    EXPECT_TRUE(temAlerta(lista, "TAG:<CFe><infAdic> ID:Z04/xCampo(Identificação do Campo) - Tamanho maior que o "
                              "máximo permitido."));
    EXPECT_TRUE(temAlerta(lista, "TAG:<CFe><infAdic> ID:Z04/xCampo(Identificação do Campo) - Nenhum valor informado."));
    EXPECT_TRUE(temAlerta(lista, "TAG:<CFe><entrega> ID:G07/UF(Sigla da UF) - Conteúdo inválido."));
}

// Two writers share one document but keep separate options and alert lists, so the first run
// cannot influence what the second one finds.
TEST(CFeEscrita, ListaDeServicosSoSeValidaQuandoPedido)
{
    TCFe cfe;
    test::Venda008(cfe);
    cfe.Det[2].Imposto.ISSQN.cListServ = "99.99";
    // Both halves look for this same text. The second finding it shows that the first did not pass
    // merely because the text was misspelt.
    const std::string alerta = "TAG:<CFe><det nItem=\"3\"><imposto><ISSQN> ID:U07/cListServ(Item da lista de "
                               "serviços) - Conteúdo inválido.";
    TCFeW semValidar(cfe);
    semValidar.GerarXml(true);
    EXPECT_FALSE(temAlerta(semValidar.Gerador.ListaDeAlertas, alerta));

    TCFeW validando(cfe);
    // Options belong to the writer and must be set before GerarXml, which reads them while
    // writing.
    validando.Opcoes.ValidarListaServicos = true;
    validando.GerarXml(true);
    EXPECT_TRUE(temAlerta(validando.Gerador.ListaDeAlertas, alerta)) << alertas(validando);
}

// Each option is tried where it could go wrong: never with a signed document, always with an
// unsigned one, and the "unsigned only" option with both.
TEST(CFeEscrita, AssinaturaConformeAOpcao)
{
    struct Caso {
        TpcnTagAssinatura quando;
        bool assinada;
        bool escreve;
    };
    for (const Caso caso : {Caso{taSomenteSeAssinada, true, true}, Caso{taSomenteSeAssinada, false, false},
                            Caso{taNunca, true, false}, Caso{taSempre, false, true},
                            Caso{taSomenteParaNaoAssinada, true, false}, Caso{taSomenteParaNaoAssinada, false, true}}) {
        // A new document for each case, because Clear and the writer both alter its signature.
        TCFe cfe;
        test::CFeCompleto007(cfe);
        if (!caso.assinada)
            cfe.signature.Clear();
        cfe.infCFe.ID = "CFe" + std::string(test::kChave1);
        TCFeW writer(cfe);
        writer.Opcoes.GerarTagAssinatura = caso.quando;
        writer.GerarXml(false);
        const std::string& xml = writer.Gerador.ArquivoFormatoXML;
        EXPECT_EQ(xml.find("</infCFe><Signature xmlns=") != std::string::npos, caso.escreve) << caso.quando;
        if (caso.escreve) {
            // The writer also stores the reference in the document: the access key digits of the
            // ID, without the "CFe" prefix.
            EXPECT_EQ(cfe.signature.URI, test::kChave1);
        }
        // Writing the group for an unsigned document does not sign it, so the digest is present
        // but empty.
        if (caso.escreve && !caso.assinada) {
            EXPECT_NE(xml.find("<DigestValue></DigestValue>"), std::string::npos);
        }
    }
}

TEST(CFeEscrita, NomeDoArquivoSaoOsDigitosDaChave)
{
    TCFe cfe;
    cfe.infCFe.ID = "CFe" + std::string(test::kChave1);
    // The name comes from the ID alone; no XML has to be generated first.
    EXPECT_EQ(TCFeW(cfe).ObterNomeArquivo(), std::string(test::kChave1) + "-cfe.xml");
}

TEST(CFeEscrita, IndentadoUmElementoPorLinha)
{
    TCFe cfe;
    test::VendaDinheiro007(cfe);
    cfe.IdentarXML = true;
    cfe.TamanhoIdentacao = 2;
    const std::string xml = cfe.GerarXML(true);
    // The declaration and the root share the first line. From there each level adds
    // TamanhoIdentacao blanks, so with 2 infCFe gets two, ide four and CNPJ six, and lines end in
    // CR LF.
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe>\r\n  <infCFe versaoDadosEnt=\"0.07\">"
                                "\r\n    <ide>\r\n      <CNPJ>16716114000172</CNPJ>\r\n"))
        << xml;
}

}  // namespace
}  // namespace qvx::cfe
