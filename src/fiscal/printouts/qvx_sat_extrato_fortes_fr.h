#pragma once
// The two layouts of the page CF-e extract, the sale (full or summary) and the cancellation,
// built block by block from the extract's documents and options.

#include <QImage>
#include <string>
#include <vector>

#include "fiscal/core/data_hora.h"
#include "platform/report/document.h"

namespace qvx {

class Bobina;
class TQvxSATExtratoFortes;

namespace cfe {
class TCFe;
}

class TQvxSATExtratoFortesFr {
public:
    // Loads the logo into the extract's PictureLogo when its file loads.
    explicit TQvxSATExtratoFortesFr(TQvxSATExtratoFortes& AExtrato);

    report::Document LayoutVenda(bool fResumido) const;
    report::Document LayoutCancelamento() const;

private:
    report::Document NovaBobina() const;
    void Emitente(Bobina& b) const;
    void NumeroExtrato(Bobina& b, const std::string& ANumero) const;
    void Teste(Bobina& b) const;
    void Consumidor(Bobina& b, bool AComNome) const;
    void Itens(Bobina& b) const;
    void Totais(Bobina& b, bool fResumido) const;
    void Pagamentos(Bobina& b) const;
    void ObsFisco(Bobina& b) const;
    void Entrega(Bobina& b) const;
    void ObsContribuinte(Bobina& b, bool fResumido) const;
    void DadosSAT(Bobina& b, int ASerie, TDateTime ADataHora) const;
    void Chave(Bobina& b, const std::string& AChave) const;
    // The QR code at the left half and, beside it, the lines given.
    void PainelQRCode(Bobina& b, const std::string& AConteudo, const std::vector<std::string>& ALateral) const;
    void Rodape(Bobina& b) const;

    std::string TextoConsumidor() const;

    TQvxSATExtratoFortes& FExtrato;
    const cfe::TCFe& FCFe;
    bool FTemLogo = false;
};

}  // namespace qvx
