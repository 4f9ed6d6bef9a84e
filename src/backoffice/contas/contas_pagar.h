#pragma once
// Payables (cpagar) without a window: the list of the control form with its filters and
// their description, the entry of a bill's instalments, the payment from the cash register
// or a bank account, the reversal and the cancellation, and the report. Each write is one
// transaction: the chosen rows are locked and checked again inside it, so two terminals
// never pay, reverse or cancel one row twice, and a failure posts nothing.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

#include "backoffice/contas/regras_contas.h"
#include "platform/report/document.h"
#include "shell/db/result.h"

namespace qvx::backoffice {

// A refusal of a write, with the message to show; nothing was written.
class ErroContas : public std::runtime_error {
public:
    explicit ErroContas(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

namespace situacao_conta {
constexpr int kAberta = 4;
constexpr int kPaga = 7;
constexpr int kCancelada = 2;
}  // namespace situacao_conta

// "Boleto", "Cartão", ... by the stored kind code; "Não informado" for any other.
QString TextoEspecie(int especie);
const QStringList& EspeciesContasPagar();

struct FiltroContasPagar {
    enum class Data { Lancamento, Vencimento, Pagamento, Cancelamento };
    enum class Texto { Nota, Documento, Historico };
    enum class Situacao { NaoPagas, Vencidas, Pagas, Canceladas, Todas };
    bool intervalo = false;  // "No intervalo de datas"; else "Todas as datas"
    Data data = Data::Lancamento;
    QDate inicio;
    QDate fim;
    Texto tipo_texto = Texto::Nota;
    QString texto;
    Situacao situacao = Situacao::NaoPagas;
    int id_fornecedor = 0;  // 0: any
    int id_conta = 0;
};
QString TextoData(FiltroContasPagar::Data data);
QString TextoSituacao(FiltroContasPagar::Situacao situacao);

// The login company's payables by the filter, ordered by due date, with the names of the
// supplier, the account and the three users, cod_status_pag (0 PAGO, 1 VENCIDO, 2 VENCE
// HOJE, 3 PENDENTE, 4 CANCELADO; today by the server's clock) with its text status_pag,
// and especie_desc.
db::Result ConsultaContasPagar(const FiltroContasPagar& filtro);

// What the report prints as sInfoFiltro: "Situação: <state> | Período de <date>: <start>
// a <end>" within a date range, else "... : TODOS".
QString DescricaoFiltroContasPagar(const FiltroContasPagar& filtro);

// A bill split into instalments, as the entry form (and an incoming invoice) makes it.
struct ContaPagarNova {
    int id_fornecedor = 0;
    int id_conta = 0;
    QDate data;  // launch date; invalid: the server's time
    qint64 nota = 0;
    double valor_nota = 0;
    int id_usuario = 0;
};
struct ParcelaContaPagar {
    int numero = 0;  // parcela_nota
    QDate vencimento;
    QString documento;
    int especie = 0;
    double valor = 0;
    QString descricao;
};

// The entry form's checks before anything is written, in its order; nothing when it may
// go on. `nota` is the number as typed.
std::optional<QString> VerificaInclusaoContasPagar(const ContaPagarNova& conta, const QString& nota,
                                                   const QList<ParcelaContaPagar>& parcelas);
// Inserts one open payable per instalment, all or none; their keys in order.
QList<int> InsereContasPagar(const ContaPagarNova& conta, const QList<ParcelaContaPagar>& parcelas);

// One payable as the payment form pays it.
struct PagamentoContaPagar {
    int id_cpagar = 0;
    int id_conta = 0;
    QString descricao;
    QDateTime data_pagamento;  // invalid: the server's time
    double desconto = 0;
    double acrescimo = 0;
    double valor_pago = 0;
    // The row's amount, discount and surcharge when the payment form read it; when set,
    // the payment is refused unless the row still holds them.
    std::optional<ValoresAbertura> aberta;
};
enum class RotaPagamento { ContaBancaria, Caixa };
struct PagamentoContas {
    RotaPagamento rota = RotaPagamento::ContaBancaria;
    int id_contacorrente = 0;  // bank route
    int id_caixa = 0;          // cash route: the open session
    int id_formapgto = 0;      // cash route
    QString observacao;
    int id_usuario = 0;
    QList<PagamentoContaPagar> linhas;
};

// Pays every row: a cash line "S"/"D" or a bank movement "S" per row, each tied to its
// payable both ways, and the row paid. Throws ErroContas, nothing written, when a row is no
// longer open or no longer holds the figures it was opened with.
void PagaContasPagar(const PagamentoContas& pagamento);

// The reversal's refusals on the rows as listed (id_situacao, id_caixa), in the form's
// order; `id_caixa_aberto` the terminal's open session (0 none).
std::optional<QString> VerificaEstornoContasPagar(const QList<int>& situacoes, const QList<int>& caixas,
                                                  int id_caixa_aberto);
// Reverses every row: a bank payment by an "E" movement on its account; a cash payment by
// the shared reversal when its session is the open one, else by an "E"/"C" line in the
// open session; the rows open again with the payment emptied. Throws ErroContas when a
// row is no longer paid or a cash payment has no open session to go to.
void EstornaContasPagar(const QList<int>& ids, int id_usuario, int id_caixa_aberto);

// The cancellation's refusals on the rows as listed.
std::optional<QString> VerificaCancelamentoContasPagar(const QList<int>& situacoes);
// Cancels the open rows among `ids` (never a paid one); throws ErroContas when one of them
// was paid or cancelled meanwhile. Returns the rows cancelled.
int CancelaContasPagar(const QList<int>& ids, int id_usuario);

// "RELATÓRIO DE CONTAS A PAGAR" over the listed rows with the filter description and the
// totals of amount and amount paid.
report::Document DocumentoContasPagar(const db::Result& contas, const QString& sInfoFiltro);

}  // namespace qvx::backoffice
