#pragma once
// The text of the device error that a call throws; empty when it throws none.

#include <QString>
#include <functional>

#include "platform/dispositivo_erro.h"

namespace qvx {

inline QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDispositivoErro& e) {
        return e.mensagem();
    }
    return {};
}

}  // namespace qvx
