#pragma once
// The installation's command-line mode that prints this terminal's kitchen tickets into a
// file, as the demo's run script does:
//
//   quorvix --configurar-cozinha --arquivo=CAMINHO
//
// It writes the printer profile of every production place (CONF/IMP_<PLACE>.xml of the
// counter, kitchen, bar, second kitchen and second bar: plain text in UTF-8, the file as
// their port, where each ticket is appended) and the terminal settings that print the
// production orders from this computer through those profiles. A place whose profile is
// there already is kept: a printer set up since on the settings form stays.

#include <QStringList>
#include <QTextStream>

namespace qvx {

inline const QString kOpcaoConfigurarCozinha = QStringLiteral("--configurar-cozinha");

// Returns the process's exit code; messages go to `erros`.
int configurarCozinha(const QStringList& argumentos, QTextStream& erros);

}  // namespace qvx
