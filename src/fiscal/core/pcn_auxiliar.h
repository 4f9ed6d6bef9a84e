#pragma once
// Small routines shared by the document writers and readers: date-time texts, fixed-width
// numbers, the address number, list membership and text positions. The header also brings
// the rest of the family: states, validators, time zones, XML text filters and the key.

#include <string>
#include <string_view>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/horario_verao.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/core/validadores.h"

namespace qvx {

// "yyyy-mm-ddThh:nn:ss"; milliseconds are dropped.
std::string DateTimeTodh(TDateTime DataHora);

// The last `tamanho` characters of `tamanho` zeros followed by the number: a number with
// more digits loses its leftmost ones (unlike Poem_Zeros).
std::string IntToStrZero(long long Numero, int tamanho);

// The trimmed number; with `Corrigir`, one or two digits are widened to three ("7" "007").
std::string ExecutarAjusteTagNro(bool Corrigir, std::string_view Nro);

// True when an item of the "|"-separated list `SubStr2` begins `SubStr1` or begins one of
// its "|"-separated parts.
bool SubStrEmSubStr(std::string_view SubStr1, std::string_view SubStr2);

// 1-based position of `SubStr` in `S` at or after `Offset`, 0 when absent.
std::size_t RetornarPosEx(std::string_view SubStr, std::string_view S, std::size_t Offset = 1);

template <class T>
T IIf(bool condicao, const T& Verdadeiro, const T& Falso)
{
    return condicao ? Verdadeiro : Falso;
}

}  // namespace qvx
