#pragma once
// Saving and loading the settings form's controls, by the kind of each control's catalogue
// row (chaves_configuracao.h), into a settings store that the caller opened. Nothing here
// writes the file: the caller calls save() once, after the form's other keys, so that one
// confirm is one write of the file.
//
// Saving, under the row's key:
//   edits, file and folder edits, lists saved by text   TEXTO; an empty text deletes the key
//   lists saved by position, radio groups, spin edits   NUMERO as an integer; 0 deletes
//   number edits                                        NUMERO; 0 deletes
//   check boxes                                         LOGICO, always written
//   the "Sim"/"Não" choices stored in LOGICO            true for "Sim"; nothing while unchosen
// A list or radio group with nothing chosen leaves its key as it was.
//
// Loading mirrors it: a missing key gives empty text, the first position, unchecked or 0; a
// spin edit keeps the value within its range; a list saved by text selects nothing, so that
// the form can put its fallback. A stored text that is none of a list's entries is shown
// (typed into a list that takes typed texts, else added as an entry) and so saved again.
// A secret that cannot be recovered is refused by the store, which tells the user which
// key; its control is left empty.

#include <QVariant>

class QWidget;

namespace qvx::settings {
class SettingsStore;
}

namespace qvx::configuracao {

// Every marked control under `raiz` (explicit keys are the confirm's own).
void SalvaValoresXML(const QWidget& raiz, settings::SettingsStore& store);
void RecuperaValoresXML(QWidget& raiz, const settings::SettingsStore& store);

// One control built by the control factory, marked or explicit; any other widget is a
// programming error (std::invalid_argument).
void salvaValor(const QWidget& controle, settings::SettingsStore& store);
void recuperaValor(QWidget& controle, const settings::SettingsStore& store);

// What a control shows, as salvaValor would write it: comparing it with the same control's
// value at another moment tells whether the user changed it.
QVariant valorMostrado(const QWidget& controle);

}  // namespace qvx::configuracao
