/*
 * Derives the holder's name, the CNPJ or CPF and the authority from a certificate's names, and
 * owns the list of such records. The setters store the full name and refresh what depends on it;
 * each derivation starts from the first "CN=".
 */
#include "fiscal/core/ssl/dados_certificado.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/core/validadores.h"
namespace qvx {

void TDadosCertificado::Clear() { *this = TDadosCertificado(); }

void TDadosCertificado::SetSubjectName(const std::string& v)
{
    // An unchanged subject returns early, so a name or CNPJ set by hand afterwards survives.
    if (v == subjectName_)
        return;
    subjectName_ = v;
    razaoSocial_ = RazaoSocialDoSubject(v);
    cnpj_ = CNPJDoSubject(v);
}

void TDadosCertificado::SetIssuerName(const std::string& v)
{
    if (v == issuerName_)
        return;
    issuerName_ = v;
    certificadora_ = CertificadoraDoIssuer(v);
}

namespace {

// The value of the first "CN=", up to the next "," (the next name component).
std::string valorCN(const std::string& nome)
{
    const auto inicio = nome.find("CN=");
    if (inicio == std::string::npos)
        return {};
    const std::string resto = nome.substr(inicio + 3);
    return resto.substr(0, resto.find(','));
}

}  // namespace

std::string RazaoSocialDoSubject(const std::string& subject)
{
    const std::string cn = valorCN(subject);
    return cn.substr(0, cn.find(':'));
}

std::string CNPJDoSubject(const std::string& subject)
{
    const auto inicio = subject.find("CN=");
    if (inicio == std::string::npos)
        return {};
    const auto doisPontos = subject.find(':', inicio);
    // The ":" must lie inside the common name: in "CN=ACME, OU=A:B" it is at 13, past the end at
    // 7, so the result is empty.
    if (doisPontos == std::string::npos || doisPontos >= inicio + 3 + valorCN(subject).size())
        return {};
    const std::string numero = OnlyNumber(subject.substr(doisPontos + 1, 14));
    return ValidarCNPJ(numero) || ValidarCPF(numero) ? numero : std::string();
}

std::string CertificadoraDoIssuer(const std::string& issuer)
{
    const std::string cn = valorCN(issuer);
    return Trim(cn.substr(0, cn.find("RFB")));
}

TDadosCertificado& TListaCertificados::New()
{
    // Each record has its own allocation, so the returned reference stays valid while the vector
    // grows.
    itens_.push_back(std::make_unique<TDadosCertificado>());
    return *itens_.back();
}

void TListaCertificados::Add(std::unique_ptr<TDadosCertificado> dados) { itens_.push_back(std::move(dados)); }

}  // namespace qvx
