#pragma once
// Receipts and pre-bills sent beside the window: the text is made on the window's thread, and
// one worker thread of the program sends each job in turn (in the order given) to its place's
// printer, on a printer component of its own, so a printer that does not answer never freezes
// a screen. A failure is shown on the window's thread with the words a print on it shows
// ("Erro ao iniciar a impressora! Detalhes:" or "Erro ao imprimir! Detalhes:"). The worker is
// ended while the application lives (aboutToQuit): its printer waits are cut short, and what
// it had to say is not shown.

#include <QString>

#include "shell/printing/cupom_pos.h"

namespace qvx {

// Hands `copias` copies of the text to the place's printer (CONF/IMP_<PLACE>.xml), its port
// made the way the terminal's shared component makes them. False when there is nothing to
// print or the program is ending; true once handed over (a later failure is shown).
bool EnviaTextoPOSAoLado(const QString& texto, const QString& lugar, int copias);
// The receipt or pre-bill in the place's layout (TextoCupomPOSDoLugar), sent as above.
bool ImprimeCupomPOSAoLado(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& lugar, int copias);
// The jobs handed so far that are not yet sent or failed with their message shown.
int ImpressoesAoLadoPendentes();

}  // namespace qvx
