#pragma once
// What the two A4 DANFE layouts (portrait and landscape) share: the fonts by role, the
// preparation of the status, logo and additional data, the captioned field, the texts of
// the blocks and of each item row, the item captions by their widths, the banners, the
// item's separate information row, the continuation of the additional data and the
// watermark picture.

#include <QFont>
#include <QImage>
#include <QStringList>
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

    // The bands from the issuer block to the additional data, in print order; the places
    // only when they have an address.
    void AdicionarFaixas(report::Document& doc) const;
    virtual void AdicionarEmitente(report::Document& doc) const = 0;
    virtual void AdicionarDestinatario(report::Document& doc) const = 0;
    // The pickup place, or the delivery place.
    virtual void AdicionarLocal(report::Document& doc, const TLocal& local, bool retirada) const = 0;
    virtual void AdicionarFaturaReal(report::Document& doc) const = 0;
    virtual void AdicionarFatura(report::Document& doc) const = 0;
    virtual void AdicionarImposto(report::Document& doc) const = 0;
    virtual void AdicionarTransporte(report::Document& doc) const = 0;
    virtual void AdicionarItens(report::Document& doc) const = 0;
    virtual void AdicionarISSQN(report::Document& doc) const = 0;
    virtual void AdicionarDadosAdicionais(report::Document& doc) const = 0;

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

    // The blocks both layouts fill alike, from (x0, y0) over `largura`: x0 and the width
    // in layout pixels, y0 in mm from the band's top.
    // The issuer block `wEmit` × `altura` mm at the band's left: caption, logo (spread over
    // `logoExpandido` with ExpandeLogoMarca), name and address.
    void PreencherEmitente(report::Band& b, double wEmit, double altura, const QRectF& logoExpandido,
                           bool logoEmCima, const char* antesDoCep) const;
    // "DANFE", the entry/exit box, number, series and page, `wt` mm wide at `xt` mm.
    void PreencherBlocoTitulo(report::Band& b, double xt, double wt, double altura, const QString& numero,
                              const QString& serie, const QFont& fNumero) const;
    // The key column from `xc` mm to the band's right edge (`wc` mm wide, `folga` mm narrower
    // on a page with a side band): key barcode, the key in groups, the status line, and the
    // authenticity lines (empty ones hidden) or the contingency barcode.
    void PreencherChave(report::Band& b, double xc, double wc, double folga, double altura, const QStringList& autenticidade,
                        const QFont& fChave) const;
    // Nature of operation and protocol at `y` mm, the registrations under them, over `largura`
    // px (`folga` px fewer on a page with a side band).
    void PreencherNatureza(report::Band& b, double y, double largura, double folga, const QString& rotuloCNPJ) const;
    void PreencherDestinatario(report::Band& b, double x0, double y0, double largura) const;
    void PreencherLocal(report::Band& b, const TLocal& local, double x0, double y0, double largura) const;
    // Its row `altura` mm high.
    void PreencherFaturaReal(report::Band& b, double x0, double y0, double largura, double altura,
                             const QString& aVista) const;
    // Instalments in rows of `grupos`, at most `maximo`, each row `alturaLinha` pixels.
    struct TGradeDuplicatas {
        int grupos, maximo;
        double alturaLinha;
    };
    // The instalments' frame height in mm.
    double AlturaDuplicatas(const TGradeDuplicatas& grade) const;
    void PreencherDuplicatas(report::Band& b, double x0, double y0, double largura, const TGradeDuplicatas& grade) const;
    // The captions that differ by layout, and the width of the four ICMS fields with and
    // without the approximate-tax field beside them.
    struct TRotulosImposto {
        QString baseST, valorST, tributos, outras;
        double largura, larguraSemTributos;
    };
    void PreencherImposto(report::Band& b, double x0, double y0, double largura, const TRotulosImposto& r) const;
    // Every volume after the first adds a line under the first (mm).
    double AlturaVolumesExtras() const;
    void PreencherTransporte(report::Band& b, double x0, double y0, double largura) const;
    void PreencherISSQN(report::Band& b, double x0, double y0, double largura) const;
    // The complementary information and the box reserved to the tax authority in `caixas`
    // (mm), the homologation mark, and the print-date and credit lines under them across
    // `larguraRodape` mm from the band's left.
    void PreencherDadosAdicionais(report::Band& b, const QRectF& caixas, double larguraRodape) const;

    // A column of the item list: the last two are the rates under "ALÍQUOTAS".
    struct TColunaItem {
        double largura;  // px; 0 leaves the column out
        QString rotulo;
        Qt::Alignment alinhamento;
        QString TTextosItem::*texto;
        report::HorizontalAnchor acompanha = report::HorizontalAnchor::Left;
        double recuo = 0;  // px the row's text is narrower than its column
        QFont fonteRotulo = QFont();  // the caption's font when not the captions' own
    };
    // The caption row (a title line and captions `alturaRotulos` px high) and the item rows,
    // `alturaLinha` mm at least and growing with their texts, shaded by turns with
    // AlternaCoresProdutos, each followed by its separate information row.
    void AdicionarListaItens(report::Document& doc, const std::vector<TColunaItem>& colunas, double alturaRotulos,
                             double alturaLinha) const;

    // The cancelled/denied and contingency banners over the whole width.
    void AdicionarAvisos(report::Document& doc) const;
    // The item's own information on a row of its own under the item.
    void AdicionarInfAdSeparada(report::DetailBand& linha, double altura) const;
    // What did not fit the additional-data box, once after the last item.
    void AdicionarContinuacao(report::Document& doc, double alturaTitulo) const;
    // The picture MarcadAgua names, when it is one, behind the item rows: on page 1 between
    // the item captions and the footers, `recuo` mm from the left and `estreitamento` mm
    // narrower (beside a side band), on later pages 300 px from the top. Once every band is in.
    void AdicionarMarcaDagua(report::Document& doc, double recuo, double estreitamento) const;

    static constexpr double kLargFisco = 250;  // px: the box reserved to the tax authority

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
