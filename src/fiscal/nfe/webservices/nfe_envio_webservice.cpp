#include "fiscal/nfe/webservices/nfe_envio_webservice.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx {

TNFeEnvioWebService::TNFeEnvioWebService(TQvxNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeEnvioWebService::Clear()
{
    TNFeWebService::Clear();
    FVersao.clear();
    FPStatus = stEnvioWebService;
}

void TNFeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
    // The client certificate goes along with the request: never to a server that is not
    // verified. Thrown past the log hook, which must not be able to let the send go on.
    if (!URL.empty() && !LowerCaseAscii(Trim(URL)).starts_with("https://"))
        throw EQvxNFeException("Endereço \"" + URL + "\" recusado: o envio só é feito a endereços https://.");
}

void TNFeEnvioWebService::DefinirServicoEAction()
{
    SoapAction = SoapActionEnvio;
    Servico = SoapActionEnvio;
}

void TNFeEnvioWebService::DefinirDadosMsg()
{
    TLeitor leitor;
    leitor.Grupo = XMLEnvio;
    FVersao = leitor.rAtributo("versao");
    DadosMsg = XMLEnvio;
}

std::string TNFeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + FVersao + "</versaoDados>"; }

bool TNFeEnvioWebService::TratarResposta()
{
    RetWS = ConteudoDaResposta({"Body"});
    VerificarSemResposta();
    return true;
}

std::string TNFeEnvioWebService::GerarMsgErro(const std::exception& /*E*/)
{
    return "WebService: " + Servico + "\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace qvx
