#pragma once
// A delivery's closing without its window: the order's summary, the payment plan the
// customer announced (venda_pag_antecipado), the store-credit checks, the announce write and
// the finishing on the one closing recorder of the tables (`GravaFechamentoMesa`, with its
// recovery of a finishing left half-way). The drivers: the choice that puts an order on the
// road and the delivery time the finishing dialog writes.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "restaurant/fechamento/valores_fechamento_mesa.h"
#include "sales/fechamento/parcelas_fiado.h"
#include "sales/fechamento/parcelas_pagamento.h"

class QWidget;

namespace qvx::restaurante {

// The order's summary (the live items only) for the terminal's open cash register.
struct ResumoEntrega {
    int id_venda = 0;
    int nro_venda = 0;
    int sit_001 = 0;
    QString tipo_venda;
    double valor_venda = 0;  // the live items' total
    double valor_tx = 0;     // ven_008, the delivery fee
    double desconto = 0;     // ven_007
    QString cpf_cliente;
    int id_caixa = 0;
    QString observacoes;
    int id_cliente = 0;
    QString nome_cliente, telefone1, telefone2, celular1, endereco, endereco_numero, endereco_complemento, bairro,
        cidade, endereco_referencia;
    int id_entregador = 0;
    QString nome_entregador;
    bool b_taxa_entrega = false;  // false: picked up at the counter
    double valor_desconto_itens = 0;
    int nro_itens = 0;
    double total_itens = 0;
    int numero_cupom = 0;
    QDateTime data_abertura;
    QDateTime data_atual;

    // The closing's amounts with no payment yet.
    ValoresFechamentoMesa valores() const;
};

// The delivery order of the login company, or nothing (another company's, or not there).
std::optional<ResumoEntrega> CarregaResumoEntrega(int id_venda, int id_caixa);

// The active plan rows of the order, as payment lines from the plan (antecipado), in the
// order they were written, each form of the kind (cash, store credit) it had when announced:
// the finishing's recording refuses, naming it, a form changed since.
QList<fechamento::ParcelaPagamento> PlanoPagamentoEntrega(int id_venda);

// The plan as a payment list under the delivery's rule (a cash payment joins its form's
// planned line).
fechamento::ParcelasPagamentos ParcelasDoPlano(int id_venda);

// The discount as a percent of items and fee (0 when both are 0), and the value of a percent.
double PercentualDescontoEntrega(double valor_venda, double valor_tx, double desconto);
double DescontoDoPercentualEntrega(double valor_venda, double valor_tx, double percentual);

// Paid enough, and the change only from the first cash line, which must cover it. The text
// of the refusal, or nothing.
std::optional<QString> VerificaPagamentoEntrega(const ValoresFechamentoMesa& v,
                                                const QList<fechamento::ParcelaPagamento>& parcelas);

// The refusal of a customer's credit state (2 to 5) for store credit; nothing for the others.
std::optional<QString> RecusaCreditoEntrega(int id_situacao_spc);

// The store-credit checks of "Confirma": the credit state, the overdue receivables (a Yes
// then needs a user with b_libera_venda_conta_atraso), the balance. Shows its messages;
// false stops.
bool VerificaFiadoEntrega(int id_cliente, double valor_fiado, QWidget* owner = nullptr);

// The plan written when the customer announces his payment: the sale's discount, total and
// CPF, the plan replaced (each form with the kind the screen read), and unless `semCozinha` the unprinted items queued for the
// kitchen. One transaction holding the sale's lock; an order already finished or cancelled
// raises fechamento::VendaJaEncerrada and writes nothing, one whose closing is under way on
// another terminal VendaSendoEncerrada.
struct AnuncioEntrega {
    int id_venda = 0;
    double desconto = 0;
    double total = 0;
    QString cpf;
    QList<fechamento::ParcelaPagamento> parcelas;
    bool semCozinha = false;
};
void GravaAnuncioEntrega(const AnuncioEntrega& a);

// The finishing of a delivery on the closing recorder: every payment line posts its cash
// line (the plan's lines have none until now), the change comes off the first cash line.
struct FinalizacaoEntrega {
    ResumoEntrega resumo;
    ValoresFechamentoMesa valores;  // with the payments counted (CalculaValorPago)
    QList<fechamento::ParcelaPagamento> parcelas;
    int id_cliente = 0;  // the customer the store-credit plan was made for, else the sale's
    QList<fechamento::ParcelaFiado> parcelasFiado;
    QString rota;
};
// Throws fechamento::VendaJaEncerrada ("Esta venda já foi encerrada!") for an order no longer
// a delivery in 6, 8 or 19 or already closed, and what GravaFechamentoMesa throws.
ResultadoFechamentoMesa FinalizaEntrega(const FinalizacaoEntrega& f, const fechamento::EmiteDocumentoRetomada& emite);

// A driver: an active user with the driver flag.
struct Entregador {
    int id_usuario = 0;
    QString nome;
};
QList<Entregador> CarregaEntregadores();

inline const QString kEntregadorNaoSelecionado = QStringLiteral("Não foi selecionado o entregador!");
inline const QString kEntregadorNaoInformado = QStringLiteral("Não foi informado o entregador!");
inline const QString kEntregaEncerrada =
    QStringLiteral("Esta venda já foi finalizada ou cancelada, não pode voltar para entrega!");

// The driver takes the order: state 6, the driver and the departure now (server time). Only
// an order in 8, 19 or 6 (a second choice replaces driver and departure): false otherwise,
// nothing written.
bool SelecionaEntregador(int id_venda, int id_entregador);

// The finishing dialog's "Confirma" with no driver on a delivery (not a pick-up): the refusal.
std::optional<QString> VerificaEntregadorFinalizacao(bool b_taxa_entrega, int id_entregador);

// The finishing dialog's own row once the closing ran, whatever its outcome: observations,
// driver, the delivery time now (server time), the departure the same when empty.
void GravaFinalizacaoEntrega(int id_venda, const QString& observacao, int id_entregador);

}  // namespace qvx::restaurante
