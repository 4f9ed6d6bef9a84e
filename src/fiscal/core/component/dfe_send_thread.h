#pragma once
// A SOAP send on a thread of its own, for a caller that waits only until a deadline. The
// thread works on its own HTTP back end (a fresh instance of the facade's class, with the
// facade's settings and certificate as they were at the start) and shares only the facade's
// send lock; an abandoned thread runs to the end of its request and frees itself, so the
// facade may be gone by then.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "fiscal/core/ssl/dfe_ssl_http_class.h"

namespace qvx {

class TDFeSSL;

class TDFeSendThread : public std::enable_shared_from_this<TDFeSendThread> {
public:
    // Refuses a missing facade, an empty content or an empty URL; the send starts at once.
    static std::shared_ptr<TDFeSendThread> Iniciar(TDFeSSL* ADFeSSL, const TDFeSSLHttpClass& AHttpClass,
                                                   const std::string& ConteudoXML, const std::string& AURL,
                                                   const std::string& ASoapAction, const std::string& AMimeType);
    ~TDFeSendThread();

    std::string Response() const;
    std::string ExceptMessage() const;
    // Terminated, or already holding a reply or an error text.
    bool Done() const;
    // Checks every 50 ms (and wakes at once when the send ends) until done or past `prazo`.
    bool AguardarAte(std::chrono::steady_clock::time_point prazo) const;
    // Asks the back end to stop, unless it has finished sending.
    void Abortar();

    TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> http, std::shared_ptr<std::mutex> trava, std::string conteudo,
                   std::string url, std::string soapAction, std::string mimeType);

private:
    void Executar();

    std::unique_ptr<TDFeSSLHttpClass> FHttp;
    std::shared_ptr<std::mutex> FTravaEnvio;
    const std::string FConteudo;
    const std::string FURL;
    const std::string FSoapAction;
    const std::string FMimeType;

    mutable std::mutex FEstado;
    mutable std::condition_variable FMudou;
    std::string FResponse;
    std::string FExceptMessage;
    bool FTerminado = false;
    bool FEnviado = false;
};

}  // namespace qvx
