#pragma once
// The test PKI of make_test_pki.sh, made once per test binary in a temporary folder (removed
// at exit), with a random PKCS#12 password. Plain C++, no Qt: the fiscal tests use it.

#include <string>
#include <vector>

namespace qvx::test {

class TestPki {
public:
    static const TestPki& instance();

    std::string pasta;
    std::string senha;           // of both PKCS#12 files
    std::string cnpj;            // in the client's subject
    std::string caPem;           // trusted authority
    std::string clienteP12;      // A1 certificate with key (AES)
    std::string clienteLegadoP12;// the same, RC2/3DES protected
    std::string clientePem;      // certificate alone
    std::string clienteVencidoP12;     // the client's key, certificate by the test authority expired
    std::string clienteAutoassinadoP12;// the client's key, certificate signed by itself
    std::string outraEmpresaP12;       // another company's (CNPJ 99888777000162), by the test authority
    std::string servidorPem, servidorKey;    // 127.0.0.1 by the test authority
    std::string estranhoCaPem, estranhoPem, estranhoKey;  // 127.0.0.1 by another authority

    std::string path(const std::string& nome) const { return pasta + "/" + nome; }

private:
    TestPki();
};

// Runs a program with an argument list (no shell) and an optional extra environment entry;
// returns its exit status, stdout and stderr together in `saida`.
int runProgram(const std::vector<std::string>& argumentos, std::string* saida = nullptr,
               const std::vector<std::string>& ambiente = {});

}  // namespace qvx::test
