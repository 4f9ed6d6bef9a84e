#pragma once
// What the fiscal framework uses of the MF-e Integrador component, through which the
// web-service calls of a fiscal component may travel instead of HTTPS. The SAT library's
// Integrador derives from it and does the exchange through the Integrador's folders.

#include <string>
#include <vector>

#include "fiscal/core/component/qvx_component.h"

namespace qvx {

class TQvxIntegradorBase : public TQvxComponent {
public:
    using TQvxComponent::TQvxComponent;

    // name=value parameters of the next command.
    std::vector<std::string> Parametros;
    // The fields of the last reply (the reply split at each "|").
    std::vector<std::string> Respostas;
    // The component and method of the next command.
    std::string NomeComponente;
    std::string NomeMetodo;

    // Session number 0, NomeMetodo, NomeComponente and Parametros emptied; never fails.
    virtual void Clear() = 0;
    // Sends the command built from NomeComponente, NomeMetodo and Parametros (with a new
    // session number put first when asked) and returns the whole reply, also split into
    // Respostas. The framework asks for the session number.
    virtual std::string Enviar(bool AdicionarNumeroSessao) = 0;
};

}  // namespace qvx
