#pragma once
// One closing of a sale at a time, across terminals: a session lock of the database keyed by
// company and sale, held while a closing is written, its fiscal document issued or resent
// and its postings made. The same connection may take it again inside (the closing, its
// recovery and the postings each claim it); a process that dies releases it with its
// connection, so an interrupted closing never blocks the sale.
//
// The lock is asked once and answered at once: a terminal never waits on another's closing.
// It is a lease: a holder whose session has shown no progress (no statement) for
// prazoSemProgresso() (its program hung or stopped, its session alive) loses the sale to the
// terminal that wants it, which ends the holder's session and then finishes or undoes the
// closing as the recovery does. The fencing rule: the holder's program, when it wakes, finds
// its session gone and the sale taken (VendaTomada), and every statement it would send is
// refused until its closing lets the sale go.

#include <QString>
#include <chrono>
#include <stdexcept>

#include "shell/db/db_error.h"

namespace qvx::fechamento {

// Another terminal holds the sale's closing; `terminal` names it when the server could say
// which (empty otherwise).
class VendaEmFinalizacao : public std::runtime_error {
public:
    explicit VendaEmFinalizacao(const QString& terminal = {})
        : std::runtime_error((terminal.isEmpty()
                                  ? QStringLiteral("Esta venda está sendo finalizada em outro terminal.")
                                  : QStringLiteral("Esta venda está sendo finalizada no terminal %1.").arg(terminal))
                                 .toStdString()),
          terminal_(terminal)
    {
    }
    const QString& terminal() const { return terminal_; }

private:
    QString terminal_;
};

// This terminal stopped answering while it held the sale's closing and another terminal
// (`terminal`, when known) took it: nothing more of this closing is written.
class VendaTomada : public db::DbError {
public:
    explicit VendaTomada(const QString& terminal = {})
        : db::DbError(QStringLiteral("55000"),
                      (terminal.isEmpty() ? QStringLiteral("Este terminal ficou sem responder durante o fechamento e a "
                                                           "venda foi assumida por outro terminal")
                                          : QStringLiteral("Este terminal ficou sem responder durante o fechamento e a "
                                                           "venda foi assumida pelo terminal %1")
                                                .arg(terminal)) +
                          QStringLiteral("; nada mais deste fechamento foi gravado. Confira a venda antes de "
                                         "continuar.")),
          terminal_(terminal)
    {
    }
    const QString& terminal() const { return terminal_; }

private:
    QString terminal_;
};

// The terminal whose session holds the closing of sale `id_venda`: its name as its session
// gave it to the server, else its address; empty when none holds it or it cannot be told.
QString TerminalComAVenda(int id_venda, int id_empresa);

class TravaVenda {
public:
    // How long a holder may show no progress on the server (no statement running or ended)
    // before another terminal that wants the sale takes it: longer than the longest wait a
    // closing makes outside the database with the lock held (an authority's 15-s answer, the
    // SAT device's, a question to the cashier), so that only a hung program reaches it.
    static constexpr std::chrono::milliseconds kSemProgresso{60000};
    static std::chrono::milliseconds prazoSemProgresso();
    // For the tests, which cannot wait a minute each time: the bound for the tries to come.
    static void definePrazoSemProgresso(std::chrono::milliseconds prazo);

    // One try, answered at once: the lock, or the holder's session ended when it showed no
    // progress for the bound and the lock then taken, or VendaEmFinalizacao naming the
    // holder. On the main connection.
    TravaVenda(int id_venda, int id_empresa);
    ~TravaVenda();
    TravaVenda(const TravaVenda&) = delete;
    TravaVenda& operator=(const TravaVenda&) = delete;

private:
    int venda_;
    int empresa_;
    int processo_ = 0;  // the server session holding the lock
};

}  // namespace qvx::fechamento
