#pragma once
// One closing of a sale at a time, across terminals: a session lock of the database keyed by
// company and sale, held while a closing is written, its fiscal document issued or resent
// and its postings made. The same connection may take it again inside (the closing, its
// recovery and the postings each claim it); a process that dies releases it with its
// connection, so an interrupted closing never blocks the sale.

#include <QString>
#include <chrono>
#include <stdexcept>

namespace qvx::fechamento {

// Another terminal holds the sale's closing and did not let go in time; `terminal` names it
// when the server could say which (empty otherwise).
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

// The terminal whose session holds the closing of sale `id_venda`: its name as its session
// gave it to the server, else its address; empty when none holds it or it cannot be told.
QString TerminalComAVenda(int id_venda, int id_empresa);

class TravaVenda {
public:
    // How long a terminal waits for another's closing of the same sale (an authority that
    // answers slowly included) before it is told the sale is being finished elsewhere.
    static constexpr std::chrono::milliseconds kEsperaPadrao{20000};

    // Waits up to `espera`, then throws VendaEmFinalizacao. On the main connection.
    explicit TravaVenda(int id_venda, int id_empresa, std::chrono::milliseconds espera = kEsperaPadrao);
    ~TravaVenda();
    TravaVenda(const TravaVenda&) = delete;
    TravaVenda& operator=(const TravaVenda&) = delete;

private:
    int venda_;
    int empresa_;
    int processo_ = 0;  // the server session holding the lock
};

}  // namespace qvx::fechamento
