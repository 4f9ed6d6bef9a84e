#pragma once
// The outgoing invoice's arithmetic and checks without a window or a database: the freight
// and insurance spread over the items, the header totals, the header's checks and which
// action each state of an invoice allows. The editor, the list and the incoming editor
// share them; the database side (nota_saida.h) feeds them the stored rows.

#include <QString>
#include <vector>

namespace qvx::backoffice {

// ---- freight and insurance ------------------------------------------------------------

struct ItemRateio {
    int item = 0;
    double peso_bruto = 0;   // peso_unitario_bruto x quantidade
    double valor_total = 0;  // the item's total
};
struct CotaRateio {
    int item = 0;
    double frete = 0;
    double seguro = 0;
};
// Freight by gross weight when the items weigh anything, else by value; insurance always by
// value (products 0 read as 0.01). Each share is rounded to cents (half to even), since the
// document carries them in cents and the items' shares must add up to the header; item 1
// (the first when none is numbered 1) takes what rounding left over. In the items' order;
// empty for no item. The incoming invoice keeps its shares unrounded (Rateio::SemArredondar):
// it is no document, and the supplier's own shares need not be in cents.
enum class Rateio { Centavos, SemArredondar };
std::vector<CotaRateio> RateiaFreteSeguro(const std::vector<ItemRateio>& itens, double frete, double seguro,
                                          double valor_produtos, Rateio modo = Rateio::Centavos);

// ---- totals ----------------------------------------------------------------------------

struct ItemTotal {
    double quantidade = 0, valor_unitario = 0, valor_total = 0;
    double valor_icms = 0, valor_base_icms = 0, valor_icms_sub = 0, valor_base_icms_sub = 0;
    double valor_ipi = 0, valor_despesas = 0, valor_desconto = 0, valor_pis = 0, valor_cofins = 0;
};
struct TotaisNotaSaida {
    double valor_produtos = 0, valor_total = 0, valor_icms_retido = 0;
    double valor_icms = 0, valor_base_icms = 0, valor_icms_sub = 0, valor_base_icms_sub = 0;
    double valor_ipi = 0, valor_despesas = 0, valor_desconto = 0, valor_pis = 0, valor_cofins = 0;
};
// The sums of the items' columns; products = the items' vProd as their documents state them
// (total less other expenses plus discount: quantity × price rounded once, halves up); the
// invoice total = freight + the items' totals + insurance + ICMS-ST + IPI, as the document's
// vNF (the items' totals leave those two taxes out).
TotaisNotaSaida AtualizaTotalNota(const std::vector<ItemTotal>& itens, double frete, double seguro);

// ---- header checks ---------------------------------------------------------------------

// 0, 3 and 9 are exit purposes: their CFOP must begin with 5 or 6.
bool FinalidadeSaida(int finalidade);
// Empty when the CFOP suits the purpose, else the message.
QString RecusaCfopFinalidade(const QString& cfop, int finalidade);
// The CFOPs of returns, ST sales and consignments, which need the documents they refer to.
bool CfopExigeDocReferenciado(const QString& cfop);
QString MensagemCfopExigeDocReferenciado(const QString& cfop);
// Empty, one of the 27 state codes or "EX", as typed (upper case only).
bool UfPlacaValida(const QString& uf);
inline const QString kUfPlacaInvalida = QStringLiteral("UF da placa do veículo de transporte inválida!");
// What is stored as complementary information: the typed text for regime 3, the Simples
// Nacional text for any other.
QString InfoComplementarNota(int regime, const QString& digitada);

// A referenced document and an instalment before saving: empty, or the message.
QString RecusaDocReferenciado(const QString& tipo_doc, const QString& chave, int numero_ecf, int numero_cupom);
QString RecusaDuplicata(double valor);

// ---- the list's actions ----------------------------------------------------------------

enum SituacaoNotaSaida { kNotaEmDigitacao = 0, kNotaCancelada = 2, kNotaAutorizada = 11 };
QString TextoSituacaoNotaSaida(int situacao);  // "EM DIGITAÇÃO", "AUTORIZADA", "CANCELADA"

enum class AcaoNotaSaida { Excluir, Enviar, Cancelar, CartaCorrecao, Imprimir, EnviarEmail, Salvar };
// Empty when the action is allowed in that state, else the message the list shows.
QString RecusaAcaoNotaSaida(AcaoNotaSaida acao, int situacao);

// The justification of a cancellation or the text of a correction: trimmed, at least 15
// characters; empty when good, else the message.
QString RecusaJustificativa(AcaoNotaSaida acao, const QString& texto);

}  // namespace qvx::backoffice
