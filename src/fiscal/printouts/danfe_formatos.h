#pragma once
// The field texts the DANFE layouts share: money, dates, addresses, the item's tax situation,
// the protocol line.

#include <QString>
#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx::danfe {

QString q(const std::string& texto);
// ",0.00": "1.234,56".
QString dinheiro(double valor);
QString dinheiro(const Amount& valor);
// "DD/MM/YYYY" and "DD/MM/YYYY hh:nn:ss"; empty for a moment never set.
QString data(TDateTime dt);
QString dataHora(TDateTime dt);
// The number left out when it is "0".
std::string comNumero(const std::string& xLgr, const std::string& nro);
// Origin code followed by the CSOSN (Simples Nacional issuer) or CST code.
QString situacaoTributaria(const TNFe& nfe, int item);
// The national NF-e portal's address, for the authenticity lines.
QString portalNacional();
// The component's protocol when set, else the document's number and receipt time.
QString protocolo(const std::string& protocoloComponente, const TNFe& nfe);

}  // namespace qvx::danfe
