#pragma once
// An event of a document (its cancellation, a correction letter) sent and settled the way the
// document's own send is: an answer about the service or the request (service paused,
// excessive use, an unlisted error, a code no table knows, no answer, a broken one) is no
// refusal of the event, since the authority may have registered it; the protocol query of the
// document's key, which lists the events registered for it, says whether it did. The answer
// "duplicate event" (573) to a resend is itself the proof the first one was registered. Only a
// rejection of the event's own content, with no such event at the authority, refuses it.

#include <cstdint>
#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx {

class TQvxNFe;

enum class DesfechoEvento {
    Registrado,  // 135, 136, 155, a duplicate, or found by the query
    Recusado,    // the event's content refused, and the query holds no such event
    Pendente,    // nothing known: not registered as far as the authority says, or no answer
};

// What an event's answer says, before anything is asked: registered, refused for its content
// (to be confirmed by the query, as an earlier send of the same event may stand), or to be
// settled by the query. `cStat` is the event's own status when the reply had one, else the
// batch's (0: no readable answer).
DesfechoEvento LeDesfechoEvento(int cStat, TpcnTpEvento tipo);

struct ResultadoEvento {
    DesfechoEvento desfecho = DesfechoEvento::Pendente;
    int cStat = 0;            // the event's code, or the reply's, or the query's when it settled it
    std::string xMotivo;      // the authority's reason for that code
    std::string nProt;        // the event's protocol when registered (empty if a duplicate told only that)
    TDateTime dhRegEvento{};  // when the authority registered it, when known
    std::string idEvento;     // the event's Id ("ID" + type + key + sequence), its name when no protocol is known
    std::string nomeArquivo;  // the processed event's file, when this send's answer wrote one
    std::string xCorrecao;    // a correction letter found at the authority: its registered text
    bool pelaConsulta = false;  // registered by an earlier request: this send's answer was not its own
    std::string mensagem;     // for the user, in Portuguese
};

// Sends the one event of the component's batch (EventoNFe) as batch `idLote` and settles it.
// Never throws: a batch that could not be built or sent is Pendente, with why.
ResultadoEvento EnviaEventoAteSaber(TQvxNFe& nfe, std::int64_t idLote);

// A voiding of a number range, read the same way: 102 voids it, and 563 ("this range was
// voided before") is the proof an earlier request whose answer was lost did; without an answer
// the user is told to send the same range again rather than that it failed.
struct ResultadoInutilizacaoDFe {
    bool inutilizada = false;
    int cStat = 0;
    std::string mensagem;
};
ResultadoInutilizacaoDFe InutilizaAteSaber(TQvxNFe& nfe, const std::string& cnpj, const std::string& justificativa,
                                           int ano, int modelo, int serie, int inicial, int final);

}  // namespace qvx
