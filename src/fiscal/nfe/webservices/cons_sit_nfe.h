#pragma once
// The protocol-query messages: the request consSitNFe and the reply retConsSitNFe, with the
// document's authorisation protocol, an old-layout cancellation record and the events
// registered for it. The synchronous authorisation reply is read by the same reader.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/lista_propria.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"
#include "fiscal/nfe/model/proc_nfe.h"

namespace qvx {

class TConsSitNFe {
public:
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string chNFe;
    std::string Versao;
    TGerador Gerador;

    // True when the writer raised no alert.
    bool GerarXML();
    // The digits of chNFe + "-ped-sit.xml".
    std::string ObterNomeArquivo() const;
};

// The cancellation record of the layouts that cancelled without events.
class TRetCancNFe {
public:
    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    std::string chNFE;
    TDateTime dhRecbto;
    std::string nProt;
};

class TRetEventoNFeCollectionItem {
public:
    TRetEventoNFe RetEventoNFe;
};
using TRetEventoNFeCollection = TListaPropria<TRetEventoNFeCollectionItem>;

class TRetConsSitNFe {
public:
    TLeitor Leitor;  // its Arquivo is the reply to read
    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    std::string chNfe;
    std::string nRec;
    std::string XMLprotNFe;  // the protNFe element as received
    TProcNFe protNFe;
    TRetCancNFe retCancNFe;
    TRetEventoNFeCollection procEventoNFe;

    // True when the reply group was found and read; any failure gives False.
    bool LerXml();

private:
    void lerProtocolo();
    void lerCancelamento();
    void lerEventos();
};

}  // namespace qvx
