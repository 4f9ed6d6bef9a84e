#pragma once
// The cancellation writer, in two forms: the request sent to the device
// (ApenasTagsAplicacao: the key of the CF-e to cancel, the application's identification)
// and the complete cancellation as the device issues it. Unlike the CF-e writer it opens
// the text with the UTF-8 declaration itself. Field rules, the CNPJ/CPF and street-number
// rules and the signature are the CF-e writer's; breaches become alerts, never errors.

#include <string>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/sat/cfe_canc.h"
#include "fiscal/sat/escrita_sat.h"

namespace qvx::cfecanc {

using TGeradorOpcoes = cfe::TGeradorOpcoes;

class TCFeCancW {
public:
    explicit TCFeCancW(TCFeCanc& AOwner);

    TCFeCanc& CFeCanc;  // not owned
    TGerador Gerador;
    TGeradorOpcoes Opcoes;
    bool ApenasTagsAplicacao = false;

    // True when no alert was recorded.
    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of infCFe.ID followed by "-can-cfe.xml".
    std::string ObterNomeArquivo() const;

private:
    void GerarInfCFe();
    void GerarIde();
    void GerarEmit();
    void GerarDest();
    void GerarTotal();
    void GerarInfAdic();
};

}  // namespace qvx::cfecanc
