/*
 * Holds the program's one maker of extract printers in a function-local static, built on first
 * use, and calls it anew for each CriaExtratosCFe.
 */
#include "fiscal/issuing/extrato_cfe.h"

#include <stdexcept>

namespace qvx::issuing {
namespace {

FabricaExtratosCFe& fabricaInstalada()
{
    static FabricaExtratosCFe fabrica;
    return fabrica;
}

}  // namespace

void InstalaExtratosCFe(FabricaExtratosCFe fabrica) { fabricaInstalada() = std::move(fabrica); }

std::unique_ptr<ExtratosCFe> CriaExtratosCFe()
{
    if (!fabricaInstalada())
        throw std::runtime_error("A impressão do extrato do CF-e não está instalada neste programa.");
    return fabricaInstalada()();
}

}  // namespace qvx::issuing
