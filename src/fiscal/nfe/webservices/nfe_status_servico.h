#pragma once
// The service-status query, the simplest NF-e service: true when the authority answers 107
// (service running); otherwise Msg holds the reason and the observation.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TNFeStatusServico : public TNFeWebService {
public:
    explicit TNFeStatusServico(TQvxNFe& AOwner);

    void Clear() override;

    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int TMed = 0;  // seconds
    TDateTime dhRetorno;
    std::string xObs;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarMsgErro(const std::exception& E) override;

private:
    // The virtual authoriser may stamp its receipt an hour off outside daylight saving.
    TDateTime RecebimentoCorrigido(TDateTime recebido) const;
};

}  // namespace qvx
