#pragma once
// The report hub's lists of fiscal coupons issued and cancelled in a period (reports 6 to 11,
// 23 and 24: SAT, NFC-e, ECF and MF-e), each a list of the documents with their total and the
// products' totals per CSOSN, previewed or written as PDF. The monthly fiscal archive asks
// for them through the registry of src/fiscal/issuing.

#include <QDate>
#include <QString>

#include "fiscal/issuing/relatorio_cfe.h"
#include "platform/report/document.h"
#include "shell/db/result.h"

namespace qvx::backoffice {

// The two datasets of a report, by the names the report's design reads.
struct DadosCFeEmitidos {
    db::Result dbCFeEmitidos;       // nro_cupom, id_venda, data_emissao, nome_cliente, valor, ven_024
    db::Result dbCFeEmitidosItens;  // cso_codigo, total
};

// The documents of the login company and `tipo_fiscal` issued from the first day at 00:00
// to the end of the last: those still valid (issued reports) or cancelled with a
// cancellation key (cancelled reports), and their live items' totals per CSOSN.
DadosCFeEmitidos ConsultaCFeEmitidos(int indice_rel, const QDate& data_inicial, const QDate& data_final,
                                     const QString& tipo_fiscal);

// "RELATÓRIO DE CFe EMITIDOS (SAT)", "RELATÓRIO DE CFe CANCELADOS (SAT)", ...
QString TituloRelatorioCFe(int indice_rel, const QString& tipo_fiscal);

// The built-in design on A4.
report::Document DocumentoCFeEmitidos(const QString& sTituloRep, const QDate& data_inicial, const QDate& data_final,
                                      const DadosCFeEmitidos& dados);

// Without rows: SemDados, and nothing written or shown (a preview says "Sem dados no período
// selecionado!"). With `exporta_pdf` the PDF goes to `caminho_pdf` (its folder made when
// missing, an old file replaced whole) without asking anything; otherwise the preview shows.
// The rows are read and the PDF written beside the window, under the progress dialog once
// they take a while: this returns at once and `aoTerminar` comes when that ends; cancelled
// there, or failed (the error shown), it is Interrompido and nothing is written.
// Any other number is the outgoing invoices' list (16 the cancelled ones, else the
// authorised), which `cfop_rep` filters ("0": every CFOP).
void GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final, const QString& tipo_fiscal,
                      bool exporta_pdf, const QString& caminho_pdf, const QString& cfop_rep, QWidget& owner,
                      issuing::AoGerarRelatorioCFe aoTerminar);

// Registers the coupon lists and the invoice lists (15, 16) with the fiscal archive's registry.
void registrarRelatoriosCFe();

}  // namespace qvx::backoffice
