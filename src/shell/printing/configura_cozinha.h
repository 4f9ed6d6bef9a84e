#pragma once
// The installation's command-line modes that print this terminal's tickets and receipts into
// files, as the demo's run script does:
//
//   quorvix --configurar-cozinha --arquivo=CAMINHO
//   quorvix --configurar-caixa --arquivo=CAMINHO
//
// The first writes the printer profile of every production place (CONF/IMP_<PLACE>.xml of
// the counter, kitchen, bar, second kitchen and second bar) and the terminal settings that
// print the production orders from this computer through those profiles. The second writes
// the profiles of the cash desk and the delivery, so the pre-bills, the closing receipts, the
// cash slips and the delivery receipts go there as ESC/POS text instead of to a page printer.
// Each profile is plain text in UTF-8 with the file as its port, where each printout is
// appended. A place whose profile is there already is kept: a printer set up since on the
// settings form stays.

#include <QStringList>
#include <QTextStream>

namespace qvx {

inline const QString kOpcaoConfigurarCozinha = QStringLiteral("--configurar-cozinha");
inline const QString kOpcaoConfigurarCaixa = QStringLiteral("--configurar-caixa");

// Each returns the process's exit code; messages go to `erros`.
int configurarCozinha(const QStringList& argumentos, QTextStream& erros);
int configurarCaixa(const QStringList& argumentos, QTextStream& erros);

}  // namespace qvx
