#pragma once
// The delivery ticket: what the customer is charged and the driver collects, the address, the
// items with their add-ons and fraction groups, the payments with the change asked for, the
// store-credit instalments. ESC/POS at the place "DELIVERY" when CXMODOIMPDELIVERY is 1, else
// an 80 mm page on the printer CAMIMPDELIVERY.

#include <QList>
#include <QString>

#include "platform/report/document.h"
#include "restaurant/entrega/entrega_fechamento.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "shell/printing/cupom_pos.h"

namespace qvx::restaurante {

inline const QString kLugarDelivery = QStringLiteral("DELIVERY");

// The ticket's settings of the terminal.
struct ConfigCupomEntrega {
    QString mensagem;            // EDMENSAGEMCUPOMDELIVERY
    QString impressora;          // CAMIMPDELIVERY
    bool modo_pos = false;       // CXMODOIMPDELIVERY = 1
    bool taxa_adicional = false; // TAXAADICIONAL
    bool suprimir_cabecalho_rodape = false;  // CKSUPRIMIRCABECALHORODAPEDELIVERY
};
ConfigCupomEntrega LeConfigCupomEntrega();

// The ticket's content from the order's summary and the form's payments.
CupomPOS MontaCupomEntrega(const ResumoEntrega& resumo, const ValoresFechamentoMesa& valores,
                           const QList<fechamento::ParcelaPagamento>& parcelas, bool taxa_adicional);

// The page ticket; `entregador` empty prints "RETIRADA NO BALCÃO" for a pick-up.
report::Document RelatorioCupomEntrega(const CupomPOS& cupom, const QString& mensagem, const QString& entregador,
                                       bool cabecalho_rodape);

// ImprimirRelatorio: `copias` copies, with the driver's name when `com_entregador`. True when sent, or on the
// receipt printer when handed to its place beside the window (a failure is told when it comes).
bool ImprimeCupomEntrega(const CupomPOS& cupom, const ConfigCupomEntrega& config, const QString& nome_entregador,
                         bool com_entregador, int copias, const ImprimeRelatorioPagina& imprime = {});

}  // namespace qvx::restaurante
