#pragma once
// The HTTPS back end, on libcurl with OpenSSL: posts the SOAP request with the client
// certificate held in memory, checks the server's certificate and name against the trusted
// authorities, honours the proxy and the time-out, and can be aborted from another thread.

#include <atomic>
#include <memory>
#include <string>

#include "fiscal/core/ssl/dfe_ssl_http_class.h"

typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace qvx {

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
    explicit TDFeHttpOpenSSL(TDFeSSL* ADFeSSL);
    ~TDFeHttpOpenSSL() override;

    const char* NomeClasse() const override { return "TDFeHttpOpenSSL"; }

    int GetHTTPResultCode() override { return FHTTPResultCode; }
    int GetInternalErrorCode() override { return FInternalErrorCode; }
    bool GetPedidoEnviado() override { return FPedidoEnviado; }
    void ConfigurarHTTP(const std::string& AURL, const std::string& ASoapAction, const std::string& AMimeType) override;
    std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                       const std::string& AMimeType) override;
    void Abortar() override;
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TParametrosHTTP parametros) const override;

private:
    void AplicarParametros(const TParametrosHTTP& parametros);
    int Transferir();
    std::string MensagemDeErro(int codigo, const TParametrosHTTP& parametros, const std::string& url) const;

    CURL* FCurl = nullptr;
    CURLM* FMulti = nullptr;
    curl_slist* FCabecalhos = nullptr;
    std::atomic<bool> FAbortado{false};
    std::string FResposta;
    std::string FErroCurl;
    int FHTTPResultCode = 0;
    int FInternalErrorCode = 0;
    bool FPedidoEnviado = false;
    // The certificate of the last connection: another one must not reuse it.
    std::shared_ptr<const TCredencialTLS> FCredencialEmUso;
};

}  // namespace qvx
