#pragma once
// The amounts of a table, tab or counter closing without a window: the service fee at
// opening and on its check box, the closing discount by percent or value, the couvert, the
// share per person, and what the payment list leaves to pay or gives back
// (CalculaValorPago). The payment list itself and the line that gives the change are the
// sale closing's (`fechamento::ParcelasPagamentos`, `fechamento::DeduzTroco`).

#include <QChar>
#include <QString>

#include "sales/fechamento/parcelas_pagamento.h"

namespace qvx::restaurante {

// To the hundredth, exact halves to the even hundredth; round3 to the thousandth the same way.
double round2(double valor);
double round3(double valor);

// The closing record's amounts (cdsVendaMesa) with its calculated fields.
struct ValoresFechamentoMesa {
    double valor_venda = 0;  // ven_009, the items' stored total
    double valor_tx = 0;
    double desconto = 0;
    double desconto_percent = 0;
    double couvert_m = 0, couvert_f = 0;
    int nro_couvert_m = 0, nro_couvert_f = 0, nro_pessoas = 0;
    double total_pago = 0;
    double total_pago_antecipado = 0;
    double valor_restante = 0;
    double valor_troco = 0;

    double total_couvert() const;
    double valor_total_venda() const;
    // What each person still pays after the advance payments, and each one's share of the
    // whole bill; no people counts as one.
    double valor_pessoa() const;
    double valor_pessoa_total() const;
    // The base a closing discount is a percentage of.
    double base_desconto() const { return valor_tx + valor_venda + total_couvert(); }
};

// The fee when the screen opens: a tenth of the items' total to the cent, halves away
// from zero as the database rounds its numbers; 0 when the fee is off.
double TaxaServicoAbertura(double ven_009, bool taxaLigada);

// "Não cobrar taxa 10% do garçom" clicked: the fee on the items less the discount when the
// kind charges a fee and the box is now unchecked, else 0; never below 0. Rounded to the cent like the
// opening fee, so the fee shown, stored and totalled are the same number.
double TaxaServicoAlternada(double valor_venda, double desconto, bool b_taxa_adicional, bool naoCobrar);

// Leaving the percent edit: the discount in money; leaving the value edit: the percent (a
// zero base gives 0 %).
void AplicaDescontoPercentual(ValoresFechamentoMesa& v);
void AplicaDescontoValor(ValoresFechamentoMesa& v);

// CalculaValorPago: what the list pays, in advance and in all, and what is left to pay or
// to give back, to the thousandth. True while something is left, when the payment buttons
// are loaded again; false when they all go off.
bool CalculaValorPago(ValoresFechamentoMesa& v, const fechamento::ParcelasPagamentos& parcelas);

// The closing screen's settings by sale kind: 'M' a table, 'C' a tab, anything else a
// counter sale, which never charges fee or couvert.
struct ConfigFechamentoMesa {
    bool b_taxa_adicional = false;
    bool b_couvert = false;
    double valor_couvert_masc = 0;
    double valor_couvert_fem = 0;
    QString sMensagemTxServico;
    QString sMensagemCouvert;
    bool b_aguarda_liberacao = false;
    bool cede_troco_garcom = false;
    bool imprime_varias_vias_cupom = false;
    bool altera_valor_couvert = false;
    bool agrupa_itens_cupom = false;
    bool emite_fiscal = true;
    bool permite_desconto = true;
    bool utiliza_painel_senha = false;
    // the same for every kind
    QString sCamImpCaixa;
    bool utiliza_gaveta = false;
    bool imprimir_cupom = false;
    bool impressora_modo_pos = false;
    bool nfce_contingencia = false;
    bool sugerir_nfce_contingencia = false;
};
ConfigFechamentoMesa LeConfigFechamentoMesa(QChar tipo_venda, const QString& arquivo);

// The couvert prices the record opens with: the configured ones when the couvert applies.
void AplicaAbertura(ValoresFechamentoMesa& v, const ConfigFechamentoMesa& c, bool naoCobrarTaxa);

}  // namespace qvx::restaurante
