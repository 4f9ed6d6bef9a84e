#pragma once
// The issue date-time of the SAT documents, which their layouts carry as two elements: the
// date (dEmi) and the time of day (hEmi). Each setter replaces its own part and keeps the
// other, so a reader can fill them one element at a time.

#include "fiscal/core/data_hora.h"

namespace qvx {

class TDataEmissao {
public:
    TDateTime dhEmi;

    // The day of dhEmi at 00:00.
    TDateTime dEmi() const;
    // The time of day of dhEmi on the date-time origin (30/12/1899), as the time fields read it.
    TDateTime hEmi() const;
    // Only the date of `data` is taken; dhEmi keeps its time.
    void SetdEmi(TDateTime data);
    // Only the time of day of `hora` is taken; dhEmi keeps its date.
    void SethEmi(TDateTime hora);
};

}  // namespace qvx
