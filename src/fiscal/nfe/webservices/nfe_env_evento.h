#pragma once
// The registration of a batch of events (correction letters, cancellations, EPEC, the
// recipient's manifestations, ...) with the tax authority. The first event decides the
// endpoint and the folder of the files; each event is signed on its own, the message and
// every detail are checked against the official schemas before anything is sent, and each
// registered event gets its processed form (procEventoNFe), saved under its Id.

#include <cstdint>
#include <memory>
#include <string>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/eventos/env_evento_nfe.h"
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TNFeEnvEvento : public TNFeWebService {
public:
    // `AEvento` is the component's batch; it must outlive the service.
    TNFeEnvEvento(TQvxNFe& AOwner, TEventoNFe& AEvento);

    void Clear() override;

    std::int64_t idLote = 0;  // up to 15 digits
    TEventoNFe& Evento() const { return FEvento; }
    int cStat = 0;
    std::string xMotivo;
    // The settings' environment after Clear, the first event's while sending, the reply's after it.
    TpcnTipoAmbiente TpAmb = taHomologacao;
    TRetEventoNFe& EventoRetorno() const { return *FEventoRetorno; }

    // The folder of this batch's files: the event folder for the first event's type.
    std::string GerarPathEvento(const std::string& CNPJ) const;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    void SalvarEnvio() override;
    bool TratarResposta() override;
    void SalvarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override;

private:
    // The request's copy of the batch, for the given type's detail fields.
    void CopiarEvento(const TInfEvento& origem, TInfEvento& destino, TSchemaNFe& schemaEvento) const;
    void ValidarMensagem(TSchemaNFe schemaEvento) const;
    void ValidarDetalhes(const std::string& eventos, const TEventoNFe& envio, TSchemaNFe schemaEvento) const;
    // The reply's item of the event: same key, type and sequence; by the key alone for an
    // item that carries neither. -1 when there is none.
    int ItemDaResposta(const TInfEvento& evento) const;
    // The procEventoNFe of the i-th event of the signed request and the j-th reply item.
    std::string ProcessarEvento(int i, int j, const std::string& versao) const;
    void Gravar(const std::string& parte, const std::string& conteudo);

    TEventoNFe& FEvento;
    std::unique_ptr<TRetEventoNFe> FEventoRetorno;
    std::string FCNPJ;
};

}  // namespace qvx
