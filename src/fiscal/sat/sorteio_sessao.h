#pragma once
// Where the SAT component draws its session numbers from: a pseudo-random source seeded once
// when the component is initialised. Tests replace it with a source of their own.

#include <random>

namespace qvx {

// The highest session number drawn: six digits.
constexpr int kMaiorNumeroSessao = 999998;

class TSorteioSessao {
public:
    virtual ~TSorteioSessao() = default;

    virtual void Semear();
    // A uniform draw from 0 to `maximo`.
    virtual int Sortear(int maximo);

private:
    std::mt19937 FGerador;
};

}  // namespace qvx
