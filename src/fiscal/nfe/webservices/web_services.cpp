/*
 * Builds the service objects on one component and runs the two operations that need more than a
 * single call: sending a batch and voiding a range of numbers. Envia passes the receipt from
 * Enviar to Retorno, while Inutiliza checks and fills Inutilizacao before running it.
 */
#include "fiscal/nfe/webservices/web_services.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/core/validadores.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx {

// The batch and event lists are fetched from the owner here, so the owner must have built them
// before this object.
TWebServices::TWebServices(TQvxNFe& AOwner)
    : StatusServico(AOwner),
      Enviar(AOwner, AOwner.NotasFiscais()),
      Retorno(AOwner, AOwner.NotasFiscais()),
      Recibo(AOwner, AOwner.NotasFiscais()),
      Consulta(AOwner, &AOwner.NotasFiscais()),
      Inutilizacao(AOwner),
      EnvEvento(AOwner, AOwner.EventoNFe()),
      ConsultaCadastro(AOwner),
      AdministrarCSCNFCe(AOwner),
      DistribuicaoDFe(AOwner),
      EnvioWebService(AOwner),
      FQvxNFe(AOwner)
{
}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado)
{
    // Both services live as long as the component, so what an earlier batch left in them is
    // cleared first.
    Enviar.Clear();
    Retorno.Clear();
    Enviar.SetLote(ALote);
    Enviar.Sincrono = ASincrono;
    Enviar.Zipado = AZipado;

    if (!Enviar.Executar())
        FQvxNFe.GerarException(Enviar.Msg);
    // A synchronous send is finished unless the reply is 103 with a receipt; an asynchronous one
    // goes on to the poll.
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

bool TWebServices::Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal)
{
    const std::string digitos = OnlyNumber(ACNPJ);
    if (!ValidarCNPJouCPF(digitos))
        throw EQvxNFeException("CNPJ: " + digitos + ", inválido.");
    Inutilizacao.CNPJ = digitos;
    Inutilizacao.Modelo = Modelo;
    Inutilizacao.Serie = Serie;
    Inutilizacao.Ano = Ano;
    Inutilizacao.NumeroInicial = NumeroInicial;
    Inutilizacao.NumeroFinal = NumeroFinal;
    // A refused justification ends the call before anything is sent.
    if (!Inutilizacao.SetJustificativa(AJustificativa))
        return false;
    if (Inutilizacao.Executar())
        return true;
    // Without a reply the failure was reported already, by the call itself.
    if (Inutilizacao.cStat != 0)
        FQvxNFe.GerarException(Inutilizacao.Msg);
    return false;
}

}  // namespace qvx
