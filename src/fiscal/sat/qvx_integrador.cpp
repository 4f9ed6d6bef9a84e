/*
 * Sends requests to the Integrador program through the worker FComando and returns its replies.
 * Enviar draws a session number, wraps NomeComponente, NomeMetodo and Parametros in an envelope,
 * hands it to the worker and splits the answer into Respostas. The payment-validator calls take
 * the shorter way through TrocarComValidador, where the request object supplies its own XML. Name,
 * component and parameters stay set after a call, so Clear belongs before preparing an unrelated
 * request.
 */
#include "fiscal/sat/qvx_integrador.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/sat/integrador_envelope.h"
#include "fiscal/sat/linha_log.h"

namespace qvx {
namespace {

// Empty fields are kept so that positions stay fixed: "a||b" gives three fields, "a|" two, and an
// empty text one empty field.
std::vector<std::string> Separar(const std::string& texto)
{
    std::vector<std::string> campos;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find('|', inicio)) != std::string::npos; inicio = fim + 1)
        campos.push_back(texto.substr(inicio, fim - inicio));
    campos.push_back(texto.substr(inicio));
    return campos;
}

}  // namespace

// The worker logs through this object's DoLog, and DoLog asks the worker for the time, so the two
// depend on each other and the callback must not run before FComando is set.
TQvxIntegrador::TQvxIntegrador(TQvxComponent* AOwner, TRelogioIntegrador ARelogio, TPausaIntegrador APausa)
    : TQvxIntegradorBase(AOwner),
      FComando(std::make_unique<TComandoIntegrador>([this](const std::string& texto) { DoLog(texto); },
                                                    std::move(ARelogio), std::move(APausa))),
      FSorteio(std::make_unique<TSorteioSessao>())
{
    FSorteio->Semear();
}

TQvxIntegrador::~TQvxIntegrador() = default;

// A handler that sets Tratado takes the line over and the file is not written. Failure to write
// the file raises an exception, so any logged step can throw.
void TQvxIntegrador::DoLog(const std::string& AString)
{
    bool Tratado = false;
    if (OnGravarLog)
        OnGravarLog(AString, Tratado);
    if (Tratado || ArqLOG.empty())
        return;
    if (!AnexarLinhaLog(ArqLOG, FComando->Agora(), AString))
        throw EIntegradorException("Não foi possível gravar o log do Integrador em \"" + ArqLOG + "\"");
}

void TQvxIntegrador::Erro(const std::string& mensagem)
{
    // Logged before throwing; if the log itself fails, that exception reaches the caller in place
    // of this one.
    DoLog("EIntegradorException: " + mensagem);
    throw EIntegradorException(mensagem);
}

void TQvxIntegrador::SetParametro(const std::string& Nome, const std::string& Valor)
{
    // The "=" is part of the prefix, so setting "numero" does not remove a line that starts with
    // "numeroSessao=".
    const std::string chave = Nome + "=";
    std::erase_if(Parametros, [&chave](const std::string& linha) { return linha.starts_with(chave); });
    if (!Valor.empty())
        Parametros.push_back(chave + Valor);
}

void TQvxIntegrador::Clear()
{
    NumeroSessao = 0;
    NomeMetodo.clear();
    NomeComponente.clear();
    Parametros.clear();
}

void TQvxIntegrador::SetNomeMetodo(const std::string& ANomeMetodo, bool Homologacao)
{
    NomeMetodo = Homologacao ? "H" + ANomeMetodo : ANomeMetodo;
}

void TQvxIntegrador::GerarNumeroSessao()
{
    const int sorteado = FSorteio->Sortear(kMaiorNumeroSessao);
    NumeroSessao = sorteado;
    if (OnGetNumeroSessao)
        OnGetNumeroSessao(NumeroSessao);
    // A handler that leaves zero or a negative number does not count; the drawn number is
    // restored.
    if (NumeroSessao <= 0)
        NumeroSessao = sorteado;
}

std::string TQvxIntegrador::GerarArquivo()
{
    PrepararGeradorIntegrador(FGerador);
    TMetodo metodo(FGerador);
    metodo.GerarMetodo(NumeroSessao, NomeComponente, NomeMetodo);
    FGerador.wGrupo("Parametros");
    TParametro parametro(FGerador);
    // The split is at the first "=", so a value may contain more of them: "a=b=c" is the parameter
    // "a" with the value "b=c".
    for (const std::string& linha : Parametros) {
        // A parameter without a value is no parameter of the request.
        const std::size_t igual = linha.find('=');
        if (igual != std::string::npos && igual + 1 < linha.size())
            parametro.GerarParametro(linha.substr(0, igual), linha.substr(igual + 1));
    }
    FGerador.wGrupo("/Parametros");
    metodo.FinalizarMetodo();
    return FGerador.ArquivoFormatoXML;
}

std::string TQvxIntegrador::Enviar(bool AdicionarNumeroSessao)
{
    Respostas.clear();
    FComando->Clear();
    GerarNumeroSessao();
    const std::string numero = std::to_string(NumeroSessao);
    // Placed at the front so that it becomes the first parameter of the envelope. The line remains
    // in Parametros after the call.
    if (AdicionarNumeroSessao)
        Parametros.insert(Parametros.begin(), "numeroSessao=" + numero);

    const std::string envelope = GerarArquivo();
    if (NomeMetodo.empty())
        Erro("NomeMetodo não definido");
    const std::string nome = NomeMetodo + "-" + FormatarDataHora(FComando->Agora(), "yyyymmddhhnnss");

    // The envelope can carry secrets, so the log gets the masked text while the worker gets the
    // full one.
    DoLog("Sessão: " + numero + ", Dados: " + MascararPedidoIntegrador(envelope));
    std::string payload = FComando->EnviaComando(NumeroSessao, nome, 0, envelope);
    DoLog("Sessão: " + numero + ", Resposta: " + payload);

    // The worker's own error text is preferred; the general message covers an empty answer without
    // one.
    if (payload.empty())
        Erro(FComando->Erro().empty() ? "Sem resposta do Integrador" : FComando->Erro());
    // Some answers begin with a backslash and a quote; these two characters would otherwise become
    // part of the first field.
    if (payload.starts_with("\\\""))
        payload.erase(0, 2);
    Respostas = Separar(payload);
    return payload;
}

std::string TQvxIntegrador::ConsultarNumeroSessaoIntegrador(int ANumeroSessao)
{
    const std::string numero = std::to_string(ANumeroSessao);
    DoLog("ConsultarNumeroSessaoIntegrador( " + numero + " )");
    Clear();
    NomeComponente = "ConsultaNumeroSessao";
    NomeMetodo = "numeroSessao";
    SetParametro("numeroSessao", numero);
    // False because the numeroSessao parameter already names the session being asked about; Enviar
    // still draws a fresh number for this exchange itself.
    return Enviar(false);
}

template <class Pedido>
std::string TQvxIntegrador::TrocarComValidador(const char* metodo, Pedido& pedido)
{
    GerarNumeroSessao();
    // The number must be in the request before AsXMLString runs, so that the XML and the worker
    // carry the same session.
    pedido.Identificador = NumeroSessao;
    const std::string xml = pedido.AsXMLString();
    DoLog(std::string(metodo) + "( " + xml + " )");
    FComando->EnviaComando(NumeroSessao, metodo, 0, xml);
    return FComando->Resposta();
}

std::unique_ptr<vfpe::TRespostaPagamento> TQvxIntegrador::EnviarPagamento(vfpe::TEnviarPagamento& Pagamento)
{
    auto resposta = std::make_unique<vfpe::TRespostaPagamento>();
    resposta->SetXML(TrocarComValidador("EnviarPagamento", Pagamento));
    return resposta;
}

std::unique_ptr<vfpe::TRespostaStatusPagamento> TQvxIntegrador::EnviarStatusPagamento(
    vfpe::TStatusPagamento& StatusPagamento)
{
    auto resposta = std::make_unique<vfpe::TRespostaStatusPagamento>();
    resposta->SetXML(TrocarComValidador("EnviarStatusPagamento", StatusPagamento));
    return resposta;
}

std::unique_ptr<vfpe::TRespostaVerificarStatusValidador> TQvxIntegrador::VerificarStatusValidador(
    vfpe::TVerificarStatusValidador& AVerificarStatusValidador)
{
    auto resposta = std::make_unique<vfpe::TRespostaVerificarStatusValidador>();
    resposta->SetXML(TrocarComValidador("VerificarStatusValidador", AVerificarStatusValidador));
    return resposta;
}

std::unique_ptr<vfpe::TRetornoRespostaFiscal> TQvxIntegrador::RespostaFiscal(vfpe::TRespostaFiscal& ARespostaFiscal)
{
    auto resposta = std::make_unique<vfpe::TRetornoRespostaFiscal>();
    resposta->SetXML(TrocarComValidador("RespostaFiscal", ARespostaFiscal));
    return resposta;
}

}  // namespace qvx
