/*
 * Turns a vehicle's fuel code into its description through a fixed table, falling back to the code
 * itself.
 */
#include "fiscal/nfe/model/det.h"

#include "fiscal/core/enumerado.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

// Code 0 must stay out of the table, because CombDescricao uses it for a code that is not a
// number.
constexpr CodigoEnumerado<long long> kDescricaoCombustivel[] = {
    {1, "01 - ALCOOL"},
    {2, "02 - GASOLINA"},
    {3, "03 - DIESEL"},
    {4, "04 - GASOGENIO"},
    {5, "05 - GAS METANO"},
    {6, "06 - ELETRICO/FONTE INTERNA"},
    {7, "07 - ELETRICO/FONTE EXTERNA"},
    {8, "08 - GASOL/GAS NATURAL COMBUSTIVEL"},
    {9, "09 - ALCOOL/GAS NATURAL COMBUSTIVEL"},
    {10, "10 - DIESEL/GAS NATURAL COMBUSTIVEL"},
    {11, "11 - VIDE/CAMPO/OBSERVACAO"},
    {12, "12 - ALCOOL/GAS NATURAL VEICULAR"},
    {13, "13 - GASOLINA/GAS NATURAL VEICULAR"},
    {14, "14 - DIESEL/GAS NATURAL VEICULAR"},
    {15, "15 - GAS NATURAL VEICULAR"},
    {16, "16 - ALCOOL/GASOLINA"},
    {17, "17 - GASOLINA/ALCOOL/GAS NATURAL"},
    {18, "18 - GASOLINA/ELETRICO"},
};

}  // namespace

std::string TveicProd::CombDescricao() const
{
    // "16" gives "16 - ALCOOL/GASOLINA". Empty or non-numeric text becomes 0, finds no row, and
    // tpComb is returned as it is.
    const std::string descricao =
        EnumeradoToStr<long long>(StrToInt64Def(tpComb, 0), kDescricaoCombustivel);
    return descricao.empty() ? tpComb : descricao;
}

}  // namespace qvx
