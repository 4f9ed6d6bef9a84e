/*
 * Gives the tests a configured facade and a second opinion from external commands. Text under test
 * is written to the PKI's temporary folder, the command runs on that path, and its status and
 * output come back to the caller. Files are reused by name: a second call with the same name
 * replaces the content, so a path is good only until then.
 */
#include "ssl_test_tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qvx::test {

std::unique_ptr<TDFeSSL> facadeComCertificado()
{
    const TestPki& pki = TestPki::instance();
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(cryOpenSSL);
    ssl->SetSSLHttpLib(httpOpenSSL);
    ssl->SetSSLXmlSignLib(xsLibXml2);
    ssl->SetArquivoPFX(pki.clienteP12);
    ssl->SetSenha(pki.senha);
    ssl->SetArquivoCA(pki.caPem);
    return ssl;
}

std::string arquivoTemporario(const std::string& nome, const std::string& conteudo)
{
    const std::string caminho = TestPki::instance().path(nome);  // a folder removed at exit
    // The unnamed stream closes at the end of this statement, so the content is on disk before a
    // command opens the path. Binary mode keeps CR LF as given.
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
}

int executar(const std::vector<std::string>& argumentos, std::string* saida)
{
    // An empty configuration keeps the machine's own OpenSSL settings from changing the verdicts.
    return runProgram(argumentos, saida, {"OPENSSL_CONF=/dev/null"});
}

namespace {

// Without a DTD, xmlsec1 must be told which element's Id is an identifier, or URI="#..." finds
// nothing.
std::string idDoElemento(const std::string& elemento) { return "http://www.portalfiscal.inf.br/nfe:" + elemento; }

}  // namespace

int xmlsec1Verify(const std::string& xml, const std::string& elementoAssinado, std::string* saida)
{
    const std::string arquivo = arquivoTemporario("verificar.xml", xml);
    return executar({"xmlsec1", "--verify", "--trusted-pem", TestPki::instance().caPem, "--id-attr:Id",
                     idDoElemento(elementoAssinado), arquivo},
                    saida);
}

std::string xmlsec1Sign(const std::string& modelo, const std::string& elementoAssinado, std::string* saida)
{
    const TestPki& pki = TestPki::instance();
    const std::string entrada = arquivoTemporario("modelo.xml", modelo);
    const std::string resultado = arquivoTemporario("assinado-xmlsec1.xml", "");
    if (executar({"xmlsec1", "--sign", "--pkcs12", pki.clienteP12, "--pwd", pki.senha, "--id-attr:Id",
                  idDoElemento(elementoAssinado), "--output", resultado, entrada},
                 saida) != 0)
        return {};
    std::ifstream arquivo(resultado, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

std::string trocar(std::string texto, const std::string& de, const std::string& para)
{
    const auto pos = texto.find(de);
    EXPECT_NE(pos, std::string::npos) << de;
    if (pos != std::string::npos)
        texto.replace(pos, de.size(), para);
    return texto;
}

std::string deHexa(const std::string& hexa)
{
    std::string r;
    // Two digits make one byte: "0D0A" gives 13 and 10. An odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < hexa.size(); i += 2)
        r += static_cast<char>(std::stoi(hexa.substr(i, 2), nullptr, 16));
    return r;
}

}  // namespace qvx::test
