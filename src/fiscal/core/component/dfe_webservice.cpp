/*
 * Carries one web-service call from request text to interpreted reply. Executar passes the data
 * through the public string fields: DefinirDadosMsg fills DadosMsg, DefinirEnvelopeSoap wraps it
 * into EnvelopeSoap, EnviarDados puts the raw reply in RetornoWS, and TratarResposta interprets
 * it. These steps read what earlier ones wrote, so their order matters. Several base steps only
 * report that an override is missing. Errors raised through Erro go to the owner, which may
 * swallow them, so code after such a call can still run.
 */
#include "fiscal/core/component/dfe_webservice.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/component/mensagem_dfe.h"
#include "fiscal/core/component/qvx_dfe.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "platform/scope_guard.h"

namespace qvx {
namespace {

constexpr std::string_view kAtributosEnvelope =
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";

// Sets `nome`=`valor` in a name=value list, replacing the entry of that name.
void definirParametro(std::vector<std::string>& parametros, const std::string& nome, const std::string& valor)
{
    // The equals sign belongs to the key, so setting versao does not overwrite an entry such as
    // versaoDados=4.00.
    const std::string chave = nome + "=";
    for (auto& parametro : parametros)
        if (parametro.starts_with(chave)) {
            parametro = chave + valor;
            return;
        }
    parametros.push_back(chave + valor);
}

}  // namespace

TDFeWebService::TDFeWebService(TQvxDFe* AOwner)
    : SoapVersion("soap12"),
      SoapEnvelopeAtributtes(kAtributosEnvelope),
      HeaderElement("nfeCabecMsg"),
      BodyElement("nfeDadosMsg"),
      FPDFeOwner(AOwner),
      FPConfiguracoes(AOwner ? &AOwner->Configuracoes() : nullptr)
{
    // Runs the Clear of this class even when a descendant overrides it, because the descendant is
    // not built yet. It reads FPDFeOwner through TemIntegrador, so the owner must be set by now.
    Clear();
}

std::string TDFeWebService::NomeClasse() const
{
    // typeid gives the mangled name of the dynamic type; demangling returns a malloc buffer, hence
    // the release with free. A result such as qvx::TExemplo is cut after its last scope mark to
    // TExemplo, and if demangling fails the mangled name is used.
    const char* nomeInterno = typeid(*this).name();
    int estado = 0;
    const std::unique_ptr<char, void (*)(void*)> legivel(abi::__cxa_demangle(nomeInterno, nullptr, nullptr, &estado),
                                                          std::free);
    std::string nome = estado == 0 && legivel ? legivel.get() : nomeInterno;
    const std::size_t escopo = nome.rfind("::");
    return escopo == std::string::npos ? nome : nome.substr(escopo + 2);
}

// Resets what a call produces. The endpoint fields, file stems and EnvelopeSoap are left alone, so
// stems set once by a descendant survive repeated calls.
void TDFeWebService::Clear()
{
    DadosMsg.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
    if (TemIntegrador())
        FPDFeOwner->Integrador()->Clear();
}

bool TDFeWebService::TemIntegrador() const { return FPDFeOwner && FPDFeOwner->Integrador(); }

void TDFeWebService::FazerLog(const std::string& Mensagem, bool Exibir)
{
    if (Mensagem.empty())
        return;
    bool Tratado = false;
    if (FPDFeOwner)
        FPDFeOwner->FazerLog(Mensagem, Tratado);
    if (!Tratado && Exibir && FPConfiguracoes && FPConfiguracoes->WebServices().Visualizar)
        ExibirMensagemDFe::exibir(Mensagem);
}

void TDFeWebService::GerarException(const std::string& Mensagem, const std::exception* E)
{
    // With an owner this may return instead of throwing; without one it always throws.
    if (FPDFeOwner) {
        FPDFeOwner->GerarException(Mensagem, E);
        return;
    }
    throw EQvxDFeException::CreateDef(E ? Mensagem + "\r\n" + E->what() : Mensagem);
}

void TDFeWebService::Erro(const std::string& texto) { GerarException(texto); }

void TDFeWebService::InicializarServico()
{
    Clear();
    DefinirURL();
    if (URL.empty())
        Erro("URL não definida para: " + NomeClasse());
    DefinirServicoEAction();
    if (Servico.empty())
        Erro("Servico não definido para: " + NomeClasse());
    if (SoapAction.empty())
        Erro("SoapAction não definido para: " + NomeClasse());
    // Comes after the empty check, which tells a forgotten action from one left out on purpose: an
    // empty SoapAction is an error, while * passes and is then sent as empty.
    if (SoapAction == "*")
        SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction()
{
    Servico.clear();
    SoapAction.clear();
    Erro("DefinirServicoEAction não implementado para: " + NomeClasse());
}

void TDFeWebService::DefinirURL() { Erro("DefinirURL não implementado para: " + NomeClasse()); }

void TDFeWebService::DefinirDadosMsg()
{
    DadosMsg.clear();
    Erro("DefinirDadosMsg não implementado para: " + NomeClasse());
}

void TDFeWebService::DefinirDadosIntegrador()
{
    if (!TemIntegrador())
        return;
    TQvxIntegradorBase& integrador = *FPDFeOwner->Integrador();
    integrador.Clear();
    // A linked Integrador implies an owner, so FPConfiguracoes is set here. The envelope does not
    // exist yet at this step; EnviarPeloIntegrador adds it later as the parameter dados.
    definirParametro(integrador.Parametros, "versaoDados", VersaoServico);
    definirParametro(integrador.Parametros, "cUF", std::to_string(FPConfiguracoes->WebServices().UFCodigo()));
}

void TDFeWebService::DefinirEnvelopeSoap()
{
    // Ends with the closing bracket of the start tag, so the header and body lines put only the
    // element name before it and the content after it. DadosMsg is inserted unescaped and must be
    // XML that may stand inside an element.
    const std::string xmlns = " xmlns=\"" + Servico + "\">";
    std::string texto = "<" + SoapVersion + ":Envelope " + SoapEnvelopeAtributtes + ">";
    if (!HeaderElement.empty()) {
        texto += "<" + SoapVersion + ":Header>";
        texto += "<" + HeaderElement + xmlns + GerarCabecalhoSoap() + "</" + HeaderElement + ">";
        texto += "</" + SoapVersion + ":Header>";
    }
    texto += "<" + SoapVersion + ":Body>";
    texto += "<" + BodyElement + xmlns + DadosMsg + "</" + BodyElement + ">";
    texto += "</" + SoapVersion + ":Body>";
    texto += "</" + SoapVersion + ":Envelope>";
    EnvelopeSoap = std::move(texto);
}

// The version part reports an error unless overridden, so a descendant that keeps a HeaderElement
// must override that part or this whole method.
std::string TDFeWebService::GerarCabecalhoSoap() { return GerarUFSoap() + GerarVersaoDadosSoap(); }

std::string TDFeWebService::GerarVersaoDadosSoap()
{
    Erro("GerarVersaoDadosSoap não implementado para: " + NomeClasse());
    return {};
}

std::string TDFeWebService::GerarUFSoap()
{
    const std::string uf = FPConfiguracoes ? std::to_string(FPConfiguracoes->WebServices().UFCodigo()) : std::string();
    return "<cUF>" + uf + "</cUF>";
}

std::string TDFeWebService::GerarPrefixoArquivo() { return FormatarDataHora(RelogioDFe::agora(), "yyyymmddhhnnss"); }

void TDFeWebService::DefinirParametroIntegrador(const std::string& nome, const std::string& valor)
{
    if (TemIntegrador())
        definirParametro(FPDFeOwner->Integrador()->Parametros, nome, valor);
}

std::string TDFeWebService::GetUrlWsd() { return (FPDFeOwner ? FPDFeOwner->GetNameSpaceURI() : "") + "/wsdl/"; }

void TDFeWebService::Salvar(const std::string& nome, const std::string& conteudo, bool ehUTF8)
{
    if (FPDFeOwner)
        FPDFeOwner->Gravar(nome, conteudo, {}, ehUTF8);
}

void TDFeWebService::SalvarEnvio()
{
    if (ArqEnv.empty() || !FPConfiguracoes)
        return;
    const std::string prefixo = GerarPrefixoArquivo();
    // Runs before EnviarDados converts the envelope, so unsigned text is saved with the UTF-8 flag
    // off; signed text is flagged as UTF-8 and is not converted there either.
    if (FPConfiguracoes->Geral().Salvar)
        Salvar(prefixo + "-" + ArqEnv + ".xml", DadosMsg, XmlEstaAssinado(DadosMsg));
    if (FPConfiguracoes->WebServices().Salvar)
        Salvar(prefixo + "-" + ArqEnv + "-soap.xml", EnvelopeSoap, XmlEstaAssinado(EnvelopeSoap));
}

void TDFeWebService::SalvarResposta()
{
    if (ArqResp.empty() || !FPConfiguracoes)
        return;
    // Takes its own timestamp, so a reply that arrives three seconds after its request was saved
    // gets a different prefix.
    const std::string prefixo = GerarPrefixoArquivo();
    if (FPConfiguracoes->Geral().Salvar)
        Salvar(prefixo + "-" + ArqResp + ".xml", RetWS, true);
    if (FPConfiguracoes->WebServices().Salvar)
        Salvar(prefixo + "-" + ArqResp + "-soap.xml", RetornoWS, true);
}

void TDFeWebService::VerificarValidadeDoCertificado()
{
    if (!FPConfiguracoes)
        return;
    TCertificadosConf& certificados = FPConfiguracoes->Certificados();
    const bool temCertificado =
        !certificados.NumeroSerie().empty() || !certificados.DadosPFX().empty() || !certificados.ArquivoPFX().empty();
    if (!temCertificado || !certificados.VerificarValidade)
        return;
    const TDateTime vencimento = FPDFeOwner->SSL().CertDataVenc();
    // Strictly later: at the very moment of expiry the certificate still passes.
    if (RelogioDFe::agora() > vencimento)
        throw EQvxDFeException("Data de Validade do Certificado já expirou: " + FormatarDataHora(vencimento, "dd/mm/yyyy"));
}

void TDFeWebService::EnviarDados()
{
    RetWS.clear();
    RetornoWS.clear();
    if (!FPDFeOwner)
        throw EQvxDFeException("Nenhum componente fiscal para enviar: " + NomeClasse());

    VerificarValidadeDoCertificado();

    // An empty MimeType counts as XML. A signed envelope is left as it is, since re-encoding could
    // invalidate the signature.
    if ((MimeType.empty() || LowerCaseAscii(MimeType).find("xml") != std::string::npos)
        && !XmlEstaAssinado(EnvelopeSoap))
        EnvelopeSoap = ConverteXMLtoUTF8(EnvelopeSoap);

    bool Tentar = true;
    while (Tentar) {
        // Reset on each pass, so OnTransmitError must ask again for every further attempt; without
        // that hook the first failure ends the loop.
        Tentar = false;
        bool Tratado = false;
        RetWS.clear();
        RetornoWS.clear();
        int HTTPResultCode = 0;
        int InternalErrorCode = 0;
        try {
            if (FPDFeOwner->OnTransmit) {
                FPDFeOwner->OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RetornoWS, HTTPResultCode,
                                       InternalErrorCode);
                if (InternalErrorCode != 0)
                    throw EQvxDFeException("Erro ao Transmitir");
            } else if (TemIntegrador()) {
                EnviarPeloIntegrador();
            } else {
                TDFeSSL& ssl = FPDFeOwner->SSL();
                // The codes are kept whether or not the sending fails: the error handler reads them.
                ScopeExit codigos([&] {
                    HTTPResultCode = ssl.HTTPResultCode();
                    InternalErrorCode = ssl.InternalErrorCode();
                });
                RetornoWS = ssl.Enviar(EnvelopeSoap, URL, SoapAction, MimeType);
            }
        } catch (const std::exception&) {
            // The message carries only the first lines of an error reply. The rest is not logged:
            // an authority's error page may echo what the request carried (the CSC among it).
            if (FPDFeOwner->OnTransmitError)
                FPDFeOwner->OnTransmitError(HTTPResultCode, InternalErrorCode, URL, EnvelopeSoap, SoapAction, Tentar,
                                            Tratado);
            // Tentar starts another pass. Tratado alone ends the loop without an exception, so
            // Executar goes on to TratarResposta with whatever RetornoWS holds. With neither set,
            // the error is rethrown.
            if (!Tentar && !Tratado)
                throw;
        }
    }
}

void TDFeWebService::EnviarPeloIntegrador()
{
    TQvxIntegradorBase& integrador = *FPDFeOwner->Integrador();
    definirParametro(integrador.Parametros, "dados", EncodeBase64(EnvelopeSoap));
    integrador.Enviar(true);
    // Up to two fields give a generic error, three to five raise the text at index 2, and exactly
    // six stop just short of index 6, so success needs at least seven.
    const std::vector<std::string>& campos = integrador.Respostas;
    // The fields of a reply: session, code, message, ..., the service's reply at index 6.
    if (campos.size() < 6) {
        if (campos.size() <= 2)
            throw EQvxDFeException("Resposta do Integrador inválida");
        throw EQvxDFeException(campos[2]);
    }
    if (campos.size() == 6)
        throw EQvxDFeException("Resposta do Integrador sem o retorno do webservice");
    std::string decodificado;
    // A field that does not decode as Base64 is taken as the plain reply.
    RetornoWS = DecodeBase64(campos[6], decodificado) ? decodificado : campos[6];
}

bool TDFeWebService::TratarResposta()
{
    Erro("TratarResposta não implementado para: " + NomeClasse());
    return false;
}

void TDFeWebService::VerificarSemResposta()
{
    if (!RetWS.empty())
        return;
    std::string texto = "Erro ao obter resposta do webservice.";
    if (!RetornoWS.empty())
        texto += "\r\n" + RetornoWS;
    throw EQvxDFeException(texto);
}

void TDFeWebService::AssinarXML(const std::string& AXML, const std::string& docElement, const std::string& infElement,
                                const std::string& MsgErro, const std::string& SignatureNode,
                                const std::string& SelectionNamespaces, const std::string& IdSignature)
{
    // The missing owner is raised inside the try so that it too gets the MsgErro prefix. An empty
    // MsgErro adds no line break before the cause.
    try {
        if (!FPDFeOwner)
            throw EQvxDFeException("Nenhum componente fiscal para assinar: " + NomeClasse());
        DadosMsg = FPDFeOwner->SSL().Assinar(AXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                             IdSignature, {});
    } catch (const std::exception& e) {
        Erro(MsgErro + (MsgErro.empty() ? "" : "\r\n") + e.what());
    }
}

void TDFeWebService::AjustarOpcoes(TGeradorOpcoes& AOpcoes)
{
    if (!FPConfiguracoes)
        return;
    TGeralConf& geral = FPConfiguracoes->Geral();
    AOpcoes.FormatoAlerta = geral.FormatoAlerta();
    AOpcoes.RetirarAcentos = geral.RetirarAcentos;
    AOpcoes.RetirarEspacos = geral.RetirarEspacos;
    AOpcoes.IdentarXML = geral.IdentarXML;
    AOpcoes.QuebraLinha = FPConfiguracoes->WebServices().QuebradeLinha;
    TimeZoneConf().Assign(FPConfiguracoes->WebServices().TimeZoneConf());
}

bool TDFeWebService::Executar()
{
    FazerLog("Inicio " + NomeClasse(), false);
    // Stands outside the try: if this throws, FinalizarServico does not run.
    InicializarServico();

    bool resultado = false;
    try {
        DefinirDadosMsg();
        if (TemIntegrador())
            DefinirDadosIntegrador();
        DefinirEnvelopeSoap();
        // Saved before sending, so the request is kept even when the transmission fails.
        SalvarEnvio();
        // Only errors in sending and reading get the GerarMsgErro text; an error while building
        // the request goes straight to the outer handler.
        try {
            EnviarDados();
            // A reply that cannot be interpreted is still logged and saved before the error goes
            // on; when EnviarDados fails, neither happens.
            try {
                resultado = TratarResposta();
            } catch (...) {
                FazerLog(GerarMsgLog(), true);
                SalvarResposta();
                throw;
            }
            FazerLog(GerarMsgLog(), true);
            SalvarResposta();
        } catch (const std::exception& E) {
            // If the owner swallows the error, this returns and the call yields false.
            GerarException(GerarMsgErro(E), &E);
            resultado = false;
        }
    } catch (...) {
        FinalizarServico();
        throw;
    }
    // Placed after the try, so a FinalizarServico that throws here is not run a second time.
    FinalizarServico();
    return resultado;
}

}  // namespace qvx
