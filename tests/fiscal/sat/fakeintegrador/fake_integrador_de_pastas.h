#pragma once
// A stand-in for the Integrador program: a thread that watches the input folder, takes each
// ".xml" request and writes its reply into the output folder, as the real program would. It
// can also take without answering, leave requests untaken, answer with the Integrador's
// error code "EE", write replies of other sessions first, and leave its reply unreadable
// (a link to a file not yet there) until the test makes it readable.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvx::test {

class FakeIntegradorDePastas {
public:
    enum class Modo { Responder, TomarSemResponder, NaoTomar };

    // A request as the fake took it.
    struct Pedido {
        std::string arquivo;  // the file name, without the folder
        std::string texto;    // the bytes of the file
        int sessao = 0;
        std::string componente;
        std::string metodo;
        std::vector<std::pair<std::string, std::string>> parametros;  // as written, in order
        std::string Parametro(const std::string& nome) const;
        bool TemParametro(const std::string& nome) const;
    };

    FakeIntegradorDePastas(std::string entrada, std::string saida);
    ~FakeIntegradorDePastas();
    FakeIntegradorDePastas(const FakeIntegradorDePastas&) = delete;
    FakeIntegradorDePastas& operator=(const FakeIntegradorDePastas&) = delete;

    void SetModo(Modo modo);
    // The payload of the next reply to `metodo`, put inside a retorno element; "{sessao}"
    // becomes the request's session number. Without one queued the payload is
    // "{sessao}|08000|ok".
    void Responder(const std::string& metodo, const std::string& payload);
    // The next reply to `metodo` written whole as given ("{sessao}" replaced).
    void ResponderTexto(const std::string& metodo, const std::string& texto);
    // Before each reply, replies of these sessions are written too (and stay).
    void SetSessoesAlheias(std::vector<int> sessoes);
    // The next reply is a link to a file not written yet, until TornarLegivel.
    void SetRespostaIlegivel(bool ilegivel);
    void TornarLegivel();

    // Waits until every request in the input folder that the fake takes was handled.
    void AguardarOcioso();
    std::vector<Pedido> Pedidos() const;

    // The reply of the Integrador with its status code and the payload in retorno.
    static std::string Resposta(int sessao, const std::string& codigo, const std::string& payload);

private:
    void Vigiar();
    bool TemPedidoPendente() const;
    void Atender(const std::string& caminho);
    void GravarResposta(const std::string& nome, const std::string& texto, bool ilegivel);

    std::string entrada_;
    std::string saida_;
    mutable std::mutex mutex_;
    Modo modo_ = Modo::Responder;
    std::map<std::string, std::deque<std::string>> respostas_;
    std::vector<int> alheias_;
    bool ilegivel_ = false;
    std::vector<std::pair<std::string, std::string>> pendentes_;  // link target, text
    std::vector<Pedido> pedidos_;
    std::atomic<bool> ocupado_ = false;
    std::atomic<bool> parar_ = false;
    std::thread thread_;
};

}  // namespace qvx::test
