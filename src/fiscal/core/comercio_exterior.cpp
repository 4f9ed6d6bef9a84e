/*
 * Judges foreign-trade numbers by their form alone: length, leading digits, a two-digit year close
 * to the current one and modulo-11 check digits. Some checks drop punctuation first, while
 * ValidaDIRE, ValidaRE and ValidaNVE take the text exactly as written.
 */
#include "fiscal/core/comercio_exterior.h"

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

int anoAtualDoisDigitos() { return DecodeDateTime(RelogioDFe::agora()).ano % 100; }

// Two digits read as a year within `margem` years of the current one.
bool anoProximo(std::string_view doisDigitos, int margem)
{
    // Text that is no number becomes -1000, far below the window tested next.
    const long long ano = StrToInt64Def(doisDigitos, -1000);
    const int atual = anoAtualDoisDigitos();
    return ano >= atual - margem && ano <= atual + margem;
}

}  // namespace

bool ValidaDIDSI(std::string_view AValue)
{
    const std::string d = OnlyNumber(AValue);
    if ((d.size() != 11 && d.size() != 12) || (d[0] != '2' && d[0] != '4'))
        return false;
    return anoProximo(d.substr(1, 2), 1) && Modulo11(d.substr(0, d.size() - 1), 2, 9) == d.substr(d.size() - 1);
}

bool ValidaDIRE(std::string_view AValue)
{
    return AValue.size() == 12 && StrIsNumber(AValue) && anoProximo(AValue.substr(0, 2), 1);
}

bool ValidaRE(std::string_view AValue)
{
    if (!ValidaDIRE(AValue))
        return false;
    const long long sequencia = StrToInt64Def(AValue.substr(9, 3), 0);
    return sequencia >= 1 && sequencia <= 999;
}

bool ValidaDrawback(std::string_view AValue)
{
    std::string d = OnlyNumber(AValue);
    // Eleven digits lose the first two, so a number that starts with 2024 is read from 24 on, like
    // the nine-digit form.
    if (d.size() == 11)
        d.erase(0, 2);
    if (d.size() != 9)
        return false;
    return anoProximo(d.substr(0, 2), 2) && Modulo11(d.substr(0, 8), 2, 9) == d.substr(8, 1);
}

bool ValidaRECOPI(std::string_view AValue)
{
    const std::string d = OnlyNumber(AValue);
    if (d.size() != 20)
        return false;
    // The second check digit is computed over 19 digits, the first check digit among them.
    return Modulo11(d.substr(0, 18), 1, 18) == d.substr(18, 1) && Modulo11(d.substr(0, 19), 1, 19) == d.substr(19, 1);
}

bool ValidaNVE(std::string_view AValue)
{
    const auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return AValue.size() == 6 && letra(AValue[0]) && letra(AValue[1]) && StrIsNumber(AValue.substr(2));
}

}  // namespace qvx
