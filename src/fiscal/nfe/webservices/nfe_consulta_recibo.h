#pragma once
// What the two receipt queries share, the polling of a batch (TNFeRetRecepcao) and the
// stand-alone query (TNFeRecibo): the endpoint of the batch, the consReciNFe request and the
// reading of its reply into the results.

#include <memory>
#include <string>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/nfe/webservices/cons_reci_nfe.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TNotasFiscais;

class TNFeConsultaRecibo : public TNFeWebService {
public:
    std::string Recibo() const;  // trimmed
    void SetRecibo(const std::string& AValue) { FRecibo = AValue; }

    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    std::string xMotivo;
    int cMsg = 0;
    std::string xMsg;

protected:
    TNFeConsultaRecibo(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais);

    // The results emptied and a new reply reader.
    void LimparResultados();
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool SemCabecalhoSoap() const override { return FVersaoDF >= ve400; }
    // The reply read into the results; Msg is its reason.
    void LerRetorno();

    TNotasFiscais& FNotasFiscais;
    std::unique_ptr<TRetConsReciDFe> FNFeRetorno;

private:
    std::string FRecibo;
    TpcnVersaoDF FVersaoDF = ve400;
};

}  // namespace qvx
