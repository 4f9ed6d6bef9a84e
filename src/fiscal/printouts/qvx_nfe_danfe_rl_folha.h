#pragma once
// What the two A4 DANFE layouts (portrait and landscape) share: the fonts by role, the
// preparation of the status, logo and additional data, the captioned field, the texts of
// the blocks and of each item row, the item captions by their widths, the banners, the
// item's separate information row, the continuation of the additional data and the
// watermark picture.

#include <QFont>
#include <QImage>
#include <memory>
#include <utility>
#include <vector>

#include "fiscal/printouts/danfe_situacao.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl.h"
#include "platform/report/document.h"

namespace qvx {

class TfrlDANFeRLFolha : public TfrlDANFeRL {
public:
    // The stub sentence with the issuer's name.
    static QString FraseRecebemos(const std::string& xNome);
    // The text of the box as it fits the box's width and height, and the rest for the
    // continuation band (empty when everything fits), cut at the last blank that fits.
    static std::pair<QString, QString> DividirTexto(const QString& texto, const QFont& fonte, double largura,
                                                    double altura);

protected:
    TfrlDANFeRLFolha(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRL(ADANFe, ANFe) {}

    // Status, logo, the net-total rule, the item count and the additional data's text.
    void PrepararDados();
    // The additional data cut for a box of this inner size (mm), unless the box grows.
    void DividirDadosAdicionais(double largura, double altura);

    // Caption at the row's top, value on its bottom line; x and w in layout pixels.
    report::TextElement& Campo(report::Band& faixa, double x, double y, double w, const QString& rotulo,
                               const QString& valor, Qt::Alignment alinhamento = Qt::AlignLeft,
                               report::HorizontalAnchor acompanha = report::HorizontalAnchor::Left) const;

    // The stub's summary line; empty without ExibeResumoCanhoto.
    QString ResumoCanhoto() const;
    // The issuer's address lines; the first joins the district and the CEP with `antesDoCep`.
    QString EnderecoEmitente(const char* antesDoCep) const;
    QString EnderecoDestinatario() const;
    // The exit time, empty when it is midnight or never set.
    QString HoraSaida() const;
    QString EnderecoLocal(const TLocal& local) const;
    // The payment column of the invoice box, with the cash text of the layout.
    QString PagamentoFatura(const QString& aVista) const;
    QString FretePorConta() const;
    // One of the six volume columns (quantity, kind, brand, numbering, gross, net weight).
    static QString Volume(const TVolCollectionItem& vol, int coluna);

    struct TTextosItem {
        QString cProd, cEAN, codigo, xProd, NCM, CST, CFOP, unidade, quantidade, valorUnitario, total, desconto, vBC,
            vICMS, vBCST, vICMSST, vIPI, pICMS, pIPI;
    };
    // The texts of every item row, worked out once and read by every column.
    std::shared_ptr<const std::vector<TTextosItem>> TextosItens() const;

    // The widths (layout pixels) of the item columns the discount rule changes: with the
    // discount column hidden, the other three share its space in thirds.
    struct TColunasValor {
        double quantidade, valorUnitario, total, desconto;
    };
    TColunasValor AplicarRegraDesconto(TColunasValor colunas) const;
    struct TRotulosItens {
        QString codigo, descricao, cst, quantidade, valorUnitario, total, desconto;
    };
    TRotulosItens RotulosItens(double wCodigo, double wDescricao, const TColunasValor& colunas) const;

    // The cancelled/denied and contingency banners over the whole width.
    void AdicionarAvisos(report::Document& doc) const;
    // The item's own information on a row of its own under the item.
    void AdicionarInfAdSeparada(report::DetailBand& linha, double altura) const;
    // What did not fit the additional-data box, once after the last item.
    void AdicionarContinuacao(report::Document& doc, double alturaTitulo) const;
    // The watermark picture when MarcadAgua names a picture file.
    bool CarregarMarcaDagua(QImage& imagem) const;

    // Fonts by role.
    QFont fTitulo, fRotulo, fDado, fItem, fMemo, fAutenticidade;
    double wPagina = 0;  // mm between the margins
    double alturaLinha = 0;
    bool totalLiquido = true;
    QImage logo;
    bool temLogo = false;
    danfe::TSituacao status;
    QString dadosAdicionais, continuacao;
};

}  // namespace qvx
