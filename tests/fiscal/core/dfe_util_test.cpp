/*
 * Feeds literal inputs to shared fiscal helpers and compares exact results: foreign-trade numbers,
 * the XML signature skeleton, URI lookup, municipality files and the CSRT hash. Two fixtures
 * manage state that outlives a single call: one holds the framework clock still, because some
 * validators judge a year against the current date, and the other builds a temporary folder of
 * municipality files and deletes it afterwards. Ordinary misses come back as false, zero or an
 * empty string, while malformed input in the URI and municipality lookups raises EQvxDFeException.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/comercio_exterior.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/hash_csrt.h"
#include "fiscal/core/municipios_ibge.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Holds the clock at 20 August 2024; with the real clock, the expected answers for two-digit years
// would change as time passes.
class ComercioExterior : public ::testing::Test {
protected:
    void SetUp() override
    {
        RelogioDFe::definir([] { return EncodeDateTime(2024, 8, 20, 10); });
    }
    // The replaced clock is global, so leaving it in place would carry 2024 into tests that run
    // later in the same process.
    void TearDown() override { RelogioDFe::restaurar(); }
};

TEST_F(ComercioExterior, NumbersOfImportAndExport)
{
    // Reads as a leading 2, year 24, number 1234567 and check digit 7. The twelve-digit example
    // that starts with 4 has one digit more in the number: 12345678, then check digit 3.
    EXPECT_TRUE(ValidaDIDSI("22412345677"));
    EXPECT_TRUE(ValidaDIDSI("2.24.1234567-7"));  // punctuation ignored
    EXPECT_TRUE(ValidaDIDSI("423123456783"));   // twelve digits, year 23
    EXPECT_FALSE(ValidaDIDSI("22412345678"));   // check digit
    EXPECT_FALSE(ValidaDIDSI("32412345677"));   // must begin with 2 or 4
    EXPECT_FALSE(ValidaDIDSI("22112345677"));   // year 21 is too far
    EXPECT_FALSE(ValidaDIDSI("2241234567"));

    // With the clock in 2024, years 24 and 25 pass and 22 is refused, so a number from the coming
    // year must stay acceptable.
    EXPECT_TRUE(ValidaDIRE("241234567890"));
    EXPECT_TRUE(ValidaDIRE("251234567890"));
    EXPECT_FALSE(ValidaDIRE("221234567890"));
    EXPECT_FALSE(ValidaDIRE("24.123456789"));  // no punctuation allowed
    EXPECT_FALSE(ValidaDIRE("24123456789"));

    // The final three digits may be 001 or 999 but not 000.
    EXPECT_TRUE(ValidaRE("241234567001"));
    EXPECT_TRUE(ValidaRE("241234567999"));
    EXPECT_FALSE(ValidaRE("241234567000"));

    EXPECT_TRUE(ValidaDrawback("241234565"));
    // 20241234565 is cut to 241234565, the value accepted just above; ten digits are not shortened
    // and fail.
    EXPECT_TRUE(ValidaDrawback("20241234565"));  // eleven digits lose the first two
    EXPECT_TRUE(ValidaDrawback("24.123456-5"));
    EXPECT_FALSE(ValidaDrawback("241234566"));
    EXPECT_FALSE(ValidaDrawback("2412345650"));
    EXPECT_FALSE(ValidaDrawback("191234565"));  // year 19 is too far

    // Twenty digits are needed, and changing just the last one (5 to 6) or the third from last (1
    // to 2) makes the number invalid.
    EXPECT_TRUE(ValidaRECOPI("20180519100000000145"));
    EXPECT_FALSE(ValidaRECOPI("20180519100000000146"));
    EXPECT_FALSE(ValidaRECOPI("20180519100000000245"));
    EXPECT_FALSE(ValidaRECOPI("2018051910000000014"));

    EXPECT_TRUE(ValidaNVE("AA1234"));
    EXPECT_TRUE(ValidaNVE("bZ0001"));
    EXPECT_FALSE(ValidaNVE("A11234"));
    EXPECT_FALSE(ValidaNVE("AA123"));
    EXPECT_FALSE(ValidaNVE("AA12345"));
    // Case is free, as bZ0001 shows, but an accented letter does not count as a letter.
    EXPECT_FALSE(ValidaNVE("ÁA1234"));
}

TEST(AssinaturaXML, EmptySignatureElement)
{
    // The second argument decides whether KeyInfo holds an empty X509Data block, as here, or
    // nothing, as in the SHA-256 case. The identifier gets a # in front to form the Reference URI.
    // The whole text is compared, so even the space before a closing slash matters.
    EXPECT_EQ(SignatureElement("NFe35190611222333000181650010000001231123456780", true, "", dgstSHA1),
              "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
              "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
              "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
              "<Reference URI=\"#NFe35190611222333000181650010000001231123456780\"><Transforms>"
              "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
              "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
              "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
              "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");

    // An empty identifier gives an empty URI without the #, which in XML Signature refers to the
    // whole document. The attribute text is inserted as given, so it brings its own leading space.
    const std::string sha256 = SignatureElement("", false, " Id=\"Assinatura1\"", dgstSHA256);
    EXPECT_EQ(sha256.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Assinatura1\">"), 0u);
    EXPECT_NE(sha256.find("<Reference URI=\"\">"), std::string::npos);
    EXPECT_NE(sha256.find("Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\" />"), std::string::npos);
    EXPECT_NE(sha256.find("Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\" />"), std::string::npos);
    EXPECT_NE(sha256.find("<KeyInfo></KeyInfo></Signature>"), std::string::npos);

    const std::string sha512 = SignatureElement("x", false, "", dgstSHA512);
    EXPECT_NE(sha512.find("xmldsig-more#rsa-sha512"), std::string::npos);
    EXPECT_NE(sha512.find("xmlenc#sha512"), std::string::npos);
    // MD5 gets no signature method of its own and ends up with rsa-sha1.
    EXPECT_NE(SignatureElement("x", false, "", dgstMD5).find("xmldsig#rsa-sha1"), std::string::npos);
}

TEST(AssinaturaXML, UriAndSignedDocuments)
{
    const std::string xml = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
                            "Id=\"NFe3519\"><ide/></infNFe></NFe>";
    // An empty attribute name stands for Id, which is why the first two lookups agree.
    EXPECT_EQ(EncontrarURI(xml, "infNFe", ""), "NFe3519");
    EXPECT_EQ(EncontrarURI(xml, "infNFe", "Id"), "NFe3519");
    EXPECT_EQ(EncontrarURI(xml, "infNFe", "versao"), "4.00");
    EXPECT_EQ(EncontrarURI(xml, "", ""), "");
    EXPECT_EQ(EncontrarURI(xml, "infEvento", ""), "");
    EXPECT_EQ(EncontrarURI(xml, "infNFe", "Codigo"), "");
    // FAIL is reached only if the call returns, so a missing exception cannot pass unnoticed. This
    // input has no quotes at all; the next has an opening quote without a closing one, and each
    // gets its own message.
    try {
        EncontrarURI("<infNFe Id=NFe3519>", "infNFe", "");
        FAIL();
    } catch (const EQvxDFeException& e) {
        EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas inicial");
    }
    try {
        EncontrarURI("<infNFe Id=\"NFe3519>", "infNFe", "");
        FAIL();
    } catch (const EQvxDFeException& e) {
        EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas final");
    }

    EXPECT_FALSE(XmlEstaAssinado(xml));
    // The tag is recognised whatever its case.
    EXPECT_TRUE(XmlEstaAssinado("<NFe><SIGNATURE xmlns=\"x\"/></NFe>"));
}

class MunicipiosIBGE : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array.
        char modelo[] = "/tmp/qvx-munibge.XXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta_ = modelo;
    }
    void TearDown() override { fs::remove_all(pasta_); }

    void gravar(const std::string& nome, const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a lookup opens it. Binary mode keeps line ends and encoding bytes as given.
        std::ofstream(pasta_ / nome, std::ios::binary) << bytes;
    }

    fs::path pasta_;
};

TEST_F(MunicipiosIBGE, NamesAndCodesFromTheStateFiles)
{
    // São Paulo in Windows-1252, with CR LF lines.
    gravar("MunIBGE-UF35.txt", "3550308 SAO PAULO\r\n3509502 CAMPINAS\r\n3548500 S\xC3O CARLOS\r\n"
                               "3549805 S\xC3O JOS\xC9 DO RIO PRETO\r\n");
    // A line is a seven-digit code, a space and the name, which puts the name at character 9. The
    // file is chosen by the state's numeric code, 35 for SP.
    const std::string p = pasta_.string();
    EXPECT_EQ(ObterNomeMunicipio("SP", 3509502, p), "CAMPINAS");
    EXPECT_EQ(ObterNomeMunicipio("SP", 3548500, p), "SÃO CARLOS");
    EXPECT_EQ(ObterNomeMunicipio("SP", 1234567, p), "");
    EXPECT_EQ(ObterCodigoMunicipio("São Paulo", "SP", p), 3550308);  // accents and case ignored
    EXPECT_EQ(ObterCodigoMunicipio("sao carlos", "SP", p), 3548500);
    EXPECT_EQ(ObterCodigoMunicipio("São José", "SP", p), 3549805);    // a prefix of the name
    EXPECT_EQ(ObterCodigoMunicipio("PAULO", "SP", p), 0);             // must start at character 9
    EXPECT_EQ(ObterCodigoMunicipio("", "SP", p), 0);
    EXPECT_EQ(ObterCodigoMunicipio("Recife", "PE", p), 0) << "missing file";
    EXPECT_EQ(ObterNomeMunicipio("PE", 2611606, p), "");

    // A UTF-8 and a UTF-16 byte-order mark choose their encodings.
    gravar("MunIBGE-UF41.txt", "\xEF\xBB\xBF" "4106902 CURITIBA\n4113700 LONDRINA\n4115200 MARING\xC3\x81\n");
    EXPECT_EQ(ObterNomeMunicipio("PR", 4115200, p), "MARINGÁ");
    EXPECT_EQ(ObterCodigoMunicipio("Maringá", "PR", p), 4115200);
    // Little-endian UTF-16 stores an ASCII character as its byte followed by a zero byte, hence
    // the two push_back calls.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("2927408 SALVADOR\r\n2910800 FEIRA DE SANTANA\r\n")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    gravar("MunIBGE-UF29.txt", utf16);
    EXPECT_EQ(ObterCodigoMunicipio("Feira de Santana", "BA", p), 2910800);
    EXPECT_EQ(ObterNomeMunicipio("BA", 2927408, p), "SALVADOR");

    // A matching line that does not begin with a number is an error of the file.
    gravar("MunIBGE-UF43.txt", "ABCDEFG PORTO ALEGRE\n");
    // Seven letters and a space still put the name at character 9, so the search matches and the
    // failure comes from reading ABCDEFG as a code.
    EXPECT_THROW(ObterCodigoMunicipio("Porto Alegre", "RS", p), EQvxDFeException);
}

TEST_F(MunicipiosIBGE, DefaultFolderUnderTheProgramFolder)
{
    const std::string anterior = ApplicationPath();
    // ofstream does not create folders, so this one must exist before gravar writes into it.
    fs::create_directory(pasta_ / "MunIBGE");
    gravar("MunIBGE/MunIBGE-UF33.txt", "3304557 RIO DE JANEIRO\n");
    SetApplicationPath(pasta_.string());
    EXPECT_EQ(ApplicationPath(), pasta_.string() + "/");
    EXPECT_EQ(ObterCodigoMunicipio("Rio de Janeiro", "RJ"), 3304557);
    EXPECT_EQ(ObterNomeMunicipio("RJ", 3304557), "RIO DE JANEIRO");
    // The program folder is process-wide; without this, later tests would look in a folder that
    // TearDown deletes.
    SetApplicationPath(anterior);
}

TEST(HashCSRT, DigestOfCsrtAndKey)
{
    // The example the tax authorities publish with the technical-responsible group.
    EXPECT_EQ(CalcularHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", "41180678393592000146558900000006041028190697"),
              "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
    // Characters outside ASCII are hashed as their Windows-1252 bytes.
    const std::string hash = CalcularHashCSRT("Açaí€", "41180678393592000146558900000006041028190697");
    // The euro sign is byte 80 in Windows-1252 but does not exist in ISO-8859-1, so this value
    // also tells those two encodings apart.
    EXPECT_EQ(hash, "MICNnovVwA+96zBZQ5zH8/TytRs=");
    // SHA-1 yields 20 bytes, which Base64 writes as seven groups of four characters, the last
    // padded with one equals sign.
    EXPECT_EQ(hash.size(), 28u);
}

}  // namespace
}  // namespace qvx
