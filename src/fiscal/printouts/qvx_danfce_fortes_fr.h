#pragma once
// The two layouts of the DANFCe, the sale receipt and the receipt of a cancelled NFC-e,
// built block by block from one document and the options of its printout.

#include "fiscal/nfe/model/nfe.h"
#include "platform/report/document.h"

namespace qvx {

class Bobina;
class TQvxNFeDANFCeFortes;

class TQvxNFeDANFCeFortesFr {
public:
    // fResumido: without the legend, the items and the gap after them.
    TQvxNFeDANFCeFortesFr(TQvxNFeDANFCeFortes& ADANFCe, const TNFe& ANFe, bool AResumido);

    report::Document LayoutVenda() const;
    report::Document LayoutCancelado() const;

    // The page: the roll's width in millimetres from LarguraBobina, the printout's margins.
    report::Document NovaBobina() const;

    // The query address: the document's urlChave, else the NF-e component's for its state.
    std::string UrlConsulta() const;
    // The QR text: the document's qrCode, else the NF-e component's for it.
    std::string TextoQRCode() const;

private:
    void Emitente(Bobina& b) const;
    void Mensagem(Bobina& b) const;
    void Itens(Bobina& b) const;
    void Totais(Bobina& b) const;
    void ChaveAcesso(Bobina& b) const;
    void Consumidor(Bobina& b) const;
    void MensagemFiscal(Bobina& b) const;
    void QRCode(Bobina& b) const;
    void QRCodeLateral(Bobina& b) const;
    void Rodape(Bobina& b) const;

    std::string EnderecoEmitente() const;
    std::string LinhaConsumidor() const;
    std::string EnderecoConsumidor() const;
    std::string Protocolo() const;
    std::string TextoVia() const;
    std::vector<std::string> LinhasHomologacao() const;
    std::vector<std::string> LinhasContingencia() const;
    std::string LinhaTributos() const;

    TQvxNFeDANFCeFortes& FDANFCe;
    const TNFe& FNFe;
    bool fResumido;
};

}  // namespace qvx
