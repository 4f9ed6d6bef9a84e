/*
 * Runs one blocking HTTP send on a detached thread while the caller polls, waits or aborts.
 * Iniciar registers the new object and starts the thread; Executar sends under the facade's lock,
 * then publishes the reply or error under FEstado, which the readers and Abortar take too. The
 * thread holds its own shared_ptr, so the caller may drop the object early. The registry counts a
 * send before its thread starts and until that thread lets go of the object, so program end can
 * wait for zero.
 */
#include "fiscal/core/component/dfe_send_thread.h"

#include <exception>
#include <thread>
#include <vector>

#include "fiscal/core/ssl/dfe_ssl.h"
#include "platform/scope_guard.h"

namespace qvx {

namespace {

// The sends still running. At program end they are aborted and awaited, so that none of them
// is still inside OpenSSL or libcurl while those libraries shut down.
class EnviosEmAndamento {
public:
    static EnviosEmAndamento& instancia()
    {
        static EnviosEmAndamento envios;
        return envios;
    }

    void iniciou(const std::shared_ptr<TDFeSendThread>& envio)
    {
        std::lock_guard trava(mutex_);
        // Drops entries whose object is gone, so the list does not grow with each send. The count
        // is kept apart because a caller may hold the object long after its send ended.
        std::erase_if(envios_, [](const auto& e) { return e.expired(); });
        envios_.push_back(envio);
        ++emAndamento_;
    }

    void terminou()
    {
        std::lock_guard trava(mutex_);
        --emAndamento_;
        fim_.notify_all();
    }

    ~EnviosEmAndamento()
    {
        std::unique_lock trava(mutex_);
        for (auto& e : envios_)
            if (auto envio = e.lock())
                envio->Abortar();
        // The wait releases the mutex, which terminou needs to lower the count; it gives up after
        // 30 seconds.
        fim_.wait_for(trava, std::chrono::seconds(30), [&] { return emAndamento_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable fim_;
    std::vector<std::weak_ptr<TDFeSendThread>> envios_;
    int emAndamento_ = 0;
};

}  // namespace

TDFeSendThread::TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> http, std::shared_ptr<std::mutex> trava,
                               std::string conteudo, std::string url, std::string soapAction, std::string mimeType)
    : FHttp(std::move(http)),
      FTravaEnvio(std::move(trava)),
      FConteudo(std::move(conteudo)),
      FURL(std::move(url)),
      FSoapAction(std::move(soapAction)),
      FMimeType(std::move(mimeType))
{
}

TDFeSendThread::~TDFeSendThread() = default;

std::shared_ptr<TDFeSendThread> TDFeSendThread::Iniciar(TDFeSSL* ADFeSSL, const TDFeSSLHttpClass& AHttpClass,
                                                        const std::string& ConteudoXML, const std::string& AURL,
                                                        const std::string& ASoapAction, const std::string& AMimeType)
{
    if (ADFeSSL == nullptr || ConteudoXML.empty() || AURL.empty())
        throw EQvxDFeException("TDFeSendThread, parâmetros inválidos");

    TParametrosHTTP parametros = ADFeSSL->ParametrosHTTP();
    // The caller's deadline ends the wait; the back end's own limit only makes sure that an
    // abandoned request ends too.
    if (parametros.TimeOut > 0)
        parametros.TimeOut += 1000;

    auto envio = std::make_shared<TDFeSendThread>(AHttpClass.NovaInstancia(std::move(parametros)),
                                                  ADFeSSL->TravaEnvio(), ConteudoXML, AURL, ASoapAction, AMimeType);
    EnviosEmAndamento::instancia().iniciou(envio);
    {
        // The send is counted before its thread exists. If the thread cannot be created this takes
        // the count back, or program end would wait the full 30 seconds.
        ScopeFail semThread([] { EnviosEmAndamento::instancia().terminou(); });
        std::thread([envio]() mutable {
            envio->Executar();
            envio.reset();  // the last owner frees the back end here, before the count drops
            EnviosEmAndamento::instancia().terminou();
        }).detach();
    }
    return envio;
}

void TDFeSendThread::Executar()
{
    std::string resposta;
    std::string erro;
    try {
        // Held for the whole request, so sends that share this lock go out one at a time.
        std::lock_guard trava(*FTravaEnvio);
        resposta = FHttp->Enviar(FConteudo, FURL, FSoapAction, FMimeType);
    } catch (const std::exception& e) {
        erro = e.what();
        if (erro.empty())
            erro = "Erro desconhecido";
    } catch (...) {
        erro = "Erro desconhecido";
    }
    // The result was built in locals, so readers are not blocked during the request and see all
    // four fields change together.
    std::lock_guard estado(FEstado);
    FResponse = std::move(resposta);
    FExceptMessage = std::move(erro);
    FEnviado = true;
    FTerminado = true;
    FMudou.notify_all();
}

std::string TDFeSendThread::Response() const
{
    std::lock_guard estado(FEstado);
    return FResponse;
}

std::string TDFeSendThread::ExceptMessage() const
{
    std::lock_guard estado(FEstado);
    return FExceptMessage;
}

bool TDFeSendThread::Done() const
{
    std::lock_guard estado(FEstado);
    return FTerminado || !FResponse.empty() || !FExceptMessage.empty();
}

bool TDFeSendThread::AguardarAte(std::chrono::steady_clock::time_point prazo) const
{
    std::unique_lock estado(FEstado);
    auto feito = [&] { return FTerminado || !FResponse.empty() || !FExceptMessage.empty(); };
    // With a deadline 120 ms away the waits last about 50, 50 and 20 ms; a deadline already past
    // skips the loop.
    while (!feito() && std::chrono::steady_clock::now() <= prazo)
        FMudou.wait_until(estado, std::min(prazo, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    return feito();
}

void TDFeSendThread::Abortar()
{
    {
        // This lock ends with the block, before the back end is called, so Executar can still
        // publish its result meanwhile.
        std::lock_guard estado(FEstado);
        if (FEnviado)
            return;
    }
    FHttp->Abortar();
}

}  // namespace qvx
