/*
 * Exchanges one request and one reply with the Integrador through files. EnviaComando drives
 * everything: it resets the last result, drops the request, searches for the reply until a
 * deadline, withdraws whatever request is left, then parses the reply and extracts its payload.
 * The result fields it fills hold until the next call clears them. Failures to write, rename, back
 * up or get an answer end in Falhar, which logs and throws.
 */
#include "fiscal/sat/comando_integrador.h"

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/linha_log.h"
#include "fiscal/sat/rede.h"
#include "platform/text/win1252.h"

namespace qvx {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;

constexpr auto kIntervaloBusca = 100ms;
constexpr auto kPausaListagem = 50ms;
constexpr auto kIntervaloReescrita = 5s;
constexpr auto kIntervaloLeitura = 500ms;
// Four pauses separate five tries, so one unreadable file holds a search for about 2 s.
constexpr int kTentativasLeitura = 5;
constexpr std::string_view kParametrosSecretos[] = {"codigoDeAtivacao", "novoCodigo", "confNovoCodigo"};

TDateTime Mais(TDateTime dataHora, std::chrono::milliseconds intervalo)
{
    return TDateTime(dataHora.ponto() + intervalo);
}

// An empty folder passes through unchanged because BackupArquivo takes an empty FPastaBackup to
// mean no copies.
std::string ComDelimitador(const std::string& pasta) { return pasta.empty() ? pasta : PathWithDelim(pasta); }

// The request in the system's 8-bit code page; the contents of its CDATA sections (the
// sale, cancellation or network document) keep the bytes they were given.
std::string EmOitoBits(std::string_view texto)
{
    constexpr std::string_view abre = "<![CDATA[";
    constexpr std::string_view fecha = "]]>";
    std::string bytes;
    std::size_t inicio = 0;
    // Each turn converts the text before a section, then copies the section verbatim with its
    // markers. For one character, a section holding one byte and a last character, a is 1, f is
    // 11, 13 bytes are copied and inicio becomes 14.
    while (inicio < texto.size()) {
        const std::size_t a = texto.find(abre, inicio);
        if (a == std::string_view::npos)
            break;
        const std::size_t f = texto.find(fecha, a + abre.size());
        if (f == std::string_view::npos)
            break;
        bytes += win1252::fromUtf8(texto.substr(inicio, a - inicio));
        bytes += texto.substr(a, f + fecha.size() - a);
        inicio = f + fecha.size();
    }
    // The rest after the last complete section, or the whole text when there is none. A section
    // that is never closed falls here too and is converted like ordinary text.
    bytes += win1252::fromUtf8(texto.substr(inicio));
    return bytes;
}

// The ".xml" files of the folder by name; none when it cannot be listed.
std::vector<std::string> ArquivosXML(const std::string& pasta)
{
    std::vector<std::string> arquivos;
    std::error_code erro;
    for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        // A separate error code, so that a failed type query on one entry does not end the
        // listing.
        std::error_code e;
        if (it->is_directory(e))
            continue;
        if (LowerCaseAscii(it->path().extension().string()) == ".xml")
            arquivos.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes the search order repeatable.
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

// The text of an element anywhere in the reply (letter case ignored), and whether there is one.
bool TextoDoElemento(const std::string& xml, std::string_view tag, std::string& texto)
{
    TLeitor leitor;
    leitor.Grupo = xml;
    const std::string abre = "<" + LowerCaseAscii(tag);
    const std::string minusculo = LowerCaseAscii(xml);
    const std::size_t pos = minusculo.find(abre);
    // The character after the name must close the tag or be a blank, so a longer name such as
    // ErroX does not pass for Erro. On false, texto is left as it was, which Payload relies on.
    if (pos == std::string::npos || pos + abre.size() >= minusculo.size()
        || (minusculo[pos + abre.size()] != '>' && minusculo[pos + abre.size()] != ' '))
        return false;
    texto = leitor.rCampo(tcStr, tag).AsString();
    return true;
}

}  // namespace

std::string MascararPedidoIntegrador(std::string pedido)
{
    for (const auto nome : kParametrosSecretos) {
        // Matches only when the name and value elements are adjacent, with no blanks between them
        // and in this exact letter case.
        const std::string marca = "<Nome>" + std::string(nome) + "</Nome><Valor>";
        for (std::size_t pos = pedido.find(marca); pos != std::string::npos; pos = pedido.find(marca, pos)) {
            const std::size_t inicio = pos + marca.size();
            const std::size_t fim = pedido.find("</Valor>", inicio);
            if (fim == std::string::npos)
                break;
            pedido.replace(inicio, fim - inicio, kMascaraLog);
            // Resumes past the marker just handled, so the same one is not found again and later
            // repeats are still masked.
            pos = inicio;
        }
    }
    // The network document inside its CDATA carries the Wi-Fi and proxy passwords.
    return XMLParaLog(pedido);
}

TComandoIntegrador::TComandoIntegrador(TLogIntegrador ALog, TRelogioIntegrador ARelogio, TPausaIntegrador APausa)
    : FLog(std::move(ALog)), FRelogio(std::move(ARelogio)), FPausa(std::move(APausa))
{
    if (!FRelogio)
        FRelogio = [] { return RelogioDFe::agora(); };
    if (!FPausa)
        FPausa = [](std::chrono::milliseconds intervalo) { std::this_thread::sleep_for(intervalo); };
    // Set through the setters so that the defaults are delimited too. The backup folder stays
    // empty, so no copies are made until one is set.
    SetPastaInput(NaPastaDoPrograma("Integrador/Input/"));
    SetPastaOutput(NaPastaDoPrograma("Integrador/Output/"));
}

void TComandoIntegrador::SetPastaInput(const std::string& AValue) { FPastaInput = ComDelimitador(AValue); }

void TComandoIntegrador::SetPastaOutput(const std::string& AValue) { FPastaOutput = ComDelimitador(AValue); }

void TComandoIntegrador::SetPastaBackup(const std::string& AValue) { FPastaBackup = ComDelimitador(AValue); }

void TComandoIntegrador::Clear()
{
    FErro.clear();
    FResposta.clear();
    FIntegradorResposta.Clear();
    FErroTimeout = false;
}

void TComandoIntegrador::Falhar(const std::string& mensagem)
{
    // Logged before throwing, so the failure is on record even when the caller handles the
    // exception. FErro is not touched: it holds only what a reply's Erro element says.
    FLog("EComandoIntegradorException: " + mensagem);
    throw EComandoIntegradorException(mensagem);
}

std::string TComandoIntegrador::EnviaComando(int numeroSessao, const std::string& Nome, int TimeOutComando,
                                             const std::string& Comando)
{
    // Without this, a call that throws would leave the previous session's reply and error
    // readable.
    Clear();
    const std::string base = FPastaInput + LowerCaseAscii(Nome) + "-" + std::to_string(numeroSessao);
    std::string arquivo = CriarArquivo(base, Comando);

    TDateTime agora = FRelogio();
    TDateTime proximaReescrita = Mais(agora, kIntervaloReescrita);
    int limite = TimeOutComando > 0 ? TimeOutComando : Timeout;
    // Examples: 0 takes Timeout, normally 30; 10 is raised to 25; 40 stays 40.
    if (limite <= kEsperaMinima)
        limite = kEsperaMinima;
    const TDateTime prazo = Mais(agora, std::chrono::seconds(limite));

    std::string resposta = AguardaArqResposta(numeroSessao);
    // The deadline is tested only between searches, so one begun just before it runs to its end
    // and its reply still counts.
    while (resposta.empty() && FRelogio() < prazo) {
        FPausa(kIntervaloBusca);
        resposta = AguardaArqResposta(numeroSessao);
        agora = FRelogio();
        if (agora > proximaReescrita) {
            // Counted from now, whether or not the file is still there, so the check recurs about
            // every 5 s.
            proximaReescrita = Mais(agora, kIntervaloReescrita);
            std::error_code erro;
            if (fs::exists(arquivo, erro)) {
                // Not taken: maybe the Integrador missed it; a new name makes it look again.
                RemoverArquivo(arquivo, "Apagando arquivo não processado: ");
                // The suffix is added to the original base, so names do not grow: a rewrite at
                // 10:00:06 ends in -100006. The variable must follow the new name for the later
                // checks and the final removal.
                arquivo = CriarArquivo(base + "-" + FormatarDataHora(agora, "hhnnss"), Comando);
            }
        }
    }

    std::error_code erro;
    if (fs::exists(arquivo, erro))
        RemoverArquivo(arquivo, "Apagando arquivo: ");

    if (resposta.empty()) {
        // Must precede Falhar, which does not return.
        FErroTimeout = true;
        Falhar("Sem Resposta do Integrador");
    }

    BackupArquivo(Nome + "-resposta-" + std::to_string(numeroSessao) + ".xml", resposta);
    FLog("RespostaIntegrador: " + resposta);
    FResposta = resposta;
    // Must run before Payload, which decides by the parsed Codigo.
    FIntegradorResposta.LerResposta(resposta);
    return Payload(resposta);
}

std::string TComandoIntegrador::Payload(const std::string& resposta)
{
    if (FIntegradorResposta.Codigo == "EE")
        return resposta;
    std::string payload;
    if (!TextoDoElemento(resposta, "retorno", payload))
        TextoDoElemento(resposta, "Resposta", payload);
    // Read even when a payload was found. With an error and no payload the result is empty, so
    // callers need to look at Erro().
    TextoDoElemento(resposta, "Erro", FErro);
    if (payload.empty() && FErro.empty())
        payload = resposta;
    return payload;
}

void TComandoIntegrador::RemoverArquivo(const std::string& caminho, const char* texto)
{
    FLog(texto + caminho);
    std::error_code erro;
    fs::remove(caminho, erro);  // a file the Integrador holds open stays; nothing more to do
}

std::string TComandoIntegrador::CriarArquivo(const std::string& base, const std::string& Comando)
{
    const std::string tmp = base + ".tmp";
    const std::string xml = base + ".xml";
    FLog("Criando arquivo: " + tmp);
    try {
        GravarArquivo(tmp, EmOitoBits(Comando));
    } catch (const EQvxDFeException&) {
        // Reported below by the file's absence.
    }
    std::error_code erro;
    if (!fs::exists(tmp, erro))
        Falhar("Erro ao criar o arquivo: " + tmp);
    // Copied before the rename, so a failing backup throws while the request still bears the .tmp
    // name.
    BackupArquivo(base, MascararPedidoIntegrador(Comando));

    FLog("Renomeando arquivo: " + tmp + " para: " + xml);
    fs::rename(tmp, xml, erro);
    if (erro) {
        // Reuses erro, whose rename result has already been tested.
        fs::remove(tmp, erro);
        Falhar("Erro ao renomear o arquivo: " + tmp + " para: " + xml);
    }
    return xml;
}

std::string TComandoIntegrador::AguardaArqResposta(int numeroSessao)
{
    FLog(FormatarDataHora(FRelogio(), "dd/mm/yyyy hh:nn:ss") + " - AguardaArqResposta, sessao: " +
         std::to_string(numeroSessao));
    const std::vector<std::string> arquivos = ArquivosXML(FPastaOutput);
    // Gives files listed while being written a moment to be completed; LerArquivo's retries cover
    // slower ones.
    FPausa(kPausaListagem);
    for (const std::string& caminho : arquivos) {
        const std::string texto = LerArquivo(caminho);
        TLeitor leitor;
        leitor.Arquivo = texto;
        if (leitor.rExtrai(1, "Identificador").empty())
            continue;
        const std::string valor = Trim(leitor.rCampo(tcEsp, "Valor").AsString());
        // Compared as numbers, so leading zeros do not matter; text that is not a number becomes
        // -1.
        if (valor.empty() || StrToInt64Def(valor, -1) != numeroSessao)
            continue;
        std::error_code erro;
        // Taken out so that a later search does not find it again; from here the returned text is
        // what remains of the reply.
        fs::remove(caminho, erro);
        return Trim(texto);
    }
    return {};
}

std::string TComandoIntegrador::LerArquivo(const std::string& caminho)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            TLeitor leitor;
            leitor.CarregarArquivo(caminho);
            return leitor.Arquivo;
        } catch (const EQvxDFeException&) {
            // Maybe still being written or held by the Integrador.
        }
        if (tentativa == kTentativasLeitura)
            return {};
        FPausa(kIntervaloLeitura);
    }
}

void TComandoIntegrador::BackupArquivo(const std::string& nome, const std::string& texto)
{
    if (FPastaBackup.empty())
        return;
    // The day is read at each copy, so a wait that crosses midnight puts request and reply in
    // different folders.
    const std::string pasta = FPastaBackup + FormatarDataHora(FRelogio(), "yyyymmdd") + "/";
    try {
        CriarPastas(pasta);
        // Requests arrive as a full path without extension, replies as a bare name; both are
        // reduced to a file name ending in .xml.
        GravarArquivo(pasta + fs::path(nome).replace_extension(".xml").filename().string(), EmOitoBits(texto));
    } catch (const EQvxDFeException& e) {
        // Turns the file error into the exception type that the other failures here raise.
        Falhar(e.what());
    }
}

}  // namespace qvx
