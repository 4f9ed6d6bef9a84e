#pragma once
// The yes/no question with an optional sound, beside the three-argument Confirma of the
// common helpers.

#include <QString>

namespace qvx {

// With `Som`, two tones first (698 Hz then 494 Hz, 200 ms each). Yes is the default
// button, or No with `NaoDefault`. True when the user chose Yes.
bool Confirma(const QString& Msg, const QString& Titulo, bool Som, bool NaoDefault);

}  // namespace qvx
