/*
 * Turns the fiscal mode and device switches into either a fixed route or the layout of a menu, and
 * maps the menu's keys to routes. It keeps no state.
 */
#include "sales/seletores/rota_fiscal.h"

#include <Qt>

namespace qvx {

DecisaoRotaFiscal DecideRotaFiscal(const EntradaRotaFiscal& entrada)
{
    DecisaoRotaFiscal d;
    d.painelSat = entrada.utilizaSat;
    d.painelEcf = entrada.utilizaEcf;
    d.painelNfce = entrada.cupomNotaFiscal == kModoPerguntaDocumento;
    d.painelNaoFiscal = d.painelNfce;
    d.mfe = entrada.tipoSisSat == 1;

    // The 1 is the non-fiscal panel. In the asking mode NFC-e makes 2 panels, one row of two;
    // adding SAT makes 3, so two rows of two.
    const int paineis = int(d.painelNfce) + int(d.painelEcf) + int(d.painelSat) + 1;
    d.colunas = paineis > 1 ? 2 : 1;
    d.linhas = paineis > 2 ? 2 : 1;

    // The asking mode matches neither case and leaves rota empty.
    if (entrada.cupomNotaFiscal == kModoSemDocumentoFiscal)
        d.rota = kRotaNaoFiscal;
    else if (entrada.cupomNotaFiscal == kModoComDocumentoFiscal)
        d.rota = kRotaNfce;
    return d;
}

std::optional<QString> RotaDaTecla(const DecisaoRotaFiscal& decisao, int tecla, bool tecladoNumerico)
{
    if (tecla == Qt::Key_2)
        return kRotaNaoFiscal;
    // Of the keypad's keys only 2, handled above, names a route.
    if (tecladoNumerico)
        return std::nullopt;
    if (tecla == Qt::Key_3 && decisao.painelSat)
        return kRotaSat;
    if (tecla == Qt::Key_4 && decisao.painelNfce)
        return kRotaNfce;
    if (tecla == Qt::Key_5 && decisao.painelEcf)
        return kRotaEcf;
    return std::nullopt;
}

}  // namespace qvx
