#pragma once
// The test's side of the fake device library: the same shared object the SAT driver loads,
// opened once more so that the test scripts its replies and reads its calls.

#include <functional>
#include <string>
#include <vector>

namespace qvx::test {

// Paths of the two builds of the fake library.
std::string CaminhoFakeSat();
std::string CaminhoFakeSatSemExtrairLogs();

class FakeSat {
public:
    explicit FakeSat(const std::string& caminho = CaminhoFakeSat());
    ~FakeSat();
    FakeSat(const FakeSat&) = delete;
    FakeSat& operator=(const FakeSat&) = delete;

    // The next reply of `funcao`; "{sessao}" becomes the session number of the call.
    void Responder(const std::string& funcao, const std::string& resposta);
    // With no reply queued, `funcao` answers what `gerador` makes of the call's text
    // ("Funcao|numeroSessao|arg|arg..."); one generator per function, for this process.
    void Gerar(const std::string& funcao, std::function<std::string(const std::string& chamada)> gerador);
    // Each call as "Funcao|numeroSessao|arg|arg...".
    std::vector<std::string> Chamadas() const;
    void Limpar();

private:
    void* FBiblioteca;
    void (*FEnfileirar)(const char*, const char*);
    void (*FLimpar)();
    void (*FGerar)(const char*, const char* (*)(const char*));
    int (*FTotal)();
    const char* (*FChamada)(int);
};

}  // namespace qvx::test
