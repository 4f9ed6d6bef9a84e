#pragma once
// The Integrador component as the tests drive it: real input and output folders in the
// test's program folder with the fake Integrador watching them, a clock that only the
// worker's pauses move (each pause also waits for the fake to finish what it took), session
// numbers from a list, and every log line kept.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakeintegrador/fake_integrador_de_pastas.h"
#include "fiscal/core/component/componente_teste.h"
#include "fiscal/sat/qvx_integrador.h"
#include "sat_teste.h"

namespace qvx::test {

class IntegradorNoFake : public PastaDoPrograma {
protected:
    void SetUp() override;
    void TearDown() override;

    bool noLog(const std::string& trecho) const;
    // The names of the ".xml" files in a folder.
    std::vector<std::string> arquivos(const std::string& pasta) const;
    std::chrono::milliseconds decorrido() const;

    std::string entrada_;
    std::string saida_;
    std::unique_ptr<FakeIntegradorDePastas> fake_;
    std::unique_ptr<TQvxIntegrador> integrador_;
    SessoesDoTeste* sessoes_ = nullptr;
    std::vector<std::string> log_;
    TDateTime inicio_;
    TDateTime relogio_;
    std::vector<std::chrono::milliseconds> pausas_;
    // Called after each pause, with the clock already moved.
    std::function<void(std::chrono::milliseconds)> aoPausar_;
};

}  // namespace qvx::test
