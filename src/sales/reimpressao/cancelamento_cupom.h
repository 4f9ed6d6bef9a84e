#pragma once
// Whether a sale of the list may be cancelled, decided from its row before anyone is asked
// for a password: in this order, a sale already cancelled, a sale whose cash session is no
// longer open (whoever asks) and a sale type without a cancel permission are refused;
// otherwise the user flag the canceller must hold.

#include <QString>
#include <optional>

#include "platform/prompt.h"

namespace qvx::reimpressao {

// What the list's row says of the sale.
struct VendaListada {
    int id_venda = 0;
    bool cancelada = false;
    QString tipo_venda;  // ven_024
    int situacao_caixa = 0;
    QString tipofiscal;
    QString chave_acesso;        // ven_038
    QString chave_cancelamento;  // ven_034
};

struct DecisaoCancelamento {
    QString coluna;  // the flag of the user table; empty when refused
    QString recusa;
    PromptIcon icone = PromptIcon::Informacao;
};

// The user flag that allows cancelling a sale of the type (compared upper-cased): tables and
// tabs share the table one. Nothing for any other type.
std::optional<QString> ColunaPermissaoCancelamento(const QString& tipo_venda);

DecisaoCancelamento DecideCancelamento(const VendaListada& venda);

// The note after cancelling a sale whose coupon the fiscal printer issued: the coupon
// itself is cancelled from the printer's settings page, when it is still the last one.
QString AvisoCancelamentoEcf();

// The note after cancelling a sale that holds a live NFC-e or CF-e: this screen cancels the
// sale and its money only, the document is cancelled in the fiscal sales console. Empty when
// the sale holds no such document.
QString AvisoDocumentoFiscalACancelar(const VendaListada& venda);

}  // namespace qvx::reimpressao
