/*
 * Splits one item into whole thousandths per part, and recognises such a share again to print it
 * as a fraction.
 */
#include "sales/cota_fracionado.h"

#include <cmath>

namespace qvx {
namespace {

constexpr int kMilesimosDoItem = 1000;

int milesimosDaParte(int posicao, int partes)
{
    const int cada = kMilesimosDoItem / partes;
    // Seven parts: 1000 / 7 gives 142 for the first six, and the last takes 1000 - 852 = 148.
    return posicao == partes ? kMilesimosDoItem - cada * (partes - 1) : cada;
}

}  // namespace

double CotaParteFracionado(int posicao, int partes)
{
    if (partes <= 0)
        return 0.0;
    return milesimosDaParte(posicao, partes) / double(kMilesimosDoItem);
}

QString TextoFracao(double quantidade)
{
    const long long milesimos = std::llround(quantidade * kMilesimosDoItem);
    for (int partes : {2, 3, 4})
        if (milesimos == milesimosDaParte(1, partes) || milesimos == milesimosDaParte(partes, partes))
            return QStringLiteral("1/%1").arg(partes);
    return {};
}

}  // namespace qvx
