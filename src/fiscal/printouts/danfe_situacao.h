#pragma once
// What a DANFE page layout shows of the document's situation, the same in every A4 layout:
// the status line and protocol of the header's right column, the cancelled/denied and
// contingency banners, the authenticity lines, and whether the invoice and ISSQN boxes print.

#include <QString>

#include "fiscal/nfe/model/nfe.h"

namespace qvx {

class TQvxNFeDANFeRL;

namespace danfe {

struct TSituacao {
    QString xMotivo;          // the large status line; empty for none
    QString protocoloTitulo;  // the protocol caption
    QString protocoloValor;
    bool protocoloVisivel = true;
    QString faixaCancelada;   // "NF-e CANCELADA" / "NF-e DENEGADA" banner; empty for none
    QString faixaContingencia;
    // The portal's lines in order: the query sentence, the portal's address, the state's site.
    bool autenticidade[3] = {false, false, false};
    bool chaveContingencia = false;  // the contingency data barcode under the key
};

TSituacao Situacao(const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe);

bool MostrarFaturaReal(const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe);
bool MostrarISSQN(const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe);

}  // namespace danfe
}  // namespace qvx
