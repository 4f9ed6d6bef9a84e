#pragma once

#include <string>
// What the authority's answer to a document's send says of that document, read the same way
// by every route that sends one (NFC-e, NF-e, their resends and events). An answer is about
// the document only when it rejects the document's own content; an answer about the
// service, the batch or the request (service paused, excessive use, an unlisted error, a
// duplicate, a code no table here knows) says nothing of a document the authority may
// already hold, and is settled by the protocol query of the key, as a lost answer is.

namespace qvx {

enum class DesfechoResposta {
    Autorizada,  // 100, 150: the document is the sale's
    Denegada,    // 110, 301 to 303: the authority keeps the number under this key
    Recusada,    // the document's content refused on a first send: it does not exist there
    AConsultar,  // nothing said of the document: the protocol query of its key settles it
};

// `cStat`: the document's protocol status when it has one, else the reply's (0: no readable
// answer). `reenvio`: the same document was sent before and its outcome is unknown; then even
// a rejection of its content may answer the second request only, the first standing there.
DesfechoResposta LeDesfechoResposta(int cStat, bool reenvio);

// A rejection of the document's own content (the 2xx to 7xx rejections and the codes of the
// local rule tables), not one about the service, the batch or the request.
bool RecusaDoConteudo(int cStat);

// An answer that says the document's number is taken already: 204 (by the key sent, unless it
// names another) and 539 (by another key, named or not).
bool NumeroOcupado(int cStat);
// The key such an answer names ("... [chNFe:3526...]"), empty when it names none.
std::string ChaveNaResposta(const std::string& motivo);

}  // namespace qvx
