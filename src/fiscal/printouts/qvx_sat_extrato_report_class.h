#pragma once
// The base of the page-layout CF-e extracts: the roll's width and the logo's box, in screen
// pixels, and the extract's own margins.

#include "fiscal/printouts/qvx_sat_extrato_class.h"

namespace qvx {

class TQvxSATExtratoReportClass : public TQvxSATExtratoClass {
public:
    explicit TQvxSATExtratoReportClass(TQvxComponent* AOwner = nullptr);

    int LarguraBobina = 302;  // 302 is an 80 mm roll
    int EspacoFinal = 0;      // pixels after the last block
    int LogoWidth = 77;
    int LogoHeigth = 50;
    bool LogoStretch = false;
    bool LogoAutoSize = true;
    bool LogoCenter = true;
    bool LogoVisible = true;
};

}  // namespace qvx
