#include "fiscal/nfe/webservices/web_services.h"

#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx {

TWebServices::TWebServices(TQvxNFe& AOwner)
    : StatusServico(AOwner),
      Enviar(AOwner, AOwner.NotasFiscais()),
      Retorno(AOwner, AOwner.NotasFiscais()),
      Recibo(AOwner, AOwner.NotasFiscais()),
      Consulta(AOwner, &AOwner.NotasFiscais()),
      ConsultaCadastro(AOwner),
      AdministrarCSCNFCe(AOwner),
      DistribuicaoDFe(AOwner),
      EnvioWebService(AOwner),
      FQvxNFe(AOwner)
{
}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado)
{
    Enviar.Clear();
    Retorno.Clear();
    Enviar.SetLote(ALote);
    Enviar.Sincrono = ASincrono;
    Enviar.Zipado = AZipado;

    if (!Enviar.Executar())
        FQvxNFe.GerarException(Enviar.Msg);
    if (ASincrono && (Enviar.Recibo().empty() || Enviar.cStat != 103))
        return true;

    Retorno.SetRecibo(Enviar.Recibo());
    if (!Retorno.Executar())
        FQvxNFe.GerarException(Retorno.Msg);
    return true;
}

bool TWebServices::Envia(int ALote, bool ASincrono, bool AZipado)
{
    return Envia(std::to_string(ALote), ASincrono, AZipado);
}

}  // namespace qvx
