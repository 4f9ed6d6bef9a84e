/*
 * Pure calculations on the values passed in, with an empty optional where a result would have no
 * meaning, so the caller can leave the field alone.
 */
#include "registers/produtos/preco_produto.h"

namespace qvx::cadastros {

// Cost 10, recipe 5 and margin 20 give a base of 15 and a price of 18. A recipe cost alone is not
// enough here.
std::optional<double> precoPelaMargem(const ComposicaoPreco& c)
{
    if (!(c.custo > 0.0 && c.margem > 0.0))
        return std::nullopt;
    const double base = c.custoReceita + c.custo;
    return base + base * c.margem / 100.0;
}

// Inverse of precoPelaMargem: 18 over 15 gives 20. The test on the base also prevents a division
// by zero.
std::optional<double> margemPeloPreco(const ComposicaoPreco& c)
{
    const double base = c.custoReceita + c.custo;
    if (!(base > 0.0))
        return std::nullopt;
    return (c.preco / base - 1.0) * 100.0;
}

std::optional<double> precoAPrazo(double preco, const MargemPrazo& margem)
{
    if (!margem.ativa || !(preco > 0.0))
        return std::nullopt;
    return preco * margem.percentual / 100.0 + preco;
}

double precoIfood(double preco, double porcentagemIfood) { return preco + preco * porcentagemIfood / 100.0; }

QString campoPrecoTamanho(const QString& tamanho)
{
    if (tamanho == QLatin1String("P"))
        return QStringLiteral("valor_tam_p");
    if (tamanho == QLatin1String("M"))
        return QStringLiteral("valor_tam_m");
    if (tamanho == QLatin1String("G"))
        return QStringLiteral("valor_tam_g");
    if (tamanho == QLatin1String("GG"))
        return QStringLiteral("valor_tam_gg");
    if (tamanho == QLatin1String("E"))
        return QStringLiteral("valor_tam_extra");
    return {};
}

}  // namespace qvx::cadastros
