#pragma once
// The printout base of the NFC-e receipt: the receipt's options and the text of a payment.

#include <set>
#include <string>

#include "fiscal/core/amount.h"
#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"

namespace qvx {

// Parts of a payment's description on the receipt.
enum TInformacoesPagamento : int { icaTipo, icaBandeira, icaAutorizacao };

class TQvxNFeDANFCEClass : public TQvxDFeDANFeReport {
public:
    explicit TQvxNFeDANFCEClass(TQvxComponent* AOwner = nullptr);

    int LarguraBobina = 302;  // screen pixels at 96 dpi: 302 is an 80 mm roll, 218 a 58 mm one
    bool ImprimeDescAcrescItem = true;
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;
    bool ImprimeLogoLateral = false;
    int EspacoFinal = 38;  // pixels after the last block, room before the cut
    std::set<TInformacoesPagamento> DescricaoPagamentos{icaTipo, icaBandeira};

    // Each clears the other when set.
    bool ImprimeEmUmaLinha() const { return FImprimeEmUmaLinha; }
    void SetImprimeEmUmaLinha(bool AValue);
    bool ImprimeEmDuasLinhas() const { return FImprimeEmDuasLinhas; }
    void SetImprimeEmDuasLinhas(bool AValue);

    bool ViaConsumidor = false;  // the consumer's copy, else the establishment's
    Amount vTroco;               // printed when the document carries no change

    // The payment form, the card brand and "- Aut: " + cAut, as DescricaoPagamentos asks;
    // brand and authorisation only for an integrated card payment.
    virtual std::string ManterDescricaoPagamentos(const TpagCollectionItem& aPagto);

    std::string ClassName() const override { return "TQvxNFeDANFCEClass"; }

private:
    bool FImprimeEmUmaLinha = false;
    bool FImprimeEmDuasLinhas = false;
};

}  // namespace qvx
