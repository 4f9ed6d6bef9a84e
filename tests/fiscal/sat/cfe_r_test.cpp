// The CF-e reader: the complete CF-e a device returns, writer-to-reader round trips, what a
// complete CF-e replaces and sale data adds, the layouts' observation lists, and the item
// numbers read in the document's quote style.
#include <string>

#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_w.h"

namespace qvx::cfe {
namespace {

using test::valor;

// Replaces the first occurrence only. When the text sought is missing, the test is marked as
// failed and the text comes back unchanged, so a changed sample file cannot turn a test into one
// that checks nothing. EXPECT is used because ASSERT cannot leave a function that returns a value.
std::string substituir(std::string texto, const std::string& de, const std::string& para)
{
    const auto pos = texto.find(de);
    EXPECT_NE(pos, std::string::npos) << de;
    if (pos != std::string::npos)
        texto.replace(pos, de.size(), para);
    return texto;
}

TEST(CFeLeitura, OCupomDevolvidoPeloSAT)
{
    TCFe cfe;
    cfe.SetXMLString(test::fixture("cfe_retorno_sat_008.xml"));

    EXPECT_EQ(cfe.infCFe.ID, test::kChave2);
    EXPECT_EQ(cfe.infCFe.versao, valor("0.08"));
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, valor("0.08"));
    EXPECT_EQ(cfe.infCFe.versaoSB, 10200);

    EXPECT_EQ(cfe.ide.cUF, 35);
    EXPECT_EQ(cfe.ide.cNF, 123456);
    EXPECT_EQ(cfe.ide.modelo, 59);
    EXPECT_EQ(cfe.ide.nserieSAT, 900004019);
    EXPECT_EQ(cfe.ide.nCFe, 2);
    // The document has date and time in separate tags; the reader joins them into one dhEmi, here
    // 09:05:01 of 16 January 2024.
    EXPECT_EQ(cfe.ide.dhEmi, EncodeDateTime(2024, 1, 16, 9, 5, 1));
    EXPECT_EQ(cfe.ide.cDV, 5);
    EXPECT_EQ(cfe.ide.tpAmb, taProducao);
    EXPECT_EQ(cfe.ide.assinaturaQRCODE, test::kAssinaturaQRCODE);
    EXPECT_EQ(cfe.ide.numeroCaixa, 2);

    EXPECT_EQ(cfe.Emit.xNome, "Posto e Conveniência Estrela Ltda");
    EXPECT_EQ(cfe.Emit.EnderEmit.nro, "KM 12");
    // The CEP is held as a number, so a leading zero is not kept: 04567000 is read as 4567000.
    // Street numbers are text, as "007" of the delivery address shows.
    EXPECT_EQ(cfe.Emit.EnderEmit.CEP, 4567000);
    EXPECT_EQ(cfe.Emit.cRegTrib, RTRegimeNormal);
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSMEEPP);
    EXPECT_EQ(cfe.Dest.CNPJCPF, "00123456797");
    EXPECT_EQ(cfe.Entrega.nro, "007");

    ASSERT_EQ(cfe.Det.Count(), 3);
    const TDetCollectionItem& d1 = cfe.Det[0];
    EXPECT_EQ(d1.nItem, 1);
    EXPECT_EQ(d1.infAdProd, "Gelado");
    EXPECT_EQ(d1.Prod.CEST, "0300700");
    EXPECT_EQ(d1.Prod.qCom, valor("3"));
    EXPECT_DOUBLE_EQ(d1.Prod.vUnCom, 4.5);
    EXPECT_EQ(d1.Prod.vRatDesc, valor("0.35"));
    ASSERT_EQ(d1.Prod.obsFiscoDet.Count(), 1);
    EXPECT_EQ(d1.Prod.obsFiscoDet[0].xCampoDet, "xCampoDet1");
    EXPECT_EQ(d1.Prod.obsFiscoDet[0].xTextoDet, "Texto detalhe");
    EXPECT_EQ(d1.Imposto.ICMS.CST, cst00);
    EXPECT_EQ(d1.Imposto.ICMS.vICMS, valor("2.28"));
    // PIS rates are held as fractions, 0.0165 for 1.65%, whereas the service item's ISSQN rate
    // further down is held as a percentage, 5 for 5%. Code that computes with both must not mix
    // the two scales.
    EXPECT_EQ(d1.Imposto.PIS.pPIS, valor("0.0165"));

    const TProd& gasolina = cfe.Det[1].Prod;
    EXPECT_TRUE(gasolina.EhCombustivel);
    EXPECT_EQ(gasolina.indRegra, irTruncamento);
    // The unit price is a double and keeps the three decimals of a fuel price; the other values
    // are compared as Amount, without a tolerance.
    EXPECT_DOUBLE_EQ(gasolina.vUnCom, 5.799);
    EXPECT_EQ(cfe.Det[1].Imposto.ICMS.CST, cst60);
    EXPECT_EQ(cfe.Det[1].Imposto.COFINS.CST, cof06);

    const TImposto& servico = cfe.Det[2].Imposto;
    EXPECT_EQ(servico.ISSQN.cNatOp, 1);
    EXPECT_EQ(servico.ISSQN.vAliq, valor("5"));
    EXPECT_EQ(servico.ISSQN.cMunFG, 3550308);
    EXPECT_EQ(servico.ISSQN.indIncFisc, iiNao);
    EXPECT_EQ(servico.PISST.vBc, valor("8"));
    EXPECT_EQ(servico.PISST.pPis, valor("0.0065"));
    // The amount agrees with its base and rate: 8 x 0.0065 = 0.052, which is 0.05 in cents.
    EXPECT_EQ(servico.PISST.vPIS, valor("0.05"));
    EXPECT_EQ(servico.COFINS.CST, cof99);
    // This COFINS is given as a value per unit, in vAliqProd, and not as a percentage rate.
    EXPECT_EQ(servico.COFINS.vAliqProd, valor("0.5"));
    EXPECT_EQ(servico.COFINSST.vCOFINS, valor("0.10"));

    EXPECT_EQ(cfe.Total.vCFe, valor("81.13"));
    EXPECT_EQ(cfe.Total.ICMSTot.vProd, valor("74.38"));
    EXPECT_EQ(cfe.Total.ISSQNtot.vPIS, valor("0.13"));
    // The totals of the service item's substitution taxes are kept apart from the ordinary ones:
    // 0.05 and 0.10 repeat the values of the third item.
    EXPECT_EQ(cfe.Total.ISSQNtot.vPISST, valor("0.05"));
    EXPECT_EQ(cfe.Total.ISSQNtot.vCOFINS, valor("0.50"));
    EXPECT_EQ(cfe.Total.ISSQNtot.vCOFINSST, valor("0.10"));
    EXPECT_EQ(cfe.Total.DescAcrEntr.vDescSubtot, valor("1"));

    ASSERT_EQ(cfe.Pagto.Count(), 2);
    EXPECT_EQ(cfe.Pagto[0].cMP, mpCartaodeCredito);
    EXPECT_EQ(cfe.Pagto[0].cAdmC, 5);
    // The change belongs to the payment list as a whole, not to one payment: the total of 81.13
    // and the change of 8.87 make 90.00 handed over.
    EXPECT_EQ(cfe.Pagto.vTroco, valor("8.87"));

    // The ampersand is escaped in the XML and must reach the field as a plain character.
    EXPECT_EQ(cfe.InfAdic.infCpl, "Pedido 123 & Mesa 4");
    // In layout 0.08 the observations go to the document's own list and the one in InfAdic stays
    // empty; layout 0.07 fills both.
    EXPECT_EQ(cfe.InfAdic.obsFisco.Count(), 0);
    ASSERT_EQ(cfe.obsFisco.Count(), 1);
    EXPECT_EQ(cfe.obsFisco[0].xCampo, "xCampoDoc");
    EXPECT_EQ(cfe.obsFisco[0].xTexto, "Texto do fisco");

    // The signature's URI keeps the "#CFe" prefix found in the file, although the same key loses
    // its prefix in infCFe.ID.
    EXPECT_EQ(cfe.signature.URI, "#CFe" + std::string(test::kChave2));
    EXPECT_EQ(cfe.signature.DigestValue, "ZGlnZXN0");
    EXPECT_EQ(cfe.signature.SignatureValue, "YXNzaW5hdHVyYQ==");
    EXPECT_EQ(cfe.signature.X509Certificate, "TUlJQ2VydA==");
}

// One round-trip case: the builder that fills the document, and the flag handed to GerarXML, true
// for the sale data and false for the complete CF-e. The same flag is used for both writings,
// otherwise the texts could not match.
struct CasoIdaEVolta {
    void (*preencher)(TCFe&);
    bool apenasTagsAplicacao;
};

class CFeIdaEVolta : public ::testing::TestWithParam<CasoIdaEVolta> {};

// What the writer wrote, read into a document that holds the SAT settings (the issuer's
// regime is not in the sale data), is written again byte for byte.
TEST_P(CFeIdaEVolta, EscreveLeEEscreveIgual)
{
    TCFe original;
    GetParam().preencher(original);
    const std::string xml = original.GerarXML(GetParam().apenasTagsAplicacao);

    TCFe lido;
    lido.Emit.cRegTrib = original.Emit.cRegTrib;
    lido.SetXMLString(xml);
    // This has to be checked before the document is generated again, since GerarXML stores its own
    // result as XMLOriginal.
    EXPECT_EQ(lido.XMLOriginal(), xml);
    EXPECT_EQ(lido.Det.Count(), original.Det.Count());
    EXPECT_EQ(lido.Pagto.Count(), original.Pagto.Count());
    EXPECT_EQ(lido.GerarXML(GetParam().apenasTagsAplicacao), xml);
}

// The sale data of layout 0.08 is not among the cases because it does not come back the same: its
// CEST codes are lost in reading, which the next test covers.
INSTANTIATE_TEST_SUITE_P(Vendas, CFeIdaEVolta,
                         ::testing::Values(CasoIdaEVolta{test::VendaDinheiro007, true},
                                           CasoIdaEVolta{test::CFeCompleto007, false},
                                           CasoIdaEVolta{test::CFeCompleto008, false}));

// The reader takes the layout from versao, which only the device writes: sale data of layout
// 0.08 read back loses its CEST codes and nothing else.
TEST(CFeLeitura, DadosDeVenda008LidosSemVersaoDoCupom)
{
    // Both CEST codes are taken out of the expected text, so the final comparison proves that
    // nothing else was lost.
    std::string semCEST = test::fixture("venda_dados_008.xml");
    for (const char* cest : {"<CEST>0300700</CEST>", "<CEST>0600200</CEST>"})
        semCEST = substituir(semCEST, cest, "");

    TCFe lido;
    // A new document starts as Simples Nacional, but this sale is of a regime normal issuer, so
    // the regime has to be set by hand before reading.
    lido.Emit.cRegTrib = RTRegimeNormal;
    lido.SetXMLString(test::fixture("venda_dados_008.xml"));
    EXPECT_TRUE(lido.infCFe.versao.isZero());
    EXPECT_EQ(lido.infCFe.versaoDadosEnt, valor("0.08"));
    EXPECT_TRUE(lido.Det[0].Prod.CEST.empty());
    EXPECT_EQ(lido.GerarXML(true), semCEST);
}

TEST(CFeLeitura, CupomCompletoSubstituiAVendaEmMemoria)
{
    TCFe cfe;
    test::Venda008(cfe);
    // The change and the digest get values that the file does not have, so anything left over from
    // the old sale would show.
    cfe.Pagto.vTroco = valor("99");
    cfe.signature.DigestValue = "antigo";

    cfe.SetXMLString(test::fixture("cfe_completo_007.xml"));

    ASSERT_EQ(cfe.Det.Count(), 1);
    EXPECT_EQ(cfe.Det[0].Prod.cProd, "0001");
    ASSERT_EQ(cfe.Pagto.Count(), 1);
    EXPECT_EQ(cfe.Pagto.vTroco, valor("4.20"));
    EXPECT_TRUE(cfe.Dest.CNPJCPF.empty());
    EXPECT_TRUE(cfe.Entrega.Vazia());
    EXPECT_EQ(cfe.Emit.IM, "");
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSNenhum);
    EXPECT_EQ(cfe.signature.DigestValue, "ZGlnZXN0");
    // This file has the bare key in the signature's URI, with no "#CFe", and the reader keeps it
    // in that form too.
    EXPECT_EQ(cfe.signature.URI, test::kChave1);
}

TEST(CFeLeitura, DadosDeVendaSeSomamAoQueJaEstaNoDocumento)
{
    TCFe cfe;
    test::Venda008(cfe);
    // Removing the third item leaves 1234 and GAS, so the item read from the file must come in at
    // index 2, after them. The two payments already there likewise become three.
    cfe.Det.Delete(2);

    cfe.SetXMLString(test::fixture("venda_dados_007.xml"));

    ASSERT_EQ(cfe.Det.Count(), 3);
    EXPECT_EQ(cfe.Det[0].Prod.cProd, "1234");
    EXPECT_EQ(cfe.Det[1].Prod.cProd, "GAS");
    EXPECT_EQ(cfe.Det[2].Prod.cProd, "0001");
    EXPECT_EQ(cfe.Pagto.Count(), 3);
    // The issuer keeps what the sale data does not carry.
    EXPECT_EQ(cfe.Emit.IM, "12345");
    EXPECT_EQ(cfe.Emit.cRegTrib, RTRegimeNormal);
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSMEEPP);
    EXPECT_EQ(cfe.Emit.CNPJ, "08723218000186");
    EXPECT_EQ(cfe.Emit.indRatISSQN, irNao);
    // A field that the sale data does carry is replaced, not kept: 0.07 takes the place of the
    // 0.08 set by the builder.
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, valor("0.07"));
}

TEST(CFeLeitura, ChaveSemOPrefixoEEmMaiusculas)
{
    TCFe cfe;
    // The prefix is removed whatever its case, so "cfe" goes just as "CFe" does.
    cfe.SetXMLString(substituir(test::fixture("cfe_retorno_sat_008.xml"), "Id=\"CFe", "Id=\"cfe"));
    EXPECT_EQ(cfe.infCFe.ID, test::kChave2);

    // The digits of a key cannot show a change of case, so two letters are added after them: "ab"
    // must come back as "AB".
    cfe.SetXMLString(substituir(test::fixture("cfe_completo_007.xml"), test::kChave1 + std::string("\">"),
                                test::kChave1 + std::string("ab\">")));
    EXPECT_EQ(cfe.infCFe.ID, test::kChave1 + std::string("AB"));
}

TEST(CFeLeitura, Layout007TrazAsObservacoesNasDuasListas)
{
    TCFe cfe;
    cfe.SetXMLString(test::fixture("cfe_completo_007.xml"));
    // The two observations of the file are in both lists, in the same order.
    ASSERT_EQ(cfe.InfAdic.obsFisco.Count(), 2);
    ASSERT_EQ(cfe.obsFisco.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cfe.InfAdic.obsFisco[i].xCampo, "xCampo" + std::to_string(i + 1));
        EXPECT_EQ(cfe.obsFisco[i].xCampo, "xCampo" + std::to_string(i + 1));
        EXPECT_EQ(cfe.obsFisco[i].xTexto, "texto" + std::to_string(i + 1));
    }
    EXPECT_EQ(cfe.InfAdic.infCpl, "Obrigado pela preferencia");
}

TEST(CFeLeitura, CESTSoALayout008)
{
    TCFe cfe;
    // The code is placed in a document of layout 0.07, which has no such field; the reader passes
    // over it without an error.
    cfe.SetXMLString(substituir(test::fixture("cfe_completo_007.xml"), "<NCM>09012100</NCM>",
                                "<NCM>09012100</NCM><CEST>0300700</CEST>"));
    EXPECT_TRUE(cfe.Det[0].Prod.CEST.empty());
}

TEST(CFeLeitura, NumeroDoItemComAspasDeOutroEstiloFalha)
{
    // Only the second item changes its quotes while the rest of the document keeps double ones.
    // The reader looks for item numbers in the document's style and so cannot find this one.
    const std::string xml = substituir(test::fixture("cfe_completo_008.xml"), "<det nItem=\"2\">", "<det nItem='2'>");
    TCFe cfe;
    // The error comes in the middle of the reading, which is not undone: the first item stays in
    // the document and XMLOriginal stays empty. A caller that catches it holds a half-filled
    // document.
    EXPECT_THROW(cfe.SetXMLString(xml), EQvxDFeException);
    // The items before it are read.
    ASSERT_EQ(cfe.Det.Count(), 1);
    EXPECT_EQ(cfe.Det[0].Prod.cProd, "1234");
    EXPECT_TRUE(cfe.XMLOriginal().empty());
}

TEST(CFeLeitura, DocumentoTodoEmAspasSimples)
{
    std::string xml = test::fixture("cfe_completo_008.xml");
    // Single quotes are equally valid in XML. With every quote changed the style is uniform, and
    // the item numbers and the names of the observations are found again.
    for (char& c : xml)
        if (c == '"')
            c = '\'';
    TCFe cfe;
    cfe.SetXMLString(xml);
    EXPECT_EQ(cfe.infCFe.ID, test::kChave2);
    ASSERT_EQ(cfe.Det.Count(), 3);
    EXPECT_EQ(cfe.Det[2].nItem, 3);
    EXPECT_EQ(cfe.Det[2].Prod.cProd, "SRV1");
    EXPECT_EQ(cfe.Det[0].Prod.obsFiscoDet[0].xCampoDet, "xCampoDet1");
    EXPECT_EQ(cfe.obsFisco[0].xCampo, "xCampoDoc");
}

TEST(CFeLeitura, CodigoDesconhecidoDaOPrimeiroMembroSemErro)
{
    TCFe cfe;
    // 77 is no known payment code, so the reader falls back on the first member, cash, and reports
    // nothing.
    cfe.SetXMLString(substituir(test::fixture("cfe_completo_007.xml"), "<cMP>01</cMP>", "<cMP>77</cMP>"));
    EXPECT_EQ(cfe.Pagto[0].cMP, mpDinheiro);

    cfe.SetXMLString(substituir(test::fixture("cfe_completo_007.xml"), "<tpAmb>2</tpAmb>", "<tpAmb>7</tpAmb>"));
    // The file had 2 (homologação), which is also the value of a new document, so taProducao can
    // come only from the fallback on the first member.
    EXPECT_EQ(cfe.ide.tpAmb, taProducao);
}

TEST(CFeLeitura, TextoSemDeclaracaoUTF8ELidoComoEsta)
{
    // 38 is the length of the XML declaration, so the text left begins at the root tag, which the
    // next line makes sure of.
    const std::string xml = test::fixture("cfe_retorno_sat_008.xml").substr(38);
    ASSERT_TRUE(xml.starts_with("<CFe>"));
    TCFe cfe;
    cfe.SetXMLString(xml);
    EXPECT_EQ(cfe.Emit.xNome, "Posto e Conveniência Estrela Ltda");
    // The original comes back without a declaration being added; one is put in front only when the
    // text is generated.
    EXPECT_EQ(cfe.GetAsXMLString(), xml);
}

}  // namespace
}  // namespace qvx::cfe
