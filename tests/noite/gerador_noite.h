#pragma once
// The night's dice: a PCG32 of our own (O'Neill's constants), so that a seed draws the same
// acts and faults on every compiler and library; the standard distributions are not the
// same from one library to another. Every draw goes through `abaixo`, a multiply-shift over
// 32 bits, which has no implementation-defined step either.

#include <cstdint>

namespace qvx::noite {

class Gerador {
public:
    explicit Gerador(std::uint64_t semente) : estado_(0)
    {
        proximo();
        estado_ += semente;
        proximo();
    }

    std::uint32_t proximo()
    {
        const std::uint64_t antigo = estado_;
        estado_ = antigo * 6364136223846793005ULL + kIncremento;
        const auto misturado = static_cast<std::uint32_t>(((antigo >> 18U) ^ antigo) >> 27U);
        const auto giro = static_cast<std::uint32_t>(antigo >> 59U);
        return (misturado >> giro) | (misturado << ((32U - giro) & 31U));
    }

    // 0 .. n-1 (n > 0).
    int abaixo(int n) { return static_cast<int>((static_cast<std::uint64_t>(proximo()) * static_cast<std::uint32_t>(n)) >> 32U); }
    int entre(int minimo, int maximo) { return minimo + abaixo(maximo - minimo + 1); }
    // True `porMil` times in a thousand.
    bool chance(int porMil) { return abaixo(1000) < porMil; }

private:
    static constexpr std::uint64_t kIncremento = 1442695040888963407ULL;
    std::uint64_t estado_;
};

}  // namespace qvx::noite
