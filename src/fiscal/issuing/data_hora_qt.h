#pragma once
// The fiscal libraries' date-time and Qt's, the same wall-clock moment either way.

#include <QDateTime>

#include "fiscal/core/data_hora.h"

namespace qvx::issuing {

QDateTime DataHoraQt(TDateTime momento);  // to the second
TDateTime DataHoraFiscal(const QDateTime& momento);

}  // namespace qvx::issuing
