/*
 * Starts each page-layout extract with its own margins, the bottom one twice the others.
 */
#include "fiscal/printouts/qvx_sat_extrato_report_class.h"

namespace qvx {

TQvxSATExtratoReportClass::TQvxSATExtratoReportClass(TQvxComponent* AOwner) : TQvxSATExtratoClass(AOwner)
{
    MargemInferior = 4;
    MargemSuperior = 2;
    MargemEsquerda = 2;
    MargemDireita = 2;
}

}  // namespace qvx
