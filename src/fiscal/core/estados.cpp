/*
 * Converts between state abbreviations and IBGE codes by walking one constant table from the top.
 * EstadoPorUF and EstadoPorCodigo return a pointer to the matching row or nullptr, and the other
 * functions turn that answer into a code, a text or a yes or no. Because callers receive pointers
 * into the table, its rows must stay constant for the life of the program.
 */
#include "fiscal/core/estados.h"

#include <array>

namespace qvx {
namespace {

// The third column is in minutes, negative west of Greenwich: -300 is "-05:00" and -180 is
// "-03:00".
constexpr std::array<EstadoIBGE, 27> kEstados = {{
    {"AC", 12, -300},
    {"AL", 27, -180},
    {"AP", 16, -180},
    {"AM", 13, -240},
    {"BA", 29, -180},
    {"CE", 23, -180},
    {"DF", 53, -180},
    {"ES", 32, -180},
    {"GO", 52, -180},
    {"MA", 21, -180},
    {"MT", 51, -240},
    {"MS", 50, -240},
    {"MG", 31, -180},
    {"PA", 15, -180},
    {"PB", 25, -180},
    {"PR", 41, -180},
    {"PE", 26, -180},
    {"PI", 22, -180},
    {"RJ", 33, -180},
    {"RN", 24, -180},
    {"RS", 43, -180},
    {"RO", 11, -240},
    {"RR", 14, -240},
    {"SC", 42, -180},
    {"SP", 35, -180},
    {"SE", 28, -180},
    {"TO", 17, -180},
}};

}  // namespace

const EstadoIBGE* EstadoPorUF(std::string_view uf)
{
    for (const auto& e : kEstados)
        if (e.uf == uf)
            return &e;
    return nullptr;
}

const EstadoIBGE* EstadoPorCodigo(int codigo)
{
    for (const auto& e : kEstados)
        if (e.codigo == codigo)
            return &e;
    return nullptr;
}

int UFparaCodigo(std::string_view UF)
{
    const EstadoIBGE* e = EstadoPorUF(UF);
    return e ? e->codigo : 0;
}

std::string CodigoParaUF(int codigo)
{
    // Tested before the table, which has no row for these codes. The way back differs: 90 gives
    // "DF", but UFparaCodigo("DF") gives 53.
    if (codigo == 90 || codigo == 91)
        return "DF";
    const EstadoIBGE* e = EstadoPorCodigo(codigo);
    return e ? std::string(e->uf) : std::string();
}

bool ValidarUF(std::string_view UF) { return UF == "EX" || EstadoPorUF(UF) != nullptr; }

bool ValidarCodigoUF(int Codigo) { return Codigo == 90 || Codigo == 91 || EstadoPorCodigo(Codigo) != nullptr; }

int UFtoCUF(std::string_view UF)
{
    const EstadoIBGE* e = EstadoPorUF(UF);
    // Not found is -1 here but 0 in UFparaCodigo, so a caller's test must match the function it
    // calls.
    return e ? e->codigo : -1;
}

std::string CUFtoUF(int CUF)
{
    const EstadoIBGE* e = EstadoPorCodigo(CUF);
    return e ? std::string(e->uf) : std::string();
}

}  // namespace qvx
