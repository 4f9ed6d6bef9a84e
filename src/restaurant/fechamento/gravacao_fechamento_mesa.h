#pragma once
// "Confirma" of a table, tab or counter closing without its window: the checks of what was
// paid and where the change goes, then the recording and the fiscal document on the sale
// closing's one recorder (`fechamento::GravaFechamento`, `ConcluiFechamento`,
// `DesfazFechamento`) and its recovery of a closing left half-way.

#include <QChar>
#include <QList>
#include <QString>
#include <optional>

#include "restaurant/fechamento/valores_fechamento_mesa.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/parcelas_pagamento.h"
#include "sales/fechamento/retomada_fechamento.h"

namespace qvx::restaurante {

// Paid enough, and the line that gives the change back (its refusal text otherwise).
struct VerificacaoPagamentoMesa {
    std::optional<QString> recusa;
    fechamento::DeducaoTroco troco;
};
VerificacaoPagamentoMesa VerificaPagamentoMesa(const ValoresFechamentoMesa& v,
                                               const QList<fechamento::ParcelaPagamento>& parcelas,
                                               bool permiteTrocoTodasFormas);

// What the screen confirms.
struct FechamentoMesa {
    int id_venda = 0;
    int nro_venda = 0;
    QChar tipo_venda;
    int id_caixa = 0;
    int id_cliente = 0;  // 0: none
    QString cpf;
    QString nome_cliente;
    ValoresFechamentoMesa valores;
    fechamento::ItensCarregados itens;  // the live items the screen showed
    std::optional<QList<int>> antecipados;  // the active advance payments it listed (ids in key order)
    QList<fechamento::ParcelaPagamento> parcelas;
    bool permiteTrocoTodasFormas = false;
    bool aguardaLiberacao = false;
    QList<fechamento::ParcelaFiado> parcelasFiado;  // the store-credit plan, when a line is store credit
    QString rota;  // the fiscal route; empty or kRotaNaoFiscal: none
};

enum class DesfechoFechamentoMesa {
    Encerrada,       // recorded, issued and closed now
    EncerradaAntes,  // an earlier attempt's document stood: that closing was finished instead
    Falhou,          // the document failed and cannot exist: nothing of the attempt is left
    Mantida,         // the document may exist but was not issued: kept for the next closing
};

struct ResultadoFechamentoMesa {
    DesfechoFechamentoMesa desfecho = DesfechoFechamentoMesa::Falhou;
    int enc_001 = 0;
    int numero_cupom = 0;  // the receipt number drawn by the closing
    QString aviso;         // to be shown
};

// Finishes or undoes a closing an earlier attempt left, then, under the sale's lock,
// records the closing (the items and advances re-checked against `itens` and `antecipados`)
// with its receipt number on every route, issues the route's document through `emite` and
// closes the sale; a document that failed and cannot exist has its closing undone, one that
// may exist is kept. The non-fiscal route records and closes as one unit of work. The
// recording (never the document) runs again after a deadlock or a serialisation failure.
// Throws fechamento::VendaJaEncerrada ("Esta venda já foi encerrada!"),
// fechamento::ItensAlteradosNoFechamento, fechamento::AntecipadosAlteradosNoFechamento,
// VendaEmFinalizacao, DbError.
ResultadoFechamentoMesa GravaFechamentoMesa(const FechamentoMesa& f, const fechamento::EmiteDocumentoRetomada& emite);

// The change of a closed sale given up to the waiter `id_usuario`, once per sale: false when
// the sale's change was already given up.
bool CedeTrocoGarcom(int id_caixa, int id_usuario, int id_venda, double valor);

// The screen's issue on a route, with its messages; the NFC-e offers the contingency when
// `sugerirContingencia` and not already `emContingencia`, and neither issues offline while
// the sale's document, sent before, waits for its answer. True when issued.
bool EmiteDocumentoMesa(EmissorFiscal& emissor, const QString& rota, int id_venda, bool emContingencia,
                        bool sugerirContingencia);

}  // namespace qvx::restaurante
