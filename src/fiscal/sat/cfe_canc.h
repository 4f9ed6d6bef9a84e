#pragma once
// The CF-e cancellation: the document by which the SAT or MF-e device cancels the last sale
// it issued. The SAT component fills it from the CF-e being cancelled, sends the request
// form to the device and reads back the complete cancellation the device returns. Its
// layout is a small one of its own: no items, payments or taxes, an ide without tpAmb and a
// dest without name. The group classes are the cancellation's own, hence their namespace.
//
// Unlike the CF-e, its text is kept as given: the writer itself opens it with the UTF-8
// declaration, and a text read is neither decoded nor stripped of its declaration.

#include <string>
#include <string_view>

#include "fiscal/core/amount.h"
#include "fiscal/core/xml/signature.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/data_emissao.h"
#include "fiscal/sat/documento_sat.h"

namespace qvx::cfecanc {

// dhEmi (with dEmi / hEmi) is the date-time of the cancellation itself; Clear keeps it.
class TInfCFe : public TDataEmissao {
public:
    double versao = 0;
    std::string ID;      // access key of the cancellation, without the "CFe" prefix when read
    std::string Id;      // the Id attribute as the device wrote it; empty for one not read
    std::string chCanc;  // access key of the CF-e cancelled, as sent to the device
};

// The identification of the cancelled CF-e (without tpAmb), the issuer (without its tax
// regimes) and the observation groups are the CF-e's.
using Tide = cfe::TideBase;
using TEmit = cfe::TEmitBase;
using TenderEmit = cfe::TenderEmit;
using TobsFiscoCollectionItem = cfe::TobsFiscoCollectionItem;
using TobsFiscoCollection = cfe::TobsFiscoCollection;

class TDest {
public:
    std::string CNPJCPF;
};

class TTotal {
public:
    Amount vCFe;
};

class TInfAdic {
public:
    TobsFiscoCollection obsFisco;
};

// NomeArquivo, the generation options (RetirarAcentos, RetirarEspacos, IdentarXML,
// TamanhoIdentacao; the writer's AjustarTagNro stays on), XMLOriginal, GetAsXMLString,
// LoadFromFile and SaveToFile come from TDocumentoSat.
class TCFeCanc : public TDocumentoSat<TCFeCanc> {
public:
    TCFeCanc();

    TInfCFe infCFe;
    Tide ide;
    TEmit Emit;
    TDest Dest;
    TTotal Total;
    TInfAdic InfAdic;
    TSignature signature;

    // infCFe (except its dhEmi), ide and Emit, then the session part.
    void Clear();
    // The numbering and date of ide, Dest, Total, InfAdic and the signature.
    void ClearSessao();

    // The cancellation request (ApenasTagsAplicacao) or the complete cancellation, as the
    // writer made it; it also becomes XMLOriginal.
    std::string GerarXML(bool ApenasTagsAplicacao);
    // Reads the text (the document is always cleared first) and keeps it in XMLOriginal.
    void SetXMLString(std::string_view AValue);
};

}  // namespace qvx::cfecanc
