/*
 * Asks for the outcome of a batch by its receipt number and copies the reply into the result
 * fields. InicializarServico takes the layout version from the batch's documents, DefinirURL uses
 * it to settle the address, and DefinirServicoEAction picks the service name to match.
 * LimparResultados must have run before LerRetorno, which reads into the object created there.
 */
#include "fiscal/nfe/webservices/nfe_consulta_recibo.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx {

TNFeConsultaRecibo::TNFeConsultaRecibo(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
}

std::string TNFeConsultaRecibo::Recibo() const { return Trim(FRecibo); }

void TNFeConsultaRecibo::LimparResultados()
{
    auto& webServices = ConfiguracoesNFe().WebServices();
    versao.clear();
    TpAmb = webServices.Ambiente();
    verAplic.clear();
    cStat = 0;
    cUF = webServices.UFCodigo();
    xMotivo.clear();
    cMsg = 0;
    xMsg.clear();
    // LerRetorno uses this object without creating one, so each reply needs this reset first.
    FNFeRetorno = std::make_unique<TRetConsReciDFe>("NFe");
}

void TNFeConsultaRecibo::InicializarServico()
{
    // Set before the base initialisation so that it is ready for DefinirURL and
    // DefinirServicoEAction, which both read it.
    FVersaoDF = VersaoDoLote(FNotasFiscais);
    TNFeWebService::InicializarServico();
}

void TNFeConsultaRecibo::DefinirURL()
{
    DefinirURLDoLote(FNotasFiscais, FVersaoDF, LayNfeRetAutorizacao, LayNfeRetRecepcao, TpAmb);
}

void TNFeConsultaRecibo::DefinirServicoEAction()
{
    // The layout is tested before the version: the older reception layout gets NfeRetRecepcao2
    // whatever the version. Otherwise 3.10 gives NfeRetAutorizacao and 4.00 gives
    // NFeRetAutorizacao4 with its method name.
    if (FPLayout == LayNfeRetRecepcao) {
        Servico = Wsdl("NfeRetRecepcao2");
        SoapAction = Servico;
    } else if (FVersaoDF < ve400) {
        Servico = Wsdl("NfeRetAutorizacao");
        SoapAction = Servico;
    } else {
        CompletarServicoEAction("NFeRetAutorizacao4", "/nfeRetAutorizacaoLote");
    }
}

void TNFeConsultaRecibo::DefinirDadosMsg()
{
    TConsReciDFe pedido(VersaoServico, "xmlns=\"" + QvxNFe().GetNameSpaceURI() + "\"");
    pedido.tpAmb = TpAmb;
    // Recibo() trims on reading, so spaces around the stored number do not reach the request.
    pedido.nRec = Recibo();
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeConsultaRecibo::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirParametroIntegrador("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF));
    DefinirMetodoIntegrador("NfeRetAutorizacaoLote12");
}

void TNFeConsultaRecibo::LerRetorno()
{
    RetWS = ConteudoDaResposta(
        {"nfeRetAutorizacaoResult", "nfeRetAutorizacaoLoteResult", "nfeResultMsg", "nfeRetRecepcao2Result"});
    VerificarSemResposta();
    FNFeRetorno->Leitor.Arquivo = DecodificarResposta(RetWS);
    FNFeRetorno->LerXML();
    versao = FNFeRetorno->versao;
    // The reply's environment and state replace the configured values that LimparResultados put
    // there.
    TpAmb = FNFeRetorno->tpAmb;
    verAplic = FNFeRetorno->verAplic;
    cStat = FNFeRetorno->cStat;
    cUF = FNFeRetorno->cUF;
    xMotivo = FNFeRetorno->xMotivo;
    cMsg = FNFeRetorno->cMsg;
    xMsg = FNFeRetorno->xMsg;
    Msg = xMotivo;
}

}  // namespace qvx
