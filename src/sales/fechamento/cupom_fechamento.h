#pragma once
// The closing receipt of a sale: its content read from the sale's rows, the two page
// layouts on an 80 mm roll, and the password ticket of counter sales in tag text and as a
// page with a QR code of the sale number.

#include <QString>

#include "platform/report/document.h"
#include "sales/cota_fracionado.h"
#include "sales/fechamento/parcelas_pagamento.h"
#include "sales/fechamento/venda_fechamento.h"
#include "shell/printing/cupom_pos.h"

namespace qvx::fechamento {

// The receipt of the closing's sale: the company lines, the sale's totals as the closing
// computed them, the customer, the items with their options and observations, the
// fractional items with their fraction, the payments and the store-credit instalments.
CupomPOS MontaCupomFechamento(const VendaFechamento& venda, const ParcelasPagamentos& pagamentos);

// The customer lines of a receipt, nothing without a customer row; the store-credit
// instalments of the sale by due date.
std::optional<CupomPOSCliente> ClienteCupom(int id_cliente);
QList<CupomPOSParcela> ParcelasFiadoCupom(int id_venda);
// The page receipts' band of store-credit instalments (document, due date, value) with the
// customer's signature line under it; nothing without instalments.
void AcrescentaParcelasFiado(report::Document& doc, const QList<CupomPOSParcela>& parcelas);

// One line of a page receipt's item list: an item with its price columns, an option or
// observation under it, or the header or footer of fractional items.
struct LinhaItemCupom {
    QString descricao, quantidade, valor, total;
    bool cabecalho = false;
};
// The whole items, each followed by its option lines, then the fractional items: under one
// header, or with `porGrupo` under a header per fraction group closed by a dashed line.
QList<LinhaItemCupom> LinhasItensCupom(const CupomPOS& cupom, bool porGrupo = false);
inline const QString kCabecalhoItemFracionado =
    QStringLiteral("- - - - - - - - - - - - - - Item Fracionado - - - - - - - - - - - - - -");

// What the page receipt shows besides the content.
struct VariaveisCupom {
    QString sNomeOperador;
    QString sMensagemTxServico;
    QString sNroComanda;
    double acrescimo = 0;  // the sale-level surcharge
};

inline constexpr int kLinhasItensPorPagina = 35;

// Layout 1: the conference receipt with every section; layout 2: the same content in the
// short form, quantity first. A new page after each 35 item lines.
report::Document RelatorioCupomFechamento(const CupomPOS& cupom, const VariaveisCupom& variaveis, bool relatorio2);

// "COMANDA: " + the sale number: the tab line of a counter sale on the password panel.
QString LinhaComanda(int nro_venda);

// The password ticket in the receipt printer's tag language.
QString TextoPainelSenha(const QString& nomeFantasia, int nro_venda);
// The same ticket on the report printer, with a QR code of the sale number.
report::Document RelatorioPainelSenha(const QString& nomeFantasia, int nro_venda);

}  // namespace qvx::fechamento
