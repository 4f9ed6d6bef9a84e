#pragma once
// The reader of the SAT network-configuration document: every field is read from the
// element of its name, whatever the interface and address assignment say.

#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/rede.h"

namespace qvx {

class TRedeR {
public:
    explicit TRedeR(TRede& ARede) : Rede(ARede) {}

    TLeitor Leitor;  // Arquivo holds the text to read
    TRede& Rede;     // not owned

    // Clears the settings, then reads the config element when there is one; always true.
    // Unknown codes read as the first member of their enumeration.
    bool LerXml();
};

}  // namespace qvx
