#pragma once
// Receipts and pre-bills sent beside the window: the text is made on the window's thread, and
// a worker thread for each printer (places whose ports reach one device, serial line, network
// address or spooler queue share it) sends its jobs in turn (in the order given), on a printer
// component of its own per job that opens the port for the job and closes it after, so a
// printer that does not answer never freezes a screen, nor holds another printer's jobs, and
// two places on one printer never print at once. A job the printer did not confirm is named
// "pode não ter sido impresso". A failure is shown on the window's thread with the
// words a print on it shows ("Erro ao iniciar a impressora! Detalhes:" or "Erro ao imprimir!
// Detalhes:") and the document that did not print; a printer that stopped (did not open, took
// no byte, is off line) is named once, with the documents that waited for it, which are not
// sent to it. At the program's end (aboutToQuit) what is queued gets a short time to print,
// and what did not print is named in one message.

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

#include "shell/printing/cupom_pos.h"

namespace qvx {

// Hands `copias` copies of the text to the place's printer (CONF/IMP_<PLACE>.xml), its port
// made the way the terminal's shared component makes them. False when there is nothing to
// print or the program is ending; true once handed over (a later failure is shown).
// `documento` names the job in a failure ("Pré-conta de MESA 5"). `aoImprimir` runs on the
// window's thread once the printer confirmed every copy (for one printed while the program
// ends, at the end, on the thread that ends it), and never for a job that failed, was not
// confirmed or was left at the program's end: what follows from a printed paper waits for it.
// Its failure is told ("Impresso: <documento>. Não foi possível gravar…"), never thrown into the
// window's event loop.
bool EnviaTextoPOSAoLado(const QString& texto, const QString& lugar, int copias, const QString& documento,
                         std::function<void()> aoImprimir = {});
// The receipt or pre-bill in the place's layout (TextoCupomPOSDoLugar), sent as above.
bool ImprimeCupomPOSAoLado(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& lugar, int copias,
                           const QString& documento, std::function<void()> aoImprimir = {});
// Runs `acao` (a printer command that throws as a print does) on the worker thread of the
// printer the port name `porta` reaches, in turn with its other jobs (the drawer's kick after
// the receipt handed before it); its failure is shown as a print's, `falha` before the
// details, naming `documento` and the place `lugar`. False when the program is ending.
bool ExecutaNaImpressoraAoLado(const QString& lugar, const QString& porta, const QString& documento,
                               const QString& falha, std::function<void()> acao);
// The jobs handed so far that are not yet sent or failed with their message shown.
int ImpressoesAoLadoPendentes();
// The program's end: no job is taken any more, the queued ones get `limite` to print (with
// `aoEsperar` called meanwhile), then the printers' waits are cut short. Returns the
// documents that did not print. Called at aboutToQuit, which shows them.
QStringList EncerraImpressoesAoLado(std::chrono::milliseconds limite, const std::function<void()>& aoEsperar = {});

}  // namespace qvx
