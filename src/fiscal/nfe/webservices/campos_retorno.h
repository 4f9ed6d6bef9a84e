#pragma once

// The fields of a tax authority's return message, as the return classes of the web services
// read them: text, integer, date-time and the environment it answered from.

#include <string>
#include <string_view>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx::retorno {

inline std::string texto(const TLeitor& l, std::string_view tag) { return l.rCampo(tcStr, tag).AsString(); }
inline int inteiro(const TLeitor& l, std::string_view tag) { return l.rInteiro(tag); }
inline TDateTime dataHora(const TLeitor& l, std::string_view tag) { return l.rCampo(tcDatHor, tag).AsDateTime(); }

inline TpcnTipoAmbiente ambiente(const TLeitor& l)
{
    bool ok = false;
    return StrToTpAmb(ok, texto(l, "tpAmb"));
}

}  // namespace qvx::retorno
