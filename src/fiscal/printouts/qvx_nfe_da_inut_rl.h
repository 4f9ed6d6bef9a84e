#pragma once
// The base of the printout of a voided range of NF-e numbers: the voiding with the
// authority's answer, the document when there is one, the printout component, and the two
// outputs (preview or printer, PDF). The layout itself is the descendant's.

#include <string>

#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"
#include "fiscal/nfe/inutilizacao/inut_nfe.h"
#include "fiscal/printouts/fonte_danfe.h"
#include "platform/report/document.h"

namespace qvx {

class TfrmNFeDAInutRL {
public:
    virtual ~TfrmNFeDAInutRL() = default;
    TfrmNFeDAInutRL(const TfrmNFeDAInutRL&) = delete;
    TfrmNFeDAInutRL& operator=(const TfrmNFeDAInutRL&) = delete;

    // The pages of the voiding.
    virtual report::Document RLNFeInut() const = 0;

protected:
    TfrmNFeDAInutRL(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte, const TinutNFe& AInutNFe, const TNFe* ANFe);

    void Exibir() const;
    // The PDF is titled "Inutilização", with a document "Inutilização - Nota fiscal nº ...".
    void Gravar(const std::string& AFile) const;

    TQvxDFeDANFeReport& fpDANFe;
    const TFonte& fpFonte;
    const TinutNFe& fpInutNFe;
    const TNFe* fpNFe;
};

}  // namespace qvx
