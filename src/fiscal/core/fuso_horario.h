#pragma once
// The UTC offset written after every date-time of a document, and the time-zone settings
// that choose how it is found: the machine's offset, the offset of the issuer's state, or a
// fixed text.

#include <string>
#include <string_view>

#include "fiscal/core/data_hora.h"

namespace qvx {

enum TTimeZoneModoDeteccao : int { tzSistema, tzPCN, tzManual };

class TTimeZoneConf {
public:
    TTimeZoneConf() = default;

    TTimeZoneModoDeteccao ModoDeteccao() const { return FModoDeteccao; }
    // A mode other than tzManual empties TimeZoneStr; tzManual fills an empty one with the
    // machine's offset.
    void SetModoDeteccao(TTimeZoneModoDeteccao valor);

    // Sign, two-digit hours, ":" and two-digit minutes ("-03:00"); empty unless tzManual.
    const std::string& TimeZoneStr() const { return FTimeZoneStr; }
    // Outside tzManual the text stays empty. In tzManual a blank value takes the machine's
    // offset; any other must have that form, hours from -11 to 14 and minutes from 0 to 59,
    // or std::runtime_error is raised with the reason and the old value kept.
    void SetTimeZoneStr(std::string_view valor);

    // Copies both fields as they are.
    void Assign(const TTimeZoneConf& origem);

private:
    TTimeZoneModoDeteccao FModoDeteccao = tzSistema;
    std::string FTimeZoneStr;
};

// The one process-wide setting that GetUTC reads; the components copy theirs into it before
// each document and each service request.
TTimeZoneConf& TimeZoneConf();

// The offset for the state and moment under the shared setting's mode: tzSistema the
// machine's current offset; tzPCN the state's offset, one hour east during daylight saving
// ("90", "91" and the empty text count as DF; a state not in the table gives "-03:00");
// tzManual its fixed text.
std::string GetUTC(std::string_view UF, TDateTime dataHora);

// The offset that ends a date-time text ("2021-03-10T09:00:00-02:00" gives "-02:00"), or
// the empty text when it ends in none.
std::string FusoDoTexto(std::string_view dataHora);
// The offset a document stated for a date-time when it stated one, else GetUTC's: a date-time
// read from a document is written back with the offset it carried.
std::string FusoLidoOuDoEstado(std::string_view fusoLido, std::string_view UF, TDateTime dataHora);

// The machine's offset now (daylight saving included when in force now), as "-03:00".
std::string GetUTCSistema();

}  // namespace qvx
