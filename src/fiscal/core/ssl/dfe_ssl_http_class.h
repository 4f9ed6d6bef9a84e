#pragma once
// The HTTP back end's contract: it posts a SOAP request to a URL and returns the reply, with
// the settings of the facade (TLS protocol, time-out, proxy, client certificate, trusted
// authorities). This base class sends nothing.

#include <memory>
#include <string>

#include "fiscal/core/ssl/credencial_tls.h"
#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

class TDFeSSL;

// What one send needs of the facade, taken at once so that a send thread needs no facade.
struct TParametrosHTTP {
    TSSLHttpLib SSLHttpLib = httpNone;
    TSSLType SSLType = LT_all;
    int TimeOut = 5000;  // milliseconds; 0 or less: no limit
    std::string ProxyHost;
    std::string ProxyPort;
    std::string ProxyUser;
    std::string ProxyPass;
    bool UseCertificateHTTP = true;
    std::shared_ptr<const TCredencialTLS> Credencial;
    std::string ArquivoCA;  // trusted authorities (PEM); empty: the system's bundle
};

class TDFeSSLHttpClass {
public:
    // `ADFeSSL` may be none for an instance whose settings are fixed (a send thread's).
    explicit TDFeSSLHttpClass(TDFeSSL* ADFeSSL);
    virtual ~TDFeSSLHttpClass();
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    virtual const char* NomeClasse() const { return "TDFeSSLHttpClass"; }

    virtual int GetHTTPResultCode() { return 0; }
    virtual int GetInternalErrorCode() { return 0; }
    // Whether the last request left whole (every byte of its body written to the server), so
    // that a failure after it may have left the server holding what was sent.
    virtual bool GetPedidoEnviado() { return false; }
    virtual void ConfigurarHTTP(const std::string& AURL, const std::string& ASoapAction, const std::string& AMimeType);
    virtual std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                               const std::string& AMimeType);
    // May be called from another thread while `Enviar` runs.
    virtual void Abortar() {}

    // A fresh instance of the same class with these settings fixed, for a send thread.
    virtual std::unique_ptr<TDFeSSLHttpClass> NovaInstancia(TParametrosHTTP parametros) const;

protected:
    [[noreturn]] void NaoImplementado(const char* metodo) const;
    // The fixed settings, or else the facade's at this moment.
    TParametrosHTTP Parametros() const;

    TDFeSSL* FpDFeSSL;
    std::unique_ptr<TParametrosHTTP> FpParametrosFixos;
};

}  // namespace qvx
