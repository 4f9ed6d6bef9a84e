/*
 * Supplies HTTP back ends with their settings and refuses configuring and sending, which a derived
 * class must override. Parametros serves both an instance bound to a facade and the detached one
 * that NovaInstancia builds.
 */
#include "fiscal/core/ssl/dfe_ssl_http_class.h"

#include "fiscal/core/ssl/dfe_ssl.h"

namespace qvx {

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL* ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

void TDFeSSLHttpClass::NaoImplementado(const char* metodo) const
{
    throw EQvxDFeException(std::string("Método \"") + metodo + "\" não implementado em: " + NomeClasse());
}

void TDFeSSLHttpClass::ConfigurarHTTP(const std::string&, const std::string&, const std::string&)
{
    NaoImplementado("ConfigurarHTTP");
}

std::string TDFeSSLHttpClass::Enviar(const std::string&, const std::string&, const std::string&, const std::string&)
{
    NaoImplementado("Enviar");
}

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovaInstancia(TParametrosHTTP parametros) const
{
    // No facade is passed, so the instance may outlive it. A back end must override this method to
    // get its own class here.
    auto r = std::make_unique<TDFeSSLHttpClass>(nullptr);
    r->FpParametrosFixos = std::make_unique<TParametrosHTTP>(std::move(parametros));
    return r;
}

TParametrosHTTP TDFeSSLHttpClass::Parametros() const
{
    if (FpParametrosFixos)
        return *FpParametrosFixos;
    // With neither source the struct's defaults apply, such as a 5000 ms time-out.
    if (FpDFeSSL == nullptr)
        return {};
    return FpDFeSSL->ParametrosHTTP();
}

}  // namespace qvx
