#pragma once
// The writer of the SAT network-configuration document: the UTF-8 declaration, then one
// config element with the fields the interface, the address assignment and the proxy call
// for. Text values go through the generator's filter (trimmed, escaped, accents and repeated
// blanks removed by default).

#include "fiscal/core/xml/gerador.h"
#include "fiscal/sat/rede.h"

namespace qvx {

class TRedeW {
public:
    explicit TRedeW(const TRede& ARede) : Rede(ARede) {}

    TGerador Gerador;
    const TRede& Rede;  // not owned
    TGeradorOpcoes& Opcoes = Gerador.Opcoes;

    // True when the generator recorded no alert.
    bool GerarXml();
};

}  // namespace qvx
