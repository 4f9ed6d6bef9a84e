#pragma once
// The generic send: an XML text the caller built, to the address and SOAP action the caller
// gives, in the envelope and with the certificate of every service. The body of the reply
// comes back in RetWS unparsed, and nothing is saved. The certificate goes only to an
// https:// address whose server is verified as for every service; any other address is
// refused before anything is sent.

#include <string>

#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TNFeEnvioWebService : public TNFeWebService {
public:
    explicit TNFeEnvioWebService(TQvxNFe& AOwner);

    void Clear() override;

    std::string XMLEnvio;
    std::string URLEnvio;
    std::string SoapActionEnvio;
    // The first "versao" attribute of XMLEnvio, found when it is sent.
    const std::string& Versao() const { return FVersao; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgErro(const std::exception& E) override;
    std::string GerarVersaoDadosSoap() override;

private:
    std::string FVersao;
};

}  // namespace qvx
