#pragma once
// A voiding of a range of NF-e or NFC-e numbers and the authority's answer to it: what the
// voiding printout shows. The request that fills it belongs to the voiding service.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx {

class TRetInutNFe {
public:
    TpcnTipoAmbiente tpAmb = taProducao;
    int cStat = 0;
    std::string xMotivo;
    std::string xJust;
    int cUF = 0;
    int ano = 0;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    TDateTime dhRecbto;
    std::string nProt;
};

class TinutNFe {
public:
    std::string ID;  // "ID" + the digits that name the voided range
    TRetInutNFe RetInutNFe;
};

}  // namespace qvx
