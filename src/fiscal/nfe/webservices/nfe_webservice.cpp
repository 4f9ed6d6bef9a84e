/*
 * Holds what the NF-e services share around one call: connection settings, lookup of address and
 * version, choice of transport and extraction of the reply. InicializarServico saves the SSL type
 * and header element that RestaurarConexao puts back, so the two must be paired. The lookups leave
 * address, service, action and version in fields that derived classes complete and the message
 * uses. After the call, ConteudoDaResposta cuts out the result element and DecodificarResposta
 * undoes its escaping.
 */
#include "fiscal/nfe/webservices/nfe_webservice.h"

#include <cctype>

#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx {
namespace {

// The cast is needed because isspace is undefined for negative values, which bytes above 127 give
// where char is signed.
bool fimDeNome(char c) { return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c)); }

// Whether the name found at `pos` of the lower-cased text is a tag's name: right after "<"
// (or "</" for a closing tag), or after a namespace prefix that is.
bool ehNomeDeTag(std::string_view texto, std::size_t pos, bool fechamento)
{
    const std::string_view abre = fechamento ? "</" : "<";
    auto logoApos = [&](std::size_t fim) {
        // The length test comes first, as the subtraction would wrap around near the start of the
        // text.
        return fim >= abre.size() && texto.substr(fim - abre.size(), abre.size()) == abre;
    };
    if (logoApos(pos))
        return true;
    if (pos == 0 || texto[pos - 1] != ':')
        return false;
    // Walks back over the prefix. With an opening bracket at 0 followed by soap:body, the name is
    // at 6 and the colon at 5; the walk ends at 1, right after the bracket. An empty prefix is
    // refused.
    std::size_t inicio = pos - 1;
    while (inicio > 0 && !fimDeNome(texto[inicio - 1]) && texto[inicio - 1] != '<')
        --inicio;
    return inicio < pos - 1 && logoApos(inicio);
}

// The position of the next tag named `nome` (lower-cased) at or after `de`, or npos.
std::size_t proximaTag(std::string_view texto, std::string_view nome, std::size_t de, bool fechamento)
{
    for (std::size_t pos = texto.find(nome, de); pos != std::string_view::npos; pos = texto.find(nome, pos + 1)) {
        const std::size_t depois = pos + nome.size();
        // The character after the name must end it, so nferesultmsg is not found inside
        // nferesultmsgzip.
        if (depois < texto.size() && fimDeNome(texto[depois]) && ehNomeDeTag(texto, pos, fechamento))
            return pos;
    }
    return std::string_view::npos;
}

}  // namespace

TNFeWebService::TNFeWebService(TQvxNFe& AOwner) : TDFeWebService(&AOwner), FPQvxNFe(AOwner) {}

TConfiguracoesNFe& TNFeWebService::ConfiguracoesNFe() const { return FPQvxNFe.Configuracoes(); }

void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    // Derived classes call this Clear first and then set their own status, which
    // InicializarServico passes to the component.
    FPStatus = stIdle;
    FPQvxNFe.SSL().SetUseCertificateHTTP(true);
}

void TNFeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    FOldSSLType = FPQvxNFe.SSL().SSLType();
    // Saved before the header is emptied, else RestaurarConexao would put back the empty one.
    FOldHeaderElement = HeaderElement;
    if (SemCabecalhoSoap())
        HeaderElement.clear();
    FPQvxNFe.SetStatus(FPStatus);
}

bool TNFeWebService::SemCabecalhoSoap() const { return ConfiguracoesNFe().Geral().VersaoDF == ve400; }

std::string TNFeWebService::EstadoDaSecao(int cUF) const
{
    // In SVC contingency the section is that of the contingency authority, whatever the state.
    switch (ConfiguracoesNFe().Geral().FormaEmissao()) {
    case teSVCAN: return "SVC-AN";
    case teSVCRS: return "SVC-RS";
    default: return CodigoParaUF(cUF);
    }
}

TpcnVersaoDF TNFeWebService::VersaoDoLote(TNotasFiscais& Notas) const
{
    // An empty batch has no document to ask, so the configured version applies.
    if (Notas.Count() == 0)
        return ConfiguracoesNFe().Geral().VersaoDF;
    bool ok = false;
    return DblToVersaoDF(ok, Notas[0].NFe().infNFe.GetVersao());
}

void TNFeWebService::DefinirURLDoLote(TNotasFiscais& Notas, TpcnVersaoDF VersaoDF, TLayOut LayoutAutorizacao,
                                      TLayOut LayoutRecepcao, TpcnTipoAmbiente& TpAmb)
{
    auto& configuracoes = ConfiguracoesNFe();
    auto& webServices = configuracoes.WebServices();
    TpcnModeloDF modelo = configuracoes.Geral().ModeloDF();
    int cUF = webServices.UFCodigo();
    // The first document speaks for the whole batch: its model and state replace the configured
    // ones. Model 65 is NFC-e and any other number is taken as NF-e.
    if (Notas.Count() > 0) {
        const TNFe& primeira = Notas[0].NFe();
        modelo = primeira.Ide.modelo == 65 ? moNFCe : moNFe;
        cUF = primeira.Ide.cUF;
        // The environment is part of the document's signed content and cannot be adapted here, so
        // a mismatch stops the sending before an address is chosen.
        if (primeira.Ide.tpAmb != webServices.Ambiente())
            throw EQvxNFeException("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                   "(Configuracoes.WebServices.Ambiente)");
    }
    TpAmb = webServices.Ambiente();
    // Must precede the lookup, which turns FPLayout into the service to search for.
    FPLayout = TQvxNFe::EhAutorizacao(VersaoDF, modelo, cUF) ? LayoutAutorizacao : LayoutRecepcao;

    const std::string estado = EstadoDaSecao(cUF);
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = VersaoDFToDbl(VersaoDF);
    // The qualified name picks the base class's lookup, which is given model, state and
    // environment here, so the document's values count. The lookup in DefinirURL is given only the
    // layout.
    FPQvxNFe.TQvxDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), estado, TpAmb, LayOutToServico(FPLayout), versao,
                                         URL, Servico, SoapAction);
    VersaoServico = FormatarVersao(versao);
}

void TNFeWebService::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    // The lookup supplies the version; 0 is only a start value.
    double versao = 0;
    FPQvxNFe.LerServicoDeParams(FPLayout, versao, URL, Servico, SoapAction);
    VersaoServico = FormatarVersao(versao);
}

void TNFeWebService::DefinirDadosIntegrador()
{
    TDFeWebService::DefinirDadosIntegrador();
    if (TemIntegrador())
        FPQvxNFe.Integrador()->NomeComponente = UpperCaseAscii(FPQvxNFe.GetNomeModeloDFe());
}

void TNFeWebService::DefinirMetodoIntegrador(const std::string& Metodo)
{
    if (!TemIntegrador())
        return;
    const bool homologacao = ConfiguracoesNFe().WebServices().Ambiente() == taHomologacao;
    // In homologation the method gets an H in front, so NfeStatusServico2Soap12 becomes
    // HNfeStatusServico2Soap12.
    FPQvxNFe.Integrador()->NomeMetodo = (homologacao ? "H" : "") + Metodo;
}

void TNFeWebService::EnviarDados()
{
    // The Integrador serves NFC-e only: an NF-e call goes over HTTPS.
    if (!FPQvxNFe.Integrador() || ConfiguracoesNFe().Geral().ModeloDF() != moNFe) {
        TDFeWebService::EnviarDados();
        return;
    }
    EnviarSemIntegrador();
}

void TNFeWebService::EnviarSemIntegrador()
{
    TQvxIntegradorBase* integrador = FPQvxNFe.Integrador();
    // With no link to detach, the plain sending is enough.
    if (!integrador) {
        TDFeWebService::EnviarDados();
        return;
    }
    // The link comes back whatever happens to the call.
    FPQvxNFe.SetIntegrador(nullptr);
    try {
        TDFeWebService::EnviarDados();
    } catch (...) {
        FPQvxNFe.SetIntegrador(integrador);
        throw;
    }
    FPQvxNFe.SetIntegrador(integrador);
}

// Kept apart from FinalizarServico so that TNFeRetRecepcao can restore the connection after each
// query without turning the status idle.
void TNFeWebService::RestaurarConexao()
{
    FPQvxNFe.SSL().SetSSLType(FOldSSLType);
    HeaderElement = FOldHeaderElement;
}

void TNFeWebService::FinalizarServico()
{
    RestaurarConexao();
    FPQvxNFe.SetStatus(stIdle);
}

std::string TNFeWebService::GerarVersaoDadosSoap()
{
    // Looked up only when the field is still empty, and then kept there.
    if (VersaoServico.empty())
        VersaoServico = FPQvxNFe.LerVersaoDeParams(FPLayout);
    return "<versaoDados>" + VersaoServico + "</versaoDados>";
}

void TNFeWebService::CompletarServicoEAction(const std::string& NomeWsdl, const std::string& Acao)
{
    // Servico comes first, since the default action is built on it. Values already given by the
    // lookup are left alone.
    if (Servico.empty())
        Servico = Wsdl(NomeWsdl);
    if (SoapAction.empty())
        SoapAction = Servico + Acao;
}

std::string TNFeWebService::ConteudoDaResposta(std::initializer_list<std::string_view> Elementos) const
{
    // Positions found in the lower-cased copy are used on RetornoWS, which works because both have
    // the same length.
    const std::string texto = LowerCaseAscii(RetornoWS);
    for (const std::string_view elemento : Elementos) {
        const std::string nome = LowerCaseAscii(elemento);
        const std::size_t abertura = proximaTag(texto, nome, 0, false);
        if (abertura == std::string::npos)
            continue;
        const std::size_t fimDaAbertura = texto.find('>', abertura);
        // A self-closed element has no content, so the next name is tried, as it is when a tag is
        // missing.
        if (fimDaAbertura == std::string::npos || texto[fimDaAbertura - 1] == '/')
            continue;
        const std::size_t fechamento = proximaTag(texto, nome, fimDaAbertura, true);
        if (fechamento == std::string::npos)
            continue;
        // fechamento points at the name, so the search goes back over a possible prefix to the
        // bracket. If the opening tag ends at 4 and the closing one starts at 7, the content is
        // the 2 characters from 5.
        const std::size_t inicioDoFechamento = texto.rfind('<', fechamento);
        // Trimming matters to DecodificarResposta, which recognises an escaped reply by its very
        // first characters.
        return Trim(std::string_view(RetornoWS).substr(fimDaAbertura + 1, inicioDoFechamento - fimDaAbertura - 1));
    }
    return {};
}

std::string TNFeWebService::DecodificarResposta(const std::string& Texto)
{
    // Some authorities send the reply escaped inside the result element. A reply sent as
    // markup keeps its references: undoing them would break texts that hold an "&".
    return Texto.starts_with("&lt;") ? ReverterFiltroTextoXML(Texto) : Texto;
}

}  // namespace qvx
