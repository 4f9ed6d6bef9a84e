#pragma once
// The texts the NF-e services hand to the component's log.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "fiscal/core/data_hora.h"

namespace qvx {

// Each model with its "%s" replaced by the value, followed by CR LF.
std::string LinhasDeLog(std::initializer_list<std::pair<std::string_view, std::string>> Linhas);

// "dd/mm/yyyy hh:nn:ss"; empty for the date-time origin (not set).
std::string DataHoraBrasileira(TDateTime DataHora);

}  // namespace qvx
