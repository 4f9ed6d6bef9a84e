#pragma once
// Cancelling a sale undoes what its closing posted: the sale, its receivables and closing
// are marked cancelled and, as asked, its cash lines, stock exits and store-credit debits
// are answered by opposite postings that keep the sale number. Every row the sale keeps.

#include <QString>
#include <functional>

namespace qvx {

// Asks for a free text in a dialog with a window caption, a title and a body title;
// returns what was typed, empty when cancelled.
using ChamaJustificativa =
    std::function<QString(const QString& nomeJanela, const QString& titulo, const QString& corpoTitulo)>;

// The reason for cancelling sale `idVenda`, asked through `chamaJustificativa` (the prompt's
// input box when none is given), trimmed; empty when cancelled. A caller that cancels inside
// a transaction of its own asks it first, with nothing locked.
QString PedeJustificativaCancelamento(int idVenda, const ChamaJustificativa& chamaJustificativa = {});

// With an empty sJust, asks for the reason through `chamaJustificativa` (the prompt's
// input box when none is given); still empty: "É necessário uma justificativa!" and
// false, nothing changed. A sale that does not exist or is already cancelled is refused
// with a message. Everything is written in one transaction (inside the caller's when
// there is one), so a failure half-way leaves nothing posted and raises DbError. The cash
// reversals go into the terminal's open session (RecProj.iIDCaixa); a session closed
// elsewhere meanwhile, or a line that cannot be reversed, is told and refuses the whole
// cancellation (false, nothing written). What a reversal leaves a customer owing is an open
// receivable. A drawer the reversals take cash out of must hold it, as for a withdrawal:
// otherwise refused with the cash it holds, nothing written. On success shows "Venda
// cancelada com sucesso!" and, when a return had already given money back, the money the
// cashier hands over (the cash to pay or, where the sale comes back in another form, to
// collect, and what goes back in each other form); returns true.
bool CancelaVenda(int id_venda, int id_usuario, const QString& sJust, bool estorna_caixa, bool estorna_estoque,
                  bool estorna_fiado, const ChamaJustificativa& chamaJustificativa = {});

}  // namespace qvx
