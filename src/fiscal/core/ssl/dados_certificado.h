#pragma once
// What the facade tells about a certificate (serial, subject, issuer, expiry, company name and
// CNPJ, kind, DER and thumbprint), and the owning list of them filled from a certificate store.

#include <memory>
#include <string>
#include <vector>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

class TDadosCertificado {
public:
    void Clear();

    const std::string& NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const std::string& v) { numeroSerie_ = v; }
    // Subject and issuer as "CN=..., OU=..., O=..., C=BR" (most specific first). A different
    // subject also derives RazaoSocial and CNPJ, a different issuer Certificadora.
    const std::string& SubjectName() const { return subjectName_; }
    void SetSubjectName(const std::string& v);
    const std::string& IssuerName() const { return issuerName_; }
    void SetIssuerName(const std::string& v);
    const std::string& Certificadora() const { return certificadora_; }
    void SetCertificadora(const std::string& v) { certificadora_ = v; }
    const std::string& RazaoSocial() const { return razaoSocial_; }
    void SetRazaoSocial(const std::string& v) { razaoSocial_ = v; }
    const std::string& CNPJ() const { return cnpj_; }
    void SetCNPJ(const std::string& v) { cnpj_ = v; }
    TDateTime DataVenc() const { return dataVenc_; }
    void SetDataVenc(TDateTime v) { dataVenc_ = v; }
    TSSLTipoCertificado Tipo() const { return tipo_; }
    void SetTipo(TSSLTipoCertificado v) { tipo_ = v; }
    const std::string& DERBase64() const { return derBase64_; }
    void SetDERBase64(const std::string& v) { derBase64_ = v; }
    const std::string& ThumbPrint() const { return thumbPrint_; }
    void SetThumbPrint(const std::string& v) { thumbPrint_ = v; }

private:
    std::string numeroSerie_;
    std::string issuerName_;
    std::string certificadora_;
    TDateTime dataVenc_ = DataHoraOrigem;
    std::string subjectName_;
    std::string razaoSocial_;
    std::string cnpj_;
    TSSLTipoCertificado tipo_ = tpcDesconhecido;
    std::string derBase64_;
    std::string thumbPrint_;
};

// The company name of a subject: the common name up to its ":" (Brazilian certificates put the
// CNPJ or CPF there), or the whole common name.
std::string RazaoSocialDoSubject(const std::string& subject);
// The CNPJ (or CPF) after the ":" of the common name, when its check digits hold; else empty.
std::string CNPJDoSubject(const std::string& subject);
// The certification authority named in the issuer's common name, up to "RFB".
std::string CertificadoraDoIssuer(const std::string& issuer);

class TListaCertificados {
public:
    TDadosCertificado& New();
    void Add(std::unique_ptr<TDadosCertificado> dados);
    void Clear() { itens_.clear(); }
    std::size_t Count() const { return itens_.size(); }
    TDadosCertificado& operator[](std::size_t i) { return *itens_.at(i); }
    const TDadosCertificado& operator[](std::size_t i) const { return *itens_.at(i); }

private:
    std::vector<std::unique_ptr<TDadosCertificado>> itens_;
};

}  // namespace qvx
