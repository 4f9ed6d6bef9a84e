/*
 * Drives a SAT device through the integrator component assigned to the SAT component, instead of
 * through a shared library. Each SAT command becomes a method name and a list of named text
 * parameters, which Comando loads into the integrator and sends. The payment and validator
 * exchanges go to the integrator's own typed methods, wrapped by ComandoValidador in the
 * component's start and end of a command. While the driver lives, the integrator takes its session
 * number from the SAT component and logs through it; the destructor puts the earlier handlers
 * back.
 */
#include "fiscal/sat/qvx_sat_mfe_integrador.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/sat/qvx_sat.h"
#include "fiscal/sat/qvx_sat_erro.h"

namespace qvx {
namespace {

constexpr const char* kComponente = "MF-e";

// The search resumes after the inserted text, so a replacement is not scanned again and a single
// pass may leave new matches behind. `de` must not be empty, or the loop would never end.
void SubstituirTodos(std::string& texto, std::string_view de, std::string_view para)
{
    for (std::size_t pos = texto.find(de); pos != std::string::npos; pos = texto.find(de, pos + para.size()))
        texto.replace(pos, de.size(), para);
}

TQvxIntegrador* IntegradorDoSAT(TQvxComponent* AOwner)
{
    auto* sat = dynamic_cast<TQvxSAT*>(AOwner);
    // The integrator must be assigned to the SAT component before this driver is created; a wrong
    // owner, no integrator and one of another type all end in the same error.
    auto* integrador = sat ? dynamic_cast<TQvxIntegrador*>(sat->Integrador()) : nullptr;
    if (!integrador)
        throw EQvxSATErro("Componente QvxIntegrador não atribuido a QvxSAT");
    return integrador;
}

}  // namespace

// Puts the document on one line inside a CDATA section. Only the opening is added here, so `fim`
// must bring the closing "]]>" itself.
std::string EnvolverXMLIntegrador(std::string xml, std::string_view fim)
{
    SubstituirTodos(xml, "\r", "");
    // Line breaks are removed, not turned into spaces, so words parted only by a break are joined.
    SubstituirTodos(xml, "\n", "");
    // Repeated because one pass only shortens a long run: five spaces become three, then two, then
    // one.
    while (xml.find("  ") != std::string::npos)
        SubstituirTodos(xml, "  ", " ");
    // Needs the runs already reduced to one space: "<a>", a break, two spaces and "<b>" become
    // "<a>  <b>", then "<a> <b>", and here "<a><b>".
    SubstituirTodos(xml, "> <", "><");
    return "<![CDATA[" + xml + std::string(fim);
}

TQvxSATMFe_integrador_XML::TQvxSATMFe_integrador_XML(TQvxComponent* AOwner)
    : TQvxSATClass(AOwner), FIntegrador(IntegradorDoSAT(AOwner))
{
    FModeloStr = "MFe_Integrador_XML";
    // Asks to be told when the integrator is destroyed, so that Notification can drop the pointer
    // before it dangles.
    FIntegrador->FreeNotification(this);
    // The earlier handlers are saved before being replaced, because the destructor has to restore
    // them.
    FOldOnGetNumeroSessao = FIntegrador->OnGetNumeroSessao;
    FOldOnGravarLog = FIntegrador->OnGravarLog;
    TQvxSAT& sat = SAT();
    // The handlers capture the SAT component and not this driver. The number is read at each
    // request, so the integrator follows the component's current session.
    FIntegrador->OnGetNumeroSessao = [&sat](int& NumeroSessao) { NumeroSessao = sat.numeroSessao(); };
    FIntegrador->OnGravarLog = [&sat](const std::string& ALogLine, bool& Tratado) {
        sat.DoLog(ALogLine);
        Tratado = true;
    };
}

TQvxSATMFe_integrador_XML::~TQvxSATMFe_integrador_XML()
{
    // An integrator destroyed first has already cleared the pointer through Notification, and
    // there is nothing left to restore.
    if (!FIntegrador)
        return;
    // Without this the integrator would go on calling into the SAT component after the driver is
    // gone. A handler assigned by others in the meantime is overwritten by the saved one.
    FIntegrador->OnGetNumeroSessao = FOldOnGetNumeroSessao;
    FIntegrador->OnGravarLog = FOldOnGravarLog;
    FIntegrador->RemoveFreeNotification(this);
}

void TQvxSATMFe_integrador_XML::Notification(TQvxComponent* AComponent, TOperation Operation)
{
    TQvxSATClass::Notification(AComponent, Operation);
    // Compares addresses only, because the component being removed may already be partly
    // destroyed. From here on commands raise the "não atribuido" error.
    if (Operation == opRemove && static_cast<const void*>(AComponent) == static_cast<const void*>(FIntegrador))
        FIntegrador = nullptr;
}

std::string TQvxSATMFe_integrador_XML::Comando(const char* metodo, std::initializer_list<Parametro> parametros)
{
    if (!FIntegrador)
        throw EQvxSATErro("Componente QvxIntegrador não atribuido a QvxSAT");
    // The integrator is shared by all commands, so it is cleared before the method name and
    // parameters of this one are set.
    FIntegrador->Clear();
    FIntegrador->NomeComponente = kComponente;
    FIntegrador->NomeMetodo = metodo;
    for (const Parametro& p : parametros)
        FIntegrador->SetParametro(p.nome, p.valor);
    return FIntegrador->Enviar(true);
}

std::string TQvxSATMFe_integrador_XML::AssociarAssinatura(const std::string& CNPJvalue,
                                                          const std::string& assinaturaCNPJs)
{
    return Comando("AssociarAssinatura", {{"codigoDeAtivacao", GetcodigoDeAtivacao()},
                                          {"cnpjValue", CNPJvalue},
                                          {"assinaturaCNPJs", assinaturaCNPJs}});
}

std::string TQvxSATMFe_integrador_XML::AtivarSAT(int subComando, const std::string& CNPJ, int cUF)
{
    // The method is named "AtivarMFe" here; several other commands likewise use an MFe name that
    // differs from the SAT one. Numbers are sent as decimal text.
    return Comando("AtivarMFe", {{"subComando", std::to_string(subComando)},
                                 {"codigoDeAtivacao", GetcodigoDeAtivacao()},
                                 {"CNPJ", CNPJ},
                                 {"cUF", std::to_string(cUF)}});
}

std::string TQvxSATMFe_integrador_XML::AtualizarSoftwareSAT()
{
    return Comando("AtualizarSoftwareMFe", {{"codigoDeAtivacao", GetcodigoDeAtivacao()}});
}

std::string TQvxSATMFe_integrador_XML::BloquearSAT()
{
    return Comando("BloquearMFe", {{"codigoDeAtivacao", GetcodigoDeAtivacao()}});
}

std::string TQvxSATMFe_integrador_XML::CancelarUltimaVenda(const std::string& chave,
                                                           const std::string& dadosCancelamento)
{
    // Only the digits of the key are sent, so "CFe3524" goes as "3524".
    return Comando("CancelarUltimaVenda", {{"codigoDeAtivacao", GetcodigoDeAtivacao()},
                                           {"chave", OnlyNumber(chave)},
                                           {"dadosCancelamento", EnvolverXMLIntegrador(dadosCancelamento)}});
}

std::string TQvxSATMFe_integrador_XML::ComunicarCertificadoICPBRASIL(const std::string& certificado)
{
    return Comando("ComunicarCertificadoICPBRASIL",
                   {{"codigoDeAtivacao", GetcodigoDeAtivacao()}, {"certificado", certificado}});
}

std::string TQvxSATMFe_integrador_XML::ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao)
{
    // The configuration closes with "|||]]>", so three bars follow the document inside the CDATA
    // section, unlike the sale and cancellation documents.
    return Comando("ConfigurarInterfaceDeRedeMFE",
                   {{"codigoDeAtivacao", GetcodigoDeAtivacao()},
                    {"dadosConfiguracao", EnvolverXMLIntegrador(dadosConfiguracao, "|||]]>")}});
}

std::string TQvxSATMFe_integrador_XML::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    return Comando("ConsultarNumeroSessao", {{"codigoDeAtivacao", GetcodigoDeAtivacao()},
                                             {"cNumeroDeSessao", std::to_string(cNumeroDeSessao)}});
}

std::string TQvxSATMFe_integrador_XML::ConsultarSAT() { return Comando("ConsultarMFe", {}); }

std::string TQvxSATMFe_integrador_XML::ConsultarStatusOperacional()
{
    return Comando("ConsultarStatusOperacional", {{"codigoDeAtivacao", GetcodigoDeAtivacao()}});
}

std::string TQvxSATMFe_integrador_XML::DesbloquearSAT()
{
    return Comando("DesbloquearMFe", {{"codigoDeAtivacao", GetcodigoDeAtivacao()}});
}

std::string TQvxSATMFe_integrador_XML::EnviarDadosVenda(const std::string& dadosVenda)
{
    // The session number is sent as the document number too.
    return Comando("EnviarDadosVenda", {{"codigoDeAtivacao", GetcodigoDeAtivacao()},
                                        {"dadosVenda", EnvolverXMLIntegrador(dadosVenda)},
                                        {"nrDocumento", std::to_string(GetnumeroSessao())}});
}

std::string TQvxSATMFe_integrador_XML::ExtrairLogs()
{
    return Comando("ExtrairLogs", {{"codigoDeAtivacao", GetcodigoDeAtivacao()}});
}

std::string TQvxSATMFe_integrador_XML::TesteFimAFim(const std::string& dadosVenda)
{
    return Comando("TesteFimAFim",
                   {{"codigoDeAtivacao", GetcodigoDeAtivacao()}, {"dadosVenda", EnvolverXMLIntegrador(dadosVenda)}});
}

std::string TQvxSATMFe_integrador_XML::TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia,
                                                              int opcao, const std::string& novoCodigo)
{
    // As in the library driver, an empty code stands for the component's current one, and the new
    // code is repeated as its confirmation.
    const std::string codigo =
        codigoDeAtivacaoOuEmergencia.empty() ? GetcodigoDeAtivacao() : codigoDeAtivacaoOuEmergencia;
    return Comando("TrocarCodigoDeAtivacao", {{"codigoDeAtivacao", codigo},
                                              {"opcao", std::to_string(opcao)},
                                              {"novoCodigo", novoCodigo},
                                              {"confNovoCodigo", novoCodigo}});
}

// The exchange inside a SAT command: the busy flag and the session apply, and the command
// ends with the reply's XML (empty when the exchange failed, whose error goes on).
template <class Resposta, class Troca>
std::unique_ptr<Resposta> TQvxSATMFe_integrador_XML::ComandoValidador(const char* nome, Troca&& troca)
{
    // Tested before IniciaComando, so this error leaves no command started.
    if (!FIntegrador)
        throw EQvxSATErro("Componente QvxIntegrador não atribuido a QvxSAT");
    TQvxSAT& sat = SAT();
    sat.DoLog(nome);
    sat.IniciaComando({});
    std::unique_ptr<Resposta> resposta;
    try {
        resposta = troca(*FIntegrador);
    } catch (...) {
        // Ends the command on failure as well, since otherwise the component would stay busy; the
        // original exception then goes on to the caller.
        sat.FinalizaComando({});
        throw;
    }
    // Stands outside the try block, so an exception from this call does not end the command a
    // second time.
    sat.FinalizaComando(resposta->XML());
    return resposta;
}

std::unique_ptr<vfpe::TRespostaPagamento> TQvxSATMFe_integrador_XML::EnviarPagamento(
    vfpe::TEnviarPagamento& Pagamento)
{
    // The lambda holds the request by reference, which is sound because ComandoValidador runs it
    // before returning. The three methods below follow the same pattern.
    return ComandoValidador<vfpe::TRespostaPagamento>(
        "EnviarPagamento", [&](TQvxIntegrador& integrador) { return integrador.EnviarPagamento(Pagamento); });
}

std::unique_ptr<vfpe::TRespostaStatusPagamento> TQvxSATMFe_integrador_XML::EnviarStatusPagamento(
    vfpe::TStatusPagamento& StatusPagamento)
{
    return ComandoValidador<vfpe::TRespostaStatusPagamento>("EnviarStatusPagamento", [&](TQvxIntegrador& integrador) {
        return integrador.EnviarStatusPagamento(StatusPagamento);
    });
}

std::unique_ptr<vfpe::TRespostaVerificarStatusValidador> TQvxSATMFe_integrador_XML::VerificarStatusValidador(
    vfpe::TVerificarStatusValidador& AVerificarStatusValidador)
{
    return ComandoValidador<vfpe::TRespostaVerificarStatusValidador>(
        "VerificarStatusValidador",
        [&](TQvxIntegrador& integrador) { return integrador.VerificarStatusValidador(AVerificarStatusValidador); });
}

std::unique_ptr<vfpe::TRetornoRespostaFiscal> TQvxSATMFe_integrador_XML::RespostaFiscal(
    vfpe::TRespostaFiscal& ARespostaFiscal)
{
    return ComandoValidador<vfpe::TRetornoRespostaFiscal>(
        "RespostaFiscal", [&](TQvxIntegrador& integrador) { return integrador.RespostaFiscal(ARespostaFiscal); });
}

}  // namespace qvx
