#pragma once
// The main window's receipt printing: its one printer component, loading a place's profile
// into it, the non-fiscal receipt and pre-bill, and the cash drawer.

#include <QString>

#include "platform/escpos/qvx_pos_printer.h"
#include "shell/printing/cupom_pos.h"

namespace qvx {

// frmMenu.QvxPosPrinter1: shared by every print of the terminal.
TQvxPosPrinter& QvxPosPrinter1();

// Loads the profile CONF/IMP_<PLACE>.xml into the printer and activates it. On failure shows
// "Erro ao iniciar a impressora! Detalhes:" and the reason (error icon, "Atenção") and
// returns false; the printer is then inactive.
bool ConfiguraImpressoraPOS(TQvxPosPrinter& impressora, const QString& nomeImpressora);
// The same load without the message: the text ConfiguraImpressoraPOS would show ("Erro ao
// iniciar a impressora! Detalhes:" and the reason), empty when the printer is active. For
// callers that tell the user once per outage rather than once per attempt.
QString CarregaImpressoraPOS(TQvxPosPrinter& impressora, const QString& nomeImpressora);
// The profile's properties on the printer, left inactive (its port never opened): for a
// component that only lays a document out for a queue that prints it. The text of the failure
// as CarregaImpressoraPOS gives it, empty on success.
QString CarregaLayoutImpressoraPOS(TQvxPosPrinter& impressora, const QString& nomeImpressora);
inline bool ConfiguraImpressoraPOS(const QString& nomeImpressora)
{
    return ConfiguraImpressoraPOS(QvxPosPrinter1(), nomeImpressora);
}

// The receipt or pre-bill's text in the layout of the place's column count (COLUNAS of its
// profile, 48 without one).
QString TextoCupomPOSDoLugar(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& impressora);
// Builds the receipt or pre-bill in the layout of the place's column count (COLUNAS of its
// profile, 48 without one) and shows it in the preview, or hands `numero_vias` copies to the
// place's printer beside the window (ImprimeCupomPOSAoLado), so a printer that stops freezes no
// till: a failure is told when it comes, naming `documento` ("Cupom da venda <number>" when
// empty). True once handed over (a preview, an empty layout or the program's end hand nothing).
bool ImprimeCupomPOS(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const QString& impressora,
                     int numero_vias, bool pre_visualizar_relatorio, const QString& documento = {});

// Opens cash drawer 1 with the drawer's model and port of the terminal settings
// (CBMODELOIMPGAVETA, CBPORTAIMPGAVETA). Without `abortar_a_erro` the kick is handed to the
// printing beside the window, on the queue of the printer its port reaches (after the receipt
// handed before it), and true returned at once: a silent cash printer holds no screen, and its
// failure, or a kick the printer did not confirm, is told when it comes. With it, the kick runs here and a
// failure warns and returns false, for a caller that abandons its operation.
bool AbrirGaveta(bool abortar_a_erro);
// The same with the model (position of the settings form's list) and port given.
bool AbrirGaveta(int modelo, const QString& porta, bool abortar_a_erro);

// What the receipt takes from the login state and the running program.
CupomPOSAmbiente AmbienteCupomPOS();

}  // namespace qvx
