// The document frame: the golden documents of each layout, the access key and what the
// writer puts back into the tree, the QR-code supplement, the signature element, the
// processed-document wrapper with its protocol, and the identification's own checks.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentos_teste.h"
#include "fiscal/core/chave_acesso.h"
#include "xml_teste.h"

namespace qvx::test {
namespace {

// The cases use escrever where the result, the text and the alerts are enough, and build a TNFeW
// themselves where they need the key, the file name or a second run of the same writer.
class QuadroNFe : public EscritorNFeTeste {};

struct CasoGolden {
    const char* golden;
    std::function<void(TNFe&)> preencher;
    // The expected access key of 44 digits, without the NFe prefix that the ID carries.
    const char* chave;
};

// Ties one document per layout to its golden file, then checks that the key agrees wherever it
// appears: in the writer, in the tree's ID and in the file name. The golden files may be indented,
// since golden strips the indentation and joins the lines before the comparison.
TEST_F(QuadroNFe, DocumentoDeCadaLayoutIgualAoGolden)
{
    const CasoGolden casos[] = {
        {"nfce_400.xml", preencherNFCe400, "35240611222333000181650010000012341000123451"},
        {"nfe_400.xml", preencherNFe400, "35240611222333000181550020000045671876543213"},
        {"nfe_310.xml", preencherNFe310, "43160692702067000196550010000000102112233444"},
        {"nfe_200.xml", preencherNFe200, "31120517187000000145550030000000772246813574"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.golden);
        TNFe nfe;
        caso.preencher(nfe);
        TNFeW escritor(nfe);
        EXPECT_TRUE(escritor.GerarXml());
        // No alerts are allowed here, so other cases can start from these trees and put down any
        // alert to their own change.
        EXPECT_EQ(escritor.Gerador.ListaDeAlertas, std::vector<std::string>{});
        const std::string xml = escritor.Gerador.ArquivoFormatoXML;
        EXPECT_EQ(xml, golden(caso.golden));
        EXPECT_BEM_FORMADO(xml);

        EXPECT_EQ(escritor.ChaveNFe, caso.chave);
        EXPECT_EQ(nfe.infNFe.ID, std::string("NFe") + caso.chave);
        EXPECT_EQ(escritor.ObterNomeArquivo(), std::string(caso.chave) + "-nfe.xml");
        // Takes four characters from position 8, just past the attribute's name, equals sign and
        // opening quote, which leaves a number such as 4.00.
        EXPECT_EQ(escritor.Versao, nfe.infNFe.GetVersaoStr().substr(8, 4));

        // A second call starts afresh and writes the same text.
        EXPECT_TRUE(escritor.GerarXml());
        EXPECT_EQ(escritor.Gerador.ArquivoFormatoXML, xml);
    }
}

// Recomputes the check digit with the tests' own digitoVerificador, so an error in the production
// code cannot confirm itself, and cuts the key into its fields. The NFC-e key reads 35, 2406,
// 11222333000181, 65, 001, 000001234, 1, 00012345 and 1: state, year and month, CNPJ, model,
// series, number, emission type, numeric code and check digit.
TEST_F(QuadroNFe, DigitoDaChaveConferidoPorFora)
{
    const std::function<void(TNFe&)> documentos[] = {preencherNFCe400, preencherNFe400, preencherNFe310,
                                                     preencherNFe200};
    for (const auto& preencher : documentos) {
        TNFe nfe;
        preencher(nfe);
        TNFeW escritor(nfe);
        escritor.GerarXml();
        const std::string& chave = escritor.ChaveNFe;
        // Stops the case on a wrong length, because the fixed positions below mean nothing in a
        // key of another size.
        ASSERT_EQ(chave.size(), 44u);
        SCOPED_TRACE(chave);
        EXPECT_EQ(chave.back() - '0', digitoVerificador(chave.substr(0, 43)));
        EXPECT_EQ(nfe.Ide.cDV, digitoVerificador(chave.substr(0, 43)));
        EXPECT_EQ(chave.substr(0, 2), std::to_string(nfe.Ide.cUF));
        EXPECT_EQ(chave.substr(20, 2), std::to_string(nfe.Ide.modelo));
        // Converting to a number removes the zeros that pad the field, so 001 compares equal to
        // series 1.
        EXPECT_EQ(std::stoi(chave.substr(22, 3)), nfe.Ide.serie);
        EXPECT_EQ(std::stoi(chave.substr(25, 9)), nfe.Ide.nNF);
        EXPECT_EQ(chave.substr(34, 1), TpEmisToStr(nfe.Ide.tpEmis));
        EXPECT_EQ(std::stoi(chave.substr(35, 8)), nfe.Ide.cNF);
        EXPECT_NE(escritor.Gerador.ArquivoFormatoXML.find("<cDV>" + chave.substr(43) + "</cDV>"), std::string::npos);
    }
}

// A code of 0 asks the writer to draw one. The draw must happen before the key is built, since the
// same 4242 has to appear in the tree, in the key and in cNF, and the check digit has to cover it.
TEST_F(QuadroNFe, CodigoNumericoZeroSorteiaUmCodigoParaChaveArvoreECNF)
{
    DefinirFonteAleatoriaDFe([](std::uint32_t) { return 4242u; });
    TNFe nfe;
    preencherNFe400(nfe);
    nfe.Ide.cNF = 0;
    const Escrita e = escrever(nfe);
    // The source is shared by the whole program, so the fixed one is taken out before the checks
    // and later cases do not draw 4242.
    DefinirFonteAleatoriaDFe(nullptr);

    EXPECT_EQ(nfe.Ide.cNF, 4242);
    // Skips the three letters of NFe and the 35 key digits that come before the numeric code.
    EXPECT_EQ(nfe.infNFe.ID.substr(3 + 35, 8), "00004242");
    EXPECT_EQ(elemento(e.xml, "cNF"), "<cNF>00004242</cNF>");
    EXPECT_EQ(nfe.infNFe.ID.back() - '0', digitoVerificador(nfe.infNFe.ID.substr(3, 43)));
}

// When the issuing agency's CNPJ is filled in, it takes the place of the issuer's in the key, at
// digits 6 to 19 counting from zero.
TEST_F(QuadroNFe, NotaAvulsaLevaOCNPJDoOrgaoNaChaveEVemDepoisDoEmitente)
{
    TNFe nfe;
    preencherNFe400(nfe);
    auto& a = nfe.Avulsa;
    a.CNPJ = "33000167000101";
    a.xOrgao = "SEFAZ SP";
    a.matr = "12345";
    a.xAgente = "Fulano de Tal";
    // Written as digits alone, 1122220000, much as the value 15.5 below is written with two
    // decimals, 15.50.
    a.fone = "(11) 2222-0000";
    a.UF = "SP";
    a.nDAR = "DAR-1";
    a.dEmi = EncodeDate(2024, 6, 13);
    a.vDAR = Amount::parse("15.5").value();
    a.repEmi = "DRT-1";
    const Escrita e = escrever(nfe);

    EXPECT_TRUE(e.ok);
    EXPECT_EQ(nfe.infNFe.ID.substr(3 + 6, 14), "33000167000101");
    EXPECT_EQ(elemento(e.xml, "avulsa"),
              "<avulsa><CNPJ>33000167000101</CNPJ><xOrgao>SEFAZ SP</xOrgao><matr>12345</matr>"
              "<xAgente>Fulano de Tal</xAgente><fone>1122220000</fone><UF>SP</UF><nDAR>DAR-1</nDAR>"
              "<dEmi>2024-06-13</dEmi><vDAR>15.50</vDAR><repEmi>DRT-1</repEmi></avulsa>");
    EXPECT_NE(e.xml.find("</emit><avulsa>"), std::string::npos);
}

// A false result does not mean there is no XML. The writer reports the blank nature of the
// operation and still finishes a well-formed document, with natOp as an empty element.
TEST_F(QuadroNFe, NaturezaVaziaDaFalsoEMantemOElementoVazio)
{
    TNFe nfe;
    preencherNFe400(nfe);
    nfe.Ide.natOp = "   ";
    const Escrita e = escrever(nfe);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.alertas, std::vector<std::string>{
                             "TAG:<ide> ID:B04/natOp(Descrição da Natureza da Operação) - Nenhum valor informado."});
    EXPECT_NE(e.xml.find("<natOp/>"), std::string::npos);
}

TEST_F(QuadroNFe, ConferenciasDaIdentificacao)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> alterar;
        std::string alerta;
    };
    // The rows rely on the order of the references in this tree: 0 is an NF-e key, 1 a paper note,
    // 2 a producer's note and 3 a CT-e key. The altered NF-e key fails on its last digit: its
    // weighted sum is 545, the remainder by 11 is 6 and the digit would be 5, not 0. The period
    // 2413 fails because there is no month 13.
    const Caso casos[] = {
        {"estado", [](TNFe& n) { n.Ide.cUF = 99; },
         "TAG:<ide> ID:B02/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido."},
        {"município", [](TNFe& n) { n.Ide.cMunFG = 3550309; },
         "TAG:<ide> ID:B12/cMunFG(Código do Município FG) - Conteúdo inválido."},
        {"chave referenciada", [](TNFe& n) { n.Ide.NFref[0].refNFe = "35240511222333000181550010000000991135724680"; },
         "TAG:<ide><NFref> ID:B13/refNFe(Chave de acesso das NF-e referenciadas) - Conteúdo inválido."},
        {"CT-e referenciado", [](TNFe& n) { n.Ide.NFref[3].refCTe = "35241333000167000101570010000003211111122228"; },
         "TAG:<ide><NFref> ID:B20i/refCTe(Chave de acesso do CT-e referenciado) - Conteúdo inválido."},
        {"período da nota", [](TNFe& n) { n.Ide.NFref[1].RefNF.AAMM = "2413"; },
         "TAG:<ide><NFref><refNF> ID:B16/AAMM(Ano e Mês) - Periodo inválido."},
        {"modelo da nota", [](TNFe& n) { n.Ide.NFref[1].RefNF.modelo = 4; },
         "TAG:<ide><NFref><refNF> ID:B18/mod(Modelo) - Modelo de documento inválido."},
        {"estado do produtor", [](TNFe& n) { n.Ide.NFref[2].RefNFP.cUF = 0; },
         "TAG:<ide><NFref><refNFP> ID:B20b/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherNFe400(nfe);
        caso.alterar(nfe);
        const Escrita e = escrever(nfe);
        EXPECT_FALSE(e.ok);
        // Comparing the whole list shows that one bad field gives one alert and does not set off
        // others.
        EXPECT_EQ(e.alertas, std::vector<std::string>{caso.alerta});
    }
}

TEST_F(QuadroNFe, ModeloDeNotaReferenciadaPorVersao)
{
    // Model 2 is accepted from 4.00 on only.
    for (const double versao : {3.10, 4.00}) {
        TNFe nfe;
        preencherNFe400(nfe);
        nfe.infNFe.SetVersao(versao);
        nfe.Ide.NFref[1].RefNF.modelo = 2;
        const Escrita e = escrever(nfe);
        EXPECT_EQ(e.ok, versao >= 4.00) << versao;
        // The model is written with two digits in both versions, even in 3.10, where it is
        // rejected.
        EXPECT_NE(e.xml.find("<mod>02</mod>"), std::string::npos);
    }
}

// A departure date at DataHoraOrigem counts as not filled in, and the element is left out rather
// than written with that date.
TEST_F(QuadroNFe, SaidaSoNaNFeComData)
{
    TNFe nfe;
    preencherNFe400(nfe);
    nfe.Ide.dSaiEnt = DataHoraOrigem;
    EXPECT_EQ(elemento(escrever(nfe).xml, "dhSaiEnt"), "");
    // The NFC-e golden carries a dSaiEnt in the tree and none in the XML.
}

// Both the version and the QR code decide what is written. Layout 3.10 ignores a filled urlChave,
// and an empty qrCode drops the whole supplement even when urlChave is there. The URL is escaped
// like ordinary text, while the QR code goes into a CDATA section as it is.
TEST_F(QuadroNFe, SuplementoDaNFCe)
{
    struct Caso {
        const char* nome;
        double versao;
        std::string qrCode;
        std::string urlChave;
        std::string esperado;
    };
    const std::string qr(120, 'Q');
    const Caso casos[] = {
        {"3.10 sem urlChave", 3.10, qr, "https://exemplo.gov.br/consulta",
         "<infNFeSupl><qrCode><![CDATA[" + qr + "]]></qrCode></infNFeSupl>"},
        {"endereço com &", 4.00, qr, "https://exemplo.gov.br/consulta?uf=SP&tipo=1",
         "<infNFeSupl><qrCode><![CDATA[" + qr + "]]></qrCode>"
         "<urlChave>https://exemplo.gov.br/consulta?uf=SP&amp;tipo=1</urlChave></infNFeSupl>"},
        // A text that would close the CDATA section early is escaped instead.
        {"qrCode com ]]>", 4.00, qr + "]]><x/>", "https://exemplo.gov.br/consulta",
         "<infNFeSupl><qrCode>" + qr + "]]&gt;&lt;x/&gt;</qrCode>"
         "<urlChave>https://exemplo.gov.br/consulta</urlChave></infNFeSupl>"},
        {"sem qrCode", 4.00, "", "https://exemplo.gov.br/consulta", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherNFCe400(nfe);
        nfe.infNFe.SetVersao(caso.versao);
        nfe.infNFeSupl.qrCode = caso.qrCode;
        nfe.infNFeSupl.urlChave = caso.urlChave;
        EXPECT_EQ(elemento(escrever(nfe).xml, "infNFeSupl"), caso.esperado);
    }
}

// Runs the choices of GerarTagAssinatura against signed and unsigned trees. taSempre writes the
// element even without a signature, and taNunca leaves it out even with one; the other two depend
// on whether the tree is signed.
TEST_F(QuadroNFe, QuandoAAssinaturaEEscrita)
{
    struct Caso {
        TpcnTagAssinatura opcao;
        bool assinada;
        bool escrita;
    };
    const Caso casos[] = {
        {taSempre, false, true},
        {taSempre, true, true},
        {taNunca, true, false},
        {taSomenteSeAssinada, true, true},
        {taSomenteSeAssinada, false, false},
        {taSomenteParaNaoAssinada, false, true},
        {taSomenteParaNaoAssinada, true, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.opcao) + (caso.assinada ? " assinada" : " sem assinatura"));
        TNFe nfe;
        preencherNFe400(nfe);
        if (caso.assinada) {
            // All three texts are needed for the tree to count as signed; the next case removes
            // one of them.
            nfe.signature.DigestValue = "ZGln";
            nfe.signature.SignatureValue = "c2ln";
            nfe.signature.X509Certificate = "Y2Vy";
        }
        const Escrita e = escrever(nfe, [&caso](TNFeW& w) { w.Opcoes.GerarTagAssinatura = caso.opcao; });
        EXPECT_EQ(e.xml.find("<Signature") != std::string::npos, caso.escrita);
        if (caso.escrita) {
            EXPECT_NE(e.xml.find("</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos);
            // The signature has to be the last child of NFe, directly after infNFe.
            EXPECT_TRUE(e.xml.ends_with("</Signature></NFe>"));
            // The writer fills in the reference itself, as # followed by the ID it has just built.
            EXPECT_EQ(nfe.signature.URI, "#NFe35240611222333000181550020000045671876543213");
        }
        if (caso.escrita && !caso.assinada) {
            // An unsigned document gets the element with its values empty, and DigestValue keeps
            // separate opening and closing tags instead of the short form.
            EXPECT_NE(e.xml.find("<DigestValue></DigestValue>"), std::string::npos);
        }
    }
}

// One missing part makes the signature count as absent. No option is passed, so the case also
// fixes the default behaviour: an incomplete signature is not written.
TEST_F(QuadroNFe, AssinaturaPelaMetadeNaoEscreveComSomenteSeAssinada)
{
    TNFe nfe;
    preencherNFCe400(nfe);
    nfe.signature.X509Certificate.clear();
    EXPECT_EQ(escrever(nfe).xml.find("<Signature"), std::string::npos);
}

// The NFC-e tree carries a protocol number, so the document comes out inside nfeProc with the
// protocol after it. Each row gives the whole protNFe, which must stand between the end of NFe and
// the end of the wrapper.
TEST_F(QuadroNFe, ProtocoloDoDocumentoProcessado)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> alterar;
        std::string protocolo;
    };
    const std::string chave = "35240611222333000181650010000012341000123451";
    const Caso casos[] = {
        {"mensagem do fisco",
         [](TNFe& n) {
             n.procNFe.cMsg = 200;
             n.procNFe.xMsg = "Consulte o portal";
         },
         "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" + chave
             + "</chNFe><dhRecbto>2024-06-14T10:15:35-03:00</dhRecbto><nProt>135240000123456</nProt>"
               "<digVal>ZGlnZXN0</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
               "<cMsg>200</cMsg><xMsg>Consulte o portal</xMsg></infProt></protNFe>"},
        // The protocol's texts come from outside and are escaped like any other value.
        {"textos com marcação",
         [](TNFe& n) {
             n.procNFe.verAplic = "SP<1>";
             n.procNFe.xMotivo = "Rejeição: </xMotivo><cStat>999</cStat> & \"'";
             // The row leaves cMsg alone, and with xMsg filled the pair is written all the same,
             // with cMsg as 0. The 3.00 row fills neither and expects neither.
             n.procNFe.xMsg = "<b>atenção</b>";
         },
         "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP&lt;1&gt;</verAplic><chNFe>" + chave
             + "</chNFe><dhRecbto>2024-06-14T10:15:35-03:00</dhRecbto><nProt>135240000123456</nProt>"
               "<digVal>ZGlnZXN0</digVal><cStat>100</cStat><xMotivo>Rejeição: &lt;/xMotivo&gt;&lt;cStat&gt;999"
               "&lt;/cStat&gt; &amp; &quot;&#39;</xMotivo><cMsg>0</cMsg><xMsg>&lt;b&gt;atenção&lt;/b&gt;</xMsg>"
               "</infProt></protNFe>"},
        {"layout 3.00 sem fuso no recebimento", [](TNFe& n) { n.infNFe.SetVersao(3.00); },
         "<protNFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" + chave
             + "</chNFe><dhRecbto>2024-06-14T10:15:35</dhRecbto><nProt>135240000123456</nProt>"
               "<digVal>ZGlnZXN0</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
               "</infProt></protNFe>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe nfe;
        preencherNFCe400(nfe);
        caso.alterar(nfe);
        const Escrita e = escrever(nfe);
        EXPECT_TRUE(e.xml.starts_with("<nfeProc "));
        EXPECT_TRUE(e.xml.ends_with("</NFe>" + caso.protocolo + "</nfeProc>")) << e.xml;
    }
}

TEST_F(QuadroNFe, SemProtocoloNaoHaNfeProc)
{
    TNFe nfe;
    preencherNFCe400(nfe);
    // The other protocol fields stay filled, so the number alone decides whether there is a
    // wrapper.
    nfe.procNFe.nProt.clear();
    const Escrita e = escrever(nfe);
    EXPECT_TRUE(e.xml.starts_with("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe"));
    EXPECT_EQ(e.xml.find("protNFe"), std::string::npos);
}

}  // namespace
}  // namespace qvx::test
