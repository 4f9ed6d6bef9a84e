#pragma once
// The polling of a batch's receipt: receipt queries (consReciNFe) until the batch is no
// longer in processing, then the protocols of the final reply recorded in the documents.
// The component's Status stays stNFeRetRecepcao for the whole polling.

#include <string>

#include "fiscal/nfe/webservices/nfe_consulta_recibo.h"

namespace qvx {

class TNFeRetRecepcao : public TNFeConsultaRecibo {
public:
    TNFeRetRecepcao(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais);

    void Clear() override;
    // Waits AguardarConsultaRet, then queries up to Tentativas + 1 times, IntervaloTentativas
    // (at least 1000 ms) apart, while the batch is in processing (105). True when the final
    // reply (104) confirmed a document.
    bool Executar() override;

    std::string Protocolo;
    std::string ChaveNFe;

protected:
    bool TratarResposta() override;
    void FinalizarServico() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override;

    bool TratarRespostaFinal();
};

}  // namespace qvx
