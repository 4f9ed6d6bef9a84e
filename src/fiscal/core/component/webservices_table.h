#pragma once
// Lookups in the service endpoint table (an INI document): the value of one service key,
// with the highest version not above the one asked, and the resolution of a service's URL,
// namespace and SOAP action through the "Usar" redirects of the model/authority sections.

#include <string>
#include <string_view>

#include "fiscal/core/ini_file.h"

namespace qvx {

// A layout version as written in keys and schema file names: two decimals, "." ("4.00").
std::string FormatarVersao(double versao);
// The number of the text ("." decimals), 0 when it is not one.
double LerVersao(std::string_view texto);
// Versions are compared in hundredths, as they are written.
long long VersaoEmCentesimos(double versao);

// The value of the key `NomeServico` + "_" + version in the section. Looks for the key of
// `Versao` first, then for the highest version not above it; `Versao` becomes the version
// found. Without a versioned key, `Versao` becomes 0 and the value is the key `NomeServico`
// alone (empty when missing). A missing section leaves `Versao` unchanged and `URL` empty.
void LerServicoChave(const DocumentoIni& ini, std::string_view NomeSessao, std::string_view NomeServico,
                     double& Versao, std::string& URL);

struct EnderecoServico {
    std::string URL;
    std::string Servico;     // the namespace, from the section named by the "WSDL" key
    std::string SoapAction;  // from the section named by the "SoapAction" key
    double Versao = 0;       // the version of the key the URL came from, 0 when unversioned
};

// Resolves the service from `NomeSessao`, following "Usar" while no URL is found; each
// redirect starts again from `Versao`. Raises EQvxDFeException for a redirect cycle, a
// missing section and a section without URL nor "Usar"; the messages name `ResourceName`.
EnderecoServico ResolverServico(const DocumentoIni& ini, std::string_view ResourceName, std::string NomeSessao,
                                std::string_view NomeServico, double Versao);

}  // namespace qvx
