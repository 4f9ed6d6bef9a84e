/*
 * Keeps the certificate data and store list of a crypto back end, and throws for digests,
 * certificate selection, store reading and public certificates until a derived class overrides
 * them. The Cert getters first pass through CarregarSeSemDados, which calls the virtual
 * CarregarCertificado, so an override can fill FpDadosCertificado before the getter reads it. The
 * loaded flag is separate state: unloading resets it together with the data.
 */
#include "fiscal/core/ssl/dfe_ssl_crypt_class.h"

#include "fiscal/core/ssl/dfe_ssl.h"

namespace qvx {

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

std::string TDFeSSLCryptClass::GetCertPFXData() { return FpDFeSSL.DadosPFX(); }

void TDFeSSLCryptClass::Clear()
{
    FpDadosCertificado.Clear();
    FpListaCertificados.Clear();
}

void TDFeSSLCryptClass::NaoSuportado(const char* operacao) const
{
    throw EQvxDFeException(std::string("\"") + operacao + "\" não suportado em: " + NomeClasse());
}

std::string TDFeSSLCryptClass::CalcHash(std::string_view, TSSLDgst, bool) { NaoSuportado("CalcHash"); }

bool TDFeSSLCryptClass::ValidarHash(std::string_view, TSSLDgst, const std::string&, bool)
{
    NaoSuportado("ValidarHash");
}

// Raises the flag but fills no data. An override that replaces this must set FpCertificadoLido
// too, or CarregarCertificadoSeNecessario loads again at every call.
void TDFeSSLCryptClass::CarregarCertificado() { FpCertificadoLido = true; }

void TDFeSSLCryptClass::DescarregarCertificado()
{
    Clear();
    FpCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado("SelecionarCertificado"); }

void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado("LerCertificadosStore"); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&)
{
    NaoSuportado("CarregarCertificadoPublico");
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario()
{
    if (!FpCertificadoLido)
        CarregarCertificado();
}

// Tests the serial number, not the flag: after Clear alone the flag may still be true, yet the
// next getter loads again. Data without a serial number makes each getter repeat the load.
void TDFeSSLCryptClass::CarregarSeSemDados()
{
    if (FpDadosCertificado.NumeroSerie().empty())
        CarregarCertificado();
}

std::string TDFeSSLCryptClass::CertNumeroSerie()
{
    CarregarSeSemDados();
    return FpDadosCertificado.NumeroSerie();
}

TDateTime TDFeSSLCryptClass::CertDataVenc()
{
    CarregarSeSemDados();
    return FpDadosCertificado.DataVenc();
}

std::string TDFeSSLCryptClass::CertRazaoSocial()
{
    CarregarSeSemDados();
    return FpDadosCertificado.RazaoSocial();
}

std::string TDFeSSLCryptClass::CertSubjectName()
{
    CarregarSeSemDados();
    return FpDadosCertificado.SubjectName();
}

TSSLTipoCertificado TDFeSSLCryptClass::CertTipo()
{
    CarregarSeSemDados();
    return FpDadosCertificado.Tipo();
}

std::string TDFeSSLCryptClass::CertIssuerName()
{
    CarregarSeSemDados();
    return FpDadosCertificado.IssuerName();
}

std::string TDFeSSLCryptClass::CertCertificadora()
{
    CarregarSeSemDados();
    return FpDadosCertificado.Certificadora();
}

std::string TDFeSSLCryptClass::CertCNPJ()
{
    CarregarSeSemDados();
    return FpDadosCertificado.CNPJ();
}

}  // namespace qvx
