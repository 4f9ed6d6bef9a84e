/*
 * Drives a SAT or MF-e fiscal device through a replaceable driver and keeps the documents, status
 * and network settings that its replies carry. A command runs inside Executar: IniciaComando
 * checks the state and draws a session number, an event handler or the driver answers, and
 * FinalizaComando converts, logs and parses the answer into FResposta. The decoders then work from
 * FResposta, which the next command overwrites. A reply with a foreign session number can start a
 * nested ConsultarNumeroSessao before the first command returns. SetModelo comes before
 * Inicializar, and Inicializar before the commands.
 */
#include "fiscal/sat/qvx_sat.h"

#include <charconv>
#include <cstdio>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/sat/documento_xml.h"
#include "fiscal/sat/linha_log.h"
#include "fiscal/sat/qvx_sat_dinamico.h"
#include "fiscal/sat/qvx_sat_erro.h"
#include "fiscal/sat/qvx_sat_mfe_integrador.h"
#include "platform/text/utf8.h"
#include "platform/text/win1252.h"

namespace qvx {
namespace {

// Return codes this component acts on. With other codes the decoders leave the loaded documents
// and the status as they were.
constexpr int kRetornoVenda = 6000;
constexpr int kRetornoCancelamento = 7000;
constexpr int kRetornoTesteFimAFim = 9000;
constexpr int kRetornoStatus = 10000;
constexpr int kRetornoLogs = 15000;
constexpr int kSessaoNaoRespondida = 11003;

// The reply as the device's code page gives it: its bytes in the system's code page
// (Windows-1252), read as UTF-8 when the page is 65001 and brought back to the characters of
// the system's code page. Windows-1252 is the only single-byte table the system carries.
std::string NaPaginaDeCodigo(const std::string& retorno, std::uint16_t pagina)
{
    if (pagina != 65001)
        return win1252::reduce(retorno);
    // A device library hands UTF-8 bytes over as code-page characters; the MF-e's reply file
    // was already read in the encoding it declares, and its bytes in the code page are then
    // no UTF-8 at all: decoding them again would turn every accent into "?".
    const std::string bytes = win1252::fromUtf8(retorno);
    // Valid UTF-8 comes back byte for byte from decoding and encoding; a lone 0xE9, an accented
    // letter in Windows-1252, does not, which tells the two cases apart.
    if (utf8::encode(utf8::decode(bytes)) != bytes)
        return win1252::reduce(retorno);
    return win1252::reduce(bytes);
}

// The sale or cancellation data as the device takes them: UTF-8 declared in front.
std::string ComDeclaracaoUTF8(const std::string& xml)
{
    if (DeclaraUTF8(xml))
        return xml;
    // A declaration of another kind is removed first, so the result has just one.
    return std::string(kDeclaracaoXmlUTF8) + SemDeclaracaoXML(xml);
}

bool TemDeclaracaoXML(const std::string& xml) { return Trim(xml).starts_with("<?xml"); }

// "yyyymmddhhnnss"; the origin when the text is no date-time.
TDateTime DataHoraDoSAT(const std::string& texto)
{
    const std::string t = Trim(texto);
    if (t.size() != 14 || !StrIsNumber(t))
        return DataHoraOrigem;
    // Cuts by position: "20240131235959" gives 2024, 01, 31, 23, 59 and 59.
    const auto parte = [&t](std::size_t inicio, std::size_t tamanho) {
        return static_cast<int>(StrToInt64Def(t.substr(inicio, tamanho), 0));
    };
    // Fourteen digits can still be no date, as with month 13, and then EncodeDateTime throws.
    try {
        return EncodeDateTime(parte(0, 4), parte(4, 2), parte(6, 2), parte(8, 2), parte(10, 2), parte(12, 2));
    } catch (const std::invalid_argument&) {
        return DataHoraOrigem;
    }
}

// The number of a version text ("0.08"), -1 when it is none.
double VersaoDoTexto(const std::string& texto)
{
    const std::string t = Trim(texto);
    double valor = 0;
    // from_chars reads the point as decimal separator whatever the locale. The whole text must be
    // consumed, so "0.08a" gives -1 and not 0.08.
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    return erro == std::errc() && fim == t.data() + t.size() && !t.empty() ? valor : -1;
}

std::vector<std::string> LinhasDoLog(const std::string& bytes)
{
    std::vector<std::string> linhas;
    std::istringstream entrada(win1252::toUtf8(bytes));
    for (std::string linha; std::getline(entrada, linha);) {
        // getline cuts at the line feed, which leaves the carriage return of a CRLF line end
        // behind. Empty lines are kept.
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        linhas.push_back(linha);
    }
    return linhas;
}

}  // namespace

TQvxSAT::TQvxSAT(TQvxComponent* AOwner)
    : TQvxComponent(AOwner),
      FSSL(std::make_unique<TDFeSSL>()),
      FSorteio(std::make_unique<TSorteioSessao>())
{
    FConfig = std::make_unique<TQvxSATConfig>(this);
    FConfigArquivos = std::make_unique<TQvxSATConfigArquivos>(this);
    // The base driver fills the place until SetModelo picks another, so FDriver can be called from
    // the start.
    FDriver = std::make_unique<TQvxSATClass>(this);
}

TQvxSAT::~TQvxSAT() = default;

// ---- links

template <class T>
static void TrocarLink(TQvxComponent& dono, T*& link, T* AValue)
{
    // Assigning the same component again must not register for its removal notice a second time.
    if (AValue == link)
        return;
    if (link)
        link->RemoveFreeNotification(&dono);
    link = AValue;
    if (link)
        link->FreeNotification(&dono);
}

void TQvxSAT::SetMAIL(TQvxMail* AValue) { TrocarLink(*this, FMAIL, AValue); }

void TQvxSAT::SetIntegrador(TQvxIntegradorBase* AValue) { TrocarLink(*this, FIntegrador, AValue); }

void TQvxSAT::SetExtrato(TQvxSATExtrato* AValue)
{
    if (AValue == FExtrato)
        return;
    TQvxSATExtrato* anterior = FExtrato;
    // The two components point at each other. Clearing the link before SetSAT means that a call
    // back into SetExtrato finds the link already changed and returns at the test above; the same
    // holds for setting FExtrato before its SetSAT below.
    FExtrato = nullptr;
    if (anterior) {
        anterior->RemoveFreeNotification(this);
        // The old report may have been given to another SAT component meanwhile; that link is not
        // ours to cut.
        if (anterior->SAT() == this)
            anterior->SetSAT(nullptr);
    }
    FExtrato = AValue;
    if (FExtrato) {
        FExtrato->FreeNotification(this);
        FExtrato->SetSAT(this);
    }
}

void TQvxSAT::Notification(TQvxComponent* AComponent, TOperation Operation)
{
    TQvxComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Addresses only: the other side is already past its own destructor.
    const void* indo = AComponent;
    // The linked components are not owned, so a removed one must be forgotten here or the pointer
    // would dangle.
    if (indo == static_cast<const void*>(FMAIL))
        FMAIL = nullptr;
    if (indo == static_cast<const void*>(FIntegrador))
        FIntegrador = nullptr;
    if (indo == static_cast<const void*>(FExtrato))
        FExtrato = nullptr;
}

// ---- settings

void TQvxSAT::SetModelo(TQvxSATModelo AValue)
{
    if (AValue == FModelo)
        return;
    // Changing the model destroys the current driver, which must not happen while it is
    // initialised.
    if (FInicializado)
        Erro("Não é possível mudar o Modelo com o SAT Inicializado");
    // Checked before the old driver is released, so a refused change leaves the component working
    // as it was.
    if (AValue == mfe_Integrador_XML && !FIntegrador)
        Erro("Componente QvxIntegrador não atribuido a QvxSAT");

    FDriver.reset();
    switch (AValue) {
    case satDinamico_cdecl:
    case satDinamico_stdcall:
        FDriver = std::make_unique<TQvxSATDinamico>(this, AValue);
        break;
    case mfe_Integrador_XML:
        FDriver = std::make_unique<TQvxSATMFe_integrador_XML>(this);
        break;
    default:
        FDriver = std::make_unique<TQvxSATClass>(this);
        break;
    }
    FModelo = AValue;
}

void TQvxSAT::SetNomeDLL(const std::string& AValue)
{
    std::string nome = Trim(AValue);
    // A folder gets the default library name: "/opt/sat/" becomes "/opt/sat/libsat.so", and an
    // empty text becomes "libsat.so".
    if (nome.empty() || nome.back() == '/')
        nome += "libsat.so";
    FNomeDLL = nome;
}

std::string TQvxSAT::codigoDeAtivacao() const
{
    // The code is asked from the handler on each call and not stored in this component; without a
    // handler it is empty.
    std::string chave;
    if (OnGetcodigoDeAtivacao)
        OnGetcodigoDeAtivacao(chave);
    return chave;
}

std::string TQvxSAT::signAC() const
{
    std::string chave;
    if (OnGetsignAC)
        OnGetsignAC(chave);
    return chave;
}

// ---- life cycle

void TQvxSAT::SetInicializado(bool AValue)
{
    if (AValue)
        Inicializar();
    else
        DesInicializar();
}

void TQvxSAT::Inicializar()
{
    if (FInicializado)
        return;
    if (FModelo == satNenhum)
        Erro("Modelo de SAT não definido");

    // The driver goes first: if it throws, FInicializado is still false and the caller can try
    // again.
    FDriver->Inicializar();
    FSorteio->Semear();
    DoLog("QvxSAT.Inicializado");
    FInicializado = true;
    FAguardandoResposta = false;
    PrefixoCFe = "CFe";
    // Must stay last, since the version check is itself a device command and IniciaComando demands
    // an initialised, idle component. The negated comparison also treats NaN as unset. An error
    // here leaves the component initialised.
    if (!(FConfig->infCFe_versaoDadosEnt > 0))
        FConfig->infCFe_versaoDadosEnt = VerificarVersaoSAT(0);
}

void TQvxSAT::DesInicializar()
{
    if (!FInicializado)
        return;
    // The driver is shut down before the flag changes, so an error from it leaves the component
    // marked as initialised. The loaded sale and cancellation are kept; only status, reply and
    // network data are cleared.
    FDriver->DesInicializar();
    DoLog("QvxSAT.DesInicializado");
    FInicializado = false;
    FStatus.Clear();
    FResposta.Clear();
    FRede.Clear();
}

// ---- log and errors

void TQvxSAT::DoLog(const std::string& AString)
{
    bool Tratado = false;
    if (OnGravarLog)
        OnGravarLog(AString, Tratado);
    if (Tratado || ArqLOG.empty())
        return;
    // Thrown directly and not through Erro, because Erro logs first and would come back here
    // without end.
    if (!AnexarLinhaLog(ArqLOG, RelogioDFe::agora(), AString))
        throw EQvxSATErro("Não foi possível gravar o log do SAT em \"" + ArqLOG + "\"");
}

void TQvxSAT::Erro(const std::string& mensagem)
{
    DoLog(mensagem);
    throw EQvxSATErro(mensagem);
}

void TQvxSAT::ExigirParametro(const std::string& valor, const char* nome)
{
    if (valor.empty())
        Erro(std::string("Parâmetro: \"") + nome + "\" não informado");
}

// ---- the command cycle

void TQvxSAT::GerarnumeroSessao()
{
    FnumeroSessao = FSorteio->Sortear(kMaiorNumeroSessao);
    // A handler may replace the drawn number, and its value is taken as it is, with no range
    // check.
    if (OnGetNumeroSessao)
        OnGetNumeroSessao(FnumeroSessao);
}

void TQvxSAT::SetAguardandoResposta(bool AValue)
{
    // The event reports changes, so setting the same state again does not fire it.
    if (AValue == FAguardandoResposta)
        return;
    FAguardandoResposta = AValue;
    if (OnAguardandoRespostaChange)
        OnAguardandoRespostaChange(*this);
}

void TQvxSAT::IniciaComando(const std::string& textoLog)
{
    if (!FInicializado)
        Erro("QvxSAT não foi inicializado corretamente");
    // This also refuses a command started from an event handler while another one is running.
    if (FAguardandoResposta)
        Erro("SAT ocupado!\r\nAguardando resposta da sessão " + std::to_string(FnumeroSessao));

    FComando = textoLog;
    // Reset for each command; ConsultarNumeroSessao sets it again from inside its call. A leftover
    // value would make VerificarSessao accept the number of an old session.
    FSessaoAVerificar = 0;
    GerarnumeroSessao();
    FRespostaComando.clear();

    std::string linha = "NumeroSessao: " + std::to_string(FnumeroSessao);
    if (!FComando.empty())
        linha += " - Comando: " + FComando;
    DoLog(linha);
    // Set after the log line, so a log failure does not leave the component waiting for a reply
    // that nobody asked for.
    SetAguardandoResposta(true);
}

std::string TQvxSAT::FinalizaComando(const std::string& retorno)
{
    const std::string resposta = NaPaginaDeCodigo(retorno, FConfig->PaginaDeCodigo);
    FRespostaComando = resposta;
    // Has to happen before the session check below, which may start another command; IniciaComando
    // would refuse that one as busy.
    SetAguardandoResposta(false);
    FComando.clear();

    std::string linha = "NumeroSessao: " + std::to_string(FnumeroSessao);
    if (!resposta.empty())
        linha += " - Resposta:" + resposta;
    DoLog(linha);

    FResposta.SetRetornoStr(resposta);
    // False means that a nested query has already replaced FResposta with its own reply and raised
    // its own events. The text returned here is still the first reply, while the decoders called
    // after Executar see the one in FResposta.
    if (VerificarSessao()) {
        FErrosSessaoCount = 0;
        if (OnMensagemSEFAZ && (FResposta.codigoSEFAZ > 0 || !FResposta.mensagemSEFAZ.empty()))
            OnMensagemSEFAZ(FResposta.codigoSEFAZ, FResposta.mensagemSEFAZ);
    }
    return resposta;
}

// Example: session 111 is sent and 222 comes back. ConsultarNumeroSessao(111) then goes out under
// a new number, say 333, and a reply numbered 333 or 111 ends the search. If 444 comes back
// instead, the next attempt asks for 111 again, because verificando keeps the original target.
bool TQvxSAT::VerificarSessao()
{
    const int enviada = FnumeroSessao;
    const int retornada = FResposta.numeroSessao;
    const int verificando = FSessaoAVerificar;

    if (retornada == enviada) {
        // The error count separates the automatic recovery from a query the caller made: with a
        // count of zero this code is returned as an ordinary reply.
        if (FResposta.codigoDeRetorno == kSessaoNaoRespondida && verificando > 0 && FErrosSessaoCount > 0)
            Erro("ERRO: SAT nao respondeu a sessao [" + std::to_string(verificando) + "]");
        return true;
    }
    // Outside a session query verificando is 0, so a reply numbered 0 is accepted here without a
    // recovery message.
    if (retornada == verificando) {
        if (verificando > 0)
            DoLog("   Sessao [" + std::to_string(verificando) + "] recuperada com sucesso");
        return true;
    }

    const std::string texto = "ERRO: Sessao retornada pelo SAT [" + std::to_string(retornada) +
                              "], diferente da enviada [" + std::to_string(enviada) + "].";
    DoLog("   " + texto);
    // With validation off a foreign number is only logged, and the reply is processed like a
    // matching one.
    if (!ValidarNumeroSessaoResposta)
        return true;

    ++FErrosSessaoCount;
    // With a limit of 3 there are three queries, and the fourth mismatch throws. The text was
    // logged above, so Erro would only log it twice.
    if (FErrosSessaoCount > NumeroTentativasValidarSessao)
        throw EQvxSATErro(texto);
    const int alvo = verificando != 0 ? verificando : enviada;
    DoLog("   Consultando Sessao [" + std::to_string(alvo) + "], tentativa: " + std::to_string(FErrosSessaoCount));
    ConsultarNumeroSessao(alvo);
    return false;
}

// The cycle around one call: FinalizaComando runs whatever happens; after an error it parses
// an empty reply and the error goes on to the caller.
template <class Chamada>
std::string TQvxSAT::Executar(const std::string& textoLog, Chamada&& chamada)
{
    // Kept before the try: a command that was refused has not started and must not be finished,
    // which would clear the waiting state of the one still running.
    IniciaComando(textoLog);
    std::string retorno;
    try {
        retorno = chamada();
    } catch (...) {
        FinalizaComando({});
        throw;
    }
    // Outside the try, so an error raised while finishing does not cause a second FinalizaComando.
    return FinalizaComando(retorno);
}

// The event's answer when it gave one, else the driver's.
template <class Evento, class Driver, class... Dados>
static std::string PeloEventoOuDriver(const Evento& evento, Driver&& driver, const Dados&... dados)
{
    std::string retorno;
    if (evento)
        evento(dados..., retorno);
    // An answer of blanks alone counts as no answer, and the driver is then called.
    if (Trim(retorno).empty())
        retorno = driver();
    return retorno;
}

// ---- commands

std::string TQvxSAT::AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs)
{
    // Punctuation is dropped, so the log and the driver get the same bare digits.
    const std::string cnpj = OnlyNumber(CNPJvalue);
    return Executar("AssociarAssinatura( " + cnpj + ", " + assinaturaCNPJs + " )",
                    [&] { return FDriver->AssociarAssinatura(cnpj, assinaturaCNPJs); });
}

std::string TQvxSAT::AtivarSAT(int subComando, const std::string& CNPJ, int cUF)
{
    const std::string cnpj = OnlyNumber(CNPJ);
    return Executar("AtivarSAT( " + std::to_string(subComando) + ", " + cnpj + ", " + std::to_string(cUF) + " )",
                    [&] { return FDriver->AtivarSAT(subComando, cnpj, cUF); });
}

std::string TQvxSAT::AtualizarSoftwareSAT()
{
    return Executar("AtualizarSoftwareSAT", [&] { return FDriver->AtualizarSoftwareSAT(); });
}

std::string TQvxSAT::BloquearSAT()
{
    return Executar("BloquearSAT", [&] { return FDriver->BloquearSAT(); });
}

std::string TQvxSAT::DesbloquearSAT()
{
    return Executar("DesbloquearSAT", [&] { return FDriver->DesbloquearSAT(); });
}

std::string TQvxSAT::ComunicarCertificadoICPBRASIL(const std::string& certificado)
{
    return Executar("ComunicarCertificadoICPBRASIL( " + certificado + " )",
                    [&] { return FDriver->ComunicarCertificadoICPBRASIL(certificado); });
}

std::string TQvxSAT::ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao)
{
    // FRede and the text sent are kept in step: an empty argument sends FRede as XML, any other
    // text is loaded into FRede. The loading happens before the command, so it remains even if the
    // command fails.
    std::string dados = dadosConfiguracao;
    if (dados.empty())
        dados = FRede.GetXMLString();
    else
        FRede.SetXMLString(dados);
    // The wireless key and the passwords stay out of the log.
    return Executar("ConfigurarInterfaceDeRede( " + XMLParaLog(dados) + " )",
                    [&] { return FDriver->ConfigurarInterfaceDeRede(dados); });
}

std::string TQvxSAT::ConsultarSAT()
{
    return Executar("ConsultarSAT", [&] { return PeloEventoOuDriver(OnConsultarSAT, [&] { return FDriver->ConsultarSAT(); }); });
}

std::string TQvxSAT::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    const std::string numero = std::to_string(cNumeroDeSessao);
    const std::string resposta = Executar("ConsultarNumeroSessao( " + numero + " )", [&] {
        // Set inside the call because IniciaComando has just reset it to 0.
        FSessaoAVerificar = cNumeroDeSessao;
        return PeloEventoOuDriver(OnConsultarNumeroSessao,
                                  [&] { return FDriver->ConsultarNumeroSessao(cNumeroDeSessao); }, numero);
    });
    // The recovered session may have been a sale or a cancellation. Both decoders test the return
    // code, so at most one of them acts.
    DecodificarVenda();
    DecodificarCancelamento();
    return resposta;
}

std::string TQvxSAT::ConsultarStatusOperacional()
{
    const std::string resposta = Executar("ConsultarStatusOperacional", [&] {
        return PeloEventoOuDriver(OnConsultaStatusOperacional, [&] { return FDriver->ConsultarStatusOperacional(); });
    });
    DecodificarStatus();
    return resposta;
}

std::string TQvxSAT::EnviarDadosVenda(const std::string& dadosVenda)
{
    // Trimmed before the check, so a text of blanks is refused as missing, before any session is
    // opened.
    std::string dados = Trim(dadosVenda);
    ExigirParametro(dados, "dadosVenda");
    dados = ComDeclaracaoUTF8(dados);

    const std::string resposta = Executar("EnviarDadosVenda( " + dados + " )", [&] {
        // Done inside the call because the file name contains the session number, known only after
        // IniciaComando: session 1234 ends the name in "-001234". A file that cannot be written
        // stops the sale before it reaches the device.
        if (FConfigArquivos->SalvarEnvio) {
            const std::string nome = FConfigArquivos->PrefixoArqCFe +
                                     FormatarDataHora(RelogioDFe::agora(), "yyyymmddhhnnss") + "-" +
                                     Poem_Zeros(FnumeroSessao, 6);
            GravarEnvio(CalcCFeNomeArq(FConfigArquivos->PastaEnvio(), nome, ".xml", "-env"), dados,
                        "  Gravando XML Venda enviado: ");
        }
        return PeloEventoOuDriver(OnEnviarDadosVenda, [&] { return FDriver->EnviarDadosVenda(dados); }, dados);
    });
    DecodificarVenda();
    return resposta;
}

std::string TQvxSAT::EnviarDadosVenda() { return EnviarDadosVenda(FCFe.GerarXML(true)); }

std::string TQvxSAT::CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento)
{
    const std::string chaveCanc = Trim(chave);
    ExigirParametro(chaveCanc, "chave");
    std::string dados = Trim(dadosCancelamento);
    ExigirParametro(dados, "dadosCancelamento");
    dados = ComDeclaracaoUTF8(dados);

    // The name comes from the cancellation's key and needs no session number, so saving precedes
    // the command; a failure here uses up no session.
    if (FConfigArquivos->SalvarEnvio)
        GravarEnvio(CalcCFeCancNomeArq(FConfigArquivos->PastaEnvio(), {}, ".xml", "-env"), dados,
                    "  Gravando XML Cancelamento enviado: ");

    const std::string resposta = Executar("CancelarUltimaVenda( " + chaveCanc + ", " + dados + " )", [&] {
        return PeloEventoOuDriver(OnCancelarUltimaVenda,
                                  [&] { return FDriver->CancelarUltimaVenda(chaveCanc, dados); }, dados);
    });
    DecodificarCancelamento();
    return resposta;
}

std::string TQvxSAT::CancelarUltimaVenda()
{
    // Rebuilds FCFeCanc from the sale in FCFe, discarding what it held, so the sale to cancel must
    // still be loaded.
    CFe2CFeCanc();
    const std::string dados = FCFeCanc.GerarXML(true);
    return CancelarUltimaVenda(FCFeCanc.infCFe.chCanc, dados);
}

std::string TQvxSAT::TesteFimAFim(const std::string& dadosVenda)
{
    const std::string resposta = Executar("TesteFimAFim(" + dadosVenda + " )", [&] {
        if (FConfigArquivos->SalvarEnvio) {
            const std::string nome = FConfigArquivos->PrefixoArqCFe +
                                     FormatarDataHora(RelogioDFe::agora(), "yyyymmddhhnnss") + "-" +
                                     Poem_Zeros(FnumeroSessao, 6);
            GravarEnvio(CalcCFeNomeArq(FConfigArquivos->PastaEnvio(), nome, ".xml", "-teste-env"), dadosVenda,
                        "  Gravando XML TesteFimAFim enviado: ");
        }
        return FDriver->TesteFimAFim(dadosVenda);
    });
    // The test reply has its XML in field 5, where a sale or cancellation has it in field 6.
    // Loading it replaces the document in FCFe.
    if (FResposta.codigoDeRetorno == kRetornoTesteFimAFim) {
        FCFe.SetXMLString(CampoBase64(5));
        if (FConfigArquivos->SalvarCFe) {
            const std::string caminho = CalcCFeNomeArq(FConfigArquivos->PastaCFeVenda(), {}, ".xml", "-teste");
            FCFe.SaveToFile(caminho);
            DoLog("  Gravando XML TesteFimAFim recebido: " + caminho);
        }
    }
    return resposta;
}

std::string TQvxSAT::TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                            const std::string& novoCodigo)
{
    // The current and the new code both appear masked in the log; the driver receives the real
    // ones.
    return Executar(std::string("TrocarCodigoDeAtivacao(") + kMascaraLog + ", " + std::to_string(opcao) + ", " +
                        kMascaraLog + " )",
                    [&] { return FDriver->TrocarCodigoDeAtivacao(codigoDeAtivacaoOuEmergencia, opcao, novoCodigo); });
}

bool TQvxSAT::ExtrairLogsBytes(std::string& bytes)
{
    Executar("ExtrairLogs", [&] { return PeloEventoOuDriver(OnExtrairLogs, [&] { return FDriver->ExtrairLogs(); }); });
    // Field 5 exists only with six or more fields. On false, bytes is left untouched.
    if (FResposta.RetornoLst.size() <= 5 || FResposta.codigoDeRetorno != kRetornoLogs)
        return false;
    bytes = CampoBase64(5);
    return true;
}

void TQvxSAT::ExtrairLogs(std::stringstream& AStream)
{
    std::string bytes;
    if (!ExtrairLogsBytes(bytes))
        return;
    // Drops the old content and the state flags; a stream read to its end earlier would otherwise
    // refuse the write. Without a log the caller's stream is not changed at all.
    AStream.str({});
    AStream.clear();
    AStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TQvxSAT::ExtrairLogs(std::vector<std::string>& ALista)
{
    std::string bytes;
    // The result can be ignored: with no log bytes stays empty and the list comes out empty,
    // replacing its former lines.
    ExtrairLogsBytes(bytes);
    ALista = LinhasDoLog(bytes);
}

void TQvxSAT::ExtrairLogs(const std::string& NomeArquivo)
{
    if (Trim(NomeArquivo).empty())
        Erro("Nome para Arquivo de Log não especificado");
    std::vector<std::string> linhas;
    ExtrairLogs(linhas);
    std::string texto;
    for (const auto& linha : linhas)
        texto += linha + "\n";
    try {
        GravarArquivo(NomeArquivo, texto);
    } catch (const EQvxDFeException& e) {
        // Turned into this component's own exception and logged on the way.
        Erro(e.what());
    }
}

// ---- decoding of the replies

std::string TQvxSAT::CampoBase64(std::size_t indice)
{
    const std::string prefixo = "Resposta " + std::to_string(FResposta.codigoDeRetorno) + " do SAT ";
    // An index needs one field more than its value: index 6 takes at least seven fields. A short
    // or undecodable reply raises an error and does not pass for an empty document.
    if (FResposta.RetornoLst.size() <= indice)
        Erro(prefixo + "sem o campo " + std::to_string(indice) + " (XML em Base64)");
    std::string bytes;
    if (!DecodeBase64(FResposta.RetornoLst[indice], bytes))
        Erro(prefixo + "com o campo " + std::to_string(indice) + " fora de Base64");
    return bytes;
}

void TQvxSAT::DecodificarVenda()
{
    if (FResposta.codigoDeRetorno != kRetornoVenda)
        return;
    std::string xml = CampoBase64(6);
    // A sale that arrives without a declaration is marked as UTF-8 before it is parsed.
    if (!TemDeclaracaoXML(xml))
        xml = std::string(kDeclaracaoXmlUTF8) + xml;
    FCFe.SetXMLString(xml);
    if (FConfigArquivos->SalvarCFe) {
        // The path is worked out after loading, since the folder and the name use the CNPJ, date
        // and ID of the document just read.
        const std::string caminho = CalcCFeNomeArq(FConfigArquivos->PastaCFeVenda());
        FCFe.SaveToFile(caminho);
        DoLog("  Gravando XML Venda recebido: " + caminho);
    }
}

void TQvxSAT::DecodificarCancelamento()
{
    if (FResposta.codigoDeRetorno != kRetornoCancelamento)
        return;
    FCFeCanc.SetXMLString(CampoBase64(6));
    if (FConfigArquivos->SalvarCFeCanc) {
        const std::string caminho = CalcCFeCancNomeArq(FConfigArquivos->PastaCFeCancelamento());
        FCFeCanc.SaveToFile(caminho);
        DoLog("  Gravando XML Cancelamento recebido: " + caminho);
    }
}

void TQvxSAT::DecodificarStatus()
{
    if (FResposta.codigoDeRetorno != kRetornoStatus)
        return;
    const auto& campos = FResposta.RetornoLst;
    // Checks the index on each access, so a short reply raises an error at the first missing
    // field; the fields before it have been stored by then.
    const auto campo = [&](std::size_t i) -> const std::string& {
        if (i >= campos.size())
            Erro("Resposta 10000 do SAT sem o campo " + std::to_string(i) + " (status operacional)");
        return campos[i];
    };

    // FStatus starts afresh, while in FRede just the LAN fields below are overwritten and its
    // other settings stay.
    FStatus.Clear();
    FStatus.NSERIE = campo(5);
    bool ok = false;
    FRede.tipoLan = StrToTipoLan(ok, campo(6));
    FRede.lanIP = campo(7);
    FStatus.LAN_MAC = campo(8);
    FRede.lanMask = campo(9);
    FRede.lanGW = campo(10);
    FRede.lanDNS1 = campo(11);
    FRede.lanDNS2 = campo(12);
    FStatus.STATUS_LAN = StrToStatusLan(campo(13));
    FStatus.NIVEL_BATERIA = StrToNivelBateria(campo(14));
    FStatus.MT_TOTAL = campo(15);
    FStatus.MT_USADA = campo(16);
    FStatus.DH_ATUAL = DataHoraDoSAT(campo(17));
    FStatus.VER_SB = campo(18);
    FStatus.VER_LAYOUT = campo(19);
    FStatus.ULTIMO_CFe = campo(20);
    FStatus.LISTA_INICIAL = campo(21);
    std::size_t p = 22;
    // The final list is present only in the longer reply, and p shifts what follows. With 28
    // fields it is field 22, the dates are 23 to 26 and the state is 27; with 27 fields the dates
    // are 22 to 25 and the state is 26.
    if (campos.size() >= 28)
        FStatus.LISTA_FINAL = campo(p++);
    FStatus.DH_CFe = DataHoraDoSAT(campo(p));
    FStatus.DH_ULTIMA = DataHoraDoSAT(campo(p + 1));
    FStatus.CERT_EMISSAO = DataHoraDoSAT(campo(p + 2));
    FStatus.CERT_VENCIMENTO = DataHoraDoSAT(campo(p + 3));

    const std::string estado = Trim(campo(p + 4));
    const long long ordinal = StrToInt64Def(estado, -1);
    // A number is the state's ordinal; one outside the list reads as the first state.
    if (StrIsNumber(estado))
        FStatus.ESTADO_OPERACAO =
            ordinal <= opBLOQUEIO_DESATIVACAO ? static_cast<TQvxSATEstadoOperacao>(ordinal) : opDESBLOQUEADO;
    else
        FStatus.ESTADO_OPERACAO = StrToEstadoOperacao(estado);
}

// ---- other operations

double TQvxSAT::VerificarVersaoSAT(double VersaoLayout)
{
    // Queries the device on each call, so FStatus and FRede are refreshed as a side effect.
    ConsultarStatusOperacional();
    if (FResposta.codigoDeRetorno != kRetornoStatus)
        Erro("VerificarVersaoSAT: Erro ao ConsultarStatusOperacional");
    const double versao = VersaoDoTexto(FStatus.VER_LAYOUT);
    // Catches both a zero and the -1 that VersaoDoTexto gives for a text that is no number.
    if (!(versao > 0))
        Erro("VerificarVersaoSAT: Falha ao ler versão do SAT");
    // A VersaoLayout of 0 asks for the version without a demand, as Inicializar does. With 0.08
    // wanted, a device at 0.07 is refused.
    if (VersaoLayout > 0 && versao < VersaoLayout) {
        char texto[32];
        std::snprintf(texto, sizeof texto, "%.2f", VersaoLayout);
        Erro(std::string("VerificarVersaoSAT: SAT não suporta a versão [") + texto + "]");
    }
    return versao;
}

bool TQvxSAT::ValidarDadosVenda(const std::string& dadosVenda, std::string& msgErro)
{
    if (FConfig->ArqSchema.empty())
        Erro("Config.ArqSchema não informado");
    // Checks against the schema file locally; the device is not involved and need not be
    // initialised.
    return FSSL->Validar(Trim(dadosVenda), FConfig->ArqSchema, msgErro);
}

void TQvxSAT::InicializaCFe(cfe::TCFe* ACFe)
{
    // A null pointer selects the component's own sale. The document is cleared first, so nothing
    // of a previous sale is carried into the new one.
    cfe::TCFe& documento = ACFe ? *ACFe : FCFe;
    documento.Clear();
    documento.ide.CNPJ = FConfig->ide_CNPJ;
    documento.ide.tpAmb = FConfig->ide_tpAmb;
    documento.ide.numeroCaixa = FConfig->ide_numeroCaixa;
    documento.ide.signAC = signAC();
    documento.ide.modelo = 59;
    documento.Emit.CNPJ = FConfig->emit_CNPJ;
    documento.Emit.IE = FConfig->emit_IE;
    documento.Emit.IM = FConfig->emit_IM;
    documento.Emit.cRegTrib = FConfig->emit_cRegTrib;
    documento.Emit.cRegTribISSQN = FConfig->emit_cRegTribISSQN;
    documento.Emit.indRatISSQN = FConfig->emit_indRatISSQN;
    // Inicializar fills this setting from the device when it is unset, so a document prepared
    // before that gets whatever the configuration holds.
    documento.infCFe.versaoDadosEnt = Amount::fromDouble(FConfig->infCFe_versaoDadosEnt);
}

void TQvxSAT::CFe2CFeCanc()
{
    FCFeCanc.Clear();
    FCFeCanc.infCFe.versao = FCFe.infCFe.versao.toDouble();
    // The tree keeps the key without its prefix, and the cancellation refers to the sale with it:
    // "3524..." becomes "CFe3524...".
    FCFeCanc.infCFe.chCanc = PrefixoCFe + FCFe.infCFe.ID;
    FCFeCanc.infCFe.SetdEmi(FCFe.ide.dEmi());
    FCFeCanc.infCFe.SethEmi(FCFe.ide.hEmi());
    FCFeCanc.ide.CNPJ = FCFe.ide.CNPJ;
    FCFeCanc.ide.signAC = FCFe.ide.signAC;
    FCFeCanc.ide.numeroCaixa = FCFe.ide.numeroCaixa;
    FCFeCanc.Dest.CNPJCPF = FCFe.Dest.CNPJCPF;
}

// ---- printing and mail

void TQvxSAT::ExigirExtrato()
{
    if (!FExtrato)
        Erro("Nenhum componente \"QvxSATExtrato\" associado");
}

void TQvxSAT::ImprimirExtrato()
{
    ExigirExtrato();
    // An empty ID is taken as no document loaded; a sale that was filled in but has no key yet is
    // refused too.
    if (FCFe.infCFe.ID.empty())
        Erro("Nenhum CFe carregado na memória");
    FExtrato->ImprimirExtrato();
}

void TQvxSAT::ImprimirExtratoResumido()
{
    ExigirExtrato();
    if (FCFe.infCFe.ID.empty())
        Erro("Nenhum CFe carregado na memória");
    FExtrato->ImprimirExtratoResumido();
}

void TQvxSAT::ImprimirExtratoCancelamento()
{
    ExigirExtrato();
    // Either document is enough here, so a cancellation can be printed without its sale and the
    // other way round.
    if (FCFeCanc.infCFe.ID.empty() && FCFe.infCFe.ID.empty())
        Erro("Nenhum CFeCanc ou CFe carregado na memória");
    FExtrato->ImprimirExtratoCancelamento();
}

void TQvxSAT::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                          const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                          const std::vector<std::string>& Anexos)
{
    if (!FMAIL)
        Erro("Componente QvxMail não associado");
    // The stream lives until this function returns, which is long enough because the other
    // overload sends the message before returning.
    std::istringstream xml(FCFe.GetAsXMLString());
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, &xml, "AD" + FCFe.infCFe.ID + ".xml");
}

void TQvxSAT::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                          const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                          const std::vector<std::string>& Anexos, std::istream* StreamCFe, const std::string& NomeArq)
{
    if (!FMAIL)
        Erro("Componente QvxMail não associado");
    TQvxMail& mail = *FMAIL;
    // The mail component is shared with the application, so recipients and attachments of an
    // earlier message are cleared first.
    mail.Clear();
    mail.AddAddress(sPara, "");
    mail.SetSubject(sAssunto);
    const std::string corpo = TextoDasLinhas(sMensagem);
    mail.SetBody(corpo);
    // The same text without HTML markup, for mail readers that show plain text.
    mail.SetAltBody(SemMarcacaoHtml(corpo));
    // A null stream sends the message without the document; the files in Anexos are attached
    // either way.
    if (StreamCFe)
        mail.AddAttachment(*StreamCFe, NomeArq);
    for (const auto& anexo : Anexos)
        mail.AddAttachment(anexo);
    for (const auto& copia : sCC)
        mail.AddCC(copia);
    mail.Send();
}

// ---- files

void TQvxSAT::GravarEnvio(const std::string& caminho, const std::string& xml, const char* descricao)
{
    try {
        GravarArquivoXML(caminho, xml);
    } catch (const EQvxDFeException& e) {
        Erro(e.what());
    }
    // Logged after the write, so the line stands for a file that was written.
    DoLog(descricao + caminho);
}

std::string TQvxSAT::CalcNomeArq(const std::string& Pasta, const std::string& NomeArquivo,
                                 const std::string& Extensao, const std::string& Sufixo, const std::string& CNPJ,
                                 TDateTime Data, const std::string& nomePadrao)
{
    const std::string pasta = FConfigArquivos->CalcPath(Pasta, CNPJ, Data);
    try {
        // Working out a name also creates its folder, so the caller can write to the path at once.
        CriarPastas(pasta);
    } catch (const EQvxDFeException& e) {
        Erro(e.what());
    }
    const std::string nome = Trim(NomeArquivo).empty() ? nomePadrao : NomeArquivo;
    // Joined without a separator, so the folder must already end in one. The name
    // "20240131-001234" with "-env" and ".xml" gives "20240131-001234-env.xml".
    return pasta + nome + Sufixo + Extensao;
}

std::string TQvxSAT::CalcCFeNomeArq(const std::string& Pasta, const std::string& NomeArquivo,
                                    const std::string& Extensao, const std::string& Sufixo)
{
    return CalcNomeArq(Pasta, NomeArquivo, Extensao, Sufixo, FCFe.Emit.CNPJ, FCFe.ide.dEmi(),
                       FConfigArquivos->PrefixoArqCFe + FCFe.infCFe.ID);
}

std::string TQvxSAT::CalcCFeCancNomeArq(const std::string& Pasta, const std::string& NomeArquivo,
                                        const std::string& Extensao, const std::string& Sufixo)
{
    // Until the cancellation has a key of its own, the digits of the cancelled sale's key name the
    // file.
    const std::string chave = FCFeCanc.infCFe.ID.empty() ? OnlyNumber(FCFeCanc.infCFe.chCanc) : FCFeCanc.infCFe.ID;
    return CalcNomeArq(Pasta, NomeArquivo, Extensao, Sufixo, FCFeCanc.Emit.CNPJ, FCFeCanc.ide.dEmi(),
                       FConfigArquivos->PrefixoArqCFeCanc + chave);
}

}  // namespace qvx
