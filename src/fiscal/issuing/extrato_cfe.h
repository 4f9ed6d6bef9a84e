#pragma once
// The CF-e extract printers as the CF-e requests use them. The printers live with the
// printouts, above issuing: src/app installs their maker here at start-up, as it registers
// the issuers. The requests set the printout base's fields (printer, margins, preview)
// themselves and ask the maker only for what the printers' own classes hold.

#include <functional>
#include <memory>
#include <string>

namespace qvx {
class TQvxPosPrinter;
class TQvxSATExtrato;
}  // namespace qvx

namespace qvx::issuing {

// The options of the printers' own classes.
struct OpcoesExtratoCFe {
    bool ImprimeQRCode = true;
    bool ImprimeEmUmaLinha = true;  // the receipt printer's item layout
    int LarguraBobina = 280;        // the page layout's roll
    bool GerarPDF = false;          // the page layout writes its NomeDocumento as a PDF instead
    std::string MsgAppQRCode;
    // The receipt printer's extract, when set: its text, copies and name (by key) handed to it
    // instead of printed by the request (the program's printer queue beside the window).
    std::function<void(const QString& texto, int copias, const QString& documento)> EnviarPOS;
};

// The two extracts of one request; each made on first use and kept until this goes.
class ExtratosCFe {
public:
    virtual ~ExtratosCFe() = default;
    // On the receipt printer given (not owned: the main window's shared one).
    virtual TQvxSATExtrato& ExtratoPOS(TQvxPosPrinter& impressora, const OpcoesExtratoCFe& opcoes) = 0;
    virtual TQvxSATExtrato& ExtratoPagina(const OpcoesExtratoCFe& opcoes) = 0;
};

using FabricaExtratosCFe = std::function<std::unique_ptr<ExtratosCFe>()>;

// Installing again replaces; an empty maker uninstalls.
void InstalaExtratosCFe(FabricaExtratosCFe fabrica);
// Throws when no maker was installed.
std::unique_ptr<ExtratosCFe> CriaExtratosCFe();

}  // namespace qvx::issuing
