#pragma once
// The amounts of a sale's closing without a window: the sale-level discount or surcharge,
// the total, what is paid, still owed and given back, the payment line that gives the
// change and the checks of the payment lines.

#include <QString>
#include <QList>
#include <array>
#include <optional>

#include "sales/encerramento_venda.h"
#include "sales/fechamento/parcelas_pagamento.h"

namespace qvx::fechamento {

// The entries of the discount type list, in its order.
enum class TipoDescontoAcrescimo { DescontoPercentual, DescontoValor, AcrescimoPercentual, AcrescimoValor };

struct TotaisFechamento {
    double desconto = 0;
    double acrescimo = 0;
    double valor_total_venda = 0;
    double total_pago = 0;
    double valor_restante = 0;
    double valor_troco = 0;
};

// Discount and surcharge from the type and the typed value (percentages of the items
// total rounded to cents), the total, and what the three payment lines leave to pay or
// give back.
TotaisFechamento CalculaTotais(double total_itens, TipoDescontoAcrescimo tipo, double valor,
                               const std::array<double, 3>& pagamentos);

// One payment line as the checks see it: its form (0: none) and the form's kind.
struct LinhaPagamento {
    int id_formapgto = 0;
    double valor = 0;
    bool dinheiro = false;  // the form's fiscal type is cash
    bool fiado = false;     // a store-credit form
};
using LinhasPagamento = std::array<LinhaPagamento, 3>;

struct RecusaPagamento {
    QString mensagem;
    int linha = -1;  // the line that takes the focus, -1 when none
};

// The line (0 to 2) that gives `troco`, or the refusal. Nothing to give back: line -1.
struct EscolhaTroco {
    int linha = -1;
    std::optional<RecusaPagamento> recusa;
};
EscolhaTroco EscolheLinhaTroco(const LinhasPagamento& linhas, double troco, bool permiteTrocoTodasFormas);

// The same rule over a payment list in its order (the table closing's, where an advance
// line's cash line was posted when it was taken). Which cash line gives the cash amount: the sale closing's three slots take the
// last one filled, a payment list the first.
enum class LinhaDinheiro { Primeira, Ultima };
EscolhaTroco EscolheLinhaTroco(const QList<ParcelaPagamento>& linhas, double troco, bool permiteTrocoTodasFormas,
                               LinhaDinheiro qual = LinhaDinheiro::Primeira);

// Where a payment list gives its change back, once. `linhaForma` is the line
// EscolheLinhaTroco chose, whose form gives the change (an advance's cash line listed first and
// smaller than the change leaves it to the first cash taken now that covers it). The change is deducted from the
// first line of that form not paid in advance that covers it (`linhaDeducao`); when none
// does (the form's money came in advance), `devolucaoCaixa` is the change one outgoing
// cash line of that form gives back, so the cash lines add up to the money received less
// the change.
struct DeducaoTroco {
    int linhaForma = -1;
    int linhaDeducao = -1;
    int id_forma_troco = 0;
    double devolucaoCaixa = 0;
    std::optional<RecusaPagamento> recusa;
};
DeducaoTroco DeduzTroco(const QList<ParcelaPagamento>& linhas, double troco, bool permiteTrocoTodasFormas);

// A form chosen on two lines, or a line with a value and no form.
std::optional<RecusaPagamento> VerificaFormasPagamento(const LinhasPagamento& linhas);

// The closing's payment slots: each line with its tendered value and, on the line that gives
// it, the change.
QList<PagamentoEncerramento> PagamentosEncerramento(const LinhasPagamento& linhas, int linhaTroco, double troco);

}  // namespace qvx::fechamento
