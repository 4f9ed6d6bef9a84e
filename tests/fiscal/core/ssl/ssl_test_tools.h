#pragma once
// Shared pieces of the security facade tests: a facade on the real back ends with the test
// PKI's certificate, temporary files and the openssl and xmlsec1 commands as independent checks.

#include <memory>
#include <string>
#include <vector>

#include "fiscal/core/ssl/dfe_ssl.h"
#include "support/test_pki.h"

namespace qvx::test {

// OpenSSL, libcurl and xmlsec1 back ends, the client PKCS#12 file and the test authority.
std::unique_ptr<TDFeSSL> facadeComCertificado();

// A file in the test PKI's temporary folder (removed at exit).
std::string arquivoTemporario(const std::string& nome, const std::string& conteudo);

// Runs a command; its status, with stdout and stderr in `saida`.
int executar(const std::vector<std::string>& argumentos, std::string* saida = nullptr);

// The bytes of the hexadecimal text.
std::string deHexa(const std::string& hexa);

}  // namespace qvx::test
