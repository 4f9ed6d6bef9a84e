/*
 * Asks a state's registry about one taxpayer and copies the reply into the public fields. The
 * three setters share DefinirChave, which leaves a single search key for DefinirDadosMsg to send.
 * DefinirURL fills an empty UF and settles VersaoServico, both of which the request uses, so it
 * has to run first. Mato Grosso under layout 4.00 needs another body element, which
 * InicializarServico sets and FinalizarServico undoes.
 */
#include "fiscal/nfe/webservices/nfe_consulta_cadastro.h"

#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {

// Clear creates FRetConsCad, so RetConsCad() and GerarMsgLog can dereference it even before a
// reply was read.
TNFeConsultaCadastro::TNFeConsultaCadastro(TQvxNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeConsultaCadastro::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeCadastro;
    FPLayout = LayNfeCadastro;
    ArqEnv = "ped-cad";
    ArqResp = "cad";
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    versao.clear();
    DhCons = {};
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    FRetConsCad = std::make_unique<TRetConsCad>();
}

void TNFeConsultaCadastro::DefinirChave(std::string& chave, const std::string& AValue)
{
    if (!AValue.empty()) {
        // chave is itself one of these three fields, so the clearing has to come before the
        // assignment or it would erase the new value. After SetIE with 123, SetCNPJ with an empty
        // text leaves the IE at 123, while SetCNPJ with 456 leaves only the CNPJ.
        FIE.clear();
        FCNPJ.clear();
        FCPF.clear();
    }
    chave = AValue;
}

void TNFeConsultaCadastro::SetIE(const std::string& AValue) { DefinirChave(FIE, AValue); }
void TNFeConsultaCadastro::SetCNPJ(const std::string& AValue) { DefinirChave(FCNPJ, AValue); }
void TNFeConsultaCadastro::SetCPF(const std::string& AValue) { DefinirChave(FCPF, AValue); }

// Ignores case, so "mt" matches too. An empty UF does not match, even if the configured state is
// Mato Grosso, until DefinirURL has filled it.
bool TNFeConsultaCadastro::EhMatoGrosso() const { return UpperCaseAscii(UF) == "MT"; }

void TNFeConsultaCadastro::InicializarServico()
{
    TNFeWebService::InicializarServico();
    // Saved on each run, whatever the state, because FinalizarServico restores it unconditionally.
    // Without the restore, a later query to another state would still go out under Mato Grosso's
    // element.
    FOldBodyElement = BodyElement;
    if (ConfiguracoesNFe().Geral().VersaoDF == ve400 && EhMatoGrosso())
        BodyElement = "consultaCadastro";
}

void TNFeConsultaCadastro::FinalizarServico()
{
    TNFeWebService::FinalizarServico();
    BodyElement = FOldBodyElement;
}

void TNFeConsultaCadastro::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    auto& configuracoes = ConfiguracoesNFe();
    // The configured state is written into the public field, so a later change of configuration
    // has no effect until UF is emptied again.
    if (UF.empty())
        UF = configuracoes.WebServices().UF();
    double versao = VersaoDFToDbl(configuracoes.Geral().VersaoDF);
    QvxNFe().TQvxDFe::LerServicoDeParams(QvxNFe().GetNomeModeloDFe(), UF, configuracoes.WebServices().Ambiente(),
                                         LayOutToServico(FPLayout), versao, URL, Servico, SoapAction);
    VersaoServico = FormatarVersao(versao);
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    if (ConfiguracoesNFe().Geral().VersaoDF >= ve400) {
        CompletarServicoEAction("CadConsultaCadastro4", "/consultaCadastro");
        return;
    }
    Servico = Wsdl("CadConsultaCadastro2");
    SoapAction = Servico;
}

// Sends the code of the state being queried; cUF is not used because it holds the configured state
// or that of the last reply.
std::string TNFeConsultaCadastro::GerarUFSoap() { return "<cUF>" + std::to_string(UFparaCodigo(UpperCaseAscii(UF))) + "</cUF>"; }

void TNFeConsultaCadastro::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirParametroIntegrador("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF));
    DefinirMetodoIntegrador("CadConsultaCadastro2Soap12");
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad pedido;
    pedido.UF = UpperCaseAscii(UF);
    pedido.IE = FIE;
    pedido.CNPJ = FCNPJ;
    pedido.CPF = FCPF;
    // The fixed version depends on the state alone, while the extra wrapper below also requires
    // layout 4.00.
    pedido.Versao = EhMatoGrosso() ? "2.00" : VersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
    // In this case BodyElement is consultaCadastro, so the nfeDadosMsg level is added to the
    // message text here.
    if (ConfiguracoesNFe().Geral().VersaoDF == ve400 && EhMatoGrosso())
        DadosMsg = "<nfeDadosMsg>" + DadosMsg + "</nfeDadosMsg>";
}

bool TNFeConsultaCadastro::TratarResposta()
{
    RetWS = ConteudoDaResposta({"consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"});
    VerificarSemResposta();

    // A new object for each reply keeps registrations of an earlier query out of the result;
    // references obtained from RetConsCad() before the run become invalid.
    FRetConsCad = std::make_unique<TRetConsCad>();
    FRetConsCad->Leitor.Arquivo = DecodificarResposta(RetWS);
    FRetConsCad->LerXML();
    versao = FRetConsCad->versao;
    verAplic = FRetConsCad->verAplic;
    cStat = FRetConsCad->cStat;
    xMotivo = FRetConsCad->xMotivo;
    DhCons = FRetConsCad->dhCons;
    cUF = FRetConsCad->cUF;
    Msg = xMotivo;
    return cStat == 111 || cStat == 112;
}

std::string TNFeConsultaCadastro::GerarMsgLog()
{
    const TRetConsCad& resposta = *FRetConsCad;
    return LinhasDeLog({{"Versão Layout: %s ", resposta.versao},
                        {"Versão Aplicativo: %s ", resposta.verAplic},
                        {"Status Código: %s ", std::to_string(resposta.cStat)},
                        {"Status Descrição: %s ", resposta.xMotivo},
                        {"UF: %s ", CodigoParaUF(resposta.cUF)},
                        {"Consulta: %s ", DataHoraBrasileira(resposta.dhCons)}});
}

}  // namespace qvx
