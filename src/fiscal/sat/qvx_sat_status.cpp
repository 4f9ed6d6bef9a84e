/*
 * Translates between the SAT device's status codes and the enumerations through one table per
 * enumeration, so a code's text is written in one place for both directions. LAN reading is the
 * exception: it compares the text itself and does not search its table.
 */
#include "fiscal/sat/qvx_sat_status.h"

#include "fiscal/core/enumerado.h"

namespace qvx {
namespace {

constexpr CodigoEnumerado<TQvxSATStatusLan> kStatusLan[] = {
    {lanCONECTADO, "CONECTADO"},
    {lanNAO_CONECTADO, "NAO_CONECTADO"},
};

constexpr CodigoEnumerado<TQvxSATNivelBateria> kNivelBateria[] = {
    {batALTO, "ALTO"},
    {batMEDIO, "MEDIO"},
    {batBAIXO, "BAIXO"},
};

constexpr CodigoEnumerado<TQvxSATEstadoOperacao> kEstadoOperacao[] = {
    {opDESBLOQUEADO, "DESBLOQUEADO"},
    {opBLOQUEIO_SEFAZ, "BLOQUEIO_SEFAZ"},
    {opBLOQUEIO_CONTRIBUINTE, "BLOQUEIO_CONTRIBUINTE"},
    {opBLOQUEIO_AUTONOMO, "BLOQUEIO_AUTONOMO"},
    {opBLOQUEIO_DESATIVACAO, "BLOQUEIO_DESATIVACAO"},
};

}  // namespace

std::string StatusLanToStr(TQvxSATStatusLan t) { return EnumeradoToStr<TQvxSATStatusLan>(t, kStatusLan); }

TQvxSATStatusLan StrToStatusLan(std::string_view s)
{
    // Any other text, the empty one included, counts as not connected.
    return UpperCaseAscii(s) == "CONECTADO" ? lanCONECTADO : lanNAO_CONECTADO;
}

std::string NivelBateriaToStr(TQvxSATNivelBateria t) { return EnumeradoToStr<TQvxSATNivelBateria>(t, kNivelBateria); }

TQvxSATNivelBateria StrToNivelBateria(std::string_view s)
{
    // The flag is required by the table search but dropped here, so a caller cannot tell an
    // unknown code from a recognised one.
    bool ok = false;
    return StrToEnumerado<TQvxSATNivelBateria>(ok, s, kNivelBateria);
}

std::string EstadoOperacaoToStr(TQvxSATEstadoOperacao t)
{
    return EnumeradoToStr<TQvxSATEstadoOperacao>(t, kEstadoOperacao);
}

TQvxSATEstadoOperacao StrToEstadoOperacao(std::string_view s)
{
    bool ok = false;
    return StrToEnumerado<TQvxSATEstadoOperacao>(ok, s, kEstadoOperacao);
}

}  // namespace qvx
