/*
 * Asks the state authority to void a range of document numbers and keeps the processed result. The
 * caller fills in the public inputs and the justification; DefinirURL finds the service, and
 * DefinirDadosMsg builds and signs the request with the VersaoServico found there. The ID produced
 * while building names the files, so saving has to come after it. TratarResposta copies the reply
 * into the fields that GerarMsgLog prints, and joins request and reply into ProcInutNFe.
 */
#include "fiscal/nfe/webservices/nfe_inutilizacao.h"

#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/inutilizacao/inut_nfe.h"
#include "fiscal/nfe/webservices/texto_servico.h"
#include "platform/text/utf8.h"

namespace qvx {
namespace {

// Counted in characters after trimming, not in bytes.
constexpr std::size_t kJustificativaMinima = 15;

}  // namespace

TNFeInutilizacao::TNFeInutilizacao(TQvxNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

// TpAmb and cUF return to the settings' values here and are overwritten by the reply; the request
// itself reads the settings, not these two fields.
void TNFeInutilizacao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeInutilizacao;
    FPLayout = LayNfeInutilizacao;
    ArqEnv = "ped-inu";
    ArqResp = "inu";
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    versao.clear();
    dhRecbto = {};
    XML_ProcInutNFe.clear();
    auto& webServices = ConfiguracoesNFe().WebServices();
    TpAmb = webServices.Ambiente();
    cUF = webServices.UFCodigo();
}

// A refused text leaves the earlier justification in place, so the caller must look at the result
// before sending.
bool TNFeInutilizacao::SetJustificativa(const std::string& AValue)
{
    const std::string texto = Trim(AValue);
    if (texto.empty()) {
        QvxNFe().GerarException("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica");
        return false;
    }
    // Decoding makes an accented letter count once: "numeração" has 9 characters but 11 bytes in
    // UTF-8.
    if (utf8::decode(texto).size() < kJustificativaMinima) {
        QvxNFe().GerarException("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter "
                                "no minimo 15 caracteres");
        return false;
    }
    FJustificativa = texto;
    return true;
}

std::string TNFeInutilizacao::GerarPathPorCNPJ() const
{
    auto& arquivos = ConfiguracoesNFe().Arquivos();
    // An empty CNPJ asks for the folder without the CNPJ level.
    return arquivos.GetPathInu(arquivos.SepararPorCNPJ ? CNPJ : std::string());
}

void TNFeInutilizacao::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    std::string prefixo;
    switch (Modelo) {
    case 55: prefixo = ModeloDFToPrefixo(moNFe); break;
    case 65: prefixo = ModeloDFToPrefixo(moNFCe); break;
    // Modelo starts at 0, so a request whose model was not set stops here, before a message is
    // built for it.
    default: throw EQvxNFeException("Modelo Inválido: " + std::to_string(Modelo));
    }
    auto& configuracoes = ConfiguracoesNFe();
    auto& webServices = configuracoes.WebServices();
    // The configured version goes into the lookup, and VersaoServico, which the request and
    // ProcInutNFe carry, is formatted from its value afterwards.
    double versao = VersaoDFToDbl(configuracoes.Geral().VersaoDF);
    // The state's own service: a voiding has no contingency authoriser.
    QvxNFe().TQvxDFe::LerServicoDeParams(prefixo, webServices.UF(), webServices.Ambiente(),
                                         LayOutToServico(FPLayout), versao, URL, Servico, SoapAction);
    VersaoServico = FormatarVersao(versao);
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    auto& configuracoes = ConfiguracoesNFe();
    auto& geral = configuracoes.Geral();
    if (geral.VersaoDF >= ve400) {
        CompletarServicoEAction("NFeInutilizacao4", "/nfeInutilizacaoNF");
        return;
    }
    // All four conditions must hold. This case keeps a service name already found and appends the
    // method to the action, while the general case below replaces both and uses the same text for
    // them.
    if (configuracoes.WebServices().UFCodigo() == 29 && Modelo == 55 && geral.VersaoDF == ve310 &&
        geral.FormaEmissao() == teNormal) {
        if (Servico.empty())
            Servico = Wsdl("NfeInutilizacao");
        SoapAction = Servico + "/NfeInutilizacao";
        return;
    }
    Servico = Wsdl("NfeInutilizacao2");
    SoapAction = Servico;
}

void TNFeInutilizacao::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirParametroIntegrador("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF));
    DefinirMetodoIntegrador("NfeInutilizacao2Soap12");
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    auto& webServices = ConfiguracoesNFe().WebServices();
    TinutNFe pedido;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.tpAmb = webServices.Ambiente();
    pedido.cUF = webServices.UFCodigo();
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ;
    pedido.modelo = Modelo;
    pedido.serie = Serie;
    pedido.nNFIni = NumeroInicial;
    pedido.nNFFin = NumeroFinal;
    // Taken as stored by SetJustificativa; if that was not called with a valid text, it is empty
    // here.
    pedido.xJust = FJustificativa;
    pedido.Versao = VersaoServico;
    // The writer's alerts do not stop the request: the authority's rejection says what is wrong.
    pedido.GerarXML();
    AssinarXML(pedido.Gerador.ArquivoFormatoXML, "inutNFe", "infInut",
               "Falha ao assinar Inutilização Nota Fiscal Eletrônica ");
    // Kept for GerarPrefixoArquivo: until this line has run, the file names would use the ID of an
    // earlier request or none.
    ID = pedido.ID;
}

std::string TNFeInutilizacao::GerarPrefixoArquivo() { return OnlyNumber(ID); }

// Writes a second copy, beside whatever the base class saves, under the digits of the ID.
void TNFeInutilizacao::SalvarNaPastaDeInutilizacao(const std::string& Parte, const std::string& Conteudo)
{
    if (!ConfiguracoesNFe().Geral().Salvar)
        return;
    QvxNFe().Gravar(PathWithDelim(GerarPathPorCNPJ()) + GerarPrefixoArquivo() + "-" + Parte + ".xml", Conteudo);
}

void TNFeInutilizacao::SalvarEnvio()
{
    // The base class saves first; the copy in the voiding folder has its own condition.
    TNFeWebService::SalvarEnvio();
    SalvarNaPastaDeInutilizacao(ArqEnv, DadosMsg);
}

void TNFeInutilizacao::SalvarResposta()
{
    TNFeWebService::SalvarResposta();
    SalvarNaPastaDeInutilizacao(ArqResp, RetWS);
}

bool TNFeInutilizacao::TratarResposta()
{
    RetWS = ConteudoDaResposta({"nfeInutilizacaoNF2Result", "nfeInutilizacaoNFResult", "nfeResultMsg"});
    VerificarSemResposta();

    TRetInutNFe resposta;
    resposta.Leitor.Arquivo = DecodificarResposta(RetWS);
    resposta.LerXml();
    versao = resposta.versao;
    TpAmb = resposta.tpAmb;
    verAplic = resposta.verAplic;
    cStat = resposta.cStat;
    xMotivo = resposta.xMotivo;
    cUF = resposta.cUF;
    dhRecbto = resposta.dhRecbto;
    // Clear does not touch the protocol, so an earlier one stays readable until this reply
    // replaces it.
    Protocolo = resposta.nProt;
    Msg = xMotivo;

    // 563: the range was voided before; the authority's answer is kept all the same.
    if (cStat == 102 || cStat == 563) {
        const std::string nome = GerarPrefixoArquivo() + "-procInutNFe.xml";
        // Joins the signed request and the reply's text as they are, without writing them again,
        // which keeps the signed content unchanged.
        XML_ProcInutNFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"" + VersaoServico +
                          "\" xmlns=\"" + QvxNFe().GetNameSpaceURI() + "\">" + DadosMsg + RetWS + "</ProcInutNFe>";
        // The name is set even when saving is off, so it tells where the file belongs and does not
        // prove that it exists.
        NomeArquivo = PathWithDelim(GerarPathPorCNPJ()) + nome;
        if (ConfiguracoesNFe().Arquivos().Salvar)
            QvxNFe().Gravar(NomeArquivo, XML_ProcInutNFe);
    }
    // Status 563 leaves the processed XML available but is still reported as a failure; only 102
    // returns true.
    return cStat == 102;
}

std::string TNFeInutilizacao::GerarMsgLog()
{
    // Reads the fields filled in by TratarResposta, so it describes the reply and not the request.
    return LinhasDeLog({{"Versão Layout: %s ", versao},
                        {"Ambiente: %s ", TpAmbToStr(TpAmb)},
                        {"Versão Aplicativo: %s ", verAplic},
                        {"Status Código: %s ", std::to_string(cStat)},
                        {"Status Descrição: %s ", xMotivo},
                        {"UF: %s ", CodigoParaUF(cUF)},
                        {"Recebimento: %s ", DataHoraBrasileira(dhRecbto)}});
}

}  // namespace qvx
