#pragma once
// The SAT component as the tests drive it: initialised on the fake device library through
// the real driver, session numbers from a list the test gives, the activation code
// "12345678", every log line kept, and an empty program folder of its own.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakesat/fakesat.h"
#include "fiscal/core/component/componente_teste.h"
#include "fiscal/sat/qvx_sat.h"

namespace qvx::test {

inline constexpr const char* kCodigoAtivacao = "12345678";

// Hands out the numbers queued, then 1, 2, 3...
class SessoesDoTeste : public TSorteioSessao {
public:
    std::deque<int> fila;

    void Semear() override {}
    int Sortear(int) override;

private:
    int proxima_ = 1;
};

// The message of the EQvxSATErro that `acao` raises, or "(nada levantado)".
std::string mensagemSAT(const std::function<void()>& acao);

// The fields joined by "|".
std::string juntar(const std::vector<std::string>& campos);

class SATNoFake : public PastaDoPrograma {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes and initialises sat_ on the library at `caminho` with the model given.
    void criar(TQvxSATModelo modelo = satDinamico_stdcall, const std::string& caminho = CaminhoFakeSat());
    bool noLog(const std::string& trecho) const;

    FakeSat fake_;
    std::unique_ptr<TQvxSAT> sat_;
    SessoesDoTeste* sessoes_ = nullptr;
    std::vector<std::string> log_;
};

}  // namespace qvx::test
