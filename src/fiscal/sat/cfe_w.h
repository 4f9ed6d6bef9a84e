#pragma once
// The CF-e writer. It writes a document in one of two forms, chosen per call:
// - the sale data (ApenasTagsAplicacao): only the tags the commercial application supplies,
//   which is what the SAT component sends to the device to issue a sale;
// - the complete CF-e: every group, as the device issues it, for a document whose original
//   XML is not at hand.
// The layout: a root CFe without namespace or declaration, dates and times as bare digits,
// one line without indentation under the default options. The writer never refuses a
// document: every value is written as held and every breach of the layout becomes an
// alert in the generator's list.

#include <string>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/escrita_sat.h"

namespace qvx::cfe {

class TCFeW {
public:
    explicit TCFeW(TCFe& AOwner);

    TCFe& CFe;               // not owned
    TGerador Gerador;        // the text accumulates in ArquivoFormatoXML, alerts in ListaDeAlertas
    TGeradorOpcoes Opcoes;   // the writer's own options
    bool ApenasTagsAplicacao = false;

    // Writes the document in the form asked; true when no alert was recorded. It sets
    // Prod.indRegra of every item from EhCombustivel.
    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of infCFe.ID followed by "-cfe.xml".
    std::string ObterNomeArquivo() const;

private:
    bool Layout008() const;

    void GerarInfCFe();
    void GerarIde();
    void GerarEmit();
    void GerarDest();
    void GerarEntrega();
    void GerarDet();
    void GerarDetProd(TProd& Prod);
    void GerarDetImposto(const TImposto& Imposto);
    // The group a new document's item gets from the issuer's regime and its code.
    TGrupoICMS GrupoICMSPeloRegime(const TICMS& ICMS);
    void GerarDetImpostoICMS(const TICMS& ICMS);
    void GerarDetImpostoISSQN(const TISSQN& ISSQN);
    void GerarTotal();
    void GerarPgto();
    void GerarInfAdic();
};

}  // namespace qvx::cfe
