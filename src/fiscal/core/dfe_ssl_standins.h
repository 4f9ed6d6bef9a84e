#pragma once
// What the security facade uses of the framework's own units (exception, date-time, text
// helpers, CNPJ/CPF validators, the signature template and its URI), gathered in one place.

#include <string>
#include <string_view>

#include "fiscal/core/assinatura_xml.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/dfe_ssl_tipos.h"
#include "fiscal/core/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validador_documentos.h"
#include "fiscal/core/validadores.h"

namespace qvx {

// Empty when valid, else the reason.
inline std::string MensagemValidacaoCNPJ(std::string_view numero) { return validador::CNPJ(numero); }
inline std::string MensagemValidacaoCPF(std::string_view numero) { return validador::CPF(numero); }

}  // namespace qvx
