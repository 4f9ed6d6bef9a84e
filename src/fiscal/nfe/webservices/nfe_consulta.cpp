/*
 * Queries the situation of one access key and, when the bound collection holds that document,
 * updates its protocol, XML and files. SetNFeChave stores the key, and DefinirURL takes from it
 * the model and state that choose the address, the service name and the SOAP header, so it must
 * run before the other request methods. TratarResposta passes the reply to CopiarResultados, which
 * fills the public results, and then to AtualizarDocumento, which relies on those results being in
 * place. LeituraDaConsulta condenses a finished query into the few facts needed to judge a key.
 */
#include "fiscal/nfe/webservices/nfe_consulta.h"

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "fiscal/nfe/webservices/registro_protocolo.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {
namespace {

constexpr std::string_view kDeclaracaoRetorno = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The content of the document's nfeProc element, or empty when it has none.
std::string conteudoDoNfeProc(const std::string& xml)
{
    // Only the opening of the tag is searched for, so attributes such as the version do not
    // matter; the content starts after the next closing bracket.
    const std::size_t abre = xml.find("<nfeProc");
    if (abre == std::string::npos)
        return {};
    const std::size_t inicio = xml.find('>', abre);
    const std::size_t fim = xml.find("</nfeProc>", abre);
    // An end before the start would make the unsigned subtraction below wrap to a huge length.
    // With inicio 30 and fim 50 the result is the 19 characters from 31 to 49.
    if (inicio == std::string::npos || fim == std::string::npos || fim < inicio)
        return {};
    return xml.substr(inicio + 1, fim - inicio - 1);
}

}  // namespace

TNFeConsulta::TNFeConsulta(TQvxNFe& AOwner, TNotasFiscais* ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    Clear();
}

// The access key is not touched, so clearing between SetNFeChave and the run loses nothing. TpAmb
// and cUF go back to the configured values rather than to zero.
void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeConsulta;
    FPLayout = LayNfeConsulta;
    ArqEnv = "ped-sit";
    ArqResp = "sit";
    verAplic.clear();
    cStat = 0;
    XMotivo.clear();
    Protocolo.clear();
    DhRecbto = {};
    versao.clear();
    RetNFeDFe.clear();
    XMLprotNFe.clear();
    auto& webServices = ConfiguracoesNFe().WebServices();
    TpAmb = webServices.Ambiente();
    cUF = webServices.UFCodigo();
    protNFe = TProcNFe();
    retCancNFe = TRetCancNFe();
    procEventoNFe = TRetEventoNFeCollection();
}

void TNFeConsulta::SetNFeChave(const std::string& AValue)
{
    // The comparison is with the stored digits, so the same key written with a prefix or spaces
    // goes through the check again and ends as the same value.
    if (AValue == FNFeChave)
        return;
    const std::string digitos = OnlyNumber(AValue);
    // Validation comes before the assignment, which is what keeps the old key when the exception
    // is raised.
    if (!ValidarChave(digitos))
        throw EQvxNFeException("Chave \"" + AValue + "\" inválida.");
    FNFeChave = digitos;
}

void TNFeConsulta::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    bool ok = false;
    // Model and state come from the key, not from the configuration, because the document may
    // belong to another state than the configured one. A key starting with 29 gives FcUFChave 29,
    // the value DefinirServicoEAction tests for Bahia.
    FModeloChave = StrToModeloDF(ok, ExtrairModeloChaveAcesso(FNFeChave));
    FcUFChave = ExtrairUFChaveAcesso(FNFeChave);
    cUF = FcUFChave;
    auto& configuracoes = ConfiguracoesNFe();
    double versao = VersaoDFToDbl(configuracoes.Geral().VersaoDF);
    // The first document of the collection decides the environment, whichever key is being
    // queried; with no collection or an empty one, the configured environment is used.
    TpAmb = FNotasFiscais && FNotasFiscais->Count() > 0 ? (*FNotasFiscais)[0].NFe().Ide.tpAmb
                                                        : configuracoes.WebServices().Ambiente();
    QvxNFe().TQvxDFe::LerServicoDeParams(ModeloDFToPrefixo(FModeloChave), EstadoDaSecao(FcUFChave), TpAmb, LayOutToServico(FPLayout),
                                         versao, URL, Servico, SoapAction);
    VersaoServico = FormatarVersao(versao);
}

// Reads FcUFChave and FModeloChave, so DefinirURL must have run for the current key.
void TNFeConsulta::DefinirServicoEAction()
{
    auto& geral = ConfiguracoesNFe().Geral();
    if (geral.VersaoDF >= ve400) {
        CompletarServicoEAction("NFeConsultaProtocolo4", "/nfeConsultaNF");
        return;
    }
    // All four conditions must hold for the name without the 2: state 29, model moNFe, layout 3.10
    // and normal emission. The same key under contingency emission, or with layout 2.00, goes to
    // NfeConsulta2.
    const bool bahiaNormal =
        FcUFChave == 29 && FModeloChave == moNFe && geral.VersaoDF == ve310 && geral.FormaEmissao() == teNormal;
    Servico = Wsdl(bahiaNormal ? "NfeConsulta" : "NfeConsulta2");
    SoapAction = Servico;
}

// Uses the key's state rather than the public cUF, which CopiarResultados overwrites with the
// reply's.
std::string TNFeConsulta::GerarUFSoap() { return "<cUF>" + std::to_string(FcUFChave) + "</cUF>"; }

void TNFeConsulta::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirParametroIntegrador("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF));
    DefinirMetodoIntegrador("NfeConsulta2Soap12");
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe pedido;
    // TpAmb and VersaoServico are the values DefinirURL worked out, so the request agrees with the
    // address it is sent to.
    pedido.tpAmb = TpAmb;
    pedido.chNFe = FNFeChave;
    pedido.Versao = VersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// Protocolo, DhRecbto and Msg are chosen by precedence: an event of cancellation overrides an
// old-layout cancellation, and the authorisation protocol is used only when neither is present.
// With authorisation protocol 1 and a cancellation event of protocol 2, Protocolo ends as 2 while
// protNFe.nProt stays 1.
bool TNFeConsulta::CopiarResultados(TRetConsSitNFe& resposta)
{
    versao = resposta.versao;
    TpAmb = resposta.tpAmb;
    verAplic = resposta.verAplic;
    cStat = resposta.cStat;
    XMotivo = resposta.xMotivo;
    cUF = resposta.cUF;
    Msg = XMotivo;
    XMLprotNFe = resposta.XMLprotNFe;

    bool cancelada = false;
    // A status above zero is the sign that the reply carried an old-layout cancellation.
    if (resposta.retCancNFe.cStat > 0) {
        retCancNFe = resposta.retCancNFe;
        cancelada = true;
        Protocolo = retCancNFe.nProt;
        DhRecbto = retCancNFe.dhRecbto;
        Msg = resposta.xMotivo;
    }

    const TProcNFe& protocolo = resposta.protNFe;
    protNFe.PathNFe = protocolo.PathNFe;
    protNFe.PathRetConsReciNFe = protocolo.PathRetConsReciNFe;
    protNFe.PathRetConsSitNFe = protocolo.PathRetConsSitNFe;
    protNFe.tpAmb = protocolo.tpAmb;
    protNFe.verAplic = protocolo.verAplic;
    protNFe.chNFe = protocolo.chNFe;
    protNFe.dhRecbto = protocolo.dhRecbto;
    protNFe.dhRecbtoFuso = protocolo.dhRecbtoFuso;
    protNFe.nProt = protocolo.nProt;
    protNFe.digVal = protocolo.digVal;
    protNFe.cStat = protocolo.cStat;
    protNFe.xMotivo = protocolo.xMotivo;
    protNFe.Versao = protocolo.Versao;

    // The events are moved, not copied, so from here on they must be read from procEventoNFe and
    // no longer from resposta. This is also why resposta is taken by non-const reference.
    procEventoNFe = std::move(resposta.procEventoNFe);
    for (int i = 0; i < procEventoNFe.Count(); ++i) {
        const TRetInfEventoCollection& registrados = procEventoNFe[i].RetEventoNFe.retEvento;
        for (int j = 0; j < registrados.Count(); ++j) {
            const TRetInfEvento& evento = registrados[j].RetInfEvento;
            // Other event types, such as a correction letter, remain in the collection but do not
            // touch the protocol. With several cancellation events the last one in the list wins.
            if (evento.tpEvento != teCancelamento && evento.tpEvento != teCancSubst)
                continue;
            cancelada = true;
            Protocolo = evento.nProt;
            DhRecbto = evento.dhRegEvento;
            Msg = evento.xMotivo;
        }
    }

    if (!cancelada && !protNFe.nProt.empty()) {
        Protocolo = protNFe.nProt;
        DhRecbto = protNFe.dhRecbto;
        Msg = protNFe.xMotivo;
    }
    return cancelada;
}

bool TNFeConsulta::TratarResposta()
{
    RetWS = ConteudoDaResposta({"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"});
    VerificarSemResposta();

    TRetConsSitNFe resposta;
    resposta.Leitor.Arquivo = DecodificarResposta(RetWS);
    const bool lida = resposta.LerXml();
    // Must come before the result is computed, since cStat below is the member this call fills.
    CopiarResultados(resposta);

    const bool resultado = TQvxNFe::CstatProcessado(cStat) || TQvxNFe::CstatCancelada(cStat);
    // A reply that could not be read says nothing about the document: it stays as it was.
    if (!lida || !FNotasFiscais)
        return resultado;
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        NotaFiscal& nota = (*FNotasFiscais)[i];
        // NumID is compared with the stored digits, and the search ends at the first match, so at
        // most one document is updated.
        if (nota.NumID() == FNFeChave) {
            AtualizarDocumento(nota, resposta, resultado);
            break;
        }
    }
    return resultado;
}

// Brings one document in line with the reply. The public results must already be filled, because
// protNFe, Protocolo and DhRecbto are read from this object and not from resposta.
void TNFeConsulta::AtualizarDocumento(NotaFiscal& nota, const TRetConsSitNFe& resposta, bool resultado)
{
    auto& geral = ConfiguracoesNFe().Geral();
    const bool replyCancelada = TQvxNFe::CstatCancelada(resposta.cStat);
    // A reply with a protocol normally updates the document; one that says cancelled does so only
    // with AtualizarXMLCancelado. The next test reopens the second case: if the protocol's own
    // status counts as processed, the update goes ahead and the authorisation protocol is written
    // by the second branch below.
    bool atualizar = !resposta.XMLprotNFe.empty() && !(replyCancelada && !geral.AtualizarXMLCancelado);
    if (TQvxNFe::CstatProcessado(protNFe.cStat))
        atualizar = true;

    const std::string& digestAssinado = nota.NFe().signature.DigestValue;
    // The digests are compared only when both exist, so an unsigned document or a reply without
    // digest passes. The exception comes before procNFe is changed, so a mismatch leaves the
    // document's protocol data as it was.
    if (geral.ValidarDigest && !protNFe.digVal.empty() && !digestAssinado.empty() &&
        !SameTextAscii(protNFe.digVal, digestAssinado))
        throw EQvxNFeException("DigestValue do documento " + nota.NumID() + " não confere.");

    TProcNFe& proc = nota.NFe().procNFe;
    // Set even when nothing else is updated, so the document still shows the latest status. The
    // second branch below replaces it with the protocol's status.
    proc.cStat = resposta.cStat;
    if (atualizar && replyCancelada && geral.AtualizarXMLCancelado) {
        proc.tpAmb = resposta.tpAmb;
        proc.verAplic = resposta.verAplic;
        proc.chNFe = resposta.chNfe;
        proc.cStat = resposta.cStat;
        proc.xMotivo = resposta.xMotivo;
        // These two are the values chosen by CopiarResultados, so a cancelled document receives
        // the cancellation's date and protocol number, while the digest still comes from the
        // authorisation.
        proc.dhRecbto = DhRecbto;
        proc.nProt = Protocolo;
        proc.digVal = protNFe.digVal;
        proc.Versao = protNFe.Versao;
        nota.GerarXML();
    } else if (atualizar) {
        proc.tpAmb = protNFe.tpAmb;
        proc.verAplic = protNFe.verAplic;
        proc.chNFe = protNFe.chNFe;
        proc.dhRecbto = protNFe.dhRecbto;
        proc.dhRecbtoFuso = protNFe.dhRecbtoFuso;
        proc.nProt = protNFe.nProt;
        proc.digVal = protNFe.digVal;
        proc.cStat = protNFe.cStat;
        proc.xMotivo = protNFe.xMotivo;
        proc.Versao = protNFe.Versao;
        // Joins the document's XML with the protocol element as received. The service version is
        // the fallback when the protocol states none.
        MontarProcNFe(QvxNFe(), nota, nota.XMLOriginal(), resposta.XMLprotNFe,
                      protNFe.Versao.empty() ? VersaoServico : protNFe.Versao);
    }

    // Runs after the update because it reads the document's XML, and before GravarAtualizado,
    // which writes the text only if it is not empty.
    MontarRetNFeDFe(nota);
    if (resultado && ConfiguracoesNFe().Arquivos().Salvar && atualizar)
        GravarAtualizado(nota);
}

void TNFeConsulta::MontarRetNFeDFe(NotaFiscal& nota)
{
    RetNFeDFe.clear();
    const std::size_t inicio = RetWS.find("<procEventoNFe");
    if (inicio == std::string::npos)
        return;
    // Takes everything from the first event to the end of the reply element, so several events are
    // copied as one run of text. When the closing tag is not found, the rest of the reply is
    // taken.
    const std::size_t fim = RetWS.find("</retConsSitNFe", inicio);
    const std::string eventos = RetWS.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    // The view is made a string first, since a string_view cannot be joined to a literal with a
    // plus sign. If the document's XML has no nfeProc element, the procNFe part is left empty.
    RetNFeDFe = std::string(kDeclaracaoRetorno) + "<NFeDFe><procNFe versao=\"" + versao + "\">" +
                conteudoDoNfeProc(nota.XMLOriginal()) + "</procNFe><procEventoNFe versao=\"" + versao + "\">" +
                eventos + "</procEventoNFe></NFeDFe>";
}

void TNFeConsulta::GravarAtualizado(NotaFiscal& nota)
{
    TQvxNFe& componente = QvxNFe();
    auto& arquivos = ConfiguracoesNFe().Arquivos();
    const TNFe& nfe = nota.NFe();
    if (!RetNFeDFe.empty()) {
        // The folder is dated by the document's emission or by the current time, depending on
        // EmissaoPathNFe.
        const TDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : RelogioDFe::agora();
        const std::string pasta = PathWithDelim(arquivos.GetPathNFe(data, nfe.Emit.CNPJCPF, nfe.Ide.modelo));
        componente.Gravar(pasta + FNFeChave + "-NFeDFe.xml", RetNFeDFe);
    }
    GravarDocumentoProcessado(componente, nota);
}

std::string TNFeConsulta::GerarMsgLog()
{
    return LinhasDeLog({{"Versão Layout: %s ", versao},
                        {"Identificador: %s ", FNFeChave},
                        {"Ambiente: %s ", TpAmbToStr(TpAmb)},
                        {"Versão Aplicativo: %s ", verAplic},
                        {"Status Código: %s ", std::to_string(cStat)},
                        {"Status Descrição: %s ", XMotivo},
                        {"UF: %s ", CodigoParaUF(cUF)},
                        {"Chave Acesso: %s ", FNFeChave},
                        {"Recebimento: %s ", DataHoraBrasileira(DhRecbto)},
                        {"Protocolo: %s ", Protocolo},
                        {"Digest Value: %s ", protNFe.digVal}});
}

std::string TNFeConsulta::GerarPrefixoArquivo() { return Trim(FNFeChave); }

ConsultaDaChave LeituraDaConsulta(const TNFeConsulta& consulta)
{
    ConsultaDaChave c;
    c.cStat = consulta.cStat;
    c.cStatProtocolo = consulta.protNFe.cStat;
    c.comNumeroProtocolo = !consulta.protNFe.nProt.empty();
    // The text as read is compared as well as the enum, so a type the enum did not recognise still
    // counts. An empty text leaves the decision to the enum alone.
    const auto cancelamento = [](TpcnTpEvento tipo, const std::string& lido) {
        return tipo == teCancelamento || tipo == teCancSubst
               || lido == std::to_string(codigos_sefaz::kEventoCancelamento)
               || lido == std::to_string(codigos_sefaz::kEventoCancelamentoSubstituicao);
    };
    // Both loops stop at the first cancellation found; later events cannot turn the answer back to
    // false.
    for (int i = 0; i < consulta.procEventoNFe.Count() && !c.eventoCancelamento; ++i) {
        const TRetEventoNFe& evento = consulta.procEventoNFe[i].RetEventoNFe;
        c.eventoCancelamento = cancelamento(evento.InfEvento.tpEvento, {});
        for (int j = 0; j < evento.retEvento.Count() && !c.eventoCancelamento; ++j) {
            const TRetInfEvento& r = evento.retEvento[j].RetInfEvento;
            // An event's answer needs the right type and an accepting status: 136 counts, 0 does
            // not, and other values are left to CodigoCancelamento.
            c.eventoCancelamento = cancelamento(r.tpEvento, r.tpEventoLido) && r.cStat != 0
                                   && (CodigoCancelamento(r.cStat) || r.cStat == 136);
        }
    }
    // an event's answer read from its raw text when the reader could not type it
    if (!c.eventoCancelamento && consulta.procEventoNFe.Count() > 0) {
        const std::string& texto = consulta.RetWS;
        c.eventoCancelamento = texto.find("<tpEvento>110111</tpEvento>") != std::string::npos
                               || texto.find("<tpEvento>110112</tpEvento>") != std::string::npos;
    }
    return c;
}

}  // namespace qvx
