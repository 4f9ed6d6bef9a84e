#pragma once
// The taxpayer-registry query: a state's registration of a taxpayer, asked by state
// registration, CNPJ or CPF (the last key set that is not empty). True when the authority
// found one registration (111) or more (112); the registrations are in RetConsCad.InfCad.

#include <memory>
#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/nfe/webservices/cons_cad.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TNFeConsultaCadastro : public TNFeWebService {
public:
    explicit TNFeConsultaCadastro(TQvxNFe& AOwner);

    // The reply is cleared; the query's state and keys stay.
    void Clear() override;

    // The state to query; empty takes the configured one at the next run, which then stays.
    std::string UF;
    const std::string& IE() const { return FIE; }
    const std::string& CNPJ() const { return FCNPJ; }
    const std::string& CPF() const { return FCPF; }
    // A value that is not empty clears the other two keys; an empty one clears nothing else.
    void SetIE(const std::string& AValue);
    void SetCNPJ(const std::string& AValue);
    void SetCPF(const std::string& AValue);

    std::string versao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    TDateTime DhCons;
    int cUF = 0;
    TRetConsCad& RetConsCad() { return *FRetConsCad; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    void FinalizarServico() override;
    std::string GerarMsgLog() override;
    std::string GerarUFSoap() override;

private:
    // Mato Grosso answers the 4.00 query in the 2.00 request inside "consultaCadastro".
    bool EhMatoGrosso() const;
    void DefinirChave(std::string& chave, const std::string& AValue);

    std::string FIE;
    std::string FCNPJ;
    std::string FCPF;
    std::string FOldBodyElement;
    std::unique_ptr<TRetConsCad> FRetConsCad;
};

}  // namespace qvx
