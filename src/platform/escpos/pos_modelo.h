#pragma once
// Receipt-printer models (index = the profile's MODELO). ppTexto writes plain text; every
// other model is driven with the standard ESC/POS command set, which all these printers
// accept in their ESC/POS emulation.

#include <QString>
#include <QStringList>

namespace qvx::escpos {

enum class PosModelo {
    ppTexto = 0,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
};

// "ppTexto", "ppEscPosEpson", ... in the order of the enumeration.
QStringList nomesModelos();
// The model of a stored index; throws EPosPrinterErro for an index outside the list.
PosModelo modeloDoIndice(int indice);

// Tags the model cannot print, as written ("<mp>", "<code128c>"). Barcodes and QR codes
// among them print their content as plain text; the others are left out.
QStringList tagsNaoSuportadas(PosModelo modelo);

}  // namespace qvx::escpos
