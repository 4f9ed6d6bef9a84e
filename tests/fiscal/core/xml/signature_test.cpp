/*
 * Checks the signature element that TSignature writes, against a literal copy of the expected XML
 * and through two other paths: TLeitor reading the values back, and TDFeSSL filling the element in
 * when it signs a document. The tests set the public fields, call GerarXML and compare
 * Gerador.ArquivoFormatoXML byte for byte, so a blank or an attribute in another place fails them.
 * Signing starts from an element whose URI already names the signed part, and extraction with
 * rExtrai has to come before the reads of its fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/signature.h"
#include "support/nfce_sample.h"
#include "support/test_pki.h"

namespace qvx {
namespace {

// The whole element on one line, with the four values pasted in exactly as given. Nothing is
// escaped or trimmed here, so an expectation built with it also shows that the writer leaves the
// values untouched.
std::string assinatura(const std::string& uri, const std::string& digest, const std::string& valor,
                       const std::string& certificado)
{
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
           "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
           "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
           "<Reference URI=\"" + uri + "\"><Transforms>"
           "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
           "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
           "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
           "<DigestValue>" + digest + "</DigestValue></Reference></SignedInfo>"
           "<SignatureValue>" + valor + "</SignatureValue>"
           "<KeyInfo><X509Data><X509Certificate>" + certificado + "</X509Certificate></X509Data></KeyInfo>"
           "</Signature>";
}

TEST(Signature, VaziaEhOModeloDoAssinador)
{
    TSignature s;
    EXPECT_TRUE(s.GerarXML());
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML, assinatura("", "", "", ""));
    // Written again from scratch, not appended.
    EXPECT_TRUE(s.GerarXML());
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML, assinatura("", "", "", ""));
}

// The signature value carries a double blank and a line break on purpose: filtering of blanks on
// writing would change it and break the comparison.
TEST(Signature, ValoresEscritosSemFiltroEVoltamPeloLeitor)
{
    TSignature s;
    s.URI = "#NFe35240211222333000181650010000000011000000019";
    s.DigestValue = "q1w2+e3r/4t5==";
    s.SignatureValue = "YWJj  ZGVm\nZ2hp";
    s.X509Certificate = "MIIBx";
    ASSERT_TRUE(s.GerarXML());
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML,
              assinatura(s.URI, "q1w2+e3r/4t5==", "YWJj  ZGVm\nZ2hp", "MIIBx"));

    TLeitor l;
    // The NFe wrapper puts the signature inside a parent, as in a real document; rExtrai then
    // narrows the reader to that block before any value is read.
    l.Arquivo = "<NFe>" + s.Gerador.ArquivoFormatoXML + "</NFe>";
    l.rExtrai(1, "Signature");
    EXPECT_EQ(l.rAtributo("URI"), s.URI);
    EXPECT_EQ(l.rCampo(tcStr, "DigestValue").AsString(), s.DigestValue);
    EXPECT_EQ(l.rCampo(tcStr, "X509Certificate").AsString(), "MIIBx");
}

// An oversized certificate makes GerarXML return false, yet the value is still written in full:
// the limit raises an alert and does not cut the output.
TEST(Signature, CertificadoLongoDeixaAlertaQuePermanece)
{
    TSignature s;
    s.X509Certificate = std::string(1000, 'M');
    EXPECT_FALSE(s.GerarXML());
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML, assinatura("", "", "", s.X509Certificate));
    ASSERT_EQ(s.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_TRUE(s.Gerador.ListaDeAlertas[0].find(
                    "ID:XS21/X509Certificate(X509 Certificate) - Tamanho maior que o máximo permitido [MMM")
                != std::string::npos)
        << s.Gerador.ListaDeAlertas[0];

    s.X509Certificate = "MIIBx";
    // With a short certificate the result is still false and the count still 1: the second run
    // neither adds an alert nor clears the one left by the first.
    EXPECT_FALSE(s.GerarXML());
    EXPECT_EQ(s.Gerador.ListaDeAlertas.size(), 1u);
}

// The empty element is the template the signing back end fills: the document signed over
// it verifies, and its four values read back into a signature.
TEST(Signature, ModeloPreenchidoPeloAssinador)
{
    const test::TestPki& pki = test::TestPki::instance();
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(pki.clienteP12);
    ssl.SetSenha(pki.senha);

    std::string nfce = test::nfceSample(1);
    TLeitor leitor;
    leitor.Arquivo = nfce;
    leitor.rExtrai(1, "infNFe");
    TSignature modelo;
    // The reference is the Id of infNFe behind a "#", which is how the signature names the element
    // whose digest it holds.
    modelo.URI = "#" + leitor.rAtributo("Id");
    ASSERT_TRUE(modelo.GerarXML());
    // The last closing tag is the insertion point, so the empty signature becomes the final child
    // of NFe and stays outside infNFe, the part being signed.
    nfce.insert(nfce.rfind("</NFe>"), modelo.Gerador.ArquivoFormatoXML);

    const std::string assinada = ssl.Assinar(nfce, "NFe", "infNFe");
    std::string erro;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinada, erro, "infNFe")) << erro;

    leitor.Arquivo = assinada;
    leitor.rExtrai(1, "Signature");
    TSignature lida;
    lida.URI = leitor.rAtributo("URI");
    lida.DigestValue = leitor.rCampo(tcStr, "DigestValue").AsString();
    lida.SignatureValue = leitor.rCampo(tcStr, "SignatureValue").AsString();
    lida.X509Certificate = leitor.rCampo(tcStr, "X509Certificate").AsString();
    EXPECT_EQ(lida.URI, modelo.URI);
    // A SHA-1 digest has 20 bytes, and Base64 turns each started group of 3 into 4 characters: 7
    // groups, 28 characters.
    EXPECT_EQ(lida.DigestValue.size(), 28u);  // Base64 of a SHA-1
    // A 2048-bit RSA signature is 256 bytes, 344 characters in Base64; a 1024-bit one would give
    // only 172 and fail here.
    EXPECT_GT(lida.SignatureValue.size(), 300u);
    EXPECT_EQ(lida.X509Certificate, ssl.DadosCertificado().DERBase64());
}

// Each field gets a different value, so a copy that mixed two of them up would show.
TEST(Signature, AssignEClear)
{
    TSignature origem;
    origem.URI = "#ID1";
    origem.DigestValue = "d";
    origem.SignatureValue = "v";
    origem.X509Certificate = "c";
    TSignature copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.URI, "#ID1");
    EXPECT_EQ(copia.DigestValue, "d");
    EXPECT_EQ(copia.SignatureValue, "v");
    EXPECT_EQ(copia.X509Certificate, "c");
    copia.Clear();
    EXPECT_TRUE(copia.URI.empty() && copia.DigestValue.empty() && copia.SignatureValue.empty()
                && copia.X509Certificate.empty());
}

}  // namespace
}  // namespace qvx
