#pragma once
// The sending of a batch of signed documents (enviNFe) to the authorisation service, or to
// the older reception service of the earlier layouts. Asynchronously the authority answers
// with a receipt number (103) to poll; synchronously with the protocol of the document,
// which is recorded at once.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TNotasFiscais;

class TNFeRecepcao : public TNFeWebService {
public:
    // The largest message the authority takes, in characters.
    static constexpr std::size_t kTamanhoMaximo = 512000;

    TNFeRecepcao(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais);

    void Clear() override;

    std::string Lote() const;  // trimmed
    void SetLote(const std::string& AValue) { FLote = AValue; }
    bool Sincrono = false;
    bool Zipado = false;

    std::string Recibo() const;  // trimmed
    // The key the last synchronous reply's protocol names (it may not be the document's).
    const std::string& chNFe() const { return FchNFe; }
    // The receipt time the last synchronous reply gave (its protocol's, else the reply's): the
    // authority's clock as it read this request.
    TDateTime dhRecbtoSincrono() const { return FdhRecbtoProtocolo != TDateTime{} ? FdhRecbtoProtocolo : FdhRecbtoSincrono; }
    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    std::string xMotivo;
    TDateTime dhRecbto;
    int TMed = 0;

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override;
    bool SemCabecalhoSoap() const override { return FVersaoDF >= ve400; }

private:
    // Asynchronous replies, and synchronous ones of the layouts before 3.10 except NFC-e.
    bool RespostaAssincrona() const;
    bool TratarRespostaAssincrona(const std::string& texto);
    bool TratarRespostaSincrona(const std::string& texto);

    TNotasFiscais& FNotasFiscais;
    std::string FLote;
    std::string FRecibo;
    TpcnVersaoDF FVersaoDF = ve400;
    // Of the last synchronous reply, for the log.
    std::string FchNFe;
    TDateTime FdhRecbtoSincrono;
    TDateTime FdhRecbtoProtocolo;
    int FcStatProtocolo = 0;
    std::string FxMotivoProtocolo;
};

}  // namespace qvx
