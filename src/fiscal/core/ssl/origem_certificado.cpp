#include "fiscal/core/ssl/origem_certificado.h"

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

bool TOrigemCertificado::SetArquivoPFX(const std::string& AValue)
{
    if (AValue == FArquivoPFX)
        return false;
    FArquivoPFX = AValue;
    FNumeroSerie.clear();
    FDadosPFX.clear();
    return true;
}

bool TOrigemCertificado::SetDadosPFX(const std::string& AValue)
{
    if (AValue == FDadosPFX)
        return false;
    FDadosPFX = AValue;
    FArquivoPFX.clear();
    FNumeroSerie.clear();
    return true;
}

bool TOrigemCertificado::SetNumeroSerie(const std::string& AValue)
{
    const std::string normalizado = NormalizarNumeroSerie(AValue);
    if (normalizado == FNumeroSerie)
        return false;
    FNumeroSerie = normalizado;
    FArquivoPFX.clear();
    FDadosPFX.clear();
    return true;
}

}  // namespace qvx
