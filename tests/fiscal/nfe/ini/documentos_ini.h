#pragma once
// What the INI tests share: a component in a fresh program folder (NF-e 4.00), the rich
// documents the round trips start from, and a snapshot of a document for deep comparisons.

#include <memory>
#include <string>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx::test {

// The writer's complete NFC-e and NF-e as sent, without what the INI form does not carry
// (authorised readers, technical responsible, signature, QR code, protocol, the pick-up and
// delivery places' party and contact). The ECF
// reference has no model (the form loses it) and the purchase its note of commitment (the
// form writes the purchase only with it).
TNFe nfceParaIni();
TNFe nfeParaIni();
// An NF-e 4.00 whose items carry every detail group (NVE, batches, import declarations with
// additions, export, returned tax, vehicle, medicines, weapons, fuel with all its groups) and
// every tax section, with every document-level section filled.
TNFe nfeComItensCompletos();

// Everything the writer's XML and the INI form show of a document, and its XML texts.
struct RetratoNota {
    std::string xmlDaArvore;
    std::string iniDaArvore;
    std::string xmlOriginal;
    std::string alertas;

    bool operator==(const RetratoNota&) const = default;
};
RetratoNota retrato(const NotaFiscal& nota);

class ComponenteIni : public PastaDoPrograma {
protected:
    void SetUp() override;
    void TearDown() override;

    TNotasFiscais& notas() { return nfe->NotasFiscais(); }
    // A new document of the collection read from the text.
    NotaFiscal& lida(const std::string& ini);
    // The INI form of the tree, generated through a document of the collection.
    std::string iniDe(const TNFe& documento);

    std::unique_ptr<TQvxNFe> nfe;
};

}  // namespace qvx::test
