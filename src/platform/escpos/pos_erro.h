#pragma once
// The receipt-printer layer raises the device layers' exception, so that a printer on a
// serial line reports the line's failures the same way as its own.

#include "platform/dispositivo_erro.h"

namespace qvx::escpos {

using EPosPrinterErro = EDispositivoErro;

}  // namespace qvx::escpos
