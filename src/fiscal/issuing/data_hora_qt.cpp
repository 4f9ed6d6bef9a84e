/*
 * Converts between TDateTime and QDateTime by copying the date and time fields; no time zone is
 * applied, and only DataHoraFiscal carries the milliseconds.
 */
#include "fiscal/issuing/data_hora_qt.h"

namespace qvx::issuing {

QDateTime DataHoraQt(TDateTime momento)
{
    const PartesDataHora p = DecodeDateTime(momento);
    return {QDate(p.ano, p.mes, p.dia), QTime(p.hora, p.minuto, p.segundo)};
}

TDateTime DataHoraFiscal(const QDateTime& momento)
{
    const QDate dia = momento.date();
    const QTime hora = momento.time();
    return EncodeDateTime(dia.year(), dia.month(), dia.day(), hora.hour(), hora.minute(), hora.second(),
                          hora.msec());
}

}  // namespace qvx::issuing
