// Enveloped XML signatures through the libxml2/xmlsec1 back end, checked by the xmlsec1
// command; signature verification; schema validation against the official NF-e schemas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ssl_test_tools.h"
#include "support/nfce_sample.h"
#include "support/schemas_oficiais.h"

namespace qvx {
namespace {

using test::trocar;
using test::xmlsec1Verify;

// GoogleTest builds a new fixture for each test, so a digest, password or hook set on the facade
// in one test does not reach the next.
class AssinaturaXml : public ::testing::Test {
protected:
    std::unique_ptr<TDFeSSL> ssl = test::facadeComCertificado();
    std::string nfce = test::nfceSample();

    std::string assinarNFCe(const std::string& xml) { return ssl->Assinar(xml, "NFe", "infNFe"); }
};

TEST_F(AssinaturaXml, SignedNfceVerifiesWithXmlsec1AndHasTheLayoutsShape)
{
    ASSERT_GT(nfce.size(), 5500u);
    const std::string assinado = assinarNFCe(nfce);
    std::string saida;
    EXPECT_EQ(xmlsec1Verify(assinado, "infNFe", &saida), 0) << saida;

    // The 7 skips Id="NFe and leaves the 44 digits of the access key, which the Reference must
    // repeat after "#NFe".
    const std::string chave = nfce.substr(nfce.find("Id=\"NFe") + 7, 44);
    EXPECT_EQ(assinado.find('\n'), std::string::npos);
    EXPECT_EQ(assinado.find("<?xml"), std::string::npos);  // none given, none added
    // The signature follows infNFe as its sibling inside NFe, with nothing between them, not even
    // white space.
    EXPECT_NE(assinado.find("</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"),
              std::string::npos);
    EXPECT_NE(assinado.find("<Reference URI=\"#NFe" + chave + "\">"), std::string::npos);
    EXPECT_NE(assinado.find("xmldsig#rsa-sha1"), std::string::npos);
    // The closing tags are part of the expected text: the certificate is the last thing in
    // KeyInfo, and Signature is the last child of NFe.
    EXPECT_NE(assinado.find("<X509Data><X509Certificate>" + ssl->DadosCertificado().DERBase64() +
                            "</X509Certificate></X509Data></KeyInfo></Signature></NFe>"),
              std::string::npos);
    const auto valor = assinado.find("<SignatureValue>");
    // The search runs from SignatureValue to the end of the document. The tags there have no
    // attributes, so a space found could only come from wrapped or padded Base64.
    EXPECT_EQ(assinado.substr(valor).find(' '), std::string::npos);

    std::string msg;
    EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg, "infNFe")) << msg;
    EXPECT_EQ(msg, "");
}

TEST_F(AssinaturaXml, ChangedAfterSigningFails)
{
    const std::string assinado = assinarNFCe(nfce);
    // Each case breaks a different link. The changed total no longer matches DigestValue, while
    // SignedInfo stays intact. "AAAA" adds three zero bytes in front of the signature: it is still
    // valid Base64 and the digest still matches, but the RSA check fails.
    const struct {
        std::string xml;
        const char* motivo;
    } casos[] = {
        {trocar(assinado, "<vNF>175.00</vNF>", "<vNF>17.50</vNF>"),
         "Assinatura inválida: o conteúdo assinado foi alterado (DigestValue não confere)"},
        {trocar(assinado, "<SignatureValue>", "<SignatureValue>AAAA"),
         "Assinatura inválida: SignatureValue não confere com o certificado"},
    };
    for (const auto& c : casos) {
        // xmlsec1 must refuse the document too, which shows that the change really broke the
        // signature and that the facade is not merely strict.
        EXPECT_NE(xmlsec1Verify(c.xml, "infNFe"), 0);
        std::string msg;
        EXPECT_FALSE(ssl->VerificarAssinatura(c.xml, msg, "infNFe"));
        EXPECT_EQ(msg, c.motivo);
    }
}

TEST_F(AssinaturaXml, Sha256Form)
{
    // The first test gets rsa-sha1 without setting a digest, so SHA-256 has to be asked for. It
    // changes both algorithms, that of the signature and that of the reference digest, and their
    // identifiers belong to different W3C namespaces.
    ssl->SetSSLDgst(dgstSHA256);
    const std::string assinado = assinarNFCe(nfce);
    EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"), std::string::npos);
    EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmlenc#sha256"), std::string::npos);
    std::string saida;
    EXPECT_EQ(xmlsec1Verify(assinado, "infNFe", &saida), 0) << saida;
    std::string msg;
    EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg, "infNFe")) << msg;
}

TEST_F(AssinaturaXml, KeepsTheUtf8DeclarationAndSignsIndentedInput)
{
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // The first break falls inside infNFe, the second edit adds one before its end tag and one
    // after it. Those inside have to be gone before the digest is computed: removed afterwards,
    // they would leave a document that xmlsec1 rejects.
    std::string indentado = trocar(nfce, "<ide>", "\r\n  <ide>");
    indentado = trocar(indentado, "</infNFe>", "\n</infNFe>\n");
    const std::string assinado = assinarNFCe(declaracao + "\n" + indentado);
    EXPECT_EQ(assinado.rfind(declaracao, 0), 0u);
    // Searching from position 1 steps over the declaration at the start, so a second one would be
    // found.
    EXPECT_EQ(assinado.find("<?xml", 1), std::string::npos);
    EXPECT_EQ(assinado.find('\n'), std::string::npos);
    std::string saida;
    EXPECT_EQ(xmlsec1Verify(assinado, "infNFe", &saida), 0) << saida;
}

TEST_F(AssinaturaXml, FillsATemplateAlreadyInTheDocument)
{
    TDFeSSLXmlSignClass& assinador = *ssl->SSLXmlSignClass();
    const std::string comModelo = assinador.AdicionarSignatureElement(nfce, true, "NFe", "", "");
    const std::string assinado = assinarNFCe(comModelo);
    // Equal first and last positions mean there are not two signatures. They would also be equal
    // with none at all, which the verification below rules out.
    EXPECT_EQ(assinado.find("<Signature xmlns"), assinado.rfind("<Signature xmlns"));
    EXPECT_EQ(xmlsec1Verify(assinado, "infNFe"), 0);
}

TEST_F(AssinaturaXml, HookMaySignInsteadOfTheBackEnd)
{
    int chamadas = 0;
    // The hook gets the XML by reference. If it changes the text, that text is the result of
    // Assinar and the back end does not sign; if it leaves the text alone, signing goes on as
    // usual. Note 1234 takes the first path and note 1235 the second.
    ssl->AntesDeAssinar = [&](std::string& xml, const std::string& doc, const std::string& inf, const std::string&,
                              const std::string&, const std::string&) {
        ++chamadas;
        EXPECT_EQ(doc, "NFe");
        EXPECT_EQ(inf, "infNFe");
        if (xml.find("<nNF>1234</nNF>") != std::string::npos)
            xml = "<assinado pelo gancho/>";
    };
    EXPECT_EQ(assinarNFCe(nfce), "<assinado pelo gancho/>");
    // Unchanged by the hook: the back end signs.
    const std::string outra = trocar(nfce, "<nNF>1234</nNF>", "<nNF>1235</nNF>");
    EXPECT_EQ(xmlsec1Verify(assinarNFCe(outra), "infNFe"), 0);
    // One call for each Assinar, including the one the back end completed.
    EXPECT_EQ(chamadas, 2);
}

TEST_F(AssinaturaXml, RefusesDtdsAndSignaturesOfAnotherElement)
{
    // The entity is declared and also used in the content, so a parser that accepted the DTD would
    // expand it into the signed text.
    const std::string comDtd = "<!DOCTYPE NFe [<!ENTITY x \"xxxxxxxx\">]>" + trocar(nfce, "VENDA", "&x;");
    try {
        assinarNFCe(comDtd);
        ADD_FAILURE() << "assinou um XML com DTD";
    } catch (const EQvxDFeException& e) {
        EXPECT_STREQ(e.what(), "Erro ao assinar: XML recusado: documentos com DTD (<!DOCTYPE>) não são aceitos");
    }
    std::string msg;
    // Signing throws, with "Erro ao assinar: " before the reason; verification returns false and
    // puts the bare reason in msg.
    EXPECT_FALSE(ssl->VerificarAssinatura(comDtd, msg, "infNFe"));
    EXPECT_EQ(msg, "XML recusado: documentos com DTD (<!DOCTYPE>) não são aceitos");

    // A valid signature over some other element does not vouch for infNFe.
    const std::string assinado = assinarNFCe(nfce);
    const std::string chave = nfce.substr(nfce.find("Id=\"NFe") + 7, 44);
    // The added attribute lies on the signed element itself, so its canonical form and digest
    // change although Id and Reference still agree.
    const std::string trocado = trocar(assinado, "Id=\"NFe" + chave + "\"", "Id=\"NFe" + chave + "\" x=\"\"");
    // This edit also alters SignedInfo and so breaks the signature value, yet the expected message
    // names the missing target: that is the problem reported first.
    const std::string outroAlvo = trocar(assinado, "<Reference URI=\"#NFe" + chave + "\">", "<Reference URI=\"#outro\">");
    EXPECT_FALSE(ssl->VerificarAssinatura(outroAlvo, msg, "infNFe"));
    EXPECT_EQ(msg, "A assinatura não se refere ao elemento infNFe: a sua referência (URI=\"#outro\") não aponta para "
                   "nenhum elemento do documento");
    EXPECT_FALSE(ssl->VerificarAssinatura(trocado, msg, "infNFe"));

    EXPECT_FALSE(ssl->VerificarAssinatura(nfce, msg, "infNFe"));
    EXPECT_EQ(msg, "Assinatura não encontrada no XML");
    EXPECT_FALSE(ssl->VerificarAssinatura("<NFe><infNFe", msg, "infNFe"));
    // Only the prefix is compared, since the rest is the parser's own wording.
    EXPECT_EQ(msg.rfind("XML mal formado: ", 0), 0u) << msg;
}

TEST_F(AssinaturaXml, SigningNeedsTheCertificate)
{
    // The certificate has not been read yet, so the wrong password is met when signing first needs
    // the key.
    ssl->SetSenha("errada");
    EXPECT_THROW(assinarNFCe(nfce), EQvxDFeException);
    // A facade with a signing back end but no SSLCryptLib has no source for the private key, and
    // the message must name the setting that supplies it.
    TDFeSSL semCripto;
    semCripto.SetSSLXmlSignLib(xsLibXml2);
    try {
        semCripto.Assinar(nfce, "NFe", "infNFe");
        ADD_FAILURE();
    } catch (const EQvxDFeException& e) {
        EXPECT_STREQ(e.what(), "A assinatura XML precisa do certificado digital com a chave privada (SSLCryptLib "
                               "cryOpenSSL)");
    }
}

// ---- schema validation against the official NF-e schemas

class ValidacaoSchema : public AssinaturaXml {
protected:
    std::string pasta;

    void SetUp() override
    {
        // The schemas are external files, so their absence skips the test instead of failing it.
        // GTEST_SKIP in SetUp keeps the test body from running. One schema stands for the whole
        // folder in this check.
        pasta = test::pastaSchemasOficiais();
        if (pasta.empty() || !std::filesystem::is_regular_file(pasta + "/consStatServ_v4.00.xsd"))
            GTEST_SKIP() << "Pasta dos schemas oficiais da NF-e ausente (QVX_SCHEMAS_DIR=" << pasta
                         << "): validação por XSD não verificada";
    }
};

const std::string consStatServ(const std::string& tpAmb)
{
    return "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>" + tpAmb +
           "</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
}

TEST_F(ValidacaoSchema, ValidAndBrokenRequests)
{
    const std::string xsd = pasta + "/consStatServ_v4.00.xsd";
    // The old text shows that a successful validation clears msg.
    std::string msg = "velha";
    EXPECT_TRUE(ssl->Validar(consStatServ("2"), xsd, msg)) << msg;
    EXPECT_EQ(msg, "");

    EXPECT_FALSE(ssl->Validar(consStatServ("3"), xsd, msg));
    EXPECT_EQ(msg.rfind("Erro na validação do XML pelo Schema consStatServ_v4.00.xsd:\r\nlinha 1: ", 0), 0u) << msg;
    EXPECT_NE(msg.find("tpAmb"), std::string::npos) << msg;

    EXPECT_FALSE(ssl->Validar("<consStatServ versao=", xsd, msg));
    // Text that cannot be parsed never reaches the schema, so the message lacks the schema's
    // prefix.
    EXPECT_EQ(msg.rfind("XML mal formado: ", 0), 0u) << msg;
}

TEST_F(ValidacaoSchema, SignedVoidingRequestMatchesTheOfficialSignatureSchema)
{
    // The Id must agree with the fields: ID, then 35 (cUF), 24 (ano), 11222333000181 (CNPJ), 65
    // (mod), 001 (serie), 000000010 (nNFIni) and 000000012 (nNFFin), the last three padded with
    // zeros.
    const std::string inut =
        "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut "
        "Id=\"ID35241122233300018165001000000010000000012\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF>"
        "<ano>24</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>1</serie><nNFIni>10</nNFIni>"
        "<nNFFin>12</nNFFin><xJust>Falha no sistema ao emitir os numeros</xJust></infInut></inutNFe>";
    const std::string assinado = ssl->Assinar(inut, "inutNFe", "infInut");
    std::string msg;
    EXPECT_TRUE(ssl->Validar(assinado, pasta + "/inutNFe_v4.00.xsd", msg)) << msg;
    // The same request passed once signed, so the missing Signature is the only reason left for
    // the refusal.
    EXPECT_FALSE(ssl->Validar(inut, pasta + "/inutNFe_v4.00.xsd", msg));  // the signature is required
    EXPECT_NE(msg.find("Signature"), std::string::npos) << msg;
    EXPECT_EQ(xmlsec1Verify(assinado, "infInut"), 0);
}

}  // namespace
}  // namespace qvx
