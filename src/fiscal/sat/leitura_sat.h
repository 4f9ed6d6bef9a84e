#pragma once
// Pieces that the CF-e and cancellation readers share: the access key as kept, whole
// numbers read strictly, the issuer's address, the observation lists and the signature.

#include <optional>
#include <string>
#include <string_view>

#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/signature.h"
#include "fiscal/sat/cfe.h"

namespace qvx::cfe {

// The Id attribute upper-cased, with every "CFE" removed: the 44 digits of the key.
std::string ChaveSemPrefixo(std::string_view Id);

// A whole number in decimal (an optional sign, then digits only) that fits an int.
std::optional<int> InteiroEstrito(std::string_view texto);

// The identification fields of the current group (all but tpAmb, which only the CF-e has).
void LerIde(const TLeitor& Leitor, TideBase& ide);

// The address fields of the current group.
void LerEnderEmit(const TLeitor& Leitor, TenderEmit& ender);

// Appends each obsFisco of the text of level `nivel` - 1, in order; the entries appended.
int LerObsFisco(TLeitor& Leitor, int nivel, TobsFiscoCollection& lista);

// The reference URI, digest, signature value and certificate, searched in the whole text.
void LerAssinatura(TLeitor& Leitor, TSignature& signature);

}  // namespace qvx::cfe
