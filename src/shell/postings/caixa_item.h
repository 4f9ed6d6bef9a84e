#pragma once
// Lines of a cash session (caixaitem) and their reversal. A line never changes after its
// insert; a correction is a further line in the opposite direction, while the session
// is open.

#include <QString>
#include <optional>
#include <stdexcept>

#include "shell/db/connection.h"

namespace qvx {

// Classification of a cash line.
namespace classificacao_caixa {
inline const QString kVenda = QStringLiteral("V");
inline const QString kSuprimento = QStringLiteral("S");
inline const QString kRetirada = QStringLiteral("R");
inline const QString kOutroCredito = QStringLiteral("C");
inline const QString kOutroDebito = QStringLiteral("D");
inline const QString kEstornoVenda = QStringLiteral("E");
}  // namespace classificacao_caixa

struct CaixaItem {
    int id_caixa = 0;
    std::optional<int> id_formapgto;  // stored as given, 0 included; none: NULL
    double valor = 0.0;               // always positive; the direction is in tipo_mov
    QString tipo_mov;                 // "E" money in, "S" money out
    QString obs;
    int id_venda = 0;                 // 0: none (NULL), and so for the ids below
    int id_encerravenda = 0;
    int item_encerravenda = 0;
    bool antecipado = false;          // advance payment of a table or tab
    QString classificacao_mov;        // see classificacao_caixa
    int id_cpagar = 0;
    int id_creceber = 0;
    int id_usuario = 0;               // who posted it; 0: the logged-in user
};

// A cash line refused because its session is no longer open (closed on another terminal
// since this one loaded it): nothing was written. The screen reloads the terminal's session.
class CaixaNaoAberto : public std::runtime_error {
public:
    CaixaNaoAberto() : std::runtime_error("O caixa deste terminal foi fechado em outro terminal; nada foi gravado.") {}
};

// Takes the session's row as every writer of its lines does (for share: the session's closing
// takes it for update, so the two queue) and tells whether it is still open; held until the
// caller's transaction ends. Before any other lock of the session, as the line inserts do.
bool TravaCaixaAberto(db::Connection& c, int id_empresa, int id_caixa);

// The cash in the session's drawer (fn_dinheiro_caixa: the lines with no form, in a cash
// form or in a refund form), read with the session's row locked for update until the caller's
// transaction ends, so that two payments out of one drawer queue and the second sees what the
// first took: the figure is read in a statement after the lock is held. Nothing when the
// session is not open. Before any other lock of the session (a share lock held first would
// make two such callers wait for each other).
std::optional<double> TravaDinheiroCaixa(db::Connection& c, int id_empresa, int id_caixa);

// The drawer's cash as the caller's transaction sees it now (its own lines included).
double DinheiroCaixa(db::Connection& c, int id_empresa, int id_caixa);

// Money out of a drawer that does not hold it: nothing was written.
class DinheiroInsuficiente : public std::runtime_error {
public:
    explicit DinheiroInsuficiente(double disponivel, double pedido = 0)
        : std::runtime_error("O caixa não tem dinheiro suficiente."), disponivel_(disponivel), pedido_(pedido) {}
    double disponivel() const { return disponivel_; }
    double pedido() const { return pedido_; }

private:
    double disponivel_;
    double pedido_;
};

// Money out of the drawer: locks the session as TravaDinheiroCaixa and returns the cash it
// holds when that covers `valor`; CaixaNaoAberto or DinheiroInsuficiente (with the cash there
// is) otherwise. Every outflow of cash goes through it inside the transaction that writes it.
double ExigeDinheiroCaixa(db::Connection& c, int id_empresa, int id_caixa, double valor);

// For a unit of work whose cash out is known only once written (a cancellation, a reversal):
// `antes` is the figure TravaDinheiroCaixa read before it, under the lock still held. Returns
// the change of the drawer's cash; DinheiroInsuficiente (the cash there was, the cash taken)
// when the work took out cash the drawer did not hold.
double ConfereSaidaDinheiroCaixa(db::Connection& c, int id_empresa, int id_caixa, double antes);

// A line taking money out of the drawer (tipo_mov "S": a withdrawal, a debit), inserted only
// while the drawer's cash (TravaDinheiroCaixa) covers it: DinheiroInsuficiente with the cash
// there is otherwise, CaixaNaoAberto for a session no longer open. Returns the line number.
int InserirSaidaDinheiroCaixa(const CaixaItem& linha);

// Inserts the line into the session of the login company with the next line number of
// the session (1 for the first) and the server's date and time. Returns the line number.
// The session is locked and checked open in the insert itself: CaixaNaoAberto, nothing
// written, when it is not (a caller's transaction then rolls back whole).
int InserirCaixaItem(const CaixaItem& linha);

// As InserirCaixaItem, for a caller whose own open transaction stands or falls with the
// line (a closing with its payment lines): no savepoint of its own, so a failure breaks the
// caller's transaction, which the caller then rolls back whole. Never for a caller that
// catches the error and carries on in the same transaction.
int InserirCaixaItemNaUnidade(const CaixaItem& linha);

// Posts the opposite of line `caixaitem` of the session, into the same session, with the
// observation "Estorno do movimento <item>": an "S" line is answered by "E"/"C", any
// other by "S"/"D", or "S"/"E" for a sale line ("V"). With `id_caixa_estorno`, the
// opposite goes into that session instead (a line of a session already closed), observed
// "Estorno do movimento <item> do caixa <session>", and the closed session stays as it
// was. `id_usuario` (0: none) is recorded on the reversal. False, and nothing posted, when
// the line does not exist, the session receiving the reversal is not open, the line was
// already reversed (in any session) or it is itself a reversal; the receiving session is
// locked as for a line insert before it is checked. A non-empty `observacao`
// is written instead of the standard one (the reversal of an advance payment names it).
bool EstornoCaixaItem(int id_caixa, int caixaitem, int id_empresa, int id_usuario = 0, int id_caixa_estorno = 0,
                      const QString& observacao = {});

}  // namespace qvx
