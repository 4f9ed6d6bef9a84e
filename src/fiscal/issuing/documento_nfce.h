#pragma once
// The NFC-e document of a sale: the figures of the arithmetic placed into the NF-e tree,
// with the codes of the product register checked against the layout's lists.

#include <QString>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/issuing/aritmetica_venda.h"

namespace qvx {
class TNFe;
class TpagCollectionItem;
}

namespace qvx::issuing {

struct IdentificacaoNFCe {
    int numero = 0;
    int serie = 0;
    int cNF = 0;  // drawn so that it differs from the number
    TDateTime emissao;
    TpcnTipoAmbiente ambiente = taHomologacao;
    bool contingencia = false;  // offline issue (tpEmis 9), with dhCont and xJust
    QString justificativaContingencia;
    QString respTecCNPJ, respTecContato, respTecEmail, respTecTelefone;
};

// The fiscal payment type (1 to 10) as the document's tPag: 1 to 9 their own, any other
// value "others".
TpcnFormaPagamento FormaPagamentoNFCe(int formaPagto);

// What a payment of type "others" (tPag 99) states as xPag, which the authority requires
// there: the payment form's name, trimmed to the layout's 60 characters; "Outros" for a name
// shorter than the layout's 2.
std::string DescricaoPagamentoNFe(const QString& nome);

// One payment line of an NF-e or NFC-e: the form, its description (`descricao`) when it is
// "others", the amount, and the card group a card payment must carry (the authority refuses
// one without it, 391): a card terminal outside the system, not integrated.
void PreenchePagamentoNFe(TpagCollectionItem& pag, TpcnFormaPagamento forma, const QString& descricao, Amount valor);

// Fills the new document. Throws std::runtime_error with a message naming the field when
// an origin, a tax code, a postal code or a city code is not what the layout takes.
void PreencheNFCe(TNFe& nfe, const CabecalhoVenda& cabecalho, const VendaCalculada& venda,
                  const IdentificacaoNFCe& id);

}  // namespace qvx::issuing
