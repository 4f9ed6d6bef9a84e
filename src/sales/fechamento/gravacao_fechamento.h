#pragma once
// What a sale's closing writes, in its units of work: the closing with its payments, cash
// lines, receivables and account debit (before the fiscal document, which reads them); the
// stock, paid items and closed sale after it; and the undo of the first when the document
// fails.

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

#include "platform/brformat.h"
#include "sales/fechamento/calculo_fechamento_venda.h"
#include "sales/fechamento/parcelas_fiado.h"

namespace qvx::fechamento {

// The sale is no longer open for closing (closed meanwhile by another terminal).
class VendaJaEncerrada : public std::runtime_error {
public:
    VendaJaEncerrada() : std::runtime_error("Esta venda já foi encerrada!") {}
};

// The sale's live items changed after the closing screen loaded them (an item added or
// cancelled on another terminal): nothing is written, the cashier opens the closing again.
class ItensAlteradosNoFechamento : public std::runtime_error {
public:
    ItensAlteradosNoFechamento()
        : std::runtime_error("Os itens desta venda foram alterados depois de aberto o fechamento! "
                             "Feche esta tela e abra o fechamento novamente.")
    {
    }
};

// An advance payment taken or cancelled on another terminal after the closing screen loaded
// them: the drawer would not match the sale, so nothing is written either.
// The sale's quote or platform order is held by another live sale: one of them closes it.
class OrcamentoEmOutraVenda : public std::runtime_error {
public:
    explicit OrcamentoEmOutraVenda(int nro_venda)
        : std::runtime_error(QStringLiteral("O pedido ou orçamento desta venda já está na venda %1. Nada foi gravado.")
                                 .arg(nro_venda)
                                 .toStdString())
    {
    }
};

// The cash session the closing writes into was closed on another terminal meanwhile.
class CaixaFechadoNoFechamento : public std::runtime_error {
public:
    CaixaFechadoNoFechamento() : std::runtime_error("O caixa desta venda foi fechado em outro terminal.") {}
};

// The customer's store-credit limit no longer holds the sale's store credit (another till
// sold on credit to the customer meanwhile): the closing screen's own message, nothing written.
class LimiteFiadoExcedido : public std::runtime_error {
public:
    explicit LimiteFiadoExcedido(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

// The change a closing gives back out of the drawer (advances above the bill) is cash the
// session's drawer does not hold: nothing is written. The text names both figures.
class TrocoSemDinheiroNoCaixa : public std::runtime_error {
public:
    TrocoSemDinheiroNoCaixa(double disponivel, double troco)
        : std::runtime_error(QStringLiteral("O caixa não tem dinheiro suficiente para o troco desta venda!\r\n"
                                            "Dinheiro no caixa: %1\r\nTroco: %2\r\nNada foi gravado: faça um "
                                            "suprimento no caixa ou feche a venda em um caixa que tenha o troco.")
                                 .arg(br::money(disponivel), br::money(troco))
                                 .toStdString())
    {
    }
};

// A payment form whose kind (store credit, cash) or state changed on another terminal after
// the closing read it: the lines would be recorded as what the form no longer is.
class FormaPagamentoAlteradaNoFechamento : public std::runtime_error {
public:
    explicit FormaPagamentoAlteradaNoFechamento(const QString& forma)
        : std::runtime_error(QStringLiteral("A forma de pagamento %1 foi alterada em outro terminal. Nada foi gravado: "
                                            "confira os pagamentos e confirme novamente.")
                                 .arg(forma)
                                 .toStdString())
    {
    }
};

class AntecipadosAlteradosNoFechamento : public std::runtime_error {
public:
    AntecipadosAlteradosNoFechamento()
        : std::runtime_error("Os pagamentos antecipados desta venda foram alterados depois de aberto o fechamento! "
                             "Feche esta tela e abra o fechamento novamente.")
    {
    }
};

// The consumer's CPF or CNPJ fails its check digits: the authority refuses a document
// carrying it (237), so the closing records nothing. Every closing screen checks it first
// (RecusaDocumentoConsumidor) and shows the same text.
class DocumentoConsumidorInvalido : public std::runtime_error {
public:
    explicit DocumentoConsumidorInvalido(const QString& texto) : std::runtime_error(texto.toStdString()) {}
};

// Why a closing refuses the consumer's document typed (blank is no document): empty when it
// is a CPF or CNPJ whose check digits hold.
QString RecusaDocumentoConsumidor(const QString& cpf_cnpj);

// The live items the closing screen showed, re-checked under the sale's lock.
struct ItensCarregados {
    long long quantidade = 0;
    double total = 0;  // sum of ite_005
};

// A payment form as the closing read its kind when it was confirmed.
struct FormaConferida {
    int id_formapgto = 0;
    bool fiado = false;
    bool dinheiro = false;
};

struct DadosFechamento {
    int id_venda = 0;
    int nro_venda = 0;
    int id_caixa = 0;
    int id_cliente = 0;  // 0: none
    QString cpf;
    QString rota;        // the fiscal route, kept so an interrupted closing can be finished
    double valor_venda = 0;
    double acrescimos = 0;
    double descontos = 0;
    LinhasPagamento linhas;
    int linhaTroco = -1;
    double troco = 0;
    double valor_fiado = 0;  // 0: no store credit
    int id_conta_fiado = 0;
    QList<ParcelaFiado> parcelasFiado;

    // The table, tab and counter closings: any number of payment lines in their order,
    // used instead of `linhas` when not empty. An advance line's cash line was posted when it
    // was taken and is linked to the closing, not posted again. `linhaTroco` is the line whose
    // payment line records the change; `linhaDeducao` the line whose cash line is written
    // less the change (-1: none), else `devolucaoCaixa` is one outgoing cash line of the
    // change form giving it back.
    QList<ParcelaPagamento> parcelas;
    int linhaDeducao = -1;
    double devolucaoCaixa = 0;
    std::optional<ItensCarregados> itensCarregados;
    // The active advance payments the screen listed (their venda_pag_antecipado ids, in key
    // order), re-checked under the sale's lock like the items.
    std::optional<QList<int>> antecipadosCarregados;
    // The advance lines of `parcelas` checked against the money of the sale's advances (their
    // cash lines not yet linked to a closing, less reversals), read under the sale's lock
    // whatever the screen listed: the sums agree, so no advance is left active on the closed
    // sale nor counted when it was cancelled.
    bool confereAntecipadosAtivos = false;
    // The forms of the lines with the kinds the confirmation read; under the closing's lock
    // each must still be active with those kinds (else FormaPagamentoAlteradaNoFechamento).
    QList<FormaConferida> formasConferidas;
    // The states the sale's kind is open for closing in: the sale closing's 0; a table or a
    // tab 8 or 21; a delivery 6, 8 or 19.
    QList<int> situacoesAbertas{0};
    bool numeroCupom = true;       // the receipt number now (false: the fiscal document numbers it)
    bool aguardaLiberacao = false;  // ven_015: a closed table waits to be released
    std::optional<QString> nome_cliente;
    std::optional<double> valor_couvert_m, valor_couvert_f;
    // The part of `acrescimos` that is the service fee (ven_031), written on the sale with the
    // recording, so that a closing finished by the recovery keeps it; none: the sale's own.
    std::optional<double> taxa_servico;
};

struct FechamentoGravado {
    int enc_001 = 0;
    int numero_cupom = 0;
};

// A sale not yet closed in any of the states a closing starts from (0 being typed, 8 an open
// table, tab or delivery, 21 pre-closed, and a delivery's 6 on the road or 19 scheduled): the
// states a written closing is finished or undone in. An SQL condition on the sale `v`.
QString CondicaoVendaAbertaFechamento();

// Locks the sale, checks it is still open with no closing (else VendaJaEncerrada), the items
// and advance payments the screen loaded unchanged (else ItensAlteradosNoFechamento,
// AntecipadosAlteradosNoFechamento), its quote or order held by no other sale (else
// OrcamentoEmOutraVenda), locks the cash session and checks it still open (else
// CaixaFechadoNoFechamento: a session closed elsewhere takes no lines), locks the customer
// and checks the store-credit limit again (else LimiteFiadoExcedido), the payment forms still
// of the kinds read (else FormaPagamentoAlteradaNoFechamento), and writes the receipt number, customer and CPF, the closing with its payment lines, one cash
// line per payment, the store-credit receivables and the customer's debit. One unit of work
// (inside the caller's transaction when there is one).
FechamentoGravado GravaFechamento(const DadosFechamento& dados);

// Under the sale's lock (TravaVenda): posts the stock of the sale's items, marks them paid,
// closes the sale with its value, surcharges and discounts, and marks its quote closed. One
// unit of work, its stock rows locked in one order (products by id, then their ingredients
// and sectors) and run again on a deadlock or a serialisation failure when it is a
// transaction of its own. A sale no longer open (finished by another terminal) posts nothing
// and raises VendaJaEncerrada.
// `taxa_servico` is the part of the surcharges that is the service fee (ven_031); without
// it the sale keeps the fee it has.
void ConcluiFechamento(int id_venda, double valor_venda, double acrescimos, double descontos,
                       std::optional<double> taxa_servico = std::nullopt);

// Removes what GravaFechamento wrote for the closing (cash lines, payment lines, closing,
// receivables) and gives the customer back a store-credit debit. One unit of work.
void DesfazFechamento(int id_venda, int enc_001);

// A closing written for a sale still open: its route, id and values, to be finished or undone.
struct FechamentoPendente {
    int enc_001 = 0;
    QString rota;
    double valor_venda = 0;
    double acrescimos = 0;
    double descontos = 0;
};
std::optional<FechamentoPendente> FechamentoPendenteDaVenda(int id_venda);

}  // namespace qvx::fechamento
