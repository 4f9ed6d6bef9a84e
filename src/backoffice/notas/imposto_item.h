#pragma once
// The invoice item's record calculation: subtotal, discount percentage, item total and, when
// the item computes its own taxes, the ICMS, PIS and COFINS bases and values. Plain functions
// over exact four-decimal amounts; the subtotal is quantity × price rounded once to cents,
// halves up, as the authority recomputes it, the taxes' cents half to even; no window and no
// database, so the outgoing and the incoming item editors compute alike.

#include <QString>

#include "fiscal/core/amount.h"
#include "fiscal/issuing/aritmetica_venda.h"

namespace qvx::backoffice {

// The invoice an item belongs to, as the editor reads it once.
struct ContextoNotaItem {
    int regime_empresa = 0;  // the company's CRT code: 3 normal regime, 1 Simples Nacional, 2 above its sub-limit
    QString cfop_nota;
    int finalidade_nota = 0;
    bool mesma_uf_cliente = true;
    bool consumidor_final = false;  // tipo_consumidor "SIM": the items' IPI enters their ICMS base
};

// The columns of an item the calculation reads and writes.
struct CalculoItemNota {
    // typed or copied from the product
    Amount quantidade, valor_unitario, valor_desconto, valor_despesas;
    int cst = 0, csosn = 0, cst_pis = 0, cst_cofins = 0;
    QString cfop;
    Amount icms_aliq, icms_aliq_reducao, pis_aliq, cofins_aliq;
    bool efetuar_calculos = true;
    // the item's shares of the freight and insurance the issuer charges (freight by the issuer),
    // which its ICMS base takes as the law says; 0 otherwise
    Amount frete_base;
    // the item's IPI when the buyer is a final consumer, which the ICMS base takes by law (it
    // stays out between contributors, for resale or industrialisation); 0 otherwise
    Amount ipi_base;
    // computed (kept as they are when the item does not compute its taxes)
    Amount valor_subtotal, valor_desconto_perc, valor_total;
    Amount valor_base_icms, valor_icms, valor_base_pis_cofins, valor_pis, valor_cofins;
};

// The ICMS codes an outgoing invoice taxes: CST 00, 10, 20, 70 and 90 and CSOSN 900; the base
// is reduced under 20, 70, 90 and 900. The ST part of 10 and 70 is typed, not computed. CSOSN
// 101 owes no ICMS of its own: its group carries the credit the company's rate gives.
const issuing::CodigosICMS& CodigosICMSNotaSaida();

// The code the calculation taxes by: the CST with two digits under the normal regime (3) and
// above the Simples sub-limit (2), which issues with the normal regime's codes; the CSOSN with
// three under the Simples Nacional (1) and an unset regime.
QString CodigoICMSItem(int regime, int cst, int csosn);

// The CFOPs "1917" and "2917" (consignment) carry no ICMS.
bool CfopSemICMS(const QString& cfop);

// What the item's ICMS group in the NF-e carries: its own ICMS (vBC, vICMS) and the ST
// (vBCST, vICMSST), by the code the regime issues with (as `CodigoICMSItem`). CST 00, 20 and
// 51 carry their own, 10, 70 and 90 both, 30 only the ST; CSOSN 900 both, 201, 202 and 203
// only the ST (101 and 201 carry the credit instead of a base). Any other code, neither.
struct GrupoICMS {
    bool proprio = false;
    bool st = false;
};
GrupoICMS GrupoICMSItem(int regime, int cst, int csosn);

// The invoice's figures the item's ICMS base takes besides the item total, as the law says:
// the item's freight and insurance shares when the issuer charges the freight (modality 0),
// its IPI when the buyer is a final consumer; 0 otherwise.
struct AcrescimosBaseICMS {
    Amount frete_base, ipi_base;
};
AcrescimosBaseICMS AcrescimosBaseICMSItem(int transp_modalidade, bool consumidor_final, Amount frete, Amount seguro,
                                          Amount ipi);

// The value of the item's operation its ICMS is reckoned on: the item total with those
// figures, exact. The own base of a code that carries one (reduced under a reduced code) and
// the base of the credit CSOSN 101 and 201 pass on, whose groups carry no base of their own.
Amount BaseOperacaoICMS(Amount valor_total, const AcrescimosBaseICMS& acrescimos);

// The row with its computed columns. The ICMS base is `BaseOperacaoICMS` of the item total
// with `frete_base` and `ipi_base`, reduced under a reduced code, so that base × rate is the
// value; it is 0 under a code whose group carries no own ICMS (`GrupoICMSItem`), so that the
// item stores what its document states. The PIS/COFINS base is the item total.
CalculoItemNota CalculaItemNota(CalculoItemNota linha, int regime);

// The product's CFOPs the item chooses from.
struct CfopsProduto {
    QString consumidor, venda_outra_uf, devolucao, devolucao_outra_uf, garantia, garantia_outra_uf;
};
// The item's CFOP for the invoice's purpose and the client's state: 0 a sale, 3 a
// devolution, 9 a warranty take the product's CFOP for the state; 7, 8 and any other purpose
// keep `atual`. An empty result takes the invoice's CFOP.
QString CfopItemNota(const ContextoNotaItem& contexto, const CfopsProduto& produto, const QString& atual);

}  // namespace qvx::backoffice
