// The signer's fixed fiscal profile (C14N and RSA without the general pipeline) judged by the
// xmlsec1 command both ways: what we sign it verifies and signs to the same values, what it
// signs we verify, and what is tampered with both refuse. Other shapes still go to xmlsec1.
#include <gtest/gtest.h>

#include "ssl_test_tools.h"
#include "support/nfce_sample.h"

namespace qvx {
namespace {

using test::xmlsec1Sign;
using test::trocar;
using test::xmlsec1Verify;

// The text of the first `<nome>` element, blanks and line breaks left out.
std::string valorDe(const std::string& xml, const std::string& nome)
{
    const auto inicio = xml.find("<" + nome + ">");
    const auto fim = xml.find("</" + nome + ">");
    if (inicio == std::string::npos || fim == std::string::npos)
        return {};
    std::string valor = xml.substr(inicio + nome.size() + 2, fim - inicio - nome.size() - 2);
    std::erase_if(valor, [](char c) { return c == '\n' || c == '\r' || c == ' '; });
    return valor;
}

// A document whose element with the identifier is the one that holds the signature, so that the
// enveloped-signature transform has the signature to leave out.
const std::string comAssinaturaDentro = "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                                        "<infEvento Id=\"ID110111\"><cOrgao>35</cOrgao><xJust>Cancelamento "
                                        "por erro de digitação</xJust></infEvento></evento>";

struct Documento {
    const char* nome;
    std::string xml;
    std::string docElement;
    std::string infElement;
    TSSLDgst digest;
};

class PerfilFiscal : public ::testing::Test {
protected:
    std::unique_ptr<TDFeSSL> ssl = test::facadeComCertificado();

    std::vector<Documento> documentos() const
    {
        return {
            {"NFC-e SHA-1", test::nfceSample(), "NFe", "infNFe", dgstSHA1},
            {"NFC-e SHA-256", test::nfceSample(), "NFe", "infNFe", dgstSHA256},
            {"assinatura dentro do elemento assinado", comAssinaturaDentro, "infEvento", "infEvento", dgstSHA1},
        };
    }
};

TEST_F(PerfilFiscal, SignsWhatXmlsec1VerifiesWithTheSameValuesAndVerifiesWhatItSigns)
{
    for (const auto& d : documentos()) {
        SCOPED_TRACE(d.nome);
        ssl->SetSSLDgst(d.digest);
        const std::string nosso = ssl->Assinar(d.xml, d.docElement, d.infElement);
        std::string saida;
        EXPECT_EQ(xmlsec1Verify(nosso, d.infElement, &saida), 0) << saida;

        // The same template signed by the command: RSA PKCS#1 v1.5 is deterministic, so equal
        // values mean the same canonical bytes were digested and signed.
        const std::string modelo = ssl->SSLXmlSignClass()->AdicionarSignatureElement(d.xml, true, d.docElement, "", "");
        const std::string deles = xmlsec1Sign(modelo, d.infElement, &saida);
        ASSERT_FALSE(deles.empty()) << saida;
        EXPECT_EQ(valorDe(nosso, "DigestValue"), valorDe(deles, "DigestValue"));
        EXPECT_EQ(valorDe(nosso, "SignatureValue"), valorDe(deles, "SignatureValue"));
        EXPECT_EQ(valorDe(nosso, "SignatureValue").size(), 344u);

        // A template already in the document gives the very same text.
        EXPECT_EQ(ssl->Assinar(modelo, d.docElement, d.infElement), nosso);

        std::string msg;
        EXPECT_TRUE(ssl->VerificarAssinatura(deles, msg)) << msg;
        EXPECT_TRUE(ssl->VerificarAssinatura(nosso, msg)) << msg;
        if (d.docElement != d.infElement) {  // the signature beside the element it names
            EXPECT_TRUE(ssl->VerificarAssinatura(deles, msg, d.infElement)) << msg;
            EXPECT_TRUE(ssl->VerificarAssinatura(nosso, msg, d.infElement)) << msg;
        }
    }
}

TEST_F(PerfilFiscal, TamperedDocumentsAreRefusedByBothJudges)
{
    const std::string nfce = test::nfceSample();
    const std::string chave = nfce.substr(nfce.find("Id=\"NFe") + 7, 44);
    const std::string id = "Id=\"NFe" + chave + "\"";
    const std::string assinado = ssl->Assinar(nfce, "NFe", "infNFe");
    const std::string digest = "Assinatura inválida: o conteúdo assinado foi alterado (DigestValue não confere)";

    const struct {
        const char* caso;
        std::string xml;
        std::string infElement;
        std::string mensagem;  // a prefix
    } casos[] = {
        {"um dígito trocado", trocar(assinado, "<vNF>175.00</vNF>", "<vNF>175.01</vNF>"), "infNFe", digest},
        {"Id levado a outro elemento", trocar(trocar(assinado, " " + id, ""), "<ide>", "<ide " + id + ">"), "infNFe",
         "A assinatura não se refere ao elemento infNFe"},
        {"Id levado a outro elemento, sem elemento esperado",
         trocar(trocar(assinado, " " + id, ""), "<ide>", "<ide " + id + ">"), "", digest},
        {"segundo elemento com o mesmo Id", trocar(assinado, "</NFe>", "<infNFe " + id + "/></NFe>"), "infNFe",
         "Identificador Id=\"NFe" + chave + "\" repetido no XML"},
        {"método de assinatura inesperado",
         trocar(assinado, "xmldsig#rsa-sha1", "xmldsig#hmac-sha1"), "infNFe", "Erro ao verificar a assinatura: "},
        {"digest inesperado",
         trocar(assinado, "xmldsig#sha1", "xmldsig-more#md5"), "infNFe", "Erro ao verificar a assinatura: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::string saida;
        const std::string elementoXmlsec1 = c.infElement.empty() ? "infNFe" : c.infElement;
        EXPECT_NE(xmlsec1Verify(c.xml, elementoXmlsec1, &saida), 0) << saida;
        std::string msg;
        EXPECT_FALSE(ssl->VerificarAssinatura(c.xml, msg, c.infElement));
        EXPECT_EQ(msg.rfind(c.mensagem, 0), 0u) << msg;
    }
}

TEST_F(PerfilFiscal, OtherShapesStillSignAndVerify)
{
    // SHA-512 is outside the fiscal profile: the general back end signs and checks it (with no
    // line break in its long DigestValue, which the finished text would lose).
    ssl->SetSSLDgst(dgstSHA512);
    const std::string assinado = ssl->Assinar(test::nfceSample(), "NFe", "infNFe");
    EXPECT_NE(assinado.find("xmldsig-more#rsa-sha512"), std::string::npos);
    std::string saida;
    EXPECT_EQ(xmlsec1Verify(assinado, "infNFe", &saida), 0) << saida;
    std::string msg;
    EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg, "infNFe")) << msg;
    EXPECT_FALSE(ssl->VerificarAssinatura(trocar(assinado, "<nNF>1234</nNF>", "<nNF>1235</nNF>"), msg, "infNFe"));
    EXPECT_EQ(msg, "Assinatura inválida: o conteúdo assinado foi alterado (DigestValue não confere)");
}

}  // namespace
}  // namespace qvx
