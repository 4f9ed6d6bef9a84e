/*
 * Works out a store-credit plan as plain functions that keep no state: the customer's balance is
 * used first, DivideEmParcelas splits what is left, and due dates are attached to the amounts.
 * Money stays in doubles rounded to cents until VerificaPlano compares the finished plan in whole
 * cents.
 */
#include "sales/fechamento/parcelas_fiado.h"

#include <cmath>

#include "platform/rounding.h"

namespace qvx::fechamento {

namespace {

// llround and not a cast, since the product can land just under the cent: 1.15 * 100 gives
// 114.99999999999999, which a cast would cut to 114.
qint64 centavos(double valor) { return std::llround(roundCents(valor) * 100.0); }

// Day `dia` of the month of `data`, held to the month's length as the condition's rule does
// (28 in February, 30 in the months of 30 days).
QDate diaDoMes(const QDate& data, int dia)
{
    int d = dia;
    if (data.month() == 2 && d > 28)
        d = 28;
    if ((data.month() == 4 || data.month() == 6 || data.month() == 9 || data.month() == 11) && d > 30)
        d = 30;
    return QDate(data.year(), data.month(), d);
}

}  // namespace

LinhaSaldo GeraParcelaSaldo(double valor_fiado, double saldo, const QDate& hoje)
{
    LinhaSaldo l;
    l.parcela = {kDocumentoSaldoCliente, hoje, 0.0, true};
    // 100 against a balance of 30 gives a row of 30 and 70 left over; a balance of 0 or less
    // leaves the row at 0 and the whole amount to the instalments.
    if (valor_fiado <= saldo) {
        l.parcela.valor = valor_fiado;
    } else if (saldo > 0) {
        l.parcela.valor = saldo;
        l.restante = roundCents(valor_fiado - saldo);
    } else {
        l.restante = valor_fiado;
    }
    return l;
}

QList<double> DivideEmParcelas(double total, int quantidade)
{
    QList<double> valores;
    if (quantidade < 1)
        return valores;
    const double valor = roundCents(total / quantidade);
    // 100 in 3 gives 33.33 with 0.01 over, so the last is 33.34; 200 in 3 gives 66.67 with -0.01,
    // so the last is 66.66.
    const double correcao = roundCents(total - quantidade * valor);
    for (int i = 0; i < quantidade; ++i)
        valores.append(i == quantidade - 1 ? roundCents(valor + correcao) : valor);
    return valores;
}

QList<ParcelaMensal> GeraParcelasMensais(double total, int quantidade, const QDate& emissao)
{
    QList<ParcelaMensal> parcelas;
    const QList<double> valores = DivideEmParcelas(total, quantidade);
    for (int i = 0; i < valores.size(); ++i)
        parcelas.append({i + 1, emissao.addMonths(i + 1), valores[i]});  // addMonths holds to the month's end
    return parcelas;
}

int DiaVencimentoValido(int dia) { return dia >= 0 && dia <= 31 ? dia : 0; }

QList<ParcelaFiado> GeraParcelas(double restante, const QList<int>& diasPrazo, int diaVencimento,
                                 const QString& documento, const QDate& hoje)
{
    QList<ParcelaFiado> parcelas;
    if (restante <= 0)
        return parcelas;
    const QList<double> valores = DivideEmParcelas(restante, int(diasPrazo.size()));
    QDate referencia;
    if (diaVencimento > 0) {
        referencia = diaDoMes(hoje, diaVencimento);
        // With day 10, a sale on 15 March starts on 10 April, while one on 10 March starts that
        // same day.
        if (referencia < hoje)
            referencia = referencia.addMonths(1);
    }
    for (int i = 0; i < diasPrazo.size(); ++i) {
        ParcelaFiado p;
        p.documento = QStringLiteral("%1-%2").arg(documento).arg(i + 1);
        // With a fixed day the terms matter only by their count; their days are not read.
        p.vencimento = diaVencimento > 0 ? referencia.addMonths(i) : hoje.addDays(diasPrazo[i]);
        p.valor = valores[i];
        parcelas.append(p);
    }
    return parcelas;
}

std::optional<QString> VerificaPlano(const QList<ParcelaFiado>& plano, double valor_fiado)
{
    qint64 total = 0;
    for (const ParcelaFiado& p : plano)
        total += centavos(p.valor);
    if (total != centavos(valor_fiado))
        return QStringLiteral("O valor das parcelas é diferente do valor do crediário!");
    // The balance row may be 0, as GeraParcelaSaldo leaves it for a customer without balance.
    for (const ParcelaFiado& p : plano)
        if (!p.parcela_saldo_cliente && p.valor <= 0)
            return QStringLiteral("Foi informada parcela de valor zero!");
    return std::nullopt;
}

}  // namespace qvx::fechamento
