/*
 * Supplies the fixed list of scale model names, shared by all callers through one constant
 * reference.
 */
#include "platform/dispositivos/modelo_balanca.h"

namespace qvx::dispositivos {

const QStringList& NomesModelosBalanca()
{
    // Built on the first call only, which C++ makes thread-safe for a local static; the returned
    // reference stays valid until the program's static objects are destroyed.
    static const QStringList nomes = {
        "balNenhum",      "balFilizola",         "balToledo",          "balToledo2090",
        "balToledo2180",  "balUrano",            "balLucasTec",        "balMagna",
        "balDigitron",    "balMagellan",         "balUranoPOP",        "balLider",
        "balRinnert",     "balMuller",           "balSaturno",         "balAFTS",
        "balGenerica",    "balLibratek",         "balMicheletti",      "balAlfa",
        "balToledo9091_8530_8540", "balWeightechWT1000", "balMarelCG62XL", "balWeightechWT3000_ABS",
        "balToledo2090N", "balToledoBCS21",      "balPrecision",       "balDigitron_UL",
    };
    return nomes;
}

}  // namespace qvx::dispositivos
