/*
 * Lays out the landscape invoice as a report::Document with the receipt stub standing upright at
 * one side of page 1. RLNFe is the entry: it sets the margins, derives the widths from what is
 * left, lets InicializarDados prepare fonts and texts, adds the stub and then calls the inherited
 * AdicionarFaixas, which brings in the blocks through the overrides here. Those overrides read
 * wPagina, wTira, wPrimeira and alturaDadosAdicionais, so the four must be set first. Two units
 * meet in the code: the document, heights and wPagina are in mm, while wTira, wPrimeira and the
 * column widths are in px, with px() turning px into mm.
 */
#include "fiscal/printouts/qvx_nfe_danfe_rl_paisagem.h"

#include <utility>

#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"
#include "platform/text/number_mask.h"

namespace qvx {

using danfe::q;
using report::HorizontalAnchor;

namespace {

constexpr double kAltSuperiorPaisagem = 132;   // px: the three columns of the issuer band
constexpr double kLargEmitente = 460;  // px: the issuer block, room for a logo 450 wide
constexpr double kLargTituloPaisagem = 128;    // px: the DANFE title block
constexpr double kLargTituloBloco = 20;  // px: the turned title at a block's left
constexpr double kAltTituloPaisagem = 11;      // px: a title line over the item captions
constexpr double kAltCabItensPaisagem = 35;    // px: the item caption row with its title
constexpr double kAltDadosAdicionaisPaisagem = 80;  // px: the additional-data box
constexpr double kLargDivisao = 10;    // px: the dotted strip between the stub and the bands
constexpr double kLargEAN = 70;        // px
constexpr double kAltNumeroCanhoto = 130;  // px: "NF-e", number and series at the stub's top
// Three full rows of the five-column grid that AdicionarFatura sets up.
constexpr int kMaxDuplicatasPaisagem = 15;

bool primeiraPagina(const report::Context& c) { return c.page == 1; }

// The widths of the value columns of the item list, in px, left to right from the NCM.
struct ColunasItensPaisagem {
    double ncm = 45, cst = 24, cfop = 26, unid = 26, quant = 51, vunit = 62, total = 43, desconto = 50, bc = 50,
           vicms = 45, bcst = 50, vicmsst = 45, vipi = 40, aicms = 28, aipi = 28;
    // 613 px with the widths above. AdicionarItens gives the description what this sum leaves
    // over, so a column missing from it would push the list past the right edge.
    double soma() const
    {
        return ncm + cst + cfop + unid + quant + vunit + total + desconto + bc + vicms + bcst + vicmsst + vipi + aicms +
               aipi;
    }
};

}  // namespace

TfrlDANFeRLPaisagem::TfrlDANFeRLPaisagem(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRLFolha(ADANFe, ANFe)
{
}

QString TfrlDANFeRLPaisagem::Numero() const
{
    // The mask's commas mark the digit groups, and the last two arguments are the printed decimal
    // and thousands signs: 1234567 comes out as 001.234.567.
    return QStringLiteral("Nº ") + q(text::formatNumberMask("000,000,000", double(fpNFe.Ide.nNF), ',', '.'));
}

QString TfrlDANFeRLPaisagem::Serie() const { return QStringLiteral("SÉRIE ") + QString::number(fpNFe.Ide.serie); }

void TfrlDANFeRLPaisagem::TituloLateral(report::Band& faixa, double y, double altura, const QString& texto) const
{
    const QRectF caixa(0, y, px(kLargTituloBloco), altura);
    faixa.frame(caixa).border(0.2);
    faixa.text(caixa.adjusted(0.3, 0.3, -0.3, -0.3), texto).font(fTitulo).align(Qt::AlignCenter).rotate(90);
}

// Reads wPrimeira, so RLNFe must have worked out the widths before. The fonts come first here
// because the room left for the additional text depends on the height of the label font.
void TfrlDANFeRLPaisagem::InicializarDados()
{
    const TFonte& f = fpDANFe.Fonte();
    const bool courier = f.Nome == nfCourierNew;
    fTitulo = f.Criar(6, true);
    fRotulo = f.Criar(5);
    // One point above the configured size; the portrait layout takes that size unchanged.
    fDado = f.Criar(f.TamanhoFonteDemaisCampos + 1, f.Negrito);
    fItem = f.Criar(6);
    fMemo = courier ? f.Criar(7) : report::font(report::kSerif, 7);
    fAutenticidade = f.Criar(7);
    PrepararDados();
    alturaDadosAdicionais = px(kAltDadosAdicionaisPaisagem);
    const double largura = px(wPrimeira - kLargTituloBloco - kLargFisco) - 1.6;
    // The text is divided by the room inside the box: 80 px are about 21.17 mm, less one label
    // line and 0.9 mm. A change to the box, the label font or the width above has to show up in
    // these two arguments, or the split no longer matches the box.
    DividirDadosAdicionais(largura, alturaDadosAdicionais - report::lineHeight(fRotulo) - 0.9);
}

// Adds two side bands on the same side, the stub and the divider, together 60 px wide or 70 px
// with the summary. RLNFe repeats that sum in wTira, so the two must change together. On a
// continuous form the frames, captions and dotted line are left out, but both bands keep their
// widths and the other blocks stay in place.
void TfrlDANFeRLPaisagem::AdicionarCanhoto(report::Document& doc, report::Side lado) const
{
    const bool continuo = fpDANFe.FormularioContinuo;
    const QString resumo = ResumoCanhoto();
    // The summary is a second turned line, from 12 to 23 px, so with it the boxes start at 25 px
    // instead of 15.
    const double xCaixas = fpDANFe.ExibeResumoCanhoto ? 25 : 15;
    const double largura = xCaixas + 35;
    const report::PageFormat& pagina = doc.pageFormat();
    const double h = pagina.height() - pagina.margins().top - pagina.margins().bottom;
    const double topo = px(kAltNumeroCanhoto);
    const double hData = px(130);

    report::Band& tira = doc.addSideBand(lado, px(largura));
    tira.visibleWhen(primeiraPagina);
    if (!continuo) {
        // The boxes are 33 px wide from xCaixas and so end at 48 or 58 px, level with this outer
        // frame (largura - 2). Down the strip come 130 px for the number, the signature box with
        // the height that remains, and 130 px for the date.
        tira.frame(QRectF(0, 0, px(largura - 2), h)).border(0.2);
        tira.frame(QRectF(0, 0, px(largura - 2), topo)).border(0.2);
        tira.frame(QRectF(px(xCaixas), topo, px(33), h - topo - hData)).border(0.2);
        tira.frame(QRectF(px(xCaixas), h - hData, px(33), hData)).border(0.2);
        tira.text(QRectF(px(xCaixas + 1), topo, px(8), h - topo - hData - px(2)),
                  QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"))
            .font(fRotulo)
            .align(Qt::AlignLeft | Qt::AlignTop)
            .rotate(90);
        tira.text(QRectF(px(xCaixas + 1), h - hData, px(8), hData - px(2)), QStringLiteral("DATA DE RECEBIMENTO"))
            .font(fRotulo)
            .align(Qt::AlignLeft | Qt::AlignTop)
            .rotate(90);
        tira.text(QRectF(px(2), 0, px(18), topo), QStringLiteral("NF-e"))
            .font(fpDANFe.Fonte().Criar(12, true))
            .align(Qt::AlignCenter)
            .rotate(90);
    }
    // The sentence and the summary along the outer side, under the number.
    tira.text(QRectF(px(1), topo + px(2), px(11), h - topo - px(4)), FraseRecebemos(fpNFe.Emit.xNome))
        .font(fMemo)
        .align(Qt::AlignLeft | Qt::AlignVCenter)
        .shrinkToFit(4)
        .rotate(90);
    if (!resumo.isEmpty())
        tira.text(QRectF(px(12), topo + px(2), px(11), h - topo - px(4)), resumo)
            .font(fMemo)
            .align(Qt::AlignLeft | Qt::AlignVCenter)
            .shrinkToFit(4)
            .rotate(90);
    // Number and series are two turned lines side by side in the top box; their rectangles meet at
    // 36 px.
    tira.text(QRectF(px(20), 0, px(16), topo), Numero()).font(fDado).align(Qt::AlignCenter).rotate(90);
    tira.text(QRectF(px(36), 0, px(16), topo), Serie()).font(fDado).align(Qt::AlignCenter).rotate(90);

    // Has the same page test as the stub: if one of the two stayed on page 2, the bands there
    // would not get the whole width back.
    report::Band& divisao = doc.addSideBand(lado, px(kLargDivisao));
    divisao.visibleWhen(primeiraPagina);
    if (!continuo)
        divisao.line(QLineF(px(kLargDivisao / 2), 0, px(kLargDivisao / 2), h)).style(Qt::DotLine).width(0.2);
}

void TfrlDANFeRLPaisagem::AdicionarEmitente(report::Document& doc) const
{
    // Designed for the whole width; on page 1 the key column and the wide fields give up
    // the strip's width.
    const double w = wPagina;
    const double a = alturaLinha;
    const double h1 = px(kAltSuperiorPaisagem);
    const TFonte& fonte = fpDANFe.Fonte();
    const bool courier = fonte.Nome == nfCourierNew;
    // 132 px for the three columns, two rows for the operation nature and the registrations, and a
    // 2 px gap. The first two columns are fixed at 460 and 128 px, so the key column starts at 588
    // px and takes what remains.
    report::Band& b = doc.addPageHeader(h1 + 2 * a + px(2));

    // Issuer block, its logo at most 450 px wide, and title block.
    const double wEmit = px(kLargEmitente);
    // The fixed false stands where the portrait layout passes LogoemCima, so that setting does not
    // change this block.
    PreencherEmitente(b, wEmit, h1, QRectF(px(5), px(10), px(450), px(90)), false, " CEP:");
    const double xt = wEmit;
    const double wt = px(kLargTituloPaisagem);
    // With Courier New the number is two points smaller.
    PreencherBlocoTitulo(b, xt, wt, h1, Numero(), Serie(), fonte.Criar(courier ? 9 : 10, true));

    // Key column to the right edge; operation nature and protocol; the registrations.
    const QStringList autenticidade = {
        status.autenticidade[0] ? QStringLiteral("Consulta de autenticidade no portal nacional da NF-e") : QString(),
        status.autenticidade[1] ? danfe::portalNacional() + QStringLiteral(" ou no site da Sefaz autorizadora")
                                : QString()};
    // The key keeps its size with Courier New.
    PreencherChave(b, xt + wt, w - xt - wt, px(wTira), h1, autenticidade, fonte.Criar(courier ? 10 : 9, true));
    // Here the page width and the strip go in as px, whereas PreencherChave above gets both its
    // width and the strip in mm.
    PreencherNatureza(b, h1, w * 96 / 25.4, wTira, QStringLiteral("CNPJ"));
}

void TfrlDANFeRLPaisagem::AdicionarDestinatario(report::Document& doc) const
{
    const double h = 3 * alturaLinha;
    report::Band& b = doc.addTitle(h + px(2));
    // The title frame and the three rows share the height h, in mm; the rows start to the right of
    // the title, with offset and width in px. The 2 px added to the band are the gap before the
    // next block.
    TituloLateral(b, 0, h, QStringLiteral("DESTINATÁRIO\n/ REMETENTE"));
    PreencherDestinatario(b, kLargTituloBloco, 0, wPrimeira - kLargTituloBloco);
}

// Serves both places: retirada changes only the title, and the data come from local.
void TfrlDANFeRLPaisagem::AdicionarLocal(report::Document& doc, const TLocal& local, bool retirada) const
{
    const QString titulo = retirada ? QStringLiteral("INFORMAÇÕES\nDE RETIRADA") : QStringLiteral("INFORMAÇÕES\nDE ENTREGA");
    const double h = 3 * alturaLinha;
    report::Band& b = doc.addTitle(h + px(2));
    TituloLateral(b, 0, h, titulo);
    PreencherLocal(b, local, kLargTituloBloco, 0, wPrimeira - kLargTituloBloco);
}

void TfrlDANFeRLPaisagem::AdicionarFaturaReal(report::Document& doc) const
{
    if (!danfe::MostrarFaturaReal(fpDANFe, fpNFe))
        return;
    // 4 px higher than a normal row. The title frame and PreencherFaturaReal get the same h, so
    // that both end level.
    const double h = alturaLinha + px(4);
    report::Band& b = doc.addTitle(h + px(2));
    TituloLateral(b, 0, h, QStringLiteral("FATURA"));
    PreencherFaturaReal(b, kLargTituloBloco, 0, wPrimeira - kLargTituloBloco, h, QStringLiteral("PAGAMENTO À VISTA"));
}

void TfrlDANFeRLPaisagem::AdicionarFatura(report::Document& doc) const
{
    if (fpNFe.Cobr.Dup.Count() == 0)
        return;
    // Up to five instalments fill one row and get the short title; a sixth opens a second row,
    // which gives the whole word enough height. AlturaDuplicatas and PreencherDuplicatas must be
    // given the same grid, or the frame and the cells would not agree.
    const TGradeDuplicatas grade{5, kMaxDuplicatasPaisagem, 12};
    const double h = AlturaDuplicatas(grade);
    report::Band& b = doc.addTitle(h + px(1));
    // The whole word does not fit the frame of one row.
    TituloLateral(b, 0, h, fpNFe.Cobr.Dup.Count() < 6 ? QStringLiteral("DUPL") : QStringLiteral("DUPLICATA"));
    PreencherDuplicatas(b, kLargTituloBloco, 0, wPrimeira - kLargTituloBloco, grade);
}

void TfrlDANFeRLPaisagem::AdicionarImposto(report::Document& doc) const
{
    const double h = 2 * alturaLinha;
    report::Band& b = doc.addTitle(h + px(2));
    TituloLateral(b, 0, h, QStringLiteral("CÁLCULO\nDO IMPOSTO"));
    const TRotulosImposto rotulos{QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO"),
                                  QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO"),
                                  QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS"),
                                  QStringLiteral("OUTRAS DESPESAS ACESSÓRIAS"), 151, 189};
    PreencherImposto(b, kLargTituloBloco, 0, wPrimeira - kLargTituloBloco, rotulos);
}

void TfrlDANFeRLPaisagem::AdicionarTransporte(report::Document& doc) const
{
    // The extra volumes are counted before the band is made, so the band and its title frame grow
    // with the block.
    const double h = 3 * alturaLinha + AlturaVolumesExtras();
    report::Band& b = doc.addTitle(h + px(2));
    TituloLateral(b, 0, h, QStringLiteral("TRANSPORTADOR\nVOL. TRANSP."));
    PreencherTransporte(b, kLargTituloBloco, 0, wPrimeira - kLargTituloBloco);
}

void TfrlDANFeRLPaisagem::AdicionarItens(report::Document& doc) const
{
    // Two panels designed for the whole width: code, GTIN and description at the left (the
    // description giving up the strip's width on page 1), the values kept to the right edge.
    const double wp = wPagina * 96 / 25.4;
    ColunasItensPaisagem col;
    const double wCod = fpDANFe.LarguraCodProd;
    // Without the EAN its column stays in the list at zero width, and the description gains the 70
    // px.
    const double wEAN = fpDANFe.ExibeEAN() ? kLargEAN : 0;
    // With 1060 px of page, a 60 px code and no EAN this is 1060 - 60 - 613 = 387 px.
    const double wDesc = wp - wCod - wEAN - col.soma();
    // The description was sized with the four original widths, 206 px together. The row still ends
    // at the right edge only if the widths returned here have that same sum.
    const TColunasValor valor = AplicarRegraDesconto({col.quant, col.vunit, col.total, col.desconto});
    // Captions are chosen for the description as it is on page 1, its narrowest: 387 px less a 60
    // px strip gives 327.
    const TRotulosItens r = RotulosItens(wCod, wDesc - wTira, valor);
    const TFonte& fonte = fpDANFe.Fonte();
    using T = TTextosItem;
    constexpr auto esquerda = HorizontalAnchor::Left;
    constexpr auto d = HorizontalAnchor::Right;
    // Left to right as printed. The code and EAN hold to the left edge and the values to the right
    // one, so when the strip narrows page 1 the description alone gives way. The CST caption goes
    // from size 5 to 4 when RotulosItens returns anything other than CST.
    const std::vector<TColunaItem> colunas = {
        {wCod, r.codigo, Qt::AlignLeft, &T::cProd, esquerda},
        {wEAN, QStringLiteral("EAN"), Qt::AlignLeft, &T::cEAN, esquerda},
        {wDesc, r.descricao, Qt::AlignLeft, &T::xProd, HorizontalAnchor::Stretch},
        {col.ncm, QStringLiteral("NCM / SH"), Qt::AlignHCenter, &T::NCM, d},
        {col.cst, r.cst, Qt::AlignHCenter, &T::CST, d, 0, fonte.Criar(r.cst == QStringLiteral("CST") ? 5 : 4)},
        {col.cfop, QStringLiteral("CFOP"), Qt::AlignHCenter, &T::CFOP, d},
        {col.unid, QStringLiteral("UNID."), Qt::AlignHCenter, &T::unidade, d},
        {valor.quantidade, r.quantidade, Qt::AlignRight, &T::quantidade, d},
        {valor.valorUnitario, r.valorUnitario, Qt::AlignRight, &T::valorUnitario, d},
        {valor.total, r.total, Qt::AlignRight, &T::total, d},
        {valor.desconto, r.desconto, Qt::AlignRight, &T::desconto, d},
        {col.bc, QStringLiteral("BASE\nCÁLC. ICMS"), Qt::AlignRight, &T::vBC, d},
        {col.vicms, QStringLiteral("VALOR\nI.C.M.S."), Qt::AlignRight, &T::vICMS, d},
        {col.bcst, QStringLiteral("BASE CALC\nICMS S.T."), Qt::AlignRight, &T::vBCST, d},
        {col.vicmsst, QStringLiteral("VALOR\nICMS S.T."), Qt::AlignRight, &T::vICMSST, d},
        {col.vipi, QStringLiteral("VALOR\nI.P.I."), Qt::AlignRight, &T::vIPI, d},
        {col.aicms, QStringLiteral("ICMS"), Qt::AlignRight, &T::pICMS, d},
        {col.aipi, QStringLiteral("IPI"), Qt::AlignRight, &T::pIPI, d},
    };
    // The caption row is 35 px on every page; the rows at least 11 px (10 in Courier New).
    AdicionarListaItens(doc, colunas, kAltCabItensPaisagem - kAltTituloPaisagem - 1, px(fonte.Nome == nfCourierNew ? 10 : 11));
}

void TfrlDANFeRLPaisagem::AdicionarISSQN(report::Document& doc) const
{
    if (!danfe::MostrarISSQN(fpDANFe, fpNFe))
        return;
    const double L = kLargTituloBloco;
    const double W = wPrimeira - L;
    // A page footer, not a title band, so that the box stays at the foot of page 1 wherever the
    // items end.
    report::Band& b = doc.addPageFooter(alturaLinha + px(2));
    b.visibleWhen(primeiraPagina);
    TituloLateral(b, 0, alturaLinha, QStringLiteral("ISSQN"));
    PreencherISSQN(b, L, 0, W);
}

void TfrlDANFeRLPaisagem::AdicionarDadosAdicionais(report::Document& doc) const
{
    const double h = alturaDadosAdicionais;
    const double y = px(2);
    const double L = px(kLargTituloBloco);
    const double w = px(wPrimeira);
    // 2 px above the box and 10 px below it. The box has the height that InicializarDados used to
    // divide the text, so the first part fits.
    report::Band& b = doc.addPageFooter(y + h + px(10));
    b.visibleWhen(primeiraPagina);
    TituloLateral(b, y, h, QStringLiteral("DADOS ADICIONAIS"));
    PreencherDadosAdicionais(b, QRectF(L, y, w - L, h), w);
    // Takes the part of the text that did not fit in the box; the height passed is that of a title
    // line.
    AdicionarContinuacao(doc, px(kAltTituloPaisagem));
}

report::Document TfrlDANFeRLPaisagem::RLNFe()
{
    report::Document doc(report::PageFormat::a4(report::PageFormat::Orientation::Landscape));
    // Must come before contentWidth(), since the margins decide the width from which the other
    // measures follow.
    TDFeReportFortes::AjustarMargem(doc, fpDANFe);
    wPagina = doc.contentWidth();
    // 15 + 35 + 10 = 60 px, or 70 with the summary, the same figures as in AdicionarCanhoto.
    wTira = (fpDANFe.ExibeResumoCanhoto ? 25 : 15) + 35 + kLargDivisao;
    // wPagina is in mm and has to become px before the strip is taken off: 277 mm are about 1046.9
    // px, which leaves 986.9 beside a 60 px strip.
    wPrimeira = wPagina * 96 / 25.4 - wTira;
    InicializarDados();

    // At the left edge but with prRodape, which puts it at the right.
    const report::Side lado = fpDANFe.PosCanhoto == prRodape ? report::kRight : report::kLeft;
    AdicionarCanhoto(doc, lado);
    AdicionarFaixas(doc);

    // Centred on the item rows, beside the strip on page 1.
    AdicionarMarcaDagua(doc, lado == report::kLeft ? px(wTira) : 0, px(wTira));
    return doc;
}

}  // namespace qvx
