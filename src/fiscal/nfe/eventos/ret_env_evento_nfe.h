#pragma once
// Reader of the authority's reply to an event batch (retEnvEvento), of a single retEvento,
// and of an event or processed event (procEventoNFe) read back from a file.

#include <cstdint>
#include <string>

#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/signature.h"
#include "fiscal/nfe/eventos/evento_nfe.h"

namespace qvx {

class TRetInfEventoCollectionItem {
public:
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TListaPropria<TRetInfEventoCollectionItem>;

class TRetEventoNFe {
public:
    std::int64_t idLote = 0;  // up to 15 digits
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    TLeitor Leitor;          // its Arquivo is the text to read
    TInfEvento InfEvento;    // the event, when the text holds one
    TSignature signature;    // the event's signature, when it has one
    TRetInfEventoCollection retEvento;
    std::string XML;         // not filled by the reader

    // Reads Leitor.Arquivo. True when an event or a reply was found; any failure while
    // reading gives False with what was read so far.
    bool LerXml();

private:
    void lerEvento();
    bool lerResposta();
    void lerItemDaResposta(TRetInfEvento& item);
};

}  // namespace qvx
