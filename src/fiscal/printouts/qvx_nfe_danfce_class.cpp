/*
 * Keeps the one-line and two-line options from being on together and composes a payment's text
 * from the parts in DescricaoPagamentos. Turning one option off leaves the other as it was, so
 * both may be off.
 */
#include "fiscal/printouts/qvx_nfe_danfce_class.h"

namespace qvx {

TQvxNFeDANFCEClass::TQvxNFeDANFCEClass(TQvxComponent* AOwner) : TQvxDFeDANFeReport(AOwner) {}

void TQvxNFeDANFCEClass::SetImprimeEmUmaLinha(bool AValue)
{
    FImprimeEmUmaLinha = AValue;
    if (AValue)
        FImprimeEmDuasLinhas = false;
}

void TQvxNFeDANFCEClass::SetImprimeEmDuasLinhas(bool AValue)
{
    FImprimeEmDuasLinhas = AValue;
    if (AValue)
        FImprimeEmUmaLinha = false;
}

std::string TQvxNFeDANFCEClass::ManterDescricaoPagamentos(const TpagCollectionItem& aPagto)
{
    std::string bandeira;
    std::string autorizacao;
    const bool cartao = aPagto.tPag == fpCartaoCredito || aPagto.tPag == fpCartaoDebito;
    // For other payments both strings stay empty, but the space after a selected brand is still
    // written.
    if (cartao && aPagto.tpIntegra == tiPagIntegrado) {
        bandeira = BandeiraCartaoToDescStr(aPagto.tBand);
        autorizacao = "- Aut: " + aPagto.cAut;
    }
    std::string texto;
    if (DescricaoPagamentos.contains(icaTipo))
        texto += FormaPagamentoToDescricao(aPagto.tPag) + " ";
    if (DescricaoPagamentos.contains(icaBandeira))
        texto += bandeira + " ";
    if (DescricaoPagamentos.contains(icaAutorizacao))
        texto += autorizacao;
    return texto;
}

}  // namespace qvx
