// The A1 certificate through the OpenSSL back end: the sources it is read from, what the facade
// tells about it (checked against the openssl command), and the CNPJ check of documents.
#include <gtest/gtest.h>

#include <ctime>

#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "ssl_test_tools.h"

namespace qvx {
namespace {

using test::TestPki;

// Loads certificates through TDFeSSL and checks the results against the openssl command, the bytes
// on disk and fixed error texts. This helper turns a load into a string, the exception's text or
// "(carregou)", so success and failure are compared in the same way; opensslX509 fetches one
// attribute of the client PEM as the expected value. The tests start from
// test::facadeComCertificado, apart from the error test, which builds a bare facade and changes
// its source step by step, so the order of its lines matters.
std::string erroAoCarregar(TDFeSSL& ssl)
{
    try {
        ssl.CarregarCertificado();
    } catch (const EQvxDFeException& e) {
        return e.what();
    }
    return "(carregou)";
}

// The command prints "name=value", and the text after the first '=' is kept, so "serial=0A1B"
// gives "0A1B". With no '=' in the output, npos + 1 wraps to 0 and the whole text is returned.
std::string opensslX509(const std::string& opcao)
{
    std::string saida;
    EXPECT_EQ(test::executar({"openssl", "x509", "-in", TestPki::instance().clientePem, "-noout", opcao}, &saida), 0);
    return Trim(saida.substr(saida.find('=') + 1));
}

TEST(Certificado, DescribedAsTheOpensslCommandSeesIt)
{
    auto ssl = test::facadeComCertificado();
    // The getters load the certificate on demand.
    EXPECT_EQ(ssl->CertCNPJ(), TestPki::instance().cnpj);
    EXPECT_TRUE(ssl->CertificadoLido());
    EXPECT_EQ(ssl->CertRazaoSocial(), "EMPRESA TESTE LTDA");
    EXPECT_EQ(ssl->CertSubjectName(), "CN=EMPRESA TESTE LTDA:" + TestPki::instance().cnpj +
                                          ", OU=Certificado PJ A1, OU=Testes Quorvix, O=ICP-Brasil, C=BR");
    EXPECT_EQ(ssl->CertIssuerName(), "CN=AC Teste Quorvix RFB v1, OU=Testes Quorvix, O=ICP-Brasil, C=BR");
    EXPECT_EQ(ssl->CertCertificadora(), "AC Teste Quorvix");
    EXPECT_EQ(ssl->CertTipo(), tpcA1);
    EXPECT_EQ(ssl->CertNumeroSerie(), opensslX509("-serial"));

    std::string impressao = opensslX509("-fingerprint");  // "AB:CD:..."
    // openssl puts colons between the bytes; ThumbPrint() holds the bare hex digits.
    std::erase(impressao, ':');
    EXPECT_EQ(ssl->DadosCertificado().ThumbPrint(), impressao);

    // notAfter in UTC, CertDataVenc in local time.
    std::tm tm{};
    // "GMT" is matched as plain text and sets no zone in tm. ASSERT stops here because a failed
    // parse would leave tm half filled.
    ASSERT_NE(strptime(opensslX509("-enddate").c_str(), "%b %d %H:%M:%S %Y GMT", &tm), nullptr);
    // timegm reads the fields as UTC. mktime would take them as local time and shift the expected
    // date by the zone's offset.
    const std::time_t fim = timegm(&tm);
    std::tm local{};
    localtime_r(&fim, &local);
    using namespace std::chrono;
    // tm_year counts from 1900 and tm_mon from 0, so 130 and 11 mean December 2030. local_days
    // carries no zone, which suits a value already converted to local time.
    const TDateTime esperado{TDateTime::Ponto{local_days{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday} +
                                              hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec}}};
    EXPECT_EQ(ssl->CertDataVenc(), esperado);

    std::string der;
    ASSERT_TRUE(DecodeBase64(ssl->DadosCertificado().DERBase64(), der));
    const std::string arquivoDer = test::arquivoTemporario("cliente.der", "");
    ASSERT_EQ(test::executar({"openssl", "x509", "-in", TestPki::instance().clientePem, "-outform", "DER", "-out",
                              arquivoDer}),
              0);
    EXPECT_EQ(der, LerArquivoBinario(arquivoDer));
}

TEST(Certificado, ReadFromFileFromBytesAndFromAnOldStylePfx)
{
    const TestPki& pki = TestPki::instance();
    auto porArquivo = test::facadeComCertificado();
    porArquivo->CarregarCertificado();
    // The back end keeps the bytes it read; the file stays the source.
    EXPECT_EQ(porArquivo->DadosPFX(), LerArquivoBinario(pki.clienteP12));
    EXPECT_EQ(porArquivo->ArquivoPFX(), pki.clienteP12);

    TDFeSSL porDados;
    porDados.SetSSLCryptLib(cryOpenSSL);
    porDados.SetDadosPFX(LerArquivoBinario(pki.clienteP12));
    porDados.SetSenha(pki.senha);
    // The same serial number from both facades shows that bytes in memory and a file path lead to
    // the same certificate.
    EXPECT_EQ(porDados.CertNumeroSerie(), porArquivo->CertNumeroSerie());

    // RC2-40 and 3DES, as older exporting tools wrote them, need OpenSSL's legacy provider.
    TDFeSSL legado;
    legado.SetSSLCryptLib(cryOpenSSL);
    legado.SetArquivoPFX(pki.clienteLegadoP12);
    legado.SetSenha(pki.senha);
    EXPECT_EQ(legado.CertCNPJ(), pki.cnpj);
}

TEST(Certificado, ClearErrorsForBadSources)
{
    const TestPki& pki = TestPki::instance();
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(erroAoCarregar(ssl), "Certificado digital não informado: informe o arquivo PFX do certificado.");
    ssl.SetArquivoPFX("/nao/existe/empresa.pfx");
    EXPECT_EQ(erroAoCarregar(ssl), "Arquivo do certificado digital não encontrado: /nao/existe/empresa.pfx");
    // A PEM file exists and can be read but is not PKCS#12, so the format error is reached instead
    // of the one for a missing file.
    ssl.SetArquivoPFX(pki.clientePem);
    EXPECT_EQ(erroAoCarregar(ssl),
              "Erro ao ler o certificado digital: o conteúdo não é um arquivo PFX (PKCS#12) válido.");
    ssl.SetArquivoPFX(pki.clienteP12);
    ssl.SetSenha("senha errada");
    EXPECT_EQ(erroAoCarregar(ssl), "Erro ao ler o certificado digital: senha inválida.");
    EXPECT_FALSE(ssl.CertificadoLido());
    // Only the password changes here: a failed load keeps the source, and the next attempt starts
    // again from it.
    ssl.SetSenha(pki.senha);
    EXPECT_EQ(erroAoCarregar(ssl), "(carregou)");
}

TEST(Certificado, PublicCertificateAlone)
{
    std::string pem = LerArquivoBinario(TestPki::instance().clientePem);
    auto ssl = test::facadeComCertificado();
    // An empty text returns false without throwing, unlike the unreadable text at the end of this
    // test.
    EXPECT_FALSE(ssl->CarregarCertificadoPublico(""));
    EXPECT_TRUE(ssl->CarregarCertificadoPublico(pem));
    EXPECT_EQ(ssl->DadosCertificado().CNPJ(), TestPki::instance().cnpj);
    // The loader takes PEM and also bare base64 of the DER, so its own DERBase64() output can be
    // fed back unchanged.
    const std::string der64 = ssl->DadosCertificado().DERBase64();
    EXPECT_TRUE(ssl->CarregarCertificadoPublico(der64));
    EXPECT_EQ(ssl->DadosCertificado().DERBase64(), der64);
    // It verifies, but cannot sign.
    EXPECT_THROW(ssl->CalcHash("abc", dgstSHA1, outBinary, true), EQvxDFeExceptionNoPrivateKey);
    EXPECT_THROW(ssl->CarregarCertificadoPublico("isto não é um certificado"), EQvxDFeException);
}

TEST(Certificado, DocumentCnpjAgainstTheCertificate)
{
    auto ssl = test::facadeComCertificado();  // certificate CNPJ 11222333000181
    // Punctuation is ignored and the first eight digits decide: 11222333000262 passes because it
    // shares 11222333 with the certificate. Check digits are reported with their own text, so
    // 11222333000100 fails although its first eight digits match.
    const std::pair<const char*, const char*> casos[] = {
        {"11.222.333/0001-81", ""},
        {"11222333000262", ""},  // another branch of the same company
        {"12345678000195", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
        {"11222333000100", "Erro CNPJ Documento: CNPJ inválido: dígito verificador incorreto"},
        {"52998224725", ""},  // a CPF: not compared
        {"", ""},
    };
    for (const auto& [documento, erro] : casos) {
        // Stays empty when nothing is thrown, so an empty expected text in the table means the
        // document is accepted.
        std::string obtido;
        try {
            ssl->ValidarCNPJCertificado(documento);
        } catch (const EQvxDFeException& e) {
            obtido = e.what();
        }
        EXPECT_EQ(obtido, erro) << documento;
    }
}

}  // namespace
}  // namespace qvx
