/*
 * Reads product code, weight and total out of a 13-digit label by walking the mask and the label
 * side by side. The label is fully checked before any digit is taken, and the code must be ready
 * before the price is asked for, since the price callback receives it.
 */
#include "platform/dispositivos/qvx_instore.h"

#include "platform/dispositivo_erro.h"
#include "platform/ean13_check_digit.h"
#include "platform/rounding.h"

namespace qvx::dispositivos {
namespace {

constexpr qsizetype kTamanhoEan13 = 13;

bool soDigitos(const QString& texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

void TQvxInStore::Desmembrar(const QString& etiquetaDada)
{
    // Cleared first, so a refused label does not leave the values of the one before.
    codigo_.clear();
    peso_ = 0;
    total_ = 0;
    if (Codificacao.size() < kTamanhoEan13)
        throw EDispositivoErro(QStringLiteral("Codificação inválida!"));
    const QString etiqueta = etiquetaDada.trimmed();
    if (etiqueta.size() != kTamanhoEan13 || !soDigitos(etiqueta))
        throw EDispositivoErro(QStringLiteral("Código EAN13 inválido!"));
    if (etiqueta[kTamanhoEan13 - 1].digitValue() != ean13CheckDigit(etiqueta))
        throw EDispositivoErro(QStringLiteral("Digito verificador do código EAN13 inválido!"));

    // With mask "-CCCCCTTTTTT-", label 2001230012502 gives code "00123" and total "001250", that
    // is 123 and 12.50.
    QString codigo, gramas, centavos;
    for (qsizetype i = 0; i < std::min(Codificacao.size(), etiqueta.size()); ++i) {
        switch (Codificacao[i].toUpper().unicode()) {
        case u'C': codigo += etiqueta[i]; break;
        case u'P': gramas += etiqueta[i]; break;
        case u'T': centavos += etiqueta[i]; break;
        default: break;
        }
    }
    const qsizetype zeros = std::find_if(codigo.begin(), codigo.end(), [](QChar c) { return c != QLatin1Char('0'); }) -
                            codigo.begin();
    // A code of zeros only, such as "00000", becomes "0"; a mask without "C" leaves the code
    // empty.
    codigo_ = zeros == codigo.size() && !codigo.isEmpty() ? QStringLiteral("0") : codigo.mid(zeros);
    total_ = centavos.toLongLong() / 100.0;
    if (!gramas.isEmpty()) {
        peso_ = gramas.toLongLong() / 1000.0;
    } else if (OnPrecoUnitario) {
        const double preco = OnPrecoUnitario(codigo_);
        // Weights are whole grams, as a weight part would give them.
        if (preco > 0)
            peso_ = roundDecimal(total_ / preco, 3);
    }
}

}  // namespace qvx::dispositivos
