#pragma once
// The terminal's own settings file, CONF/CONFIGURACAO.XML under the base folder: the file
// every screen reads its options from (config_routines.h, or a SettingsFile bound to it).

#include <QString>

namespace qvx::settings {

class SettingsFile;

// Full path of CONF/CONFIGURACAO.XML.
QString caminhoConfiguracaoTerminal();

// Prepares the file once per run, before anything reads a setting (the main window's
// AbreXMLCFG): creates CONF when missing and binds `cdsCFG` to the file. When there is no
// file (or a damaged one was just kept aside) it writes a new one whose only row is
// "VERSAO", with the program's version in TEXTO (empty when the program has none).
// Throws SettingsError when the new file cannot be written.
void prepararConfiguracaoTerminal(SettingsFile& cdsCFG);

}  // namespace qvx::settings
