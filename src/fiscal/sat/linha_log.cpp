/*
 * Appends one time-stamped line to a log file, opening and closing the file within the call so
 * that no handle is kept between lines.
 */
#include "fiscal/sat/linha_log.h"

#include <cstdio>
#include <fstream>

#include "platform/text/win1252.h"

namespace qvx {
namespace {

std::string CarimboDoLog(TDateTime agora)
{
    const PartesDataHora p = DecodeDateTime(agora);
    char texto[32];
    // The year is cut to two digits: 2024 % 100 gives 24.
    std::snprintf(texto, sizeof texto, "%02d/%02d/%02d %02d:%02d:%02d:%03d", p.dia, p.mes, p.ano % 100, p.hora,
                  p.minuto, p.segundo, p.milissegundo);
    return texto;
}

}  // namespace

bool AnexarLinhaLog(const std::string& ArqLOG, TDateTime agora, const std::string& texto)
{
    // Binary mode keeps the line end a single line feed on any platform.
    std::ofstream arquivo(ArqLOG, std::ios::binary | std::ios::app);
    arquivo << win1252::fromUtf8(CarimboDoLog(agora) + " - " + texto) << '\n';
    return static_cast<bool>(arquivo);
}

}  // namespace qvx
