/*
 * Formats the log lines and date-time texts of the NF-e services.
 */
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {

std::string LinhasDeLog(std::initializer_list<std::pair<std::string_view, std::string>> Linhas)
{
    std::string texto;
    for (const auto& [modelo, valor] : Linhas) {
        // Only the first marker is replaced, and a "%s" inside the value stays as it is. A model
        // without a marker is written whole and its value is dropped.
        const std::size_t marca = modelo.find("%s");
        texto += marca == std::string_view::npos
                     ? std::string(modelo)
                     : std::string(modelo.substr(0, marca)) + valor + std::string(modelo.substr(marca + 2));
        texto += "\r\n";
    }
    return texto;
}

std::string DataHoraBrasileira(TDateTime DataHora)
{
    return DataHora == DataHoraOrigem ? std::string() : FormatarDataHora(DataHora, "dd/mm/yyyy hh:nn:ss");
}

}  // namespace qvx
