/*
 * Formats and compares short texts for document fields: date-times, zero-filled numbers and lists
 * separated by '|'. The functions keep no state, and DateTimeTodh builds its fields with
 * IntToStrZero.
 */
#include "fiscal/core/pcn_auxiliar.h"

#include "fiscal/core/texto_util.h"

namespace qvx {

std::string DateTimeTodh(TDateTime DataHora)
{
    const PartesDataHora p = DecodeDateTime(DataHora);
    return IntToStrZero(p.ano, 4) + "-" + IntToStrZero(p.mes, 2) + "-" + IntToStrZero(p.dia, 2) + "T"
           + IntToStrZero(p.hora, 2) + ":" + IntToStrZero(p.minuto, 2) + ":" + IntToStrZero(p.segundo, 2);
}

std::string IntToStrZero(long long Numero, int tamanho)
{
    if (tamanho <= 0)
        return {};
    // Zeros go in front and the last tamanho characters are kept: 7 in width 3 gives "0007", then
    // "007"; 1234 in width 3 loses its leading digit and gives "234".
    const std::string texto = std::string(static_cast<std::size_t>(tamanho), '0') + std::to_string(Numero);
    return texto.substr(texto.size() - static_cast<std::size_t>(tamanho));
}

std::string ExecutarAjusteTagNro(bool Corrigir, std::string_view Nro)
{
    const std::string numero = Trim(Nro);
    // "5" becomes "005", while "1234" and "A1" come back merely trimmed.
    if (Corrigir && StrIsNumber(numero) && numero.size() <= 2)
        return PadLeft(numero, 3, U'0');
    return numero;
}

bool SubStrEmSubStr(std::string_view SubStr1, std::string_view SubStr2)
{
    // An item matches at the start of SubStr1 or right after a '|', and a beginning is enough:
    // "10" matches "5|101" but not "5|210".
    const auto comecaCom = [SubStr1](std::string_view item) {
        for (std::size_t de = 0; de <= SubStr1.size();) {
            if (SubStr1.substr(de).starts_with(item))
                return true;
            const std::size_t barra = SubStr1.find('|', de);
            if (barra == std::string_view::npos)
                return false;
            de = barra + 1;
        }
        return false;
    };
    std::size_t inicio = 0;
    while (inicio <= SubStr2.size()) {
        std::size_t fim = SubStr2.find('|', inicio);
        if (fim == std::string_view::npos)
            fim = SubStr2.size();
        const std::string_view item = SubStr2.substr(inicio, fim - inicio);
        // Empty items are skipped because every text starts with the empty one, so "A||B" would
        // otherwise match anything.
        if (!item.empty() && comecaCom(item))
            return true;
        inicio = fim + 1;
    }
    return false;
}

std::size_t RetornarPosEx(std::string_view SubStr, std::string_view S, std::size_t Offset)
{
    return PosTexto(SubStr, S, Offset);
}

}  // namespace qvx
