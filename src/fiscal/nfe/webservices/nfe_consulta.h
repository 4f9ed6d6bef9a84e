#pragma once
// The protocol query of one access key: the document's situation at the authority, its
// authorisation protocol, an old-layout cancellation and the events registered for it.
// When the collection it is bound to holds the document of that key, the query brings the
// document up to date (protocol, processed document, files).

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/proc_nfe.h"
#include "fiscal/nfe/webservices/cons_sit_nfe.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class NotaFiscal;

class TNFeConsulta : public TNFeWebService {
public:
    // `ANotasFiscais` may be none: the query then only fills its own results.
    TNFeConsulta(TQvxNFe& AOwner, TNotasFiscais* ANotasFiscais);

    void Clear() override;

    const std::string& NFeChave() const { return FNFeChave; }
    // Stored as its 44 digits; a key that fails the check raises "Chave "<value>" inválida."
    // and the old key stays.
    void SetNFeChave(const std::string& AValue);

    std::string Protocolo;
    TDateTime DhRecbto;
    std::string XMotivo;
    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    // The document with its events ("NFeDFe"), empty when the reply had no events.
    std::string RetNFeDFe;
    // The protNFe element of the reply as received.
    std::string XMLprotNFe;
    TProcNFe protNFe;
    TRetCancNFe retCancNFe;
    TRetEventoNFeCollection procEventoNFe;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarUFSoap() override;
    std::string GerarPrefixoArquivo() override;

private:
    // Copies the reply's results into the properties; true when the document is cancelled.
    bool CopiarResultados(TRetConsSitNFe& resposta);
    void AtualizarDocumento(NotaFiscal& nota, const TRetConsSitNFe& resposta, bool resultado);
    void MontarRetNFeDFe(NotaFiscal& nota);
    void GravarAtualizado(NotaFiscal& nota);

    TNotasFiscais* FNotasFiscais;
    std::string FNFeChave;
    int FcUFChave = 0;
    TpcnModeloDF FModeloChave = moNFe;
};

// The query's answer as the one reading of a key takes it (LeSituacaoDaChave): its own status,
// its protocol's, and whether it lists a cancellation event.
struct ConsultaDaChave;
ConsultaDaChave LeituraDaConsulta(const TNFeConsulta& consulta);

}  // namespace qvx
