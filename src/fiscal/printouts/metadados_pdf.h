#pragma once
// The document information of the PDF of a printed NF-e: its title number and keywords.

#include <QString>

#include "fiscal/nfe/model/nfe.h"

namespace qvx {

// The number with nine digits grouped by thousands: "000.001.234".
QString NumeroNotaTitulo(const TNFe& ANFe);
// "Número:" + number + "; Data de emissão: " + date + "; Destinatário: " + name + "; CNPJ: "
// + number, followed by "; Valor total: " + the total when asked.
QString PalavrasChaveNota(const TNFe& ANFe, bool AComValorTotal);

}  // namespace qvx
