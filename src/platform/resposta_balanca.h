#pragma once
// A scale's raw answer as the logs and the settings form show it: every character followed
// by a blank, those outside the plain printable range (and the quotes) as "#" + code.

#include <QString>

namespace qvx::dispositivos {

QString ConverteRespostaBalanca(const QString& resposta);

}  // namespace qvx::dispositivos
