#pragma once
// repImpressaoCozinha: the kitchen ticket as a page (80 x 448 mm) for the counter, kitchen
// and bar places set to page printing.

#include <QString>

#include "platform/report/document.h"
#include "restaurant/cozinha/ticket_cozinha.h"

namespace qvx::restaurante {

// `sDataHora` is the terminal's date and time as "dd/mm/yyyy hh:nn".
report::Document repImpressaoCozinha(const TicketCozinha& ticket, const QString& sDataHora);

}  // namespace qvx::restaurante
