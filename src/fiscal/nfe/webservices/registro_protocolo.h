#pragma once
// How the authority's protocols reach the documents of a batch, for the synchronous reply
// and for the final receipt reply alike. An authorised document is never lost: every
// protocol that can be recorded is recorded before anything fails, a file that cannot be
// written leaves the documents with their protocol and processed text, and a reply of
// duplicate sending is checked with a protocol query before it counts as a rejection.

#include <string>
#include <vector>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx {

class NotaFiscal;
class TNotasFiscais;
class TQvxNFe;

// One protNFe as received.
struct ProtocoloRecebido {
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    std::string chNFe;
    TDateTime dhRecbto;
    std::string dhRecbtoFuso;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string XML;  // the protNFe element
};

// The document's XMLOriginal becomes the nfeProc of `XMLDocumento` (its signed text) and the
// protocol; it stays as it was when the two cannot be joined.
void MontarProcNFe(TQvxNFe& Componente, NotaFiscal& Nota, const std::string& XMLDocumento,
                   const std::string& XMLProtocolo, const std::string& Versao);

// The processed document over its own file, when it has one, and under its standard name.
void GravarDocumentoProcessado(TQvxNFe& Componente, NotaFiscal& Nota);

class RegistroDeProtocolos {
public:
    RegistroDeProtocolos(TQvxNFe& Componente, TNotasFiscais& Notas, std::string VersaoServico);

    // The first document of the protocol's key, or none.
    NotaFiscal* DocumentoDaChave(const std::string& chave) const;

    // A duplicate-sending status (204, 539) is checked by a protocol query of the document's
    // key: authorised there with the document's own digest, that protocol takes its place;
    // otherwise the rejection stands.
    ProtocoloRecebido ConferirDuplicidade(const ProtocoloRecebido& Protocolo, NotaFiscal& Nota) const;

    // The protocol's fields into the document and, for a processed status, its nfeProc. A
    // digest that differs from the signed one records nothing and is reported by Concluir.
    void Registrar(const ProtocoloRecebido& Protocolo, NotaFiscal& Nota);

    // Writes the files of the processed documents, then raises EQvxNFeException with every
    // digest mismatch and every failed write, one per line, when there was any.
    void Concluir();

private:
    TQvxNFe& FComponente;
    TNotasFiscais& FNotas;
    std::string FVersaoServico;
    std::vector<NotaFiscal*> FProcessadas;
    std::vector<std::string> FFalhas;
};

}  // namespace qvx
