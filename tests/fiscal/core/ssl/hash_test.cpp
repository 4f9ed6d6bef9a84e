// Digests, HMAC and RSA signatures of the facade, each checked by the openssl command.
#include <gtest/gtest.h>

#include <sstream>

#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "ssl_test_tools.h"

namespace qvx {
namespace {

using test::TestPki;

// "openssl dgst" of the file, as upper-case hexadecimal.
std::string opensslDgst(const std::vector<std::string>& opcoes, const std::string& arquivo)
{
    // MD4 and RIPEMD-160 live in OpenSSL 3's legacy provider. Naming one provider stops the
    // automatic load of the default one, so both are named.
    std::vector<std::string> args = {"openssl", "dgst", "-provider", "default", "-provider", "legacy", "-r"};
    args.insert(args.end(), opcoes.begin(), opcoes.end());
    args.push_back(arquivo);
    std::string saida;
    EXPECT_EQ(test::executar(args, &saida), 0) << saida;
    // With -r the command prints the digest, a space and the file name, so the text before the
    // first space is the digest. Upper case matches the facade's own hexadecimal, which the tests
    // compare as plain text.
    return UpperCaseAscii(saida.substr(0, saida.find(' ')));
}

// CR LF, a two-byte UTF-8 letter, a control byte and 0xFF, which is not valid UTF-8: a line-end or
// character-set conversion on the way to the digest would change the result.
const std::string amostra = "Nota fiscal de consumidor eletrônica\r\nvalor 12,50\x01\xFF";

TEST(Hash, DigestsEqualTheOpensslCommand)
{
    auto ssl = test::facadeComCertificado();
    const std::string arquivo = test::arquivoTemporario("amostra.bin", amostra);
    const std::pair<TSSLDgst, const char*> digests[] = {
        {dgstMD4, "-md4"},       {dgstMD5, "-md5"},       {dgstRMD160, "-ripemd160"},
        {dgstSHA1, "-sha1"},     {dgstSHA256, "-sha256"}, {dgstSHA512, "-sha512"},
    };
    for (const auto& [digest, opcao] : digests) {
        const std::string esperado = opensslDgst({opcao}, arquivo);
        EXPECT_EQ(ssl->CalcHash(amostra, digest), esperado) << opcao;
        EXPECT_EQ(ssl->CalcHashArquivo(arquivo, digest), esperado) << opcao;
        EXPECT_EQ(ParaHexa(ssl->CalcHash(amostra, digest, outBinary)), esperado) << opcao;
        std::string binario;
        // ASSERT, not EXPECT: after a failed decode the comparison below would say nothing about
        // the digest.
        ASSERT_TRUE(DecodeBase64(ssl->CalcHash(amostra, digest, outBase64), binario));
        EXPECT_EQ(ParaHexa(binario), esperado) << opcao;
        // ValidarHash takes the raw digest bytes, so the command's hexadecimal is decoded first.
        // One extra character in the text must turn the answer to false.
        EXPECT_TRUE(ssl->ValidarHash(amostra, digest, test::deHexa(esperado)));
        EXPECT_FALSE(ssl->ValidarHash(amostra + "x", digest, test::deHexa(esperado)));
    }
    // A stream and a string list (each line ended by CR LF) give the hash of their text.
    std::istringstream stream(amostra);
    EXPECT_EQ(ssl->CalcHash(&stream, dgstSHA1), ssl->CalcHash(amostra, dgstSHA1));
    EXPECT_EQ(ssl->CalcHash(std::vector<std::string>{"linha 1", "linha 2"}, dgstSHA256),
              ssl->CalcHash(std::string("linha 1\r\nlinha 2\r\n"), dgstSHA256));
    EXPECT_FALSE(ssl->CertificadoLido());  // plain digests need no certificate
}

TEST(Hash, HmacEqualsTheOpensslCommand)
{
    auto ssl = test::facadeComCertificado();
    const std::string arquivo = test::arquivoTemporario("hmac.bin", amostra);
    // 100 bytes exceed the 64-byte block of MD5, SHA-1 and SHA-256. The block of SHA-512 has 128
    // bytes, so there the same key is padded with zeros instead.
    const std::string chaveLonga(100, 'k');  // longer than a block: replaced by its digest
    for (const std::string& chave : {std::string("CSC-123456"), chaveLonga})
        for (const auto& [digest, nome] : {std::pair{dgstSHA1, "SHA1"}, std::pair{dgstSHA256, "SHA256"},
                                           std::pair{dgstSHA512, "SHA512"}, std::pair{dgstMD5, "MD5"}}) {
            // The key goes as hexadecimal so that it reaches the command byte for byte:
            // "CSC-123456" becomes hexkey:4353432D313233343536.
            const std::string esperado = opensslDgst(
                {std::string("-") + LowerCaseAscii(nome), "-mac", "HMAC", "-macopt", "hexkey:" + ParaHexa(chave)},
                arquivo);
            EXPECT_EQ(ParaHexa(ssl->CalcHMAC(amostra, chave, digest)), esperado) << nome << " " << chave.size();
        }
}

TEST(Hash, RsaSignaturesVerifyWithTheOpensslCommand)
{
    auto ssl = test::facadeComCertificado();
    const std::string arquivo = test::arquivoTemporario("assinar.bin", amostra);
    std::string chavePublica;
    // The public key comes from the client's PEM certificate while the facade signs with the
    // PKCS#12 file, so the check also shows that the two belong to the same key pair.
    ASSERT_EQ(test::executar({"openssl", "x509", "-in", TestPki::instance().clientePem, "-noout", "-pubkey"},
                             &chavePublica),
              0);
    const std::string arquivoChave = test::arquivoTemporario("publica.pem", chavePublica);
    for (const auto& [digest, opcao] : {std::pair{dgstSHA1, "-sha1"}, std::pair{dgstSHA256, "-sha256"}}) {
        const std::string assinatura = ssl->CalcHash(amostra, digest, outBinary, true);
        // 2048 bits are 256 bytes, whichever digest was signed.
        EXPECT_EQ(assinatura.size(), 256u);  // RSA 2048
        // The second round overwrites the first round's file, so the command has to read it before
        // the next signature is written.
        const std::string arquivoAssinatura = test::arquivoTemporario("assinatura.bin", assinatura);
        std::string saida;
        EXPECT_EQ(test::executar({"openssl", "dgst", opcao, "-verify", arquivoChave, "-signature", arquivoAssinatura,
                                  arquivo},
                                 &saida),
                  0)
            << saida;
        EXPECT_TRUE(ssl->ValidarHash(amostra, digest, assinatura, true));
        EXPECT_FALSE(ssl->ValidarHash(amostra + " ", digest, assinatura, true));
        // Base64 of the same signature (PKCS#1 v1.5 is deterministic).
        EXPECT_EQ(ssl->CalcHash(amostra, digest, outBase64, true), EncodeBase64(assinatura));
    }
}

}  // namespace
}  // namespace qvx
