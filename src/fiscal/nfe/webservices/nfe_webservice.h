#pragma once
// The base of every NF-e web-service call: the framework's SOAP call adapted to the NF-e
// services. It finds the address in the component's endpoint table by layout, model, state
// (or contingency authoriser) and environment, sends no SOAP header from layout 4.00 on and
// the data version in the header before it, keeps the component's Status current while the
// call runs, and keeps NF-e (model 55) calls off the MF-e Integrador, which carries only
// NFC-e calls.

#include <initializer_list>
#include <string>
#include <string_view>

#include "fiscal/core/component/dfe_webservice.h"
#include "fiscal/core/ssl/ssl_types.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {

class TQvxNFe;
class TConfiguracoesNFe;
class TNotasFiscais;

class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TQvxNFe& AOwner);

    void Clear() override;

protected:
    void InicializarServico() override;
    // The endpoint of FPLayout for the configured state (or contingency section), model
    // and environment.
    void DefinirURL() override;
    void DefinirDadosIntegrador() override;
    void EnviarDados() override;
    // The call as EnviarDados makes it, but never through the MF-e Integrador.
    void EnviarSemIntegrador();
    // The connection's settings put back and the component's Status back to stIdle.
    void FinalizarServico() override;
    std::string GerarVersaoDadosSoap() override;
    // The facade's TLS choice and the SOAP header element as they were before the call.
    void RestaurarConexao();

    // Layout 4.00 sends no SOAP header; the batch services decide by their documents' version.
    virtual bool SemCabecalhoSoap() const;

    // The endpoint of a batch: model and state of its first document (whose environment must
    // be the configured one), the contingency section when issuing in SVC, and the
    // authorisation layout or the older reception one. TpAmb becomes the configured one.
    void DefinirURLDoLote(TNotasFiscais& Notas, TpcnVersaoDF VersaoDF, TLayOut LayoutAutorizacao,
                          TLayOut LayoutRecepcao, TpcnTipoAmbiente& TpAmb);
    // The state part of the endpoint section: "SVC-AN" or "SVC-RS" while issuing in those
    // contingencies, else the two letters of `cUF`.
    std::string EstadoDaSecao(int cUF) const;
    // The layout version of the batch's first document, or the configured one without any.
    TpcnVersaoDF VersaoDoLote(TNotasFiscais& Notas) const;

    TQvxNFe& QvxNFe() const { return FPQvxNFe; }
    TConfiguracoesNFe& ConfiguracoesNFe() const;

    // The Integrador's method, marked "H" in homologation.
    void DefinirMetodoIntegrador(const std::string& Metodo);
    // The trimmed content of the first of the elements found in the SOAP reply (names
    // compared without letter case, a namespace prefix allowed); empty when none is there.
    std::string ConteudoDaResposta(std::initializer_list<std::string_view> Elementos) const;
    // The reply message made fit for the readers: character references undone.
    static std::string DecodificarResposta(const std::string& Texto);
    // The NF-e service's namespace ("http://www.portalfiscal.inf.br/nfe/wsdl/" + nome).
    std::string Wsdl(const std::string& Nome) { return GetUrlWsd() + Nome; }
    // For layout 4.00, keep what the endpoint table gave and fill only what it did not.
    void CompletarServicoEAction(const std::string& NomeWsdl, const std::string& Acao);

    TStatusQvxNFe FPStatus = stIdle;
    TLayOut FPLayout = LayNfeStatusServico;

private:
    TQvxNFe& FPQvxNFe;
    TSSLType FOldSSLType = LT_all;
    std::string FOldHeaderElement;
};

}  // namespace qvx
