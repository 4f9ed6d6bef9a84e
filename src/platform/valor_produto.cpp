/*
 * Multiplies quantity by unit price in whole ten-thousandths, in 128 bits so that the product
 * cannot overflow, and rounds once to cents.
 */
#include "platform/valor_produto.h"

#include <cmath>

namespace qvx {

long long ProdutoEmCentavos(long long quantidade_dez_milesimos, long long unitario_dez_milesimos)
{
    __extension__ typedef __int128 Largo;
    const Largo produto = Largo(quantidade_dez_milesimos) * unitario_dez_milesimos;  // in 10^-8
    const Largo magnitude = produto < 0 ? -produto : produto;
    // Half a cent is added before the division truncates: 5,000 × 33,300 = 166,500,000, plus
    // 500,000 gives 167 cents.
    const Largo centavos = (magnitude + 500'000) / 1'000'000;
    return static_cast<long long>(produto < 0 ? -centavos : centavos);
}

double ValorProduto(double quantidade, double unitario)
{
    const long long centavos = ProdutoEmCentavos(std::llround(quantidade * 10'000), std::llround(unitario * 10'000));
    return static_cast<double>(centavos) / 100;
}

}  // namespace qvx
