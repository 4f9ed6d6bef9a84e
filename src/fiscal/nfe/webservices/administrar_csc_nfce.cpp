/*
 * Carries out one CSC administration call on top of the web-service base class: it names the
 * service, builds the request from its own fields, sends it and reads the reply into
 * FretAdmCSCNFCe. That object is replaced for each reply handled, and the log text is drawn from
 * it.
 */
#include "fiscal/nfe/webservices/administrar_csc_nfce.h"

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TQvxNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TAdministrarCSCNFCe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stAdmCSCNFCe;
    FPLayout = LayAdministrarCSCNFCe;
    // Created here, and so from construction on, which lets GerarMsgLog dereference it before a
    // reply has been handled.
    FretAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    Servico = Wsdl("CscNFCe");
    SoapAction = Servico + "/admCscNFCe";
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe pedido;
    pedido.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    pedido.raizCNPJ = RaizCNPJ;
    pedido.indOP = indOP;
    pedido.idCsc = idCsc;
    pedido.codigoCsc = codigoCsc;
    pedido.Versao = VersaoServico;
    // Has to come before GerarXML, or the options would miss the XML being written.
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// Nothing of the request is handed to the Integrador.
void TAdministrarCSCNFCe::DefinirDadosIntegrador() {}

void TAdministrarCSCNFCe::EnviarDados()
{
    try {
        EnviarSemIntegrador();
    } catch (const std::exception& e) {
        // A failed call's text may carry the server's reply after its first line.
        const std::string texto = e.what();
        // Keeps the text before the first line break: "Falha 500\r\n<xml>" becomes "Falha 500".
        // Without a break the search gives npos and substr keeps it whole.
        throw EQvxDFeException(texto.substr(0, texto.find_first_of("\r\n")));
    }
}

void TAdministrarCSCNFCe::VerificarSemResposta()
{
    // Unlike the other services, the reply is not quoted: it may hold codes.
    if (RetWS.empty())
        throw EQvxDFeException("Erro ao obter resposta do webservice.");
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    RetWS = ConteudoDaResposta({"cscNFCeResult", "nfeResultMsg"});
    VerificarSemResposta();

    FretAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
    FretAdmCSCNFCe->Leitor.Arquivo = DecodificarResposta(RetWS);
    FretAdmCSCNFCe->LerXml();
    Msg = FretAdmCSCNFCe->xMotivo;
    // Both ends count: 150 and 153 succeed, 154 does not. If LerXml finds no retAdmCscNFCe, cStat
    // is still the new object's 0 and the result is false.
    return FretAdmCSCNFCe->cStat >= 150 && FretAdmCSCNFCe->cStat <= 153;
}

std::string TAdministrarCSCNFCe::GerarMsgLog()
{
    const TRetAdmCSCNFCe& resposta = *FretAdmCSCNFCe;
    // The entries of dadosCsc are left out, which keeps the codes from the log.
    return LinhasDeLog({{"Versão Layout: %s ", resposta.versao},
                        {"Ambiente: %s ", TpAmbToStr(resposta.tpAmb)},
                        {"Status Código: %s ", std::to_string(resposta.cStat)},
                        {"Status Descrição: %s ", resposta.xMotivo}});
}

std::string TAdministrarCSCNFCe::GerarMsgErro(const std::exception& /*E*/)
{
    return "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace qvx
