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

// xmlsec1's own verdict on the signature of the NF-e namespace's `elementoAssinado` (its Id
// attribute declared), trusting the test authority; 0 when the signature holds.
int xmlsec1Verify(const std::string& xml, const std::string& elementoAssinado, std::string* saida = nullptr);

// The signature template in `modelo` filled by the xmlsec1 command with the client PKCS#12;
// empty, with the command's output in `saida`, when it fails.
std::string xmlsec1Sign(const std::string& modelo, const std::string& elementoAssinado, std::string* saida = nullptr);

// `texto` with the first `de` replaced by `para`; a test failure when there is none.
std::string trocar(std::string texto, const std::string& de, const std::string& para);

// The bytes of the hexadecimal text.
std::string deHexa(const std::string& hexa);

}  // namespace qvx::test
