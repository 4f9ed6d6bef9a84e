#pragma once
// Finishing a sale's closing that an earlier attempt left half-way (the process died, the
// authority did not answer, the write-back failed), from any terminal and from any closing
// screen: the closing rows were written for a fiscal route and the sale is still open. The
// issuer's record of its attempt decides: a document that may exist (authorised, offline,
// sent without an answer) is issued again by the issuer, which sends nothing twice, and the
// closing is completed; one that cannot exist has its closing undone, and the screen closes
// the sale anew.
//
// The whole recovery holds the sale's lock (TravaVenda): a second terminal waits its turn and
// then finds the sale finished, or is told it is being finished elsewhere.

#include <QString>
#include <functional>
#include <optional>

#include "sales/emissao/emissor_fiscal.h"
#include "sales/fechamento/gravacao_fechamento.h"

namespace qvx::fechamento {

// Authorised, issued offline or sent without an answer: never undone under the issuer.
bool documentoPodeExistir(EstadoEmissao estado);

// The document a fiscal route issues, as the messages name it ("NFC-e", "CF-e SAT", ...).
QString nomeDocumento(const QString& rota);

// An NFC-e sent without an answer (pending) is resent by its own key, never issued under
// another number; where the company's state admits offline NFC-e it may be issued offline
// under its own number, and the offline resend then finds which of the two keys the authority
// holds. The closings show the message while it stays pending.
bool nfceAguardaResposta(EmissorFiscal& emissor, int id_venda);
QString mensagemNFCeAguardaResposta();
// The emissor's own reason when it gave one (motivoPendente), else that the answer is awaited.
QString mensagemNFCeAguardaResposta(const EmissorFiscal& emissor);

// What a closing does once its NFC-e was not issued, the same at every closing.
enum class PassoAposFalhaNFCe {
    Aguarda,               // the attempt waits for the authority: mensagemNFCeAguardaResposta
    MostraFalha,           // the failure's own message
    SemContingencia,       // mensagemNFCeSemContingencia
    PerguntaContingencia,  // the offline question (a waiting attempt keeps its number offline)
};
// `aguardava`: the attempt was pending before this try; `emContingencia`: this try was the
// terminal's offline issue already; `sugerir`: the terminal offers the offline issue after a
// failure; `doBanco`: the database failed (its next try meets the same database).
PassoAposFalhaNFCe passoAposFalhaNFCe(EmissorFiscal& emissor, int id_venda, bool aguardava, bool emContingencia,
                                      bool sugerir, bool doBanco);
// Where the company's state refuses offline NFC-e the closings offer no offline issue after a
// failure: the sale stays pending with this message (the one above when its document was
// sent and waits for an answer, else, when nothing left, that the state admits no offline
// NFC-e, with the failure's details).
QString mensagemNFCeSemContingencia(EmissorFiscal& emissor, int id_venda, const QString& detalhes);

enum class DesfechoRetomada {
    SemPendencia,  // no closing was waiting: the screen closes the sale as usual
    Concluida,     // the document stands and the closing was completed
    Desfeita,      // no document can exist: the closing was undone, the sale is open again
    Mantida,       // the document may exist but was not issued now: kept for the next closing
};

struct RetomadaFechamento {
    DesfechoRetomada desfecho = DesfechoRetomada::SemPendencia;
    FechamentoPendente pendente;  // the closing that was waiting (unless SemPendencia)
    QString aviso;                // to be shown: kept without trying (the route is not available)
};

// Issues the sale's document on the route, telling the cashier what failed; true when issued.
// The sale closing passes its own (with the offline question of the NFC-e), the other closings
// theirs.
using EmiteDocumentoRetomada = std::function<bool(EmissorFiscal& emissor, const QString& rota)>;

// Under the sale's lock: reads the waiting closing of the login company's sale and finishes
// or undoes it. Throws VendaEmFinalizacao when another terminal holds the sale, DbError on a
// database failure (after ConcluiFechamento's repeats).
RetomadaFechamento retomaFechamentoPendente(int id_venda, const EmiteDocumentoRetomada& emite);

}  // namespace qvx::fechamento
