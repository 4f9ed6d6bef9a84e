#pragma once

#include <array>
#include <string>
// What the authority's answer to a document's send says of that document, read the same way
// by every route that sends one (NFC-e, NF-e, their resends and events). An answer is about
// the document only when it rejects the document's own content; an answer about the
// service, the batch or the request (service paused, excessive use, an unlisted error, a
// duplicate, a code no table here knows) says nothing of a document the authority may
// already hold, and is settled by the protocol query of the key, as a lost answer is.

namespace qvx {

// The authority's codes that say what became of a document, the one table every route that
// sends, resends, queries or adopts a key reads (and the tests' authority answers from).
namespace codigos_sefaz {
inline constexpr std::array<int, 2> kAutorizacao{100, 150};          // authorised (150: late)
inline constexpr std::array<int, 4> kCancelamento{101, 151, 135, 155};  // cancelled, or its event registered
inline constexpr std::array<int, 4> kDenegacao{110, 301, 302, 303};   // denied: the number is used
inline constexpr int kDenegadaNaBase = 205;                          // a query's answer: the key is denied
inline constexpr int kDesconhecida = 217;                             // the key is not in its database
inline constexpr std::array<int, 2> kRelogio{703, 704};               // the issue time ahead of / behind its clock
inline constexpr int kEventoCancelamento = 110111;
inline constexpr int kEventoCancelamentoSubstituicao = 110112;
}  // namespace codigos_sefaz

bool CodigoAutorizacao(int cStat);
bool CodigoCancelamento(int cStat);
bool CodigoDenegacao(int cStat);
bool CodigoRelogio(int cStat);

// What the protocol query of a key says of that document, read whole: the query's own status,
// its protocol and the events it lists. A cancelled document still carries its protocol of
// 100: the query's status (101, 151) or a cancellation event among its events says so.
enum class SituacaoDaChave {
    Autorizada,    // authorised and not cancelled: the document may be the sale's
    Cancelada,     // authorised and then cancelled: the number is the authority's, never the sale's
    Denegada,      // denied: the number is the authority's under this key, the sale not closed
    Desconhecida,  // 217: the authority does not know the key (yet)
    SemResposta,   // anything else, or no readable answer: nothing is settled
};
struct ConsultaDaChave {
    int cStat = 0;            // the query's own status (0: no readable answer)
    int cStatProtocolo = 0;   // its protNFe's, 0 without one
    bool comNumeroProtocolo = false;  // the protNFe carries an nProt
    bool eventoCancelamento = false;  // a cancellation event (110111, 110112) is listed
};
SituacaoDaChave LeSituacaoDaChave(const ConsultaDaChave& consulta);
const char* TextoSituacaoDaChave(SituacaoDaChave situacao);

enum class DesfechoResposta {
    Autorizada,  // 100, 150: the document is the sale's
    Denegada,    // 110, 301 to 303: the authority keeps the number under this key
    Recusada,    // the document's content refused on a first send: it does not exist there
    AConsultar,  // nothing said of the document: the protocol query of its key settles it
};

// `cStat`: the document's protocol status when it has one, else the reply's (0: no readable
// answer). `reenvio`: the same document was sent before and its outcome is unknown; then even
// a rejection of its content may answer the second request only, the first standing there.
// A protocol of 100 or 150 is an authorisation only with its protocol number (`comProtocolo`).
DesfechoResposta LeDesfechoResposta(int cStat, bool reenvio, bool comProtocolo = true);

// A rejection of the document's own content (the 2xx to 7xx rejections and the codes of the
// local rule tables), not one about the service, the batch or the request.
bool RecusaDoConteudo(int cStat);

// An answer that says the document's number is taken already: 204 (by the key sent, unless it
// names another) and 539 (by another key, named or not).
bool NumeroOcupado(int cStat);
// The key such an answer names ("... [chNFe:3526...]"), empty when it names none.
std::string ChaveNaResposta(const std::string& motivo);

}  // namespace qvx
