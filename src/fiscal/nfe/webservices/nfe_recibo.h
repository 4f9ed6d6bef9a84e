#pragma once
// A stand-alone receipt query: true when the batch is processed (104). It records nothing in
// the documents; its files take the moment as prefix.

#include <string>

#include "fiscal/nfe/webservices/nfe_consulta_recibo.h"

namespace qvx {

class TNFeRecibo : public TNFeConsultaRecibo {
public:
    TNFeRecibo(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais);

    void Clear() override;

protected:
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
};

}  // namespace qvx
