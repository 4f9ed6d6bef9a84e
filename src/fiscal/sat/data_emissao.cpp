/*
 * Splits dhEmi by subtracting its own midnight and rebuilds it by adding a time of day to a
 * midnight.
 */
#include "fiscal/sat/data_emissao.h"

namespace qvx {
namespace {

TDateTime::Ponto::duration horaDoDia(TDateTime dataHora) { return dataHora.ponto() - DateOf(dataHora).ponto(); }

}  // namespace

TDateTime TDataEmissao::dEmi() const { return DateOf(dhEmi); }

// 15/03/2024 14:30 gives 30/12/1899 14:30.
TDateTime TDataEmissao::hEmi() const { return TDateTime{TDateTime::kOrigem + horaDoDia(dhEmi)}; }

void TDataEmissao::SetdEmi(TDateTime data) { dhEmi = TDateTime{DateOf(data).ponto() + horaDoDia(dhEmi)}; }

void TDataEmissao::SethEmi(TDateTime hora) { dhEmi = TDateTime{DateOf(dhEmi).ponto() + horaDoDia(hora)}; }

}  // namespace qvx
