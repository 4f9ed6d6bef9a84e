#pragma once
// The CF-e extract on a receipt printer: the full, summary and cancellation extracts written
// as lines of the printer's tag language into the buffer of a TQvxPosPrinter, then printed
// NumCopias times. Logo and QR code go beside the texts in page mode where the printer has
// it; the access key's barcode takes Code 128 C where the printer has that.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "fiscal/printouts/qvx_sat_extrato_class.h"

namespace qvx {

class TQvxPosPrinter;

enum TAutoSimNao : int { rAuto, rSim, rNao };

class TQvxSATExtratoESCPOS : public TQvxSATExtratoClass {
public:
    using TQvxSATExtratoClass::TQvxSATExtratoClass;

    // Not owned: the printer (the main window's) outlives the extracts made per request.
    TQvxPosPrinter* PosPrinter() const { return FPosPrinter; }
    void SetPosPrinter(TQvxPosPrinter* APosPrinter) { FPosPrinter = APosPrinter; }

    // One barcode for the access key (rSim), two halves of 22 (rNao), or one where the
    // printer has Code 128 C and the key fits the line (rAuto).
    TAutoSimNao ImprimeChaveEmUmaLinha = rAuto;

    // "Componente PosPrinter não associado" without a printer; otherwise opens its port (with
    // Enviar set, the printer only lays the extract out and is not opened).
    void AtivarPosPrinter();

    // When set, each extract's text (its lines joined, in the printer's tag language) and its
    // copies are handed to it, named by the document's key ("Extrato do CF-e <key>"), instead
    // of printed here: the program hands them to the printer's queue beside the window.
    std::function<void(const QString& texto, int copias, const QString& documento)> Enviar;

    void ImprimirExtrato(cfe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoResumido(cfe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoCancelamento(cfe::TCFe* ACFe = nullptr, cfecanc::TCFeCanc* ACFeCanc = nullptr) override;

    // The full extract without the QR code as plain text, tags removed; the printer is
    // needed for its buffer and columns but not activated, and its buffer is left empty.
    std::string GerarImpressaoFiscalMFe(cfe::TCFe* ACFe = nullptr);

private:
    TQvxPosPrinter& Impressora() const;
    void MontarExtrato(bool AResumido);
    void ImprimirBuffer(const QString& documento);

    void Linha(const std::string& ALinha);
    void Linhas(const std::string& APrefixo, const std::vector<std::string>& ALinhas);

    void GerarCabecalho(bool ACancelamento);
    void GerarItens();
    void GerarTotais(bool ACancelamento);
    void GerarPagamentos();
    void GerarObsFisco();
    void GerarDadosEntrega();
    void GerarObsContribuinte(bool AResumido);
    void GerarRodape(bool ACancelamento);
    void GerarDadosCancelamento();
    void GerarFechamento();

    // The barcode line(s) of an access key; ASempreUmaLinhaComCode128C ignores the key's length.
    void GerarCodigoBarras(const std::string& AChave, bool ASempreUmaLinhaComCode128C);
    // The QR code and the text beside it (page mode), or the QR code on its own line.
    void GerarQRCodeLateral(const std::string& AConteudo, const std::string& ATextoLateral,
                            const std::vector<std::string>& ATitulos);

    bool SuportaTag(const char* ATag) const;
    bool LogoLateral() const;
    bool QRCodeLateral() const;
    int ColunasCondensada() const;
    int ColunasNormal() const;
    int ColunasExpandida() const;

    TQvxPosPrinter* FPosPrinter = nullptr;
};

}  // namespace qvx
