#include "ssl_test_tools.h"

#include <fstream>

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
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
}

int executar(const std::vector<std::string>& argumentos, std::string* saida)
{
    return runProgram(argumentos, saida, {"OPENSSL_CONF=/dev/null"});
}

std::string deHexa(const std::string& hexa)
{
    std::string r;
    for (std::size_t i = 0; i + 1 < hexa.size(); i += 2)
        r += static_cast<char>(std::stoi(hexa.substr(i, 2), nullptr, 16));
    return r;
}

}  // namespace qvx::test
