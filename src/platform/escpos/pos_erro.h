#pragma once
// The receipt-printer layer raises the device layers' exception, so that a printer on a
// serial line reports the line's failures the same way as its own.

#include "platform/dispositivo_erro.h"

namespace qvx::escpos {

using EPosPrinterErro = EDispositivoErro;

// Every byte of the job went out but the printer did not confirm it (it answered late, off
// line, reset the connection or closed it instead of answering): the job may well be on
// paper, so a caller that keeps jobs does not send it again by itself. `foraDeLinha` when the
// printer answered that it is off line: the next job would go to a printer known off line.
class EImpressaoNaoConfirmada : public EPosPrinterErro {
public:
    // `semResposta` when the printer said nothing within the wait (late or stopped), or the wait
    // was not made at all because it was late before.
    EImpressaoNaoConfirmada(const QString& mensagem, bool foraDeLinha, bool semResposta = false)
        : EPosPrinterErro(mensagem), foraDeLinha_(foraDeLinha), semResposta_(semResposta)
    {
    }
    bool foraDeLinha() const { return foraDeLinha_; }
    bool semResposta() const { return semResposta_; }

private:
    bool foraDeLinha_;
    bool semResposta_;
};

}  // namespace qvx::escpos
