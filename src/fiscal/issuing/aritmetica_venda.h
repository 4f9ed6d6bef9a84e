#pragma once
// The figures of a consumer document computed from a sale: each live item with its price,
// its own discount (what its stored total is below quantity x price), its share of the
// closing's discount and surcharge, its taxes on what it finally costs and its approximate
// tax burden, the payments with change, the totals and the additional-information text. Plain
// functions over exact four-decimal amounts; cents by the shared half-even rule unless the
// caller names another (the CF-e rounds halves away from zero), but an item's vProd always as
// the authority and the device recompute it.

#include <QString>
#include <QStringList>
#include <QVector>

#include "fiscal/core/amount.h"
#include "fiscal/issuing/dados_venda.h"

namespace qvx::issuing {

// a × b, rounded to four decimals.
Amount Multiplica(Amount a, Amount b, RoundingMode modo = RoundingMode::HalfEven);
// An item's vProd: quantity × unit price rounded once to cents from the exact product, halves
// up, as the authority and the SAT device compute it (0,998 × 12,49 = 12,47).
Amount ValorProduto(Amount quantidade, Amount unitario);
// percentual ÷ 100 × base, rounded to `casas` decimals.
Amount Percentual(Amount percentual, Amount base, int casas, RoundingMode modo = RoundingMode::HalfEven);
// parte ÷ todo × valor, rounded to `casas` decimals; todo must not be zero.
Amount Proporcao(Amount parte, Amount todo, Amount valor, int casas, RoundingMode modo = RoundingMode::HalfEven);

struct ImpostoICMS {
    Amount vBC;     // the taxed base: reduced for CST 20 and 90
    Amount pRedBC;  // the reduction applied, in percent
    Amount valor;
};
// Which ICMS codes a document taxes, and on which of them the base is reduced.
struct CodigosICMS {
    QStringList tributados;
    QStringList reduzidos;
};
// The consumer document's: "00", "20", "90", "0" and "101" taxed, "20" and "90" reduced.
const CodigosICMS& CodigosICMSNFCe();

// The item's ICMS: only the taxed codes compute a value; a positive value under one cent
// becomes one cent. Any other code gives the base unchanged and no value.
ImpostoICMS CalcularICMS(const CodigosICMS& codigos, const QString& cst, Amount aliquota, Amount base,
                         Amount redBc, RoundingMode modo = RoundingMode::HalfEven);
// The same on the consumer document's codes.
ImpostoICMS CalcularICMS(const QString& cst, Amount aliquota, Amount base, Amount redBc,
                         RoundingMode modo = RoundingMode::HalfEven);

struct ImpostoPisCofins {
    Amount vBC;
    Amount valor;
};
// PIS and COFINS: rate ÷ 100 × base in cents, whatever the code.
ImpostoPisCofins CalcularPIS(const QString& cst, Amount aliquota, Amount base,
                             RoundingMode modo = RoundingMode::HalfEven);
ImpostoPisCofins CalcularCOFINS(const QString& cst, Amount aliquota, Amount base,
                                RoundingMode modo = RoundingMode::HalfEven);

struct LinhaProduto {
    int nItem = 0;  // the sale item's number, the key of the write-back
    QString codigo, EAN, descricao, NCM, CFOP, CEST, unidade;
    Amount quantidade;
    Amount unitario;
    QString arredTrunc = QStringLiteral("A");
    Amount descto;      // the item's own discount and its share of the closing's
    Amount outros;      // the same for surcharges
    Amount descItem;    // the item's own part of descto: quantity x price above its stored total
    Amount acrescItem;  // and of outros: quantity x price below it
    Amount total_item;  // ValorProduto(quantidade, unitario), the document's vProd
    Amount vTrib12741;
    QString infAdic;
    QString ICMS_Origem;
    QString ICMS_CSTCSOSN;
    Amount ICMS_vBC, ICMS_pRedBC, ICMS_Perc, ICMS_Valor;
    QString PIS_CST;
    Amount PIS_vBC, PIS_Perc, PIS_Valor, PIS_qBC, PIS_vAliqProd;
    Amount PISST_vBC, PISST_Perc, PISST_Valor, PISST_qBC, PISST_vAliqProd;
    QString COFINS_CST;
    Amount COFINS_vBC, COFINS_Perc, COFINS_Valor, COFINS_qBC, COFINS_vBCProd, COFINS_vAliqProd;
    Amount COFINSST_vBC, COFINSST_Perc, COFINSST_Valor, COFINSST_qBC, COFINSST_vAliqProd;
    Amount RedBc, RedBcSt;  // the product's, written back to the sale item
    QString codigo_anp;
};

struct LinhaPagamento {
    int formaPagto = 0;
    Amount valor;
    int admCartao = 999;
    int nPagto = 0;
    QString descricao{};  // the payment form's name, which a payment of type "Outros" states
};

struct VendaCalculada {
    QVector<LinhaProduto> produtos;
    QVector<LinhaPagamento> pagamentos;
    Amount descSubtotal;
    Amount acrescSubtotal;
    Amount vLei12741;
    Amount vTribEst;
    Amount vTribFed;
    Amount vTribMun;
    Amount totalVenda;
    Amount totalNota;  // totalVenda + acrescSubtotal - descSubtotal
    Amount totalTroco;
    QString infAdicCFe;

    Amount TotalProdutos() const;
};

// The closing's discount and surcharge netted against each other: only the larger
// difference is kept.
struct DescontoAcrescimo {
    Amount desconto;
    Amount acrescimo;
};
DescontoAcrescimo CompensaDescontoAcrescimo(Amount desconto, Amount acrescimo);

// "Documento    Vencimento    Valor;" with one entry per receivable and " ;", or empty.
QString TextoRecebiveis(const QVector<ReceberVenda>& creceber);
// " Federal R$ 1,23 ;Estadual R$ 0,00 ;Municipal R$ 0,00".
QString TextoTributos(Amount federal, Amount estadual, Amount municipal);

// All the figures of the sale. Throws std::runtime_error with a message for the operator
// when the sale has no live item, its items total zero, an item has quantity zero or the
// closing's discount exceeds what the items are worth. A remainder of apportioning the
// closing's discount or surcharge goes to the item of the largest net value. Without `rateiaFechamento` the items carry only their own discounts and surcharges, and
// their taxes leave the closing's out (a device that shares the closing itself).
// The items are taxed by their CST under the normal regime (3) and by their CSOSN under the
// Simples Nacional; with `cstAcimaDoSublimite` a Simples company above the sub-limit (2) takes
// the CST too, as its NFC-e must (the CF-e declares such a company as Simples Nacional).
VendaCalculada CalculaVenda(const DadosVenda& dados, RoundingMode modo = RoundingMode::HalfEven,
                            bool rateiaFechamento = true, bool cstAcimaDoSublimite = false);

}  // namespace qvx::issuing
