#pragma once
// What the tax authority says of a supplier's document: the protocol query of its access key,
// made through the terminal's own NF-e set-up (its certificate, state and environment). A file
// proves only what its signer wrote; the authority's answer tells whether that key was
// authorised, for which content, and whether it was denied or cancelled since.

#include <QString>

#include "fiscal/nfe/webservices/desfecho_resposta.h"

namespace qvx::backoffice {

struct ConsultaSefazImportacao {
    enum class Estado {
        NaoConsultada,  // the terminal has no NF-e certificate: it never reaches the authority
        SemResposta,    // set up, but the query got no answer about the document
        Respondeu,      // the authority answered with the document's state
    };
    Estado estado = Estado::NaoConsultada;
    int cstat = 0;
    // the document's state, read from the whole answer as every route that sends a key reads it
    SituacaoDaChave situacao = SituacaoDaChave::SemResposta;
    QString motivo;  // the authority's reason; for SemResposta, a sentence of ours
    QString digest;  // digVal of the authorisation the authority holds
};

// The query of `chave`. Never throws: a failure of the set-up, of the connection or an answer
// about the service or the request (any code that is not a document's state) is SemResposta,
// the library's own text going to the log. Runs beside the window.
ConsultaSefazImportacao ConsultaChaveNaSefaz(const QString& chave);

// A library's own text about an import, for the program's log (never shown to the user); a
// log that cannot be written is passed over.
void RegistraDetalheImportacao(const QString& detalhe);

}  // namespace qvx::backoffice
