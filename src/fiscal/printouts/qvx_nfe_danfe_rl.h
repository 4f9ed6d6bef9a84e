#pragma once
// The base of the three DANFE page layouts: the document and the component it prints for,
// and the two class operations every layout shares, printing several documents as one
// chained job and writing one document's PDF with its title and keywords.

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/nfe/model/nfe.h"
#include "platform/report/document.h"
#include "platform/report/report_job.h"

namespace qvx {

class TQvxNFeDANFeRL;

class TfrlDANFeRL {
public:
    virtual ~TfrlDANFeRL() = default;
    TfrlDANFeRL(const TfrlDANFeRL&) = delete;
    TfrlDANFeRL& operator=(const TfrlDANFeRL&) = delete;

    // Makes the chosen layout's form for one document.
    using TFabrica = std::function<std::unique_ptr<TfrlDANFeRL>(TQvxNFeDANFeRL&, const TNFe&)>;

    // Every document in one job, each numbering its own pages.
    static report::ReportJob Encadear(const TFabrica& ALayout, TQvxNFeDANFeRL& ADANFe,
                                      const std::vector<const TNFe*>& ANotas);
    // The chained job to the preview or the printer; nothing without documents.
    static void Imprimir(const TFabrica& ALayout, TQvxNFeDANFeRL& ADANFe, const std::vector<const TNFe*>& ANotas);
    // One document's DANFE as the PDF AFile; the name written.
    static std::string SalvarPDF(const TFabrica& ALayout, TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe,
                                 const std::string& AFile);

    // The pages of the document.
    virtual report::Document RLNFe() = 0;
    // The print job's name.
    virtual QString TituloRelatorio() const;

protected:
    TfrlDANFeRL(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : fpNFe(ANFe), fpDANFe(ADANFe) {}

    const TNFe& fpNFe;
    TQvxNFeDANFeRL& fpDANFe;
    QColor fpCorDestaqueProdutos{0xE5, 0xE5, 0xE5};
    int fpAuxDiferencaPDF = 0;  // layout pixels taken off left-aligned data fields in a PDF
    int fpQuantItens = 0;
};

// Layout pixels (96 per inch) in the engine's millimetres.
constexpr double px(double pixels) { return pixels * 25.4 / 96.0; }

}  // namespace qvx
