#pragma once
// The NFC-e CSC administration: the active codes of the taxpayer, a new code, or the
// revocation of one. True when the authority answers 150 to 153; the codes received are in
// retAdmCSCNFCe().dadosCsc, for the caller to put into the settings.
//
// A CSC is a secret: the call never travels through the MF-e Integrador (whose log keeps
// whole requests and replies), saves no request or reply file, and its log text, messages
// and errors carry no code.

#include <memory>
#include <string>

#include "fiscal/nfe/webservices/adm_csc_nfce.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TAdministrarCSCNFCe : public TNFeWebService {
public:
    explicit TAdministrarCSCNFCe(TQvxNFe& AOwner);

    // The reply is cleared; the four inputs stay.
    void Clear() override;

    std::string RaizCNPJ;  // the first eight digits of the CNPJ
    TpcnIndOperacao indOP = ioConsultaCSC;
    int idCsc = 0;           // of the code to revoke
    std::string codigoCsc;  // the code to revoke
    TRetAdmCSCNFCe& retAdmCSCNFCe() { return *FretAdmCSCNFCe; }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    void EnviarDados() override;
    bool TratarResposta() override;
    void VerificarSemResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarMsgErro(const std::exception& E) override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> FretAdmCSCNFCe;
};

}  // namespace qvx
