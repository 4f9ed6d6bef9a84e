/*
 * Turns one NF-e into a report document by stacking full-width bands down a single column. RLNFe
 * must run first: it sets the margins, then stores the content width and the three fonts in
 * members that the band builders read. A builder works out its band height from the line height of
 * its font, or from a fixed size for the issuer, and places text in coordinates relative to the
 * band. Item texts are formatted up front and shared with the callbacks of the detail band, which
 * pick them by row number.
 */
#include "fiscal/printouts/qvx_nfe_danfe_rl_simplificado.h"

#include <algorithm>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/metadados_pdf.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"

namespace qvx {

using danfe::dinheiro;
using danfe::q;

namespace {

// Upper limit on the instalment rows. With 20 instalments the band is sized for 15 rows and the
// last five are not printed.
constexpr int kMaxDuplicatasSimplificado = 15;

// Groups the two emission types that get the contingency caption in the general data and that
// override the recipient's status line, so both places follow one test.
bool contingenciaFS(TpcnTipoEmissao t) { return t == teContingencia || t == teFSDA; }

// "xLgr, nro, xCpl, xBairro, xMun/ UF", the parts that are empty left out.
QString endereco(const TEndereco& e)
{
    std::string texto = danfe::comNumero(e.xLgr, e.nro);
    if (!e.xCpl.empty())
        texto += ", " + e.xCpl;
    if (!e.xBairro.empty())
        texto += ", " + e.xBairro;
    return q(texto + ", " + e.xMun + "/ " + e.UF);
}

}  // namespace

TfrlDANFeRLSimplificado::TfrlDANFeRLSimplificado(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRL(ADANFe, ANFe)
{
}

QString TfrlDANFeRLSimplificado::TituloRelatorio() const { return QStringLiteral("NF-e: ") + NumeroNotaTitulo(fpNFe); }

// The specific captions need a normal or SCAN emission together with a known status code.
// Everything else, such as status 0 or an authorised note issued under teFSDA, falls through to
// the last return, whose text differs from the one for status 100 by its final colon.
QString TfrlDANFeRLSimplificado::CaptionProtocolo() const
{
    const TpcnTipoEmissao t = fpNFe.Ide.tpEmis;
    if (t == teNormal || t == teSCAN) {
        switch (fpNFe.procNFe.cStat) {
        case 100: return QStringLiteral("Protocolo de Autorização");
        case 101:
        case 151:
        case 155: return QStringLiteral("Protocolo de Homologação de Cancelamento");
        case 110: return QStringLiteral("Protocolo de Denegação de Uso");
        default: break;
        }
    }
    return QStringLiteral("Protocolo de Autorização:");
}

// Later checks overwrite earlier ones, so priority rises downwards: test environment, then
// protocol status, then FS contingency. In the test environment status 100 assigns nothing and
// keeps the no-value text, while status 101 replaces it with the cancelled text. Reordering the
// checks changes what is printed.
QString TfrlDANFeRLSimplificado::StatusDestinatario() const
{
    QString status;
    if (fpNFe.Ide.tpAmb == taHomologacao)
        status = QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL");
    const int cStat = fpNFe.procNFe.cStat;
    // Cancelada is read inside this check, so it takes effect once the protocol has a status code
    // above zero; with cStat 0 the text chosen so far stands.
    if (cStat > 0) {
        // The flag lets a cancellation win even while the protocol still holds 100. A code outside
        // the ones listed here prints the reason text of the protocol itself.
        if (fpDANFe.Cancelada || cStat == 101 || cStat == 151 || cStat == 155)
            status = QStringLiteral("NF-e CANCELADA");
        else if (cStat == 110)
            status = QStringLiteral("NF-e DENEGADA");
        else if (cStat != 100)
            status = q(fpNFe.procNFe.xMotivo);
    }
    if (contingenciaFS(fpNFe.Ide.tpEmis))
        status = QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");
    return status;
}

// Needs w to be set, since the box spans the content width. Vertical centring is added here, so
// callers pass just the horizontal part, and the returned element lets them chain settings such as
// shrinkToFit.
report::TextElement& TfrlDANFeRLSimplificado::Linha(report::Band& faixa, double y, const QString& texto,
                                                    const QFont& fonte, Qt::Alignment alinhamento) const
{
    return faixa.text(QRectF(0, y, w, report::lineHeight(fonte)), texto).font(fonte).align(alinhamento | Qt::AlignVCenter);
}

// The steps of y must stay within the height given to addTitle: five text lines, the barcode and 2
// mm, one of which separates the barcode from the digits below it. Adding a line means raising the
// factor 5.
void TfrlDANFeRLSimplificado::AdicionarChave(report::Document& doc) const
{
    const double ln = report::lineHeight(fNormal);
    const double barra = 11;
    report::Band& b = doc.addTitle(ln * 5 + barra + 2);
    // Ties the key block to page 1, so it is not drawn on the further pages of a long note.
    b.visibleWhen([](const report::Context& c) { return c.page == 1; });
    double y = 0;
    Linha(b, y, QStringLiteral("DANFE Simplificado da NF-e"), fNegrito, Qt::AlignHCenter);
    y += ln;
    Linha(b, y, QStringLiteral("CHAVE DE ACESSO"), fNormal, Qt::AlignHCenter);
    y += ln;
    const std::string chave = OnlyNumber(fpNFe.infNFe.ID);
    // An empty key gets no barcode, yet y still moves past its space, so the lines below keep
    // their positions and the band height still fits.
    if (!chave.empty())
        b.barcode(QRectF(2, y, w - 4, barra), report::Symbology::Code128, q(chave));
    y += barra + 1;
    // The formatted key may be wider than this narrow column, so the text is allowed to shrink.
    Linha(b, y, q(FormatarChaveAcesso(chave)), fNormal, Qt::AlignHCenter).shrinkToFit(4);
    y += ln;
    Linha(b, y, CaptionProtocolo(), fNegrito, Qt::AlignHCenter);
    y += ln;
    Linha(b, y, danfe::protocolo(fpDANFe.Protocolo, fpNFe), fNormal, Qt::AlignHCenter);
}

// Three arrangements share one text block. A stretched logo fills the top strip with the text
// under it, a plain logo takes a 22 mm square on the left and moves the text to x = 24, and
// without a logo the text has the full width.
void TfrlDANFeRLSimplificado::AdicionarEmitente(report::Document& doc) const
{
    QImage logo;
    const bool temLogo = TDFeReportFortes::CarregarLogo(logo, fpDANFe.Logo);
    const double ln = report::lineHeight(fNormal);
    // The stretch option counts just when an image was really loaded; otherwise the tall band
    // would hold a strip with no picture in it.
    const bool expande = temLogo && fpDANFe.ExpandeLogoMarca;
    // px: 188 with the stretched logo and the text under it, 80 without a logo.
    const double altura = expande ? px(188) : temLogo ? px(108) : px(80);
    report::Band& b = doc.addTitle(altura);
    double x = 0;
    double y = 1;
    if (expande) {
        // The proportions are given up so that the image fills the whole strip whatever its shape.
        b.image(QRectF(0, 0, w, px(108)), logo).keepAspect(false);
        y = px(108) + 1;
    } else if (temLogo) {
        b.image(QRectF(0, 1, 22, 22), logo);
        x = 24;
    }
    const QString texto = q(fpDANFe.ManterNomeImpresso(fpNFe.Emit.xNome, fpNFe.Emit.xFant)) + QLatin1Char('\n') +
                          endereco(fpNFe.Emit.EnderEmit) + QStringLiteral("\nCNPJ: ") +
                          q(FormatarCNPJouCPF(fpNFe.Emit.CNPJCPF)) + QStringLiteral(" IE: ") + q(fpNFe.Emit.IE);
    // The box takes what is left of the band under y, less 1 mm, and is at least one line high.
    // Under a stretched logo that is px(188) less px(108) less 2 mm.
    b.text(QRectF(x, y, w - x, std::max(ln, altura - y - 1)), texto)
        .font(fNormal)
        .align(Qt::AlignLeft | Qt::AlignTop)
        .wrap();
}

void TfrlDANFeRLSimplificado::AdicionarDadosGerais(report::Document& doc) const
{
    const double ln = report::lineHeight(fNormal);
    // Four lines starting 0.5 mm under the rule, with the other half millimetre left at the
    // bottom.
    report::Band& b = doc.addColumnHeader(ln * 4 + 1);
    b.rule(0);
    const TIde& ide = fpNFe.Ide;
    Linha(b, 0.5, contingenciaFS(ide.tpEmis) ? QStringLiteral("CONTINGENCIA FS-DA") : QStringLiteral("EMISSÃO NORMAL"),
          fNegrito, Qt::AlignHCenter);
    // The enum is printed as its integer, so its values have to agree with the 0 and 1 of the
    // legend in the same line.
    Linha(b, 0.5 + ln, QStringLiteral("0 - ENTRADA / 1 - SAÍDA ") + QString::number(int(ide.tpNF)), fNormal);
    Linha(b, 0.5 + 2 * ln,
          QStringLiteral("Número: ") + NumeroNotaTitulo(fpNFe) + QStringLiteral(" - Série: ") + q(Poem_Zeros(ide.serie, 3)),
          fNormal);
    Linha(b, 0.5 + 3 * ln, QStringLiteral("Emissão: ") + danfe::dataHora(ide.dEmi), fNormal);
}

void TfrlDANFeRLSimplificado::AdicionarDestinatario(report::Document& doc) const
{
    const double ln = report::lineHeight(fNormal);
    // Worked out before the band is created because a status adds one bold line to its height. The
    // test for the height and the one for the text further down must stay the same, or the line
    // would fall outside the band.
    const QString status = StatusDestinatario();
    const TDest& d = fpNFe.Dest;
    report::Band& b = doc.addColumnHeader(ln * 4 + (status.isEmpty() ? 0 : report::lineHeight(fNegrito)) + 1.5);
    b.rule(0);
    Linha(b, 0.5, QStringLiteral("DESTINATÁRIO"), fNegrito);
    Linha(b, 0.5 + ln, q(d.xNome), fNormal);
    Linha(b, 0.5 + 2 * ln, endereco(d.EnderDest), fNormal).shrinkToFit(4);
    Linha(b, 0.5 + 3 * ln,
          QStringLiteral("CPF/CNPJ: ") + q(FormatarCNPJouCPF(d.CNPJCPF)) + QStringLiteral(" IE: ") + q(d.IE), fNormal);
    if (!status.isEmpty())
        Linha(b, 0.5 + 4 * ln, status, fNegrito, Qt::AlignHCenter).shrinkToFit(4);
}

// An item takes two printed lines: number, code and description above, the tax codes and figures
// below. Heading and detail cells use the same arrays of positions, so a column moved there moves
// in both.
void TfrlDANFeRLSimplificado::AdicionarItens(report::Document& doc) const
{
    const double ln = report::lineHeight(fPequena);
    // Issuers under Simples Nacional classify the tax with a CSOSN code instead of a CST, hence
    // the different heading over the same column.
    const bool simples = fpNFe.Emit.CRT == crtSimplesNacional;
    // mm: item, code, then the description; CFOP, CST, quantity, unit, unit price, value.
    const double c1[] = {0, 8, 26};
    // The arrays hold left edges. A column is as wide as the gap to the next edge, and the last
    // one runs to w: the quantity goes from 20 to 36, so it has 16 mm.
    const double c2[] = {0, 10, 20, 36, 46, 66};
    report::Band& cab = doc.addColumnHeader(2 * ln + 1);
    cab.rule(0);
    const QString rotulos1[] = {QStringLiteral("Item"), QStringLiteral("Codigo"), QStringLiteral("Descrição do Produto")};
    for (int i = 0; i < 3; ++i)
        cab.text(QRectF(c1[i], 0.5, (i < 2 ? c1[i + 1] : w) - c1[i], ln), rotulos1[i]).font(fPequena);
    const QString rotulos2[] = {QStringLiteral("Cfop"),
                                simples ? QStringLiteral("Csosn") : QStringLiteral("Cst"),
                                QStringLiteral("Qtd"),
                                QStringLiteral("Und"),
                                QStringLiteral("V.Unit. (R$)"),
                                QStringLiteral("V.Item (R$)")};
    for (int i = 0; i < 6; ++i)
        cab.text(QRectF(c2[i], 0.5 + ln, (i < 5 ? c2[i + 1] : w) - c2[i], ln), rotulos2[i])
            .font(fPequena)
            .align(i >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    cab.rule(2 * ln + 0.8);

    struct TextosItem {
        QString linha1[3];
        QString linha2[6];
    };
    // The callbacks can run after this method has returned, so they share ownership of the texts;
    // a reference to a local vector would dangle by then.
    auto textos = std::make_shared<std::vector<TextosItem>>();
    for (int i = 0; i < fpNFe.Det.Count(); ++i) {
        const TDetCollectionItem& det = fpNFe.Det[i];
        const TProd& p = det.Prod;
        QString descricao = q(p.xProd);
        if (!det.infAdProd.empty())
            descricao += QStringLiteral("\n\nInfAd: ") + q(det.infAdProd);
        // The number is the position in the list, starting at 1 and padded to three digits, so the
        // first item prints as 001. The order of the values must match the heading arrays, because
        // the cells pick them by index.
        textos->push_back({{q(Poem_Zeros(i + 1, 3)), q(fpDANFe.ManterCodigo(p.cEAN, p.cProd)), descricao},
                           {q(p.CFOP), danfe::situacaoTributaria(fpNFe, i),
                            q(fpDANFe.FormatarQuantidade(p.qCom.toDouble(), true)), q(p.uCom),
                            q(fpDANFe.FormatarValorUnitario(p.vUnCom)), dinheiro(p.vProd)}});
    }
    // The row count has to equal the number of entries in textos, since the callbacks use c.row as
    // an index into it.
    report::DetailBand& item = doc.addDetail(2 * ln + 0.5, fpNFe.Det.Count());
    for (int i = 0; i < 3; ++i) {
        report::TextElement& t =
            item.text(QRectF(c1[i], 0, (i < 2 ? c1[i + 1] : w) - c1[i], ln),
                      [textos, i](const report::Context& c) { return (*textos)[size_t(c.row)].linha1[i]; })
                .font(fPequena)
                .align(Qt::AlignLeft | Qt::AlignTop);
        // The description is the one cell that may grow past its line, and with it the row becomes
        // taller.
        if (i == 2)
            t.grow();
    }
    // Anchored to the bottom, so the figures move down when a long description stretches the row
    // and are not printed over it.
    for (int i = 0; i < 6; ++i)
        item.text(QRectF(c2[i], ln, (i < 5 ? c2[i + 1] : w) - c2[i], ln),
                  [textos, i](const report::Context& c) { return (*textos)[size_t(c.row)].linha2[i]; })
            .font(fPequena)
            .align(i >= 2 ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop)
            .anchor(report::Anchor::Bottom);

    doc.addPageFooter(1).rule(0.5);
}

// The count is the number of item lines, not the sum of their quantities: two items of 5 units
// each print 2.
void TfrlDANFeRLSimplificado::AdicionarTotais(report::Document& doc) const
{
    const double ln = report::lineHeight(fNormal);
    report::Band& b = doc.addSummary(2 * ln + 1);
    b.rule(0);
    b.text(QRectF(0, 0.5, w * 0.6, ln), QStringLiteral("Qtde Total de Itens")).font(fNormal);
    b.text(QRectF(w * 0.6, 0.5, w * 0.4, ln), QString::number(fpNFe.Det.Count()))
        .font(fNormal)
        .align(Qt::AlignRight | Qt::AlignVCenter);
    b.text(QRectF(0, 0.5 + ln, w * 0.6, ln), QStringLiteral("Valor Total")).font(fNegrito);
    b.text(QRectF(w * 0.6, 0.5 + ln, w * 0.4, ln), dinheiro(fpNFe.Total.ICMSTot.vNF))
        .font(fNegrito)
        .align(Qt::AlignRight | Qt::AlignVCenter);
}

// All the reasons to skip are checked before the band is added, so a skipped invoice leaves no
// empty block. From layout 4.0 an invoice number is required; before it, payment in cash or on
// term is enough to print.
void TfrlDANFeRLSimplificado::AdicionarFaturaReal(report::Document& doc) const
{
    if (!fpDANFe.ExibeCampoFatura)
        return;
    const TFat& fat = fpNFe.Cobr.Fat;
    const bool temFatura = !fat.nFat.empty();
    QString pagamento = QStringLiteral("Fatura");
    if (fpNFe.infNFe.GetVersao() < 4.0) {
        switch (fpNFe.Ide.indPag) {
        case ipVista: pagamento = QStringLiteral("PAGAMENTO A VISTA"); break;
        case ipPrazo: pagamento = QStringLiteral("PAGAMENTO A PRAZO"); break;
        default:
            // Before 4.0, any other payment indicator is shown as OUTROS, provided there is an
            // invoice number to go with it.
            if (!temFatura)
                return;
            pagamento = QStringLiteral("OUTROS");
            break;
        }
    } else if (!temFatura) {
        return;
    }
    const double ln = report::lineHeight(fPequena);
    report::Band& b = doc.addSummary(2 * ln + 1);
    b.rule(0);
    // Blanks labels and values alike when there is no invoice number, so the payment caption
    // stands alone and no zero amounts appear.
    auto quando = [temFatura](const QString& t) { return temFatura ? t : QString(); };
    const QString rotulos[] = {QStringLiteral("PAGAMENTO"), quando(QStringLiteral("NÚMERO")), quando(QStringLiteral("Valor")),
                               quando(QStringLiteral("Desconto")), quando(QStringLiteral("Valor Liquido"))};
    const QString valores[] = {pagamento, quando(q(fat.nFat)), quando(dinheiro(fat.vOrig)), quando(dinheiro(fat.vDesc)),
                               quando(dinheiro(fat.vLiq))};
    // The shares add up to 1 (0.28 + 4 × 0.18), so widening one column means narrowing another.
    const double larguras[] = {w * 0.28, w * 0.18, w * 0.18, w * 0.18, w * 0.18};
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        b.text(QRectF(x, 0.5, larguras[i], ln), rotulos[i]).font(fPequena);
        b.text(QRectF(x, 0.5 + ln, larguras[i], ln), valores[i]).font(fPequena).shrinkToFit(3);
        x += larguras[i];
    }
}

void TfrlDANFeRLSimplificado::AdicionarFatura(report::Document& doc) const
{
    const TDupCollection& dups = fpNFe.Cobr.Dup;
    if (dups.Count() == 0)
        return;
    const int n = std::min(dups.Count(), kMaxDuplicatasSimplificado);
    const double ln = report::lineHeight(fPequena);
    // Two lines for the title and the headings plus one per instalment: three instalments need
    // five lines, and row i is placed at line i + 2.
    report::Band& b = doc.addSummary((n + 2) * ln + 1);
    b.rule(0);
    b.text(QRectF(0, 0.5, w, ln), QStringLiteral("DUPLICATAS")).font(fNegrito);
    const double c[] = {0, w * 0.4, w * 0.7};
    const QString rotulos[] = {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")};
    for (int j = 0; j < 3; ++j)
        b.text(QRectF(c[j], 0.5 + ln, (j < 2 ? c[j + 1] : w) - c[j], ln), rotulos[j])
            .font(fPequena)
            .align(j == 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < n; ++i) {
        const TDupCollectionItem& d = dups[i];
        const QString valores[] = {q(d.nDup), danfe::data(d.dVenc), dinheiro(d.vDup)};
        for (int j = 0; j < 3; ++j)
            b.text(QRectF(c[j], 0.5 + (i + 2) * ln, (j < 2 ? c[j + 1] : w) - c[j], ln), valores[j])
                .font(fPequena)
                .align(j == 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void TfrlDANFeRLSimplificado::AdicionarTributos(report::Document& doc) const
{
    const TICMSTot& tot = fpNFe.Total.ICMSTot;
    const double vNF = tot.vNF.toDouble();
    // Guards the division when the note's total is zero or negative. A burden of 30 on a total of
    // 200 gives 15.
    const double percentual = vNF > 0 ? tot.vTotTrib.toDouble() * 100 / vNF : 0;
    const double ln = report::lineHeight(fPequena);
    report::Band& b = doc.addSummary(ln * 2 + 1);
    b.rule(0);
    b.text(QRectF(0, 0.5, w, ln * 2),
           QStringLiteral("Valor aprox. dos tributos: ") + dinheiro(tot.vTotTrib) + QStringLiteral("(") +
               dinheiro(percentual) + QStringLiteral("%)(Fonte: IBPT)"))
        .font(fPequena)
        .wrap();
}

report::Document TfrlDANFeRLSimplificado::RLNFe()
{
    report::Document doc(report::PageFormat::custom(90, 280));
    // The margins come before the width is read, because the layout of the whole column is based
    // on w.
    TDFeReportFortes::AjustarMargem(doc, fpDANFe);
    w = doc.contentWidth();
    fNormal = report::font(report::kSerif, 7);
    fNegrito = report::font(report::kSerif, 7, true);
    fPequena = report::font(report::kSerif, 6);
    fpQuantItens = fpNFe.Det.Count();
    // The calls follow the reading order on paper; the blocks from the totals to the tax burden
    // are all summary bands, so their order is the order of these calls.
    AdicionarChave(doc);
    AdicionarEmitente(doc);
    AdicionarDadosGerais(doc);
    AdicionarDestinatario(doc);
    AdicionarItens(doc);
    AdicionarTotais(doc);
    AdicionarFaturaReal(doc);
    AdicionarFatura(doc);
    AdicionarTributos(doc);
    return doc;
}

}  // namespace qvx
