/*
 * Asks the authority whether its service is running and keeps the answer, its times and its
 * observation. The request carries the environment and state of the configuration. TratarResposta
 * reads the reply into the fields, corrects the receipt time where needed and may set the first
 * wait of the polling in TNFeRetRecepcao. That wait lives in the shared configuration, so a status
 * query can change the timing of a later receipt query.
 */
#include "fiscal/nfe/webservices/nfe_status_servico.h"

#include <chrono>

#include "fiscal/core/estados.h"
#include "fiscal/core/horario_verao.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/cons_stat_serv.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {

TNFeStatusServico::TNFeStatusServico(TQvxNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeStatusServico;
    FPLayout = LayNfeStatusServico;
    ArqEnv = "ped-sta";
    ArqResp = "sta";
    auto& webServices = ConfiguracoesNFe().WebServices();
    versao.clear();
    // The environment and the state start from the configuration and are replaced by those of the
    // reply.
    tpAmb = webServices.Ambiente();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cUF = webServices.UFCodigo();
    dhRecbto = {};
    TMed = 0;
    dhRetorno = {};
    xObs.clear();
}

void TNFeStatusServico::DefinirServicoEAction()
{
    auto& configuracoes = ConfiguracoesNFe();
    const TpcnVersaoDF versaoDF = configuracoes.Geral().VersaoDF;
    if (versaoDF >= ve400) {
        // Only blanks are filled here, so names given by the address lookup stay; the versions
        // below 4.00 overwrite them.
        CompletarServicoEAction("NFeStatusServico4", "/nfeStatusServicoNF");
        return;
    }
    // All four conditions must hold for the service name without the final 2 and the action with a
    // method part. With version 3.10 and UF code 29 but another form of emission, for instance,
    // NfeStatusServico2 applies.
    if (configuracoes.WebServices().UFCodigo() == 29 && configuracoes.Geral().ModeloDF() == moNFe &&
        versaoDF == ve310 && configuracoes.Geral().FormaEmissao() == teNormal) {
        Servico = Wsdl("NfeStatusServico");
        SoapAction = Servico + "/NfeStatusServicoNF";
    } else {
        Servico = Wsdl("NfeStatusServico2");
        SoapAction = Servico;
    }
}

void TNFeStatusServico::DefinirDadosMsg()
{
    auto& webServices = ConfiguracoesNFe().WebServices();
    TConsStatServ pedido(VersaoServico, "xmlns=\"" + QvxNFe().GetNameSpaceURI() + "\"", {}, true);
    pedido.tpAmb = webServices.Ambiente();
    pedido.cUF = webServices.UFCodigo();
    // The options must be in place before GerarXML writes the text.
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeStatusServico::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirParametroIntegrador("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF));
    DefinirMetodoIntegrador("NfeStatusServico2Soap12");
}

TDateTime TNFeStatusServico::RecebimentoCorrigido(TDateTime recebido) const
{
    using namespace std::chrono;
    const std::string& host = ConfiguracoesNFe().WebServices().HostAutorizadorVirtual;
    // Only an address that contains the configured host is corrected. The empty host is tested
    // apart, since an empty text is found in any URL.
    if (host.empty() || URL.find(host) == std::string::npos)
        return recebido;
    const auto diferenca = recebido.ponto() - RelogioDFe::agora().ponto();
    // Up to 50 minutes counts as ordinary clock difference. With the local clock at 10:00, a
    // receipt stamped 10:40 stays, while 11:00 outside daylight saving becomes 10:00.
    if (abs(diferenca) <= minutes(50) || IsHorarioDeVerao(CodigoParaUF(cUF), recebido))
        return recebido;
    return TDateTime(recebido.ponto() - hours(1));
}

bool TNFeStatusServico::TratarResposta()
{
    RetWS = ConteudoDaResposta({"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"});
    VerificarSemResposta();

    TRetConsStatServ resposta;
    resposta.Leitor.Arquivo = DecodificarResposta(RetWS);
    resposta.LerXml();
    versao = resposta.versao;
    tpAmb = resposta.tpAmb;
    verAplic = resposta.verAplic;
    cStat = resposta.cStat;
    xMotivo = resposta.xMotivo;
    cUF = resposta.cUF;
    // Needs cUF already set from the reply, as the daylight saving test depends on the state.
    dhRecbto = RecebimentoCorrigido(resposta.dhRecbto);
    TMed = resposta.tMed;
    dhRetorno = resposta.dhRetorno;
    xObs = resposta.xObs;
    Msg = xMotivo + "\r\n" + xObs;

    auto& webServices = ConfiguracoesNFe().WebServices();
    // TMed is in seconds and the wait in milliseconds, so 3 becomes 3000. Zero or less gives 0,
    // because a negative number cast to unsigned would become a huge wait. This happens whatever
    // the status.
    if (webServices.AjustaAguardaConsultaRet)
        webServices.AguardarConsultaRet = static_cast<unsigned>(TMed > 0 ? TMed : 0) * 1000u;
    return cStat == 107;
}

std::string TNFeStatusServico::GerarMsgLog()
{
    return LinhasDeLog({{"Versão Layout: %s ", versao},
                        {"Ambiente: %s", TpAmbToStr(tpAmb)},
                        {"Versão Aplicativo: %s ", verAplic},
                        {"Status Código: %s", std::to_string(cStat)},
                        {"Status Descrição: %s", xMotivo},
                        {"UF: %s", CodigoParaUF(cUF)},
                        {"Recebimento: %s", DataHoraBrasileira(dhRecbto)},
                        {"Tempo Médio: %s", std::to_string(TMed)},
                        {"Retorno: %s", DataHoraBrasileira(dhRetorno)},
                        {"Observação: %s", xObs}});
}

std::string TNFeStatusServico::GerarMsgErro(const std::exception& /*E*/)
{
    // The exception's own text is left out in favour of this fixed message.
    return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace qvx
