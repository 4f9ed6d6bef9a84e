/*
 * Keeps at most one certificate source chosen through the setters, which all pass through one
 * exchange routine. Serial numbers are normalised first, so two spellings of the same number
 * compare as equal and count as no change.
 */
#include "fiscal/core/ssl/origem_certificado.h"

#include <utility>

#include "fiscal/core/texto_util.h"

namespace qvx {

std::string NormalizarNumeroSerie(const std::string& AValue)
{
    std::string semBrancos;
    for (char c : AValue)
        if (c != ' ')
            semBrancos += c;
    return Trim(UpperCaseAscii(semBrancos));
}

bool TOrigemCertificado::SetArquivoPFX(const std::string& AValue) { return Trocar(&TOrigemCertificado::FArquivoPFX, AValue); }

bool TOrigemCertificado::SetDadosPFX(const std::string& AValue) { return Trocar(&TOrigemCertificado::FDadosPFX, AValue); }

bool TOrigemCertificado::SetNumeroSerie(const std::string& AValue)
{
    return Trocar(&TOrigemCertificado::FNumeroSerie, NormalizarNumeroSerie(AValue));
}

bool TOrigemCertificado::Trocar(std::string TOrigemCertificado::*fonte, std::string valor)
{
    // Compares only the chosen field: setting it to the value it already holds, even an empty one,
    // leaves the other two sources in place.
    if (this->*fonte == valor)
        return false;
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FNumeroSerie.clear();
    this->*fonte = std::move(valor);
    return true;
}

}  // namespace qvx
