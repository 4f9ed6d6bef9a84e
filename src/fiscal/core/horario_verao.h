#pragma once
// The historical Brazilian daylight-saving rules, in force until February 2019, and the
// calendar days they were fixed by.

#include <string_view>

#include "fiscal/core/data_hora.h"

namespace qvx {

// True while daylight saving is in force at `dataHora` in the state: from the start of the
// period (00:00 of its day) to its end (00:00 of its day), both included, for MT, MS, GO, MG,
// ES, RJ, SP, PR, SC, RS and DF. The last period ran from 04/11/2018 to 17/02/2019.
bool IsHorarioDeVerao(std::string_view UF, TDateTime dataHora);

// Start of the period that begins in `ano`: the third Sunday of October up to 2017, the
// first Sunday of November in 2018, the date-time origin from 2019 on.
TDateTime GetInicioDoHorarioDeVerao(int ano);
// End of the period that ends in `ano`: the third Sunday of February, a week later when that
// is carnival Sunday; the date-time origin from 2020 on.
TDateTime GetFimDoHorarioDeVerao(int ano);

TDateTime GetPrimeiroDomingoDoMes(int ano, int mes);
TDateTime GetTerceiroDomingoDoMes(int ano, int mes);
// Carnival Tuesday: Easter Sunday less 47 days.
TDateTime GetDataDoCarnaval(int ano);
// Easter Sunday by Gauss's rule without the later corrections (right for 1900-2099).
TDateTime GetDataDaPascoa(int ano);

}  // namespace qvx
