#pragma once
// The instalment plan of a store-credit sale without a window: the row paid from the
// customer's balance, the split of the rest over a payment condition's terms and their due
// dates, and the plan's checks.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qvx::fechamento {

struct ParcelaFiado {
    QString documento;
    QDate vencimento;
    double valor = 0;
    bool parcela_saldo_cliente = false;
};

inline const QString kDocumentoSaldoCliente = QStringLiteral("Saldo do cliente");

// The balance row (due today) and what the instalments must still cover.
struct LinhaSaldo {
    ParcelaFiado parcela;
    double restante = 0;
};
LinhaSaldo GeraParcelaSaldo(double valor_fiado, double saldo, const QDate& hoje);

// The due day of a condition as the plan uses it: 0 to 31, anything else 0.
int DiaVencimentoValido(int dia);

// `total` split into `quantidade` amounts: each the quotient rounded half to even to cents,
// the last taking the difference so that they add up to `total` exactly. Empty for a
// count below 1.
QList<double> DivideEmParcelas(double total, int quantidade);

// One instalment a month: instalment i (1..quantidade) falls due i months after `emissao`,
// on the same day or the month's last when it has no such day, each counted from `emissao`
// itself; amounts as DivideEmParcelas.
struct ParcelaMensal {
    int numero = 0;
    QDate vencimento;
    double valor = 0;
};
QList<ParcelaMensal> GeraParcelasMensais(double total, int quantidade, const QDate& emissao);

// One instalment per term row (`diasPrazo`, in their order) over `restante`: equal amounts
// rounded half to even to cents, the difference on the last. With `diaVencimento` above 0
// the due dates fall on that day of the month from the first such day not before `hoje`;
// with 0, `hoje` plus each term's days.
QList<ParcelaFiado> GeraParcelas(double restante, const QList<int>& diasPrazo, int diaVencimento,
                                 const QString& documento, const QDate& hoje);

// "O valor das parcelas é diferente do valor do crediário!" when the plan does not add up to
// the amount in whole cents, "Foi informada parcela de valor zero!" for an instalment of 0
// or less.
std::optional<QString> VerificaPlano(const QList<ParcelaFiado>& plano, double valor_fiado);

}  // namespace qvx::fechamento
