#pragma once
// The arithmetic of payables and receivables without a window or a database: the
// instalments of a bill, the rules of a payment row, the interest of an overdue
// receivable and the remaining amount. The screens and the services call these, so that
// one rule holds wherever an instalment is made or paid.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qvx::backoffice {

// One instalment being prepared: number from 1, due date, document, amount.
struct ParcelaConta {
    int numero = 0;
    QDate vencimento;
    QString documento;
    double valor = 0;
};

// `quantidade` monthly instalments of `total` from `emissao` (the sale closing's split:
// half to even, the last taking the difference; due dates clamped to the month's end).
// Documents "<nota>/<i>" with a note, else "<i>".
QList<ParcelaConta> GeraParcelasConta(double total, int quantidade, const QDate& emissao, const QString& nota);

// Whether the instalments add up to `total` to the cent.
bool SomaParcelasConfere(const QList<double>& valores, double total);

// An invoice number as typed: a whole number from 1 (blanks around it allowed), else nothing.
std::optional<qint64> NumeroNota(const QString& texto);

// A payable's or receivable's figures as its payment screen read them on opening. The
// payment is made only while the row still holds them: an amount corrected on another
// terminal meanwhile is never paid at the old figure.
struct ValoresAbertura {
    double valor = 0;
    double desconto = 0;
    double acrescimo = 0;
};
// The same figures to the cent.
bool MesmosValores(const ValoresAbertura& a, const ValoresAbertura& b);

// A payable's row in the payment form: the amount, and what the operator may change.
struct LinhaPagamento {
    double valor = 0;
    double desconto = 0;
    double acrescimo = 0;
    double valor_pago = 0;
};

// Each returns "Valor inválido!" and leaves the row as it was for a value out of range;
// a new discount or surcharge sets the amount paid, a new amount paid sets the discount
// or the surcharge by its difference to the amount (one change does not cascade).
std::optional<QString> AlteraDesconto(LinhaPagamento& linha, double desconto);
std::optional<QString> AlteraAcrescimo(LinhaPagamento& linha, double acrescimo);
std::optional<QString> AlteraValorPago(LinhaPagamento& linha, double valor_pago);

// Interest methods of the company settings (empresas.tipo_calculo_juros).
enum class CalculoJuros { Simples = 1, Composto = 2, MoraValorFixo = 3, MoraPercentual = 4 };

// Days from the due date to `hoje`, not below 0.
int DiasAtraso(const QDate& vencimento, const QDate& hoje);
// Whole months from the due date up to yesterday: 0 unless `hoje` is after the due date.
// The due date plus one month counts as one (31 January + 1 month = 29 February).
int MesesAtraso(const QDate& vencimento, const QDate& hoje);

// Simple: rate % of the value once, from the first day overdue. Compound: per whole month
// overdue. The mora methods (3, 4) compute nothing here. Rounded to cents.
double CalculaJuros(int tipo_calculo_juros, double taxa, double valor, int dias_atraso, int meses_atraso);

// What is still due on an instalment: value − already paid − discount + surcharge + interest.
double RestanteParcela(double valor, double ja_pago, double desconto, double acrescimo, double juros);

}  // namespace qvx::backoffice
