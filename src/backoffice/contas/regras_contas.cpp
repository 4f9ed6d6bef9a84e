/*
 * Works out instalments, payment rows and overdue interest in functions that keep no state between
 * calls. Amounts are doubles, so comparisons and sums are made in whole cents and computed results
 * pass through roundCents. The Altera functions check first and write to the caller's row
 * afterwards, so a refusal leaves it untouched. DiasAtraso and MesesAtraso give the counts that
 * CalculaJuros takes, and its interest is one of the terms of RestanteParcela.
 */
#include "backoffice/contas/regras_contas.h"

#include <cmath>

#include "platform/rounding.h"
#include "sales/fechamento/parcelas_fiado.h"

namespace qvx::backoffice {
namespace {

// llround absorbs the binary residue of the product: 0.29 * 100.0 is slightly below 29 and would
// be cut to 28 by a plain cast.
qint64 centavos(double valor) { return std::llround(roundCents(valor) * 100.0); }

const QString kValorInvalido = QStringLiteral("Valor inválido!");

}  // namespace

bool MesmosValores(const ValoresAbertura& a, const ValoresAbertura& b)
{
    return centavos(a.valor) == centavos(b.valor) && centavos(a.desconto) == centavos(b.desconto) &&
           centavos(a.acrescimo) == centavos(b.acrescimo);
}

QList<ParcelaConta> GeraParcelasConta(double total, int quantidade, const QDate& emissao, const QString& nota)
{
    QList<ParcelaConta> parcelas;
    const QString prefixo = nota.trimmed();
    for (const fechamento::ParcelaMensal& p : fechamento::GeraParcelasMensais(total, quantidade, emissao)) {
        const QString numero = QString::number(p.numero);
        parcelas.append({p.numero, p.vencimento, prefixo.isEmpty() ? numero : prefixo + QLatin1Char('/') + numero,
                         p.valor});
    }
    return parcelas;
}

bool SomaParcelasConfere(const QList<double>& valores, double total)
{
    qint64 soma = 0;
    // Adding cents avoids drift: 33.33 + 33.33 + 33.34 gives 3333 + 3333 + 3334 = 10000, equal to
    // 100.00.
    for (double v : valores)
        soma += centavos(v);
    return soma == centavos(total);
}

std::optional<qint64> NumeroNota(const QString& texto)
{
    bool ok = false;
    // Empty text leaves ok false, so the test below stops before front() is called on an empty
    // string.
    const qint64 numero = texto.trimmed().toLongLong(&ok);
    // an invoice is numbered from 1; "-5" or "+5" is no number of one
    return ok && numero > 0 && texto.trimmed().front().isDigit() ? std::optional<qint64>(numero) : std::nullopt;
}

std::optional<QString> AlteraDesconto(LinhaPagamento& linha, double desconto)
{
    if (desconto < 0 || centavos(desconto) > centavos(linha.valor))
        return kValorInvalido;
    linha.desconto = desconto;
    linha.valor_pago = roundCents(linha.valor - linha.desconto + linha.acrescimo);
    return std::nullopt;
}

std::optional<QString> AlteraAcrescimo(LinhaPagamento& linha, double acrescimo)
{
    if (acrescimo < 0)
        return kValorInvalido;
    linha.acrescimo = acrescimo;
    linha.valor_pago = roundCents(linha.valor - linha.desconto + linha.acrescimo);
    return std::nullopt;
}

std::optional<QString> AlteraValorPago(LinhaPagamento& linha, double valor_pago)
{
    if (valor_pago < 0)
        return kValorInvalido;
    linha.valor_pago = valor_pago;
    // With an amount of 100.00, paying 120.00 gives a surcharge of 20.00 and paying 90.00 a
    // discount of 10.00; the other figure is reset to zero.
    const double diferenca = roundCents(roundCents(valor_pago) - roundCents(linha.valor));
    linha.desconto = diferenca > 0 ? 0.0 : -diferenca;
    linha.acrescimo = diferenca > 0 ? diferenca : 0.0;
    return std::nullopt;
}

int DiasAtraso(const QDate& vencimento, const QDate& hoje)
{
    return std::max<int>(0, int(vencimento.daysTo(hoje)));
}

int MesesAtraso(const QDate& vencimento, const QDate& hoje)
{
    if (!(hoje > vencimento))
        return 0;
    const QDate ontem = hoje.addDays(-1);
    // The calendar difference may be one too high. Due on 31 January with yesterday 27 February it
    // starts at 1, but the moved date is 28 February or later, so it drops to 0.
    int meses = (ontem.year() - vencimento.year()) * 12 + (ontem.month() - vencimento.month());
    // a month counts once the due date moved by it (held to the month's end) is reached
    while (meses > 0 && vencimento.addMonths(meses) > ontem)
        --meses;
    return std::max(0, meses);
}

double CalculaJuros(int tipo_calculo_juros, double taxa, double valor, int dias_atraso, int meses_atraso)
{
    switch (CalculoJuros(tipo_calculo_juros)) {
    case CalculoJuros::Simples:
        // The days only open the charge: 2% of 100.00 is 2.00 after one day or ninety.
        return dias_atraso >= 1 ? roundCents(taxa / 100.0 * valor) : 0.0;
    case CalculoJuros::Composto:
        // At 2% on 100.00, two months give 104.04 - 100.00 = 4.04; zero months give 0.
        return roundCents(valor * std::pow(1.0 + taxa / 100.0, meses_atraso) - valor);
    default:
        // the mora methods keep their amounts in the settings, but charge nothing here
        return 0.0;
    }
}

double RestanteParcela(double valor, double ja_pago, double desconto, double acrescimo, double juros)
{
    return roundCents(valor - ja_pago - desconto + acrescimo + juros);
}

}  // namespace qvx::backoffice
