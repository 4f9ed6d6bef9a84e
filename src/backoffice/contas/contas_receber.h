#pragma once
// Receivables (creceber) and their receipts (creceber_parcela) without a window: the
// control list's customers and instalments, the manual entry with its credit checks, the
// receipt of instalments with interest by the company's rule, the receipt printout as tag
// text or page, and the payments report. Each write is one transaction in which the
// instalments are locked and checked again, so two terminals never receive one twice.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "backoffice/contas/regras_contas.h"
#include "platform/report/document.h"
#include "shell/db/result.h"

namespace qvx::backoffice {

struct FiltroContasReceber {
    enum class Saldo { Todos, EmDebito, ComCredito };
    enum class Data { Lancamento, Vencimento, Pagamento };
    Saldo saldo = Saldo::Todos;
    int situacao = 0;  // 0 any, else 4, 7 or 2
    Data data = Data::Vencimento;
    QDate inicio;
    QDate fim;
    QString nome;
};

// The instalments an inclusion just launched: their launch date and due dates.
struct ContasIncluidas {
    QDate lancamento;
    QDate primeiro_vencimento, ultimo_vencimento;
};

// The filter after an inclusion, so that the list shows what was just launched whatever the
// filters left set: any balance, no name, an open or any state, and the period widened to
// the instalments' launch date (by launch) or their due dates (by due date, which also takes
// the place of the payment date: they have none).
FiltroContasReceber FiltroAposInclusao(FiltroContasReceber filtro, const ContasIncluidas& incluidas);

// The earliest due date of the company's open instalments; the first day of the current
// month (server's clock) when there is none.
QDate InicioFiltroContasReceber();

// Customers with at least one instalment by the filter: cli_001, cli_002, limite_credito,
// saldo_atual, cod_situacao_saldo (1 "Em débito", 2 "Com crédito", 3 "Normal") with its text.
db::Result ConsultaClientesReceber(const FiltroContasReceber& filtro);
// The customer's instalments by the same filter, with the state's and the sale type's texts.
db::Result ConsultaParcelasCliente(const FiltroContasReceber& filtro, int id_cliente);
// The valid receipts of the instalments listed for the customers listed: id_cliente,
// id_creceber, parcela, valor, data.
db::Result ConsultaRecebimentos(const FiltroContasReceber& filtro);

// The refusal of a credit state (id_situacao_spc 2 to 5); nothing for the others.
std::optional<QString> RecusaSituacaoCredito(int id_situacao_spc);
// Whether the customer has an open instalment of the company due before now.
bool ClientePossuiContasAtraso(int id_cliente);
inline const QString kPerguntaContasAtraso = QStringLiteral(
    "O cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ");

struct ContaReceberNova {
    int id_cliente = 0;
    int id_conta = 0;
    QDateTime data;  // document date
    int nota = 0;
    double valor_nota = 0;
    int especie = 0;
    QString descricao;
    int id_usuario = 0;
};
// The entry's checks before the credit checks, in the screen's order.
std::optional<QString> VerificaInclusaoContasReceber(const ContaReceberNova& conta, const QList<ParcelaConta>& parcelas);
// The customer's debit of the note value and one open instalment per row, all or none.
QList<int> InsereContasReceber(const ContaReceberNova& conta, const QList<ParcelaConta>& parcelas);

// One instalment on the receipt screen.
struct ParcelaRecebimento {
    int id_creceber = 0;
    int id_cliente = 0;
    QString documento;
    QDate vencimento;
    double valor = 0;
    double ja_pago = 0;
    double desconto = 0;
    double acrescimo = 0;
    double taxa = 0;
    int dias_atraso = 0;
    int meses_atraso = 0;
    double juros = 0;
    double restante = 0;
    double pagamento = 0;
    QString observacao;
    QString tipo_venda;
    // The amount, discount and surcharge as the receipt screen read them; when set, the
    // receipt is refused unless the row still holds them.
    std::optional<ValoresAbertura> aberta;
};

struct DadosRecebimento {
    int tipo_calculo_juros = 0;
    QList<ParcelaRecebimento> parcelas;
};

// The chosen instalments of the company by due date and id, their interest and remaining
// amounts as of the server's today, each payment the full remaining amount.
DadosRecebimento CarregaParcelasRecebimento(const QList<int>& ids);
// Recomputes interest and remaining amount after an edit; a payment that equalled the old
// remaining amount follows the new one. Negative discount, surcharge and rate become 0.
void RecalculaParcela(ParcelaRecebimento& parcela, int tipo_calculo_juros);
// The confirmation's checks: the sum of the payments against the typed total, then each
// payment against its remaining amount.
std::optional<QString> VerificaRecebimento(const QList<ParcelaRecebimento>& parcelas, double total_informado);
// Records a receipt for every instalment paid above 0: the receipt numbered under the
// instalment's lock, the instalment's figures and state, the cash line "E"/"C" and the
// customer's credit. Throws ErroContas, nothing recorded, when an instalment is no longer
// open or its payment exceeds what is still due. Returns how many were received.
int RecebeParcelas(const QList<ParcelaRecebimento>& parcelas, int id_caixa, int id_formapgto);

// What the receipt prints about the company and the customer.
struct DadosRecibo {
    QString fantasia, cnpj, endereco, numero, bairro, fone;
    QString cliente, cliente_endereco, cliente_bairro, cliente_cidade, cliente_fone, cliente_cpf;
    QDateTime data;
    QString forma_pagamento;
    QString versao;
};
DadosRecibo CarregaDadosRecibo(int id_cliente, const QString& forma_pagamento);
// The receipt in the printer's tag language.
QString TextoReciboPagamento(const DadosRecibo& dados, const QList<ParcelaRecebimento>& parcelas);
// The receipt on a page: "*** RECIBO DE PAGAMENTO ***".
report::Document DocumentoReciboPagamento(const DadosRecibo& dados, const QList<ParcelaRecebimento>& parcelas);

// "RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS": per customer, per instalment, per receipt.
report::Document DocumentoPagamentosReceber(const FiltroContasReceber& filtro);

}  // namespace qvx::backoffice
