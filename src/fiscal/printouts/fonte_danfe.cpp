/*
 * Maps the chosen typeface to one of the report engine's sans, mono or serif fonts, with serif as
 * the fallback.
 */
#include "fiscal/printouts/fonte_danfe.h"

#include "platform/report/report_fonts.h"

namespace qvx {

QFont TFonte::Criar(double pontos, bool negrito) const
{
    switch (Nome) {
    case nfArial: return report::font(report::kSans, pontos, negrito);
    case nfCourierNew: return report::font(report::kMono, pontos - 1, negrito);
    case nfTimesNewRoman: break;
    }
    return report::font(report::kSerif, pontos, negrito);
}

}  // namespace qvx
