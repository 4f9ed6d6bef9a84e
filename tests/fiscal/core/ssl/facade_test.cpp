// The facade's settings, its choice of back ends and the contract of the base classes; the
// certificate-name rules and the text helpers of the signing back ends.
#include <gtest/gtest.h>

#include "fiscal/core/ssl/dados_certificado.h"
#include "fiscal/core/ssl/dfe_http_openssl.h"
#include "fiscal/core/ssl/dfe_openssl.h"
#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/ssl/dfe_ssl_xmlsign_libxml2.h"
#include "ssl_test_tools.h"

namespace qvx {
namespace {

// Exercises the facade's settings, the back ends they select and the texts of its refusals, then
// the rules that parse certificate names and adjust signature XML. Errors go through this helper,
// which runs an action and returns the text of its EQvxDFeException or "(nenhum erro)", so a table
// of actions and texts can be checked in one loop. A bare TDFeSSL answers through base classes,
// while test::facadeComCertificado supplies one with a certificate to load. Several tests reuse
// one facade from step to step, so their statements depend on the order in which they stand.
std::string mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EQvxDFeException& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

TEST(FacadeSettings, DefaultsOfCreate)
{
    TDFeSSL ssl;
    EXPECT_EQ(ssl.SSLCryptLib(), cryNone);
    EXPECT_EQ(ssl.SSLHttpLib(), httpNone);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsNone);
    EXPECT_EQ(ssl.SSLType(), LT_all);
    EXPECT_EQ(ssl.SSLDgst(), dgstSHA1);
    EXPECT_EQ(ssl.StoreLocation(), slCurrentUser);
    EXPECT_EQ(ssl.StoreName(), "My");
    EXPECT_EQ(ssl.TimeOut(), 5000);
    EXPECT_FALSE(ssl.TimeOutPorThread());
    EXPECT_TRUE(ssl.UseCertificateHTTP());
    EXPECT_FALSE(ssl.CertificadoLido());
    // With every library set to none the facade still holds objects of the base classes, so an
    // early call meets a refusal with a text and not a null object.
    EXPECT_STREQ(ssl.SSLCryptClass().NomeClasse(), "TDFeSSLCryptClass");
    EXPECT_STREQ(ssl.SSLHttpClass().NomeClasse(), "TDFeSSLHttpClass");
    // The signing class comes as a pointer because it can be null after a refused choice; ASSERT
    // ends the test before the dereference below.
    ASSERT_NE(ssl.SSLXmlSignClass(), nullptr);
    EXPECT_STREQ(ssl.SSLXmlSignClass()->NomeClasse(), "TDFeSSLXmlSignClass");
}

TEST(FacadeSettings, OneCertificateSourceAtATime)
{
    TDFeSSL ssl;
    ssl.SetArquivoPFX("/certs/empresa.pfx");
    // The serial number is normalised on entry: blanks go and letters become capitals, so " 0a 1b
    // 2c " is stored as "0A1B2C". Setting it also clears the file path.
    ssl.SetNumeroSerie(" 0a 1b 2c ");
    EXPECT_EQ(ssl.NumeroSerie(), "0A1B2C");
    EXPECT_EQ(ssl.ArquivoPFX(), "");
    ssl.SetArquivoPFX("/certs/empresa.pfx");
    EXPECT_EQ(ssl.NumeroSerie(), "");
    // Bytes in memory count as a source of their own: they displace the file path, and the serial
    // number set next displaces them.
    ssl.SetDadosPFX("bytes");
    EXPECT_EQ(ssl.ArquivoPFX(), "");
    ssl.SetNumeroSerie("AB");
    EXPECT_EQ(ssl.DadosPFX(), "");
}

TEST(FacadeSettings, SamePasswordKeepsTheCertificateADifferentOneUnloadsIt)
{
    auto ssl = test::facadeComCertificado();
    ssl->CarregarCertificado();
    ASSERT_TRUE(ssl->CertificadoLido());
    // The setter compares before it acts. Setting the same password again must not cost a reload,
    // while a different one makes the loaded certificate stale.
    ssl->SetSenha(test::TestPki::instance().senha);
    EXPECT_TRUE(ssl->CertificadoLido());
    ssl->SetSenha("outra senha");
    EXPECT_FALSE(ssl->CertificadoLido());
    EXPECT_EQ(ssl->GetSenha(), "outra senha");
}

TEST(FacadeSettings, ChangingTheSourceUnloadsTheCertificate)
{
    auto ssl = test::facadeComCertificado();
    ssl->CarregarCertificado();
    ssl->SetArquivoPFX(test::TestPki::instance().clienteP12);  // unchanged
    EXPECT_TRUE(ssl->CertificadoLido());
    ssl->SetArquivoPFX(test::TestPki::instance().clienteLegadoP12);
    EXPECT_FALSE(ssl->CertificadoLido());
    // DadosCertificado() shows what is held at the moment and does not load, so the serial is
    // empty here. The Cert getters, such as CertNumeroSerie(), would load the new file first.
    EXPECT_EQ(ssl->DadosCertificado().NumeroSerie(), "");
}

TEST(SenhaProtegida, HoldsNoClearTextAndRenewsItsKey)
{
    TSenhaProtegida senha;
    // Definir tells whether the value changed: true for a new text, false for the same text again,
    // true when a stored text is cleared.
    EXPECT_TRUE(senha.Definir("segredo123"));
    EXPECT_FALSE(senha.Definir("segredo123"));
    EXPECT_EQ(senha.Texto(), "segredo123");
    const auto* bruto = reinterpret_cast<const unsigned char*>(&senha);
    // Copies the object's own sizeof bytes, not memory it may point to. The copy is taken after
    // Texto() has run, so it also shows that reading the password leaves no clear text inside the
    // object.
    const std::string memoria(reinterpret_cast<const char*>(bruto), sizeof senha);
    EXPECT_EQ(memoria.find("segredo"), std::string::npos);
    EXPECT_TRUE(senha.Definir(""));
    EXPECT_TRUE(senha.Vazia());
}

TEST(FacadeBackEnds, EachSettingCreatesItsBackEnd)
{
    TDFeSSL ssl;
    // One row holds the three settings applied together and the class names expected to serve
    // them.
    struct Caso {
        TSSLCryptLib cripto;
        TSSLHttpLib http;
        TSSLXmlSignLib xml;
        const char* classeCripto;
        const char* classeHttp;
        const char* classeXml;
    };
    // The Windows choices are served by the back ends of this platform.
    const Caso casos[] = {
        {cryOpenSSL, httpOpenSSL, xsLibXml2, "TDFeOpenSSL", "TDFeHttpOpenSSL", "TDFeSSLXmlSignLibXml2"},
        {cryCapicom, httpWinINet, xsMsXml, "TDFeOpenSSL", "TDFeHttpOpenSSL", "TDFeSSLXmlSignLibXml2"},
        {cryWinCrypt, httpWinHttp, xsMsXmlCapicom, "TDFeOpenSSL", "TDFeHttpOpenSSL", "TDFeSSLXmlSignLibXml2"},
        {cryOpenSSL, httpIndy, xsLibXml2, "TDFeOpenSSL", "TDFeHttpOpenSSL", "TDFeSSLXmlSignLibXml2"},
        {cryNone, httpNone, xsNone, "TDFeSSLCryptClass", "TDFeSSLHttpClass", "TDFeSSLXmlSignClass"},
    };
    // The same facade passes through all rows, so each choice must replace the one before it. The
    // last row goes back to none and expects the base classes again.
    for (const auto& c : casos) {
        ssl.SetSSLCryptLib(c.cripto);
        ssl.SetSSLHttpLib(c.http);
        ssl.SetSSLXmlSignLib(c.xml);
        EXPECT_STREQ(ssl.SSLCryptClass().NomeClasse(), c.classeCripto);
        EXPECT_STREQ(ssl.SSLHttpClass().NomeClasse(), c.classeHttp);
        EXPECT_STREQ(ssl.SSLXmlSignClass()->NomeClasse(), c.classeXml);
        // The setting keeps the value that was asked for, even when another back end serves it:
        // httpWinINet is still reported while the class is TDFeHttpOpenSSL.
        EXPECT_EQ(ssl.SSLHttpLib(), c.http);
    }
}

TEST(FacadeBackEnds, XmlSecIsRefusedEveryTimeAndLeavesNoSigningBackEnd)
{
    const std::string recusa = "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
                               "{$DEFINE DFE_SEM_XMLSEC}";
    TDFeSSL ssl;
    // Starts from a working back end, so that the null pointer checked below can only come from
    // the refusal.
    ssl.SetSSLXmlSignLib(xsLibXml2);
    // The second round guards against a setter that remembers the refused value and then takes the
    // repeated choice as unchanged, returning without an error.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_EQ(mensagemDe([&] { ssl.SetSSLXmlSignLib(xsXmlSec); }), recusa);
    // After a refusal the setting and the object disagree: the old value is still reported
    // although its back end is gone. Code that uses SSLXmlSignClass() has to check the pointer,
    // not the setting.
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(ssl.SSLXmlSignClass(), nullptr);
    std::string msg;
    // The schema argument is a file that exists, so the text reported concerns the signing back
    // end and not a schema that was not found.
    EXPECT_EQ(mensagemDe([&] { ssl.Validar("<a/>", test::TestPki::instance().caPem, msg); }),
              "Nenhuma biblioteca de assinatura XML definida: escolha SSLXmlSignLib");
    // Choosing again the back end the setting still names brings it back.
    ssl.SetSSLXmlSignLib(xsLibXml2);
    // The setting already read xsLibXml2 while the pointer was null. A setter that returned early
    // on an equal value would leave the facade without a signing back end.
    ASSERT_NE(ssl.SSLXmlSignClass(), nullptr);
    EXPECT_STREQ(ssl.SSLXmlSignClass()->NomeClasse(), "TDFeSSLXmlSignLibXml2");
}

TEST(FacadeBackEnds, BaseClassesRefuseWithTheirTexts)
{
    TDFeSSL ssl;
    // Starts with a leftover text so that the check after the loop can tell a cleared message from
    // an untouched one.
    std::string msg = "velha";
    // The class name in a text shows which base class refused. The lambdas share ssl and msg by
    // reference and run in table order. The row for Enviar turns the client certificate off first,
    // so that the answer comes from the HTTP class and not from an attempt to load a certificate.
    const std::pair<std::function<void()>, std::string> casos[] = {
        {[&] { ssl.CalcHash("abc", dgstSHA1); }, "\"CalcHash\" não suportado em: TDFeSSLCryptClass"},
        {[&] { ssl.ValidarHash("abc", dgstSHA1, "x"); }, "\"ValidarHash\" não suportado em: TDFeSSLCryptClass"},
        {[&] { ssl.SelecionarCertificado(); }, "\"SelecionarCertificado\" não suportado em: TDFeSSLCryptClass"},
        {[&] { ssl.LerCertificadosStore(); }, "\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass"},
        {[&] { ssl.CarregarCertificadoPublico("QUJD"); },
         "\"CarregarCertificadoPublico\" não suportado em: TDFeSSLCryptClass"},
        {[&] { ssl.SetUseCertificateHTTP(false), ssl.Enviar("<a/>", "https://127.0.0.1/", ""); },
         "Método \"Enviar\" não implementado em: TDFeSSLHttpClass"},
        {[&] { ssl.SSLHttpClass().ConfigurarHTTP("https://x/", "", ""); },
         "Método \"ConfigurarHTTP\" não implementado em: TDFeSSLHttpClass"},
        {[&] { ssl.Assinar("<a/>", "a", "a"); }, "TDFeSSLXmlSignClass.Assinar, não implementado"},
        {[&] { ssl.SSLXmlSignClass()->Validar("<a/>", "x.xsd", msg); },
         "\"Validar\" não suportado em: TDFeSSLXmlSignClass"},
        {[&] { ssl.VerificarAssinatura("<a/>", msg); }, "\"ValidarAssinatura\" não suportado em: TDFeSSLXmlSignClass"},
    };
    for (const auto& [acao, texto] : casos)
        EXPECT_EQ(mensagemDe(acao), texto);
    // A refused validation must still empty the caller's message, or the old text could be taken
    // for its result.
    EXPECT_EQ(msg, "");
    // Windows store operations have no store here.
    ssl.SetSSLCryptLib(cryWinCrypt);
    // The text is that of the base class but carries the name of the class really in use, which
    // for cryWinCrypt is TDFeOpenSSL.
    EXPECT_EQ(mensagemDe([&] { ssl.LerCertificadosStore(); }), "\"LerCertificadosStore\" não suportado em: TDFeOpenSSL");
    // The serial number becomes the only source, and without a certificate store it cannot be
    // resolved to a certificate. The load has to say so and name the serial.
    ssl.SetNumeroSerie("0A1B");
    EXPECT_EQ(mensagemDe([&] { ssl.CarregarCertificado(); }),
              "Certificado de número de série 0A1B: o repositório de certificados do Windows não existe neste "
              "sistema. Informe o arquivo PFX do certificado.");
}

TEST(FacadeChecks, StreamsHashesAndSchemaArguments)
{
    auto ssl = test::facadeComCertificado();
    std::string msg;
    // A valid stream with no content, to be told apart from the null pointer: the two cases have
    // different texts.
    std::istringstream vazio;
    // The casts select the stream overload explicitly. An empty std::string gives the same "Stream
    // vazio" as an empty stream. An empty schema path and a path that does not exist are reported
    // separately, and the MD2 row passes real content so that the digest is what gets refused.
    const std::pair<std::function<void()>, std::string> casos[] = {
        {[&] { ssl->CalcHash(static_cast<std::istream*>(nullptr), dgstSHA1); }, "Stream inválido"},
        {[&] { ssl->CalcHash(&vazio, dgstSHA1); }, "Stream vazio"},
        {[&] { ssl->CalcHash(std::string(), dgstSHA1); }, "Stream vazio"},
        {[&] { ssl->ValidarHash(static_cast<std::istream*>(nullptr), dgstSHA1, "x"); }, "Stream inválido"},
        {[&] { ssl->ValidarHash("abc", dgstSHA1, ""); }, "Hash vazio"},
        {[&] { ssl->Validar("<a/>", "", msg); }, "Arquivo de Schema não especificado"},
        {[&] { ssl->Validar("<a/>", "/nao/existe.xsd", msg); }, "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado"},
        {[&] { ssl->CalcHash("abc", dgstMD2); }, "Digest \"MD2\" não suportado pelo OpenSSL"},
    };
    for (const auto& [acao, texto] : casos)
        EXPECT_EQ(mensagemDe(acao), texto);
}

TEST(DadosCertificado, CompanyNameCnpjAndAuthorityFromTheNames)
{
    struct Caso {
        const char* subject;
        const char* razaoSocial;
        const char* cnpj;
    };
    // The CN is split at its ":" into name and number: "EMPRESA TESTE LTDA:11222333000181" gives
    // both parts. CNPJ() also returns an eleven-digit CPF. A number with wrong check digits, such
    // as one ending in 82 instead of 81, is dropped while the name is kept.
    const Caso casos[] = {
        {"CN=EMPRESA TESTE LTDA:11222333000181, OU=AC Teste, O=ICP-Brasil, C=BR", "EMPRESA TESTE LTDA",
         "11222333000181"},
        {"CN=FULANO DE TAL:52998224725, OU=Pessoa Fisica A1, O=ICP-Brasil", "FULANO DE TAL", "52998224725"},
        {"CN=EMPRESA TESTE LTDA:11222333000182, O=ICP-Brasil", "EMPRESA TESTE LTDA", ""},  // check digit
        {"CN=SERVIDOR INTERNO, OU=TI, O=Empresa", "SERVIDOR INTERNO", ""},
        {"CN=SERVIDOR, OU=Setor:11222333000181", "SERVIDOR", ""},  // the ":" belongs to another component
        {"CN=EMPRESA", "EMPRESA", ""},
        {"OU=Sem nome comum, O=X", "", ""},
    };
    for (const auto& c : casos) {
        // A new object for each row, so a value left by the row before cannot hide a field that
        // was not filled.
        TDadosCertificado dados;
        dados.SetSubjectName(c.subject);
        EXPECT_EQ(dados.RazaoSocial(), c.razaoSocial) << c.subject;
        EXPECT_EQ(dados.CNPJ(), c.cnpj) << c.subject;
    }
    // The authority is the CN up to "RFB": "AC SERASA RFB v5" becomes "AC SERASA". The third row
    // has RFB only in its OU and keeps the whole CN, as does the second, which has none.
    const std::pair<const char*, const char*> emissores[] = {
        {"CN=AC SERASA RFB v5, OU=Secretaria da Receita Federal do Brasil - RFB, O=ICP-Brasil", "AC SERASA"},
        {"CN=AC SOLUTI Multipla v5, OU=AC SOLUTI v5, O=ICP-Brasil, C=BR", "AC SOLUTI Multipla v5"},
        {"CN=AC Outra, OU=Secretaria da Receita Federal do Brasil - RFB", "AC Outra"},
        {"O=Sem CN", ""},
    };
    for (const auto& [issuer, certificadora] : emissores) {
        TDadosCertificado dados;
        dados.SetIssuerName(issuer);
        EXPECT_EQ(dados.Certificadora(), certificadora) << issuer;
    }
}

TEST(DadosCertificado, ClearEmptiesEverything)
{
    TDadosCertificado dados;
    dados.SetSubjectName("CN=EMPRESA:11222333000181");
    dados.SetTipo(tpcA1);
    dados.Clear();
    EXPECT_EQ(dados.CNPJ(), "");
    EXPECT_EQ(dados.Tipo(), tpcDesconhecido);
    EXPECT_EQ(dados.DataVenc(), DataHoraOrigem);
    TListaCertificados lista;
    // New() appends an element and returns a reference to it, so it can be filled in place. The
    // count is asserted before the index below relies on it.
    lista.New().SetNumeroSerie("01");
    lista.New().SetNumeroSerie("02");
    ASSERT_EQ(lista.Count(), 2u);
    EXPECT_EQ(lista[1].NumeroSerie(), "02");
}

// gtest builds a new fixture for each test, so no state passes between them. No signing library is
// chosen, which leaves the default base class in place: the pointer is not null and the text
// helpers run without libxml2.
class AjusteXml : public ::testing::Test {
protected:
    TDFeSSL ssl;
    TDFeSSLXmlSignClass& assinador() { return *ssl.SSLXmlSignClass(); }
};

TEST_F(AjusteXml, SignatureElementGoesBeforeTheLastClosingTag)
{
    const std::string xml = "<NFe><infNFe Id=\"NFe123\"><a>1</a></infNFe></NFe>";
    // The block is inserted before </NFe>, and the reference URI comes from the Id attribute:
    // Id="NFe123" gives "#NFe123".
    const std::string r = assinador().AdicionarSignatureElement(xml, true, "NFe", "", "");
    // Position 0 ties the match to the start of the result, which proves that the original content
    // stands unchanged ahead of the signature.
    EXPECT_EQ(r.find("<NFe><infNFe Id=\"NFe123\"><a>1</a></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
              0u);
    EXPECT_NE(r.find("<Reference URI=\"#NFe123\">"), std::string::npos);
    EXPECT_NE(r.find("<X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature></NFe>"),
              std::string::npos);
    EXPECT_EQ(mensagemDe([&] { assinador().AdicionarSignatureElement(xml, true, "evento", "", ""); }),
              "Não encontrei final do elemento: </evento>");
}

TEST_F(AjusteXml, SignedTextLosesLineBreaksExtraCertificatesAndBlanks)
{
    // Mixes what has to be cleaned: CRLF and LF between elements, blanks inside the base64 values,
    // and two certificates, of which the last one is to remain.
    const std::string assinado =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<NFe><infNFe Id=\"x\">\r\n<a>1</a></infNFe>"
        "<Signature><SignedInfo/><SignatureValue>AB CD\nEF</SignatureValue><KeyInfo><X509Data>"
        "<X509Certificate>CADEIA</X509Certificate>\n<X509Certificate>MEU CERT</X509Certificate></X509Data>"
        "</KeyInfo></Signature></NFe>";
    // With no certificate passed in, the last one in the XML is kept without its blanks: "MEU
    // CERT" becomes "MEUCERT" and CADEIA disappears. "AB CD\nEF" becomes "ABCDEF", and the
    // ISO-8859-1 declaration is removed.
    EXPECT_EQ(assinador().AjustarXMLAssinado(assinado, ""),
              "<NFe><infNFe Id=\"x\"><a>1</a></infNFe><Signature><SignedInfo/><SignatureValue>ABCDEF</SignatureValue>"
              "<KeyInfo><X509Data><X509Certificate>MEUCERT</X509Certificate></X509Data></KeyInfo></Signature></NFe>");
    // A certificate passed in takes the place of those in the XML; the rest of the result is the
    // same.
    EXPECT_EQ(assinador().AjustarXMLAssinado(assinado, "DER64"),
              "<NFe><infNFe Id=\"x\"><a>1</a></infNFe><Signature><SignedInfo/><SignatureValue>ABCDEF</SignatureValue>"
              "<KeyInfo><X509Data><X509Certificate>DER64</X509Certificate></X509Data></KeyInfo></Signature></NFe>");
    // An empty KeyInfo receives a whole X509Data element around the certificate. The UTF-8
    // declaration stays, unlike the ISO-8859-1 one above.
    EXPECT_EQ(assinador().AjustarXMLAssinado(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><SignatureValue>X</SignatureValue><KeyInfo></KeyInfo></a>",
                  "DER"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><SignatureValue>X</SignatureValue><KeyInfo><X509Data>"
              "<X509Certificate>DER</X509Certificate></X509Data></KeyInfo></a>");
}

TEST_F(AjusteXml, DigestNamedBySignatureMethod)
{
    // Only the SignatureMethod varies. The Transform carries an Algorithm attribute as well, so
    // the lookup must not pick up "enveloped-signature" by mistake.
    const auto assinatura = [](const std::string& algoritmo) {
        return "<Signature><SignedInfo><SignatureMethod Algorithm=\"" + algoritmo +
               "\" /><Reference><Transforms><Transform "
               "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" /></Transforms></Reference>"
               "</SignedInfo></Signature>";
    };
    EXPECT_EQ(assinador().GetSignDigestAlgorithm(assinatura("http://www.w3.org/2000/09/xmldsig#rsa-sha1")), dgstSHA1);
    // The algorithm name is matched without regard to case: "RSA-SHA256" is accepted like
    // "rsa-sha256".
    EXPECT_EQ(assinador().GetSignDigestAlgorithm(assinatura("http://www.w3.org/2001/04/xmldsig-more#RSA-SHA256")),
              dgstSHA256);
    EXPECT_EQ(assinador().GetSignDigestAlgorithm(assinatura("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512")),
              dgstSHA512);
    // Knowing the digest is not enough: SHA1 is supported, but with a DSA key the name is refused,
    // and the text quotes only what follows the '#'.
    EXPECT_EQ(mensagemDe([&] { assinador().GetSignDigestAlgorithm(assinatura("http://www.w3.org/2000/09/xmldsig#dsa-sha1")); }),
              "Digest Algorithm, \"dsa-sha1\" não suportado");
    // Without a SignatureMethod there is no name to quote, so this case has a text of its own.
    EXPECT_EQ(mensagemDe([&] { assinador().GetSignDigestAlgorithm("<Signature/>"); }),
              "Não foi possivel recuperar o \"Digest Algorithm\" do XML");
}

}  // namespace
}  // namespace qvx
