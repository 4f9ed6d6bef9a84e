#pragma once
// The quote on an A4 page for the customer.

#include <QImage>
#include <QString>

#include "platform/report/document.h"
#include "sales/orcamentos/texto_termico_orcamento.h"

namespace qvx::orcamentos {

// `nomeEmpresa` is printed under the title (empty when the trade-name setting is off);
// a null `logo` leaves its place empty.
report::Document RelatorioOrcamento(const ImpressaoOrcamento& orcamento, const QString& nomeEmpresa,
                                    const QImage& logo);

}  // namespace qvx::orcamentos
