#pragma once
// RepPagAntecipado: the receipt of an advance payment on an 80 mm roll, not a fiscal
// document: the company, the table with its customer and times, the payment form and amount.

#include <QDateTime>
#include <QString>

#include "platform/report/document.h"

namespace qvx::restaurante {

struct ReciboPagamentoAntecipado {
    QString empresa;    // the company's name
    QString endereco;   // street and district
    QString telefone;
    QString mesa;       // the sale's table or tab
    QString cliente;
    QDateTime abertura;
    QDateTime fechamento;
    QString sFormaPag;  // the chosen payment form's text
    double valor = 0;
};

// The receipt's values of the sale `id_venda` of the login company (the pre-bill's sale query).
ReciboPagamentoAntecipado DadosReciboAntecipado(int id_venda, const QString& forma, double valor);

report::Document RepPagAntecipado(const ReciboPagamentoAntecipado& r);
// The same receipt as the cash printer's text (the terminal that prints its cash receipts as
// text, CXMODOIMPCAIXA 1), in its markup, ending with the cut.
QString TextoPagAntecipado(const ReciboPagamentoAntecipado& r);

}  // namespace qvx::restaurante
