#pragma once
// The rejection rules as data, one table per group, each in the order it is evaluated. A
// group whose rows run over a list (authorised parties, instalments, an item's batches and
// medicines, payments) has a table of its own for the rows of each list.

#include <span>
#include <string_view>

#include "fiscal/nfe/regras/contexto_regras.h"

namespace qvx::regras {

std::span<const Regra<>> RegrasDocumento();
std::span<const Regra<>> RegrasNFCe();
std::span<const Regra<>> RegrasNFe();
std::span<const Regra<>> RegrasNFe400();

// Invoice and instalments: the invoice, then each instalment, then their sum.
std::span<const Regra<>> RegrasFatura();
std::span<const Regra<TDupCollectionItem>> RegrasParcela();
std::span<const Regra<>> RegrasSomaParcelas();

std::span<const Regra<TautXMLCollectionItem>> RegrasAutorizadosXML();

// Items: the item's own rows, then those of each batch, of each medicine, and of its fuel.
// Each message is completed with the item's number and "]".
std::span<const Regra<TDetCollectionItem>> RegrasItem();
std::span<const Regra<TDetCollectionItem, TRastroCollectionItem>> RegrasLote();
std::span<const Regra<TDetCollectionItem, TmedCollectionItem>> RegrasMedicamento();
std::span<const Regra<TDetCollectionItem>> RegrasCombustivel();

std::span<const Regra<>> RegrasTotais();

// Checked before sending, apart from the tables above: each item's CFOP family against the operation and the
// recipient's state (518, 519, 521, 523), and an NFC-e above the limit without its consumer
// (750).
std::span<const Regra<TDetCollectionItem>> RegrasOperacaoItem();
std::span<const Regra<>> RegrasLimiteNFCe();

// Payments: the rows on the whole group, then the one checked on each payment.
std::span<const Regra<>> RegrasPagamento();
std::span<const Regra<TpagCollectionItem>> RegrasCadaPagamento();

// The document's total computed from the running sums, as the rules compare it.
Amount TotalCalculado(const Contexto& c);

// Whether the authority of the issuer's state (its abbreviation) refuses an NFC-e issued in
// off-line contingency (712), so that the issuing never offers one there.
bool UFRecusaContingenciaOffLine(std::string_view uf);

}  // namespace qvx::regras
