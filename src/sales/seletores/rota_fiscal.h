#pragma once
// Which document a closing issues for a sale: the decision of the route chooser
// (TfrmChamaFiscal) from the company's fiscal mode and the terminal's fiscal devices,
// without a window, so the closings can test their routes on their own.

#include <QString>
#include <optional>

namespace qvx {

// Route codes the closings act on.
inline const QString kRotaNaoFiscal = QStringLiteral("IMP");
inline const QString kRotaSat = QStringLiteral("SAT");  // SAT or MF-e
inline const QString kRotaNfce = QStringLiteral("NFCE");
inline const QString kRotaEcf = QStringLiteral("ECF");

// The company's fiscal mode (empresas.cupom_nota_fiscal, RecProj.iCupomNotaFiscal).
inline constexpr int kModoSemDocumentoFiscal = 0;
inline constexpr int kModoComDocumentoFiscal = 1;
inline constexpr int kModoPerguntaDocumento = 2;

struct EntradaRotaFiscal {
    int cupomNotaFiscal = kModoSemDocumentoFiscal;
    bool utilizaSat = false;  // CKUTILIZASAT
    bool utilizaEcf = false;  // CKUTILIZAECF
    int tipoSisSat = 0;       // RGTIPOSISSAT: 1 is an MF-e
};

struct DecisaoRotaFiscal {
    QString rota;  // decided without asking; empty: the menu asks
    bool painelNaoFiscal = false;
    bool painelSat = false;
    bool painelNfce = false;
    bool painelEcf = false;
    bool mfe = false;   // the SAT panel stands for an MF-e
    int colunas = 1;    // panels across the menu
    int linhas = 1;     // panels down the menu

    bool perguntaRota() const { return rota.isEmpty(); }
};

DecisaoRotaFiscal DecideRotaFiscal(const EntradaRotaFiscal& entrada);

// The route of a key pressed in the menu ("2" on the main row or the keypad, "3" to "5" on
// the main row), nothing when the key names no visible panel.
std::optional<QString> RotaDaTecla(const DecisaoRotaFiscal& decisao, int tecla, bool tecladoNumerico);

}  // namespace qvx
