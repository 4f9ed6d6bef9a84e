#pragma once
// Cancelling a sale undoes what its closing posted: the sale, its receivables and closing
// are marked cancelled and, as asked, its cash lines, stock exits and store-credit debits
// are answered by opposite postings that keep the sale number. Every row the sale keeps.

#include <QString>
#include <functional>
#include <optional>

#include "shell/db/connection.h"

namespace qvx {

// Asks for a free text in a dialog with a window caption, a title and a body title;
// returns what was typed, empty when cancelled.
using ChamaJustificativa =
    std::function<QString(const QString& nomeJanela, const QString& titulo, const QString& corpoTitulo)>;

// The reason for cancelling sale `idVenda`, asked through `chamaJustificativa` (the prompt's
// input box when none is given), trimmed; empty when cancelled. A caller that cancels inside
// a transaction of its own asks it first, with nothing locked.
QString PedeJustificativaCancelamento(int idVenda, const ChamaJustificativa& chamaJustificativa = {});

// A sale's closing is recorded and waits (no terminal holds it now) while its document is
// unsettled: nothing in it may change, and it is not cancelled, until the closing is taken up
// again and concluded (its NFC-e then cancelled at the authority if it must go).
inline const QString kVendaNFCeAguardaSefaz =
    QStringLiteral("A NFC-e desta venda aguarda a SEFAZ: a venda não pode ser alterada nem cancelada até que o "
                   "fechamento seja concluído (feche a venda de novo para consultar a SEFAZ).");
inline const QString kVendaFechamentoAguarda =
    QStringLiteral("O fechamento desta venda está registrado e aguarda ser concluído: a venda não pode ser alterada "
                   "nem cancelada até lá (feche a venda de novo para concluí-lo).");

// Why the open sale may be neither changed nor cancelled because a closing holds it or is
// recorded for it with its document unsettled (fn_recusa_escrita_venda's 1, 3 and 4), naming
// the NFC-e's key when it has one; nothing when no closing stands in the way (or the sale is
// no longer open). `registrado`: the caller read the code already and it was 3 or 4.
std::optional<QString> RecusaVendaComFechamentoPendente(int id_venda, db::Connection& conexao,
                                                        bool registrado = false);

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
// collect, and what goes back in each other form); returns true. An open sale whose
// closing is recorded and its document unsettled (RecusaVendaComFechamentoPendente) is
// refused with that text, nothing written.
bool CancelaVenda(int id_venda, int id_usuario, const QString& sJust, bool estorna_caixa, bool estorna_estoque,
                  bool estorna_fiado, const ChamaJustificativa& chamaJustificativa = {});

}  // namespace qvx
