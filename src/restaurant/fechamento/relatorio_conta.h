#pragma once
// The page layouts of a table's or tab's pre-bill and closing receipt on an 80 mm roll of
// 448 mm pages, on the item lines of the sale closing's receipt.

#include <QString>

#include "platform/report/document.h"
#include "shell/printing/cupom_pos.h"

namespace qvx::restaurante {

struct VariaveisConta {
    QString sMensagemTxServico;
    QString sMensagemCouvert;
};

// The couvert label as printed: a blank label becomes "Couvert (+):".
QString RotuloCouvert(const QString& mensagem);

// Pre-bill: the table or tab with its title as customer, the totals, the advance payments
// and what is still to pay. Closing receipt: the customer, the closing discount, the
// payments with the change and the store-credit instalments with a signature line.
report::Document RelatorioContaMesa(const CupomPOS& cupom, const VariaveisConta& variaveis, bool pre_fechamento);

}  // namespace qvx::restaurante
