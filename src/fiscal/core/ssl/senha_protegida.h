#pragma once
// A secret (a certificate password) held in memory only scrambled: XORed with a random key
// of its own length that is drawn again whenever a different secret is set. The clear text
// exists only in what `Texto` returns; memory is wiped when the secret changes or goes.

#include <string>
#include <string_view>

namespace qvx {

class TSenhaProtegida {
public:
    TSenhaProtegida() = default;
    TSenhaProtegida(const TSenhaProtegida& outra);
    TSenhaProtegida& operator=(const TSenhaProtegida& outra);
    ~TSenhaProtegida();

    // False when `texto` is the secret already held (then nothing changes).
    bool Definir(std::string_view texto);
    std::string Texto() const;
    bool Vazia() const { return embaralhada_.empty(); }
    bool Igual(std::string_view texto) const;

private:
    void apagar();

    std::string chave_;
    std::string embaralhada_;
};

}  // namespace qvx
