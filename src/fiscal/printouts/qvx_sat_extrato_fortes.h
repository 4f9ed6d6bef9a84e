#pragma once
// The CF-e extract on the page-report engine: the sale extract (full or summary) and the
// cancellation extract on a roll as wide as LarguraBobina and as long as its content, to the
// printer, the preview, a PDF or an HTML file of the pages' pictures.

#include "fiscal/printouts/qvx_sat_extrato_report_class.h"

namespace qvx {

class TQvxSATExtratoFortes : public TQvxSATExtratoReportClass {
public:
    using TQvxSATExtratoReportClass::TQvxSATExtratoReportClass;

    void ImprimirExtrato(cfe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoResumido(cfe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoCancelamento(cfe::TCFe* ACFe = nullptr, cfecanc::TCFeCanc* ACFeCanc = nullptr) override;

private:
    void Imprimir();
};

}  // namespace qvx
