#pragma once
// The log file of the SAT component and of the Integrador exchange: each line stamped
// "dd/mm/yy hh:nn:ss:zzz - " and appended in the system's 8-bit code page.

#include <string>

#include "fiscal/core/data_hora.h"

namespace qvx {

// False when the line could not be appended.
bool AnexarLinhaLog(const std::string& ArqLOG, TDateTime agora, const std::string& texto);

// What the log shows in place of a secret: an activation code, a password.
inline constexpr const char* kMascaraLog = "******";

}  // namespace qvx
