/*
 * Answers request files from a background thread, so that the code under test can exchange files
 * with it as with a separate program. Vigiar lists the input folder about every millisecond and
 * hands each request to Atender, which removes the file, parses it, records it and, depending on
 * the mode, has GravarResposta write the reply. The test's thread scripts modes and replies and
 * reads the recorded requests through the public methods; mutex_ guards that shared state, while
 * two atomics signal "busy" and "stop". Replies are queued by method name and used up in order,
 * with a default once the queue is empty.
 */
#include "fake_integrador_de_pastas.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscal/core/xml/leitor.h"

namespace qvx::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not advance past its
// own insertions.
std::string Substituir(std::string texto, const std::string& de, const std::string& para)
{
    for (std::size_t pos = texto.find(de); pos != std::string::npos; pos = texto.find(de, pos + para.size()))
        texto.replace(pos, de.size(), para);
    return texto;
}

std::string LerBytes(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

void GravarBytes(const std::string& caminho, const std::string& texto)
{
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
}

// Only the last extension counts, so "a.xml.parcial" is not taken for a request.
bool ehXML(const fs::path& caminho) { return caminho.extension() == ".xml"; }

}  // namespace

// With repeated names the first one wins. An absent parameter and an empty one both give an empty
// text; TemParametro tells them apart.
std::string FakeIntegradorDePastas::Pedido::Parametro(const std::string& nome) const
{
    for (const auto& [n, v] : parametros)
        if (n == nome)
            return v;
    return {};
}

bool FakeIntegradorDePastas::Pedido::TemParametro(const std::string& nome) const
{
    for (const auto& p : parametros)
        if (p.first == nome)
            return true;
    return false;
}

FakeIntegradorDePastas::FakeIntegradorDePastas(std::string entrada, std::string saida)
    : entrada_(std::move(entrada)), saida_(std::move(saida))
{
    // The folders must exist before the thread starts polling them, and the thread starts last,
    // when the other members are ready for it.
    fs::create_directories(entrada_);
    fs::create_directories(saida_);
    thread_ = std::thread([this] { Vigiar(); });
}

// The flag is tested between rounds, so requests already listed are still handled before the join
// returns. Without the join, destroying a running std::thread would terminate the process.
FakeIntegradorDePastas::~FakeIntegradorDePastas()
{
    parar_ = true;
    thread_.join();
}

void FakeIntegradorDePastas::SetModo(Modo modo)
{
    std::lock_guard trava(mutex_);
    modo_ = modo;
}

void FakeIntegradorDePastas::Responder(const std::string& metodo, const std::string& payload)
{
    // Session -1 keeps "{sessao}" in the envelope, to be filled when the request arrives. The lock
    // is left to ResponderTexto, since mutex_ is not recursive.
    ResponderTexto(metodo, Resposta(-1, "AP", payload));
}

void FakeIntegradorDePastas::ResponderTexto(const std::string& metodo, const std::string& texto)
{
    std::lock_guard trava(mutex_);
    respostas_[metodo].push_back(texto);
}

void FakeIntegradorDePastas::SetSessoesAlheias(std::vector<int> sessoes)
{
    std::lock_guard trava(mutex_);
    alheias_ = std::move(sessoes);
}

void FakeIntegradorDePastas::SetRespostaIlegivel(bool ilegivel)
{
    std::lock_guard trava(mutex_);
    ilegivel_ = ilegivel;
}

// Writes the contents the dangling links point to, which makes every reply held back so far
// readable at once.
void FakeIntegradorDePastas::TornarLegivel()
{
    std::lock_guard trava(mutex_);
    for (const auto& [alvo, texto] : pendentes_)
        GravarBytes(alvo, texto);
    pendentes_.clear();
}

std::vector<FakeIntegradorDePastas::Pedido> FakeIntegradorDePastas::Pedidos() const
{
    std::lock_guard trava(mutex_);
    return pedidos_;
}

std::string FakeIntegradorDePastas::Resposta(int sessao, const std::string& codigo, const std::string& payload)
{
    const std::string numero = sessao < 0 ? "{sessao}" : std::to_string(sessao);
    return "<Integrador><Identificador><Valor>" + numero + "</Valor></Identificador>"
           "<IntegradorResposta><Codigo>" + codigo + "</Codigo><Valor>Arquivo processado</Valor></IntegradorResposta>"
           "<Resposta><retorno>" + payload + "</retorno></Resposta></Integrador>";
}

// Requests do not count as pending in NaoTomar mode; otherwise AguardarOcioso would wait for files
// that nobody is going to take.
bool FakeIntegradorDePastas::TemPedidoPendente() const
{
    {
        std::lock_guard trava(mutex_);
        if (modo_ == Modo::NaoTomar)
            return false;
    }
    std::error_code erro;
    for (fs::directory_iterator it(entrada_, erro), fim; !erro && it != fim; it.increment(erro))
        if (ehXML(it->path()))
            return true;
    return false;
}

void FakeIntegradorDePastas::AguardarOcioso()
{
    // the requests pending are answered within moments; a minute is only the give-up point
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while ((ocupado_ || TemPedidoPendente()) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(1ms);
}

void FakeIntegradorDePastas::Vigiar()
{
    while (!parar_) {
        // The paths are collected first because Atender deletes files, and changing a folder while
        // iterating over it gives unspecified results.
        std::vector<std::string> arquivos;
        std::error_code erro;
        for (fs::directory_iterator it(entrada_, erro), fim; !erro && it != fim; it.increment(erro))
            if (ehXML(it->path()))
                arquivos.push_back(it->path().string());
        for (const auto& caminho : arquivos)
            Atender(caminho);
        std::this_thread::sleep_for(1ms);
    }
}

void FakeIntegradorDePastas::Atender(const std::string& caminho)
{
    {
        std::lock_guard trava(mutex_);
        if (modo_ == Modo::NaoTomar)
            return;
    }
    // Raised before the file is removed: from then on the folder no longer shows the request, and
    // only this flag tells that it is still being handled.
    ocupado_ = true;
    Pedido pedido;
    pedido.arquivo = fs::path(caminho).filename().string();
    pedido.texto = LerBytes(caminho);
    fs::remove(caminho);

    TLeitor leitor;
    leitor.Arquivo = pedido.texto;
    // Narrows the reading to Identificador first, because parameters have Valor elements too and
    // the session number is the one in this block.
    leitor.rExtrai(1, "Identificador");
    pedido.sessao = static_cast<int>(leitor.rCampo(tcInt, "Valor").AsInteger());
    leitor.Grupo = pedido.texto;
    pedido.componente = leitor.rAtributo("Nome", "Componente");
    pedido.metodo = leitor.rAtributo("Nome", "Metodo");
    // The request's own parameters: those after the constructor block, when there is one.
    const std::size_t construtor = pedido.texto.find("</Construtor>");
    leitor.Arquivo = construtor == std::string::npos ? pedido.texto : pedido.texto.substr(construtor);
    leitor.rExtrai(1, "Parametros");
    // Occurrences are counted from 1, and the first empty extraction ends the list.
    for (int i = 1; !leitor.rExtrai(2, "Parametro", {}, i).empty(); ++i)
        pedido.parametros.emplace_back(leitor.rCampo(tcEsp, "Nome").AsString(), leitor.rCampo(tcEsp, "Valor").AsString());

    // Held to the end, so the request is recorded and answered as one step for the other threads.
    // GravarResposta relies on it, since it changes pendentes_ without locking.
    std::lock_guard trava(mutex_);
    pedidos_.push_back(pedido);
    if (modo_ == Modo::Responder) {
        for (int alheia : alheias_)
            GravarResposta("alheia-" + std::to_string(alheia) + ".xml",
                           Resposta(alheia, "AP", std::to_string(alheia) + "|08000|de outra sessao"), false);
        std::string resposta = Resposta(-1, "AP", "{sessao}|08000|ok");
        auto& fila = respostas_[pedido.metodo];
        if (!fila.empty()) {
            resposta = fila.front();
            fila.pop_front();
        }
        // A request "abc.xml" is answered in "abc-resposta.xml". The session number is filled in
        // everywhere in the reply, so for session 123 the default payload reads "123|08000|ok".
        GravarResposta(fs::path(pedido.arquivo).stem().string() + "-resposta.xml",
                       Substituir(resposta, "{sessao}", std::to_string(pedido.sessao)), ilegivel_);
        // Unreadable applies to one reply only; the next is written normally unless the test asks
        // again.
        ilegivel_ = false;
    }
    ocupado_ = false;
}

void FakeIntegradorDePastas::GravarResposta(const std::string& nome, const std::string& texto, bool ilegivel)
{
    const std::string destino = (fs::path(saida_) / nome).string();
    if (ilegivel) {
        // The link gets the ".xml" name the reader looks for, while its target has a different
        // extension and does not exist yet, so opening the reply fails until TornarLegivel creates
        // it.
        const std::string alvo = (fs::path(saida_) / ("." + nome + ".conteudo")).string();
        fs::create_symlink(alvo, destino);
        pendentes_.emplace_back(alvo, texto);
        return;
    }
    // Written aside and renamed, so that the system never reads half a reply.
    const std::string temporario = destino + ".parcial";
    GravarBytes(temporario, texto);
    fs::rename(temporario, destino);
}

}  // namespace qvx::test
