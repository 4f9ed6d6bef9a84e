#pragma once
// The status block that every Integrador reply carries: the session it answers and the
// Integrador's own code and value.

#include <string>
#include <string_view>

namespace qvx {

class TIntegradorResposta {
public:
    int Identificador = 0;
    std::string Codigo;
    std::string Valor;

    void Clear();
    // From the reply's Integrador element; what is absent reads as 0 or empty.
    void LerResposta(std::string_view XML);
};

}  // namespace qvx
