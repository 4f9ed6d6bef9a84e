#pragma once
// The general readers and writers of settings files, used by every screen on the
// terminal's CONF/CONFIGURACAO.XML (caminhoConfiguracaoTerminal()) and by the printer
// profiles on their CONF/IMP_<place>.xml. `Campo` is the key, upper-cased here (letters
// a to z only), `CaminhoXML` the full path of the file. Each call opens, reads or changes,
// and closes the file: nothing is cached, so a change is seen by the next read.
//
// Readers return `Default` when the file or the key is missing, and the type's empty
// value ("", 0, 0.0, false) when the key's row leaves the column null. They never create
// a file. A damaged file is kept aside (the user is told) and the default is returned.
// Secret keys come back unprotected.
//
// Writers create the file (and its folder) when missing, set only their own column and
// save the whole file atomically. They throw SettingsError (a Portuguese message) when
// the file cannot be written; the previous file is then intact.

#include <QString>
#include <chrono>

#include "shell/settings/trava_arquivo.h"

namespace qvx {

// The writers' wait for a file another program is writing.
inline constexpr std::chrono::milliseconds kEsperaGravacao = settings::TravaArquivo::kEsperaPadrao;

// The key as the general routines store it: a-z upper-cased, anything else kept.
QString chaveConfig(const QString& campo);

QString LerStringConfig(const QString& Campo, const QString& CaminhoXML, const QString& Default);
// NUMERO rounded to the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4).
int LerIntegerConfig(const QString& Campo, const QString& CaminhoXML, int Default);
double LerFloatConfig(const QString& Campo, const QString& CaminhoXML, double Default);
bool LerBooleanConfig(const QString& Campo, const QString& CaminhoXML, bool Default);

// `espera` bounds the wait for a file another program is writing (the settings file's lock).
//
// A value that is empty after trimming blanks deletes the key's row (and writes nothing
// when there was none); any other value is stored untrimmed, cut to 500 characters.
void GravaStringConfig(const QString& Campo, const QString& Valor, const QString& CaminhoXML,
                       std::chrono::milliseconds espera = kEsperaGravacao);
// 0 is stored like any other number.
void GravaIntegerConfig(const QString& Campo, int Valor, const QString& CaminhoXML,
                        std::chrono::milliseconds espera = kEsperaGravacao);
void GravaBooelanConfig(const QString& Campo, bool Valor, const QString& CaminhoXML,
                        std::chrono::milliseconds espera = kEsperaGravacao);

// A choice a screen remembers once its act is done (a sale recorded, a row picked, a mail
// handed) waits no longer than this for a file another program holds: that program holds it
// for one read and one rename, milliseconds, and a window does not stop for longer.
inline constexpr std::chrono::milliseconds kEsperaEscolha{500};

// A choice the user's screen remembers, saved after an act already recorded (a sale): never
// an error of that act. It waits at most kEsperaEscolha for a file another program holds; a
// choice that cannot be saved is skipped with a note in the log. True when saved.
bool GravaPreferenciaConfig(const QString& Campo, bool Valor, const QString& CaminhoXML);
// The same for a choice the user sees was not kept: a write that fails (the file held by
// another program past kEsperaEscolha, or not writable) is told with the file and the reason,
// and the act goes on. True when saved.
bool LembraEscolhaConfig(const QString& Campo, bool Valor, const QString& CaminhoXML);
bool LembraEscolhaTextoConfig(const QString& Campo, const QString& Valor, const QString& CaminhoXML);

}  // namespace qvx
