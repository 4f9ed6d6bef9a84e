#pragma once
// The cancellation reader: reads a cancellation request or the device's complete
// cancellation into the document, which it always clears first.

#include <string>
#include <string_view>

#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/cfe_canc.h"

namespace qvx::cfecanc {

class TCFeCancR {
public:
    explicit TCFeCancR(TCFeCanc& AOwner) : CFeCanc(AOwner) {}

    TLeitor Leitor;      // Arquivo holds the text to read
    TCFeCanc& CFeCanc;   // not owned

    // Always true; absent elements read as empty text, 0 or the zero date.
    bool LerXml();

private:
    void LerInfCFe();
    void LerIde();
    void LerEmit();

    std::string texto(std::string_view tag) const;
};

}  // namespace qvx::cfecanc
