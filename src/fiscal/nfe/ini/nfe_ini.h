#pragma once
// The INI form of a whole NF-e or NFC-e: one section per group of the document and one
// numbered section per list entry ("Duplicata001", "LADI001001002"), keys named as the
// layout's elements, older descriptive names still read. The key tables are in
// tabelas_nfe_ini and tabelas_item_ini.

#include <string>

#include "fiscal/core/ini_file.h"
#include "fiscal/nfe/ini/chave_ini.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx {

// Fills the tree from the INI document without clearing it first: fields with a default are
// overwritten, the others keep their value when their keys are missing, list entries are
// appended. `padroes` gives the settings' layout version, environment and emission form.
// A strict integer or a date that does not convert raises EQvxNFeException naming the
// section, the key and the value; the tree may then be half filled, so callers read into a
// copy.
void LerNFeIni(const DocumentoIni& ini, TNFe& nfe, const ContextoIni& padroes);

// The INI text of the tree, lines ended by CR LF. A list of more than 999 entries raises
// EQvxNFeException naming the list.
std::string GerarIniNFe(const TNFe& nfe);

}  // namespace qvx
