/*
 * Turns document values into the texts the layouts print, with q as the common step from
 * std::string to QString. The functions keep no state and can be called in any order.
 */
#include "fiscal/printouts/danfe_formatos.h"

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/texto_util.h"
#include "platform/text/number_mask.h"

namespace qvx::danfe {

QString q(const std::string& texto) { return QString::fromStdString(texto); }

QString dinheiro(double valor) { return q(text::formatNumberMask(",0.00", valor, ',', '.')); }
QString dinheiro(const Amount& valor) { return dinheiro(valor.toDouble()); }

QString data(TDateTime dt) { return dt == DataHoraOrigem ? QString() : q(FormatarDataHora(dt, "dd/mm/yyyy")); }

QString dataHora(TDateTime dt)
{
    return dt == DataHoraOrigem ? QString() : q(FormatarDataHora(dt, "dd/mm/yyyy hh:nn:ss"));
}

std::string comNumero(const std::string& xLgr, const std::string& nro)
{
    return nro == "0" ? xLgr : xLgr + ", " + nro;
}

QString situacaoTributaria(const TNFe& nfe, int item)
{
    const TICMS& icms = nfe.Det[item].Imposto.ICMS;
    // The issuer's regime picks the code table for the whole document, so the item's other code
    // field is ignored.
    const std::string codigo =
        nfe.Emit.CRT == crtSimplesNacional ? CSOSNIcmsToStr(icms.CSOSN) : CSTICMSToStr(icms.CST);
    return q(OrigToStr(icms.orig) + codigo);
}

QString portalNacional() { return QStringLiteral("www.nfe.fazenda.gov.br/portal"); }

QString protocolo(const std::string& protocoloComponente, const TNFe& nfe)
{
    if (!protocoloComponente.empty())
        return q(protocoloComponente);
    // With neither a number nor a receipt time the result is one blank, not an empty text.
    return q(nfe.procNFe.nProt) + QLatin1Char(' ') + dataHora(nfe.procNFe.dhRecbto);
}

}  // namespace qvx::danfe
