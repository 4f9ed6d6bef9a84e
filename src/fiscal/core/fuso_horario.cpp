/*
 * Produces the UTC offset text for a date-time from the machine's zone, the state table or a fixed
 * text. GetUTC consults the shared TimeZoneConf object on each call, so a changed mode takes
 * effect from the next call. FusoDoTexto extracts an offset already present in a text, and
 * FusoLidoOuDoEstado prefers such an offset and falls back to GetUTC when it is empty.
 */
#include "fiscal/core/fuso_horario.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "fiscal/core/estados.h"
#include "fiscal/core/horario_verao.h"
#include "fiscal/core/texto_util.h"
#include "platform/text/utf8.h"

namespace qvx {
namespace {

std::string offsetText(long minutos)
{
    // The sign is split off first so that neither part of the division carries one: -210 becomes
    // '-', 210 / 60 = 3 and 210 % 60 = 30, giving "-03:30".
    const char sinal = minutos < 0 ? '-' : '+';
    const long total = std::labs(minutos);
    return std::string(1, sinal) + Poem_Zeros(total / 60, 2) + ":" + Poem_Zeros(total % 60, 2);
}

// Two characters read as an integer; -99 when they are no number.
long long campo(const std::u32string& texto, std::size_t inicio)
{
    // The value -99 lies outside both ranges tested in SetTimeZoneStr, so a non-numeric part fails
    // there with the range message.
    return StrToInt64Def(utf8::encode(texto.substr(inicio, 2)), -99);
}

}  // namespace

void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao valor)
{
    if (valor == FModoDeteccao)
        return;
    FModoDeteccao = valor;
    if (FModoDeteccao != tzManual)
        FTimeZoneStr.clear();
    else if (FTimeZoneStr.empty())
        FTimeZoneStr = GetUTCSistema();
}

void TTimeZoneConf::SetTimeZoneStr(std::string_view valor)
{
    if (valor == FTimeZoneStr)
        return;
    // The mode has to be set to tzManual before the text; in the other modes the given text is
    // dropped without an error.
    if (FModoDeteccao != tzManual) {
        FTimeZoneStr.clear();
        return;
    }
    if (Trim(valor).empty()) {
        FTimeZoneStr = GetUTCSistema();
        return;
    }
    // Decoded first so that the length and the positions below count characters, not UTF-8 bytes.
    const std::u32string texto = utf8::decode(valor);
    if (texto.size() != 6)
        throw std::runtime_error("Tamanho de TimeZone deve ser 6. Ex: -03:00");
    if (texto[0] != U'+' && texto[0] != U'-')
        throw std::runtime_error("Primeiro caractere deve ser \"+,-\". Ex: -03:00");
    if (texto[3] != U':')
        throw std::runtime_error("Quarto caractere deve ser \":\". Ex: -03:00");
    const long long hora = campo(texto, 1);
    if (hora < -11 || hora > 14)
        throw std::runtime_error("Hora deve estar entre -11 a +14. Ex: -03:00");
    const long long minuto = campo(texto, 4);
    if (minuto < 0 || minuto > 59)
        throw std::runtime_error("Minuto deve estar entre 0 a 59. Ex: -03:00");
    // Stored after the last check, which is why an exception leaves the previous text in place.
    FTimeZoneStr = std::string(valor);
}

void TTimeZoneConf::Assign(const TTimeZoneConf& origem)
{
    FModoDeteccao = origem.FModoDeteccao;
    FTimeZoneStr = origem.FTimeZoneStr;
}

TTimeZoneConf& TimeZoneConf()
{
    static TTimeZoneConf compartilhada;
    return compartilhada;
}

std::string GetUTCSistema()
{
    // The machine's zone at the framework clock's moment, so that the clock can be set.
    const PartesDataHora p = DecodeDateTime(RelogioDFe::agora());
    // std::tm counts years from 1900 and months from 0, so March 2021 is stored as 121 and 2.
    std::tm local{};
    local.tm_year = p.ano - 1900;
    local.tm_mon = p.mes - 1;
    local.tm_mday = p.dia;
    local.tm_hour = p.hora;
    local.tm_min = p.minuto;
    local.tm_sec = p.segundo;
    // A negative value lets mktime work out whether daylight saving applies; the same call fills
    // tm_gmtoff, read below.
    local.tm_isdst = -1;
    if (std::mktime(&local) == static_cast<std::time_t>(-1))
        return "-03:00";
    // tm_gmtoff is in seconds east of UTC: -10800 / 60 = -180, written as "-03:00".
    return offsetText(local.tm_gmtoff / 60);
}

std::string GetUTC(std::string_view UF, TDateTime dataHora)
{
    const TTimeZoneConf& conf = TimeZoneConf();
    switch (conf.ModoDeteccao()) {
    // Neither the state nor dataHora counts in this mode: a past date still gets the offset of the
    // present moment.
    case tzSistema: return GetUTCSistema();
    case tzManual: return conf.TimeZoneStr();
    case tzPCN: break;
    }
    // Mapped before the lookup because the table is searched by abbreviation; the mapped value
    // also serves the daylight-saving test below.
    const std::string_view uf = (UF.empty() || UF == "90" || UF == "91") ? std::string_view("DF") : UF;
    const EstadoIBGE* estado = EstadoPorUF(uf);
    if (!estado)
        return "-03:00";
    // For SP on 15/01/2018 this is -180 + 60 = -120, written "-02:00".
    return offsetText(estado->offsetMinutos + (IsHorarioDeVerao(uf, dataHora) ? 60 : 0));
}

std::string FusoDoTexto(std::string_view dataHora)
{
    if (dataHora.size() < 6)
        return {};
    const std::string_view fuso = dataHora.substr(dataHora.size() - 6);
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    // The colon test matters for a plain date: "2021-03-10" ends in "-03-10", which has a sign and
    // digits in the right places but '-' where ':' must be.
    if ((fuso[0] != '+' && fuso[0] != '-') || !digito(fuso[1]) || !digito(fuso[2]) || fuso[3] != ':'
        || !digito(fuso[4]) || !digito(fuso[5]))
        return {};
    return std::string(fuso);
}

std::string FusoLidoOuDoEstado(std::string_view fusoLido, std::string_view UF, TDateTime dataHora)
{
    return fusoLido.empty() ? GetUTC(UF, dataHora) : std::string(fusoLido);
}

}  // namespace qvx
