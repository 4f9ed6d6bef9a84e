/*
 * Builds the portrait invoice from bands stacked down the sheet. RLNFe sets the margins, takes the
 * content width, has InicializarDados prepare fonts and texts, and adds the stub before the blocks
 * or after them, according to where it is printed. The blocks come from the inherited
 * AdicionarFaixas through the overrides here, which size their bands, have Titulo write a heading
 * where the block has one, and leave the cells to the inherited Preencher methods. No strip stands
 * beside the bands, so the single width wPagina serves every page. It is in mm, and is turned into
 * px where a Preencher method takes px.
 */
#include "fiscal/printouts/qvx_nfe_danfe_rl_retrato.h"

#include <utility>

#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"

namespace qvx {

using danfe::q;

namespace {

constexpr double kAltSuperior = 132;  // px: the three columns of the issuer band
// This column and the title block are fixed, 446 px together; the issuer block takes the rest of
// the page width.
constexpr double kLargChave = 318;    // px: the key column
constexpr double kLargTitulo = 128;   // px: the DANFE title block
constexpr double kAltTitulo = 11;     // px: a block's title line
constexpr double kAltCabItens = 22;   // px: the item caption row
constexpr double kAltDadosAdicionais = 118;  // px: the additional-data box
// Fifteen full rows of the four-column grid that AdicionarFatura sets up.
constexpr int kMaxDuplicatas = 60;

// The widths of the value columns of the item list, in px, left to right from the NCM.
struct ColunasItens {
    double ncm = 38, cst = 22, cfop = 24, unid = 22, quant = 45, vunit = 50, total = 52, desconto = 58, bc = 44,
           vicms = 38, vipi = 36, aicms = 24, aipi = 24;
    // 477 px with the widths above. AdicionarItens subtracts it from the page to size the
    // description, so a new column has to be added here too.
    double soma() const { return ncm + cst + cfop + unid + quant + vunit + total + desconto + bc + vicms + vipi + aicms + aipi; }
};

}  // namespace

TfrlDANFeRLRetrato::TfrlDANFeRLRetrato(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRLFolha(ADANFe, ANFe) {}

QString TfrlDANFeRLRetrato::Numero() const
{
    // Nine digits without separators, 123 as 000000123, where the landscape layout groups them
    // with points.
    return QStringLiteral("Nº ") + q(Poem_Zeros(fpNFe.Ide.nNF, 9));
}

// Filled with zeros to three digits, so series 1 prints as 001.
QString TfrlDANFeRLRetrato::Serie() const { return QStringLiteral("SÉRIE ") + q(Poem_Zeros(fpNFe.Ide.serie, 3)); }

// Writes the heading into the top 11 px of the band and returns the same band, so that a caller
// can create, title and keep it in one expression. The caller must count those 11 px in the band's
// height and start its content below them.
report::Band& TfrlDANFeRLRetrato::Titulo(report::Band& faixa, const QString& texto) const
{
    faixa.text(QRectF(0, 0, wPagina, px(kAltTitulo)), texto).font(fTitulo).align(Qt::AlignLeft | Qt::AlignBottom);
    return faixa;
}

// Needs wPagina, so RLNFe calls it after the margins are set. The label font must exist before the
// last line measures it.
void TfrlDANFeRLRetrato::InicializarDados()
{
    const TFonte& f = fpDANFe.Fonte();
    const bool courier = f.Nome == nfCourierNew;
    fTitulo = f.Criar(6, true);
    fRotulo = f.Criar(5);
    fDado = f.Criar(f.TamanhoFonteDemaisCampos, f.Negrito);
    // Serif whatever font is configured, unlike the landscape list, which uses the configured one.
    fItem = report::font(report::kSerif, 6);
    fMemo = courier ? f.Criar(7) : report::font(report::kSerif, 7);
    fAutenticidade = f.Criar(7);
    PrepararDados();
    // The visible box's inner size; with ExpandirDadosAdicionaisAuto it grows instead.
    alturaDadosAdicionais = px(kAltDadosAdicionais);
    // The room inside the box in mm: the page less the kLargFisco column and 1.6 mm, and 118 px
    // (about 31.22 mm) less a label line and 0.9 mm. It must follow changes to the box, or the
    // text is divided at the wrong place.
    DividirDadosAdicionais(wPagina - px(kLargFisco) - 1.6, alturaDadosAdicionais - report::lineHeight(fRotulo) - 0.9);
}

// Draws the stub of page 1 as a header or footer band in two forms: with prlBarra the boxes are
// lower and the key's barcode runs beneath them, otherwise the boxes reach down to the frame. On a
// continuous form the frames, captions and NF-e mark are left out, while the sentence, number and
// series still print.
void TfrlDANFeRLRetrato::AdicionarCanhoto(report::Document& doc, bool rodape) const
{
    const bool barra = fpDANFe.PosCanhotoLayout == prlBarra;
    const bool continuo = fpDANFe.FormularioContinuo;
    const bool resumo = fpDANFe.ExibeResumoCanhoto;
    const double w = wPagina;
    auto pagina1 = [](const report::Context& c) { return c.page == 1; };
    const QString textoResumo = ResumoCanhoto();

    // The summary adds 20 px to the barcode form (65 to 85) and 10 px to the other (50 to 60).
    const double altura = barra ? px(resumo ? 85 : 65) : px((resumo ? 25 : 15) + 35);
    report::Band& canhoto = rodape ? doc.addPageFooter(altura) : doc.addPageHeader(altura);
    canhoto.visibleWhen(pagina1);
    const double wDireita = px(130);
    const double wEsquerda = w - wDireita - px(4);
    canhoto.text(QRectF(px(2), px(1), wEsquerda - px(4), px(11)), FraseRecebemos(fpNFe.Emit.xNome))
        .font(fMemo)
        .shrinkToFit(4);
    if (resumo)
        canhoto.text(QRectF(px(2), px(12), wEsquerda - px(4), px(11)), textoResumo).font(fMemo).shrinkToFit(4);

    // Together with hCaixas this fits the heights above. In the plain form 25 + 33 = 58 or 15 + 33
    // = 48 px, which is the bottom of the outer frame, 2 px above the band's end.
    const double yCaixas = barra ? px(resumo ? 35 : 15) : px(resumo ? 25 : 15);
    const double hCaixas = barra ? px(22) : px(33);
    const double wData = px(130);
    if (!continuo) {
        canhoto.frame(QRectF(0, 0, wEsquerda, altura - px(2))).border(0.2);
        canhoto.frame(QRectF(0, yCaixas, wData, hCaixas)).border(0.2);
        canhoto.frame(QRectF(wData, yCaixas, wEsquerda - wData, hCaixas)).border(0.2);
        canhoto.frame(QRectF(w - wDireita, 0, wDireita, altura - px(2))).border(0.2);
    }
    // The lambda copies continuo because the document keeps the test and is returned after this
    // method's locals are gone.
    canhoto.text(QRectF(px(2), yCaixas + px(1), wData - px(4), px(8)), QStringLiteral("DATA DE RECEBIMENTO"))
        .font(fRotulo)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });
    canhoto.text(QRectF(wData + px(2), yCaixas + px(1), wEsquerda - wData - px(4), px(8)),
                 QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"))
        .font(fRotulo)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });

    // The ID carries the letters NFe before the digits of the key; the barcode takes the digits
    // alone.
    const QString chave = q(OnlyNumber(fpNFe.infNFe.ID));
    const double xDireita = w - wDireita;
    if (barra) {
        // With the summary the bars start at 35 + 22 + 2 = 59 px and end at 83; without it they
        // run from 39 to 63. Both ends meet the outer frame's bottom, so a change to the box
        // height moves them out of it.
        const double yLinha = yCaixas + hCaixas + px(2);
        // A document without a key gets no bars, but the band keeps their space.
        if (!chave.isEmpty())
            canhoto.barcode(QRectF(px(2), yLinha, px(kLargChave - 12), px(24)), report::Symbology::Code128, chave);
        canhoto.text(QRectF(xDireita, px(4), wDireita, px(16)), QStringLiteral("NF-e"))
            .font(fpDANFe.Fonte().Criar(12, true))
            .align(Qt::AlignCenter)
            .visibleWhen([continuo](const report::Context&) { return !continuo; });
        canhoto.text(QRectF(xDireita, px(24), wDireita, px(14)), Numero())
            .font(fpDANFe.Fonte().Criar(9, true))
            .align(Qt::AlignCenter);
        canhoto.text(QRectF(xDireita, px(40), wDireita, px(12)), Serie()).font(fDado).align(Qt::AlignCenter);
        // The lines below place number and series for the plain form and would print them a second
        // time.
        return;
    }
    canhoto.text(QRectF(xDireita, px(4), wDireita, px(16)), QStringLiteral("NF-e"))
        .font(fpDANFe.Fonte().Criar(12, true))
        .align(Qt::AlignCenter)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });
    // Placed from the middle of the band so that both heights work: at 60 px the number starts at
    // 26 and the series at 38, at 50 px they start at 21 and 33.
    canhoto.text(QRectF(xDireita, altura / 2 - px(4), wDireita, px(12)), Numero()).font(fDado).align(Qt::AlignCenter);
    canhoto.text(QRectF(xDireita, altura / 2 + px(8), wDireita, px(12)), Serie()).font(fDado).align(Qt::AlignCenter);
}

void TfrlDANFeRLRetrato::AdicionarEmitente(report::Document& doc) const
{
    const double w = wPagina;
    const double h1 = px(kAltSuperior);
    const TFonte& fonte = fpDANFe.Fonte();
    // The issuer columns, then two rows for the operation nature and the registrations, and a 2 px
    // gap.
    report::Band& b = doc.addPageHeader(h1 + 2 * alturaLinha + px(2));

    // Issuer block and title block.
    const double wEmit = w - px(kLargChave + kLargTitulo);
    // The logo may use the block's whole width less 4 px, and 120 of its 132 px in height;
    // LogoemCima is passed on for its position.
    PreencherEmitente(b, wEmit, h1, QRectF(px(2), px(10), wEmit - px(4), h1 - px(12)), fpDANFe.LogoemCima, " - CEP:");
    const double xt = wEmit;
    const double wt = px(kLargTitulo);
    PreencherBlocoTitulo(b, xt, wt, h1, Numero(), Serie(), fonte.Criar(10, true));

    // Key column; operation nature and protocol; the registrations.
    const QStringList autenticidade = {
        status.autenticidade[0] ? QStringLiteral("Consulta de autenticidade no portal nacional da NF-e") : QString(),
        status.autenticidade[1] ? danfe::portalNacional() : QString(),
        status.autenticidade[2] ? QStringLiteral("ou no site da Sefaz Autorizadora") : QString()};
    // The 0 is the width given up on page 1, none here because no strip stands beside the band.
    // The authenticity text has three lines, each with its own flag, and a line whose flag is off
    // goes in empty.
    PreencherChave(b, xt + wt, px(kLargChave), 0, h1, autenticidade, fonte.Criar(9, true));
    PreencherNatureza(b, h1, w * 96 / 25.4, 0, QStringLiteral("CNPJ / CPF"));
}

void TfrlDANFeRLRetrato::AdicionarDestinatario(report::Document& doc) const
{
    const double t = px(kAltTitulo);
    // Title line, three rows and a 2 px gap. The content offset t is in mm, the width passed on
    // the next line in px.
    report::Band& b = Titulo(doc.addTitle(t + 3 * alturaLinha + px(2)), QStringLiteral("DESTINATÁRIO / REMETENTE"));
    PreencherDestinatario(b, 0, t, wPagina * 96 / 25.4);
}

void TfrlDANFeRLRetrato::AdicionarLocal(report::Document& doc, const TLocal& local, bool retirada) const
{
    const QString titulo = retirada ? QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA") : QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA");
    const double t = px(kAltTitulo);
    report::Band& b = Titulo(doc.addTitle(t + 3 * alturaLinha + px(2)), titulo);
    PreencherLocal(b, local, 0, t, wPagina * 96 / 25.4);
}

void TfrlDANFeRLRetrato::AdicionarFaturaReal(report::Document& doc) const
{
    // Leaving before addTitle means that a block not shown takes no space and leaves no heading
    // behind.
    if (!danfe::MostrarFaturaReal(fpDANFe, fpNFe))
        return;
    const double t = px(kAltTitulo);
    report::Band& b = Titulo(doc.addTitle(t + alturaLinha + px(2)), QStringLiteral("FATURA"));
    PreencherFaturaReal(b, 0, t, wPagina * 96 / 25.4, alturaLinha, QStringLiteral("PAGAMENTO A VISTA"));
}

void TfrlDANFeRLRetrato::AdicionarFatura(report::Document& doc) const
{
    if (fpNFe.Cobr.Dup.Count() == 0)
        return;
    // The same grid must go to AlturaDuplicatas and PreencherDuplicatas, as one sizes the band
    // that the other fills.
    const TGradeDuplicatas grade{4, kMaxDuplicatas, 13};
    const double t = px(kAltTitulo);
    // The 17 px are the 11 of the title line and 6 of space under the cells.
    report::Band& b = Titulo(doc.addTitle(AlturaDuplicatas(grade) + px(17)), QStringLiteral("DUPLICATAS"));
    PreencherDuplicatas(b, 0, t, wPagina * 96 / 25.4, grade);
}

void TfrlDANFeRLRetrato::AdicionarImposto(report::Document& doc) const
{
    const double t = px(kAltTitulo);
    report::Band& b = Titulo(doc.addTitle(t + 2 * alturaLinha + px(2)), QStringLiteral("CÁLCULO DO IMPOSTO"));
    const TRotulosImposto rotulos{QStringLiteral("BASE CÁLC. ICMS SUBST."), QStringLiteral("VALOR DO ICMS SUBST."),
                                  QStringLiteral("VALOR APROX. DOS TRIBUTOS"), QStringLiteral("OUTRAS DESP. ACESS."),
                                  115, 143};
    PreencherImposto(b, 0, t, wPagina * 96 / 25.4, rotulos);
}

void TfrlDANFeRLRetrato::AdicionarTransporte(report::Document& doc) const
{
    const double t = px(kAltTitulo);
    // AlturaVolumesExtras makes room for volumes beyond the fixed three rows; without it they
    // would run into the next band.
    report::Band& b = Titulo(doc.addTitle(t + 3 * alturaLinha + AlturaVolumesExtras() + px(2)),
                             QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    PreencherTransporte(b, 0, t, wPagina * 96 / 25.4);
}

void TfrlDANFeRLRetrato::AdicionarItens(report::Document& doc) const
{
    const double wp = wPagina * 96 / 25.4;
    ColunasItens col;
    const double wCod = fpDANFe.LarguraCodProd;
    // With a page of 740 px and a 60 px code this is 740 - 60 - 477 = 203 px, of which 179 are for
    // text.
    const double wDesc = wp - wCod - col.soma();
    // wDesc already counts on the original widths of these four columns, 205 px together, so the
    // list fills the page only if the returned widths keep that sum.
    const TColunasValor valor = AplicarRegraDesconto({col.quant, col.vunit, col.total, col.desconto});
    const TRotulosItens r = RotulosItens(wCod, wDesc, valor);
    using T = TTextosItem;
    // Written out for the description because the 24 that follows it in the initialiser needs the
    // anchor's place filled. The width is the same on every page, so no column has to stretch.
    constexpr auto esquerda = report::HorizontalAnchor::Left;
    // The description's text is 24 px narrower than its column.
    const std::vector<TColunaItem> colunas = {
        {wCod, r.codigo, Qt::AlignLeft, &T::codigo},
        {wDesc, r.descricao, Qt::AlignLeft, &T::xProd, esquerda, 24},
        {col.ncm, QStringLiteral("NCM / SH"), Qt::AlignHCenter, &T::NCM},
        {col.cst, r.cst, Qt::AlignHCenter, &T::CST},
        {col.cfop, QStringLiteral("CFOP"), Qt::AlignHCenter, &T::CFOP},
        {col.unid, QStringLiteral("UNID."), Qt::AlignHCenter, &T::unidade},
        {valor.quantidade, r.quantidade, Qt::AlignRight, &T::quantidade},
        {valor.valorUnitario, r.valorUnitario, Qt::AlignRight, &T::valorUnitario},
        {valor.total, r.total, Qt::AlignRight, &T::total},
        {valor.desconto, r.desconto, Qt::AlignRight, &T::desconto},
        {col.bc, QStringLiteral("BASE\nCÁLC. ICMS"), Qt::AlignRight, &T::vBC},
        {col.vicms, QStringLiteral("VALOR\nI.C.M.S."), Qt::AlignRight, &T::vICMS},
        {col.vipi, QStringLiteral("VALOR\nI.P.I."), Qt::AlignRight, &T::vIPI},
        {col.aicms, QStringLiteral("ICMS"), Qt::AlignRight, &T::pICMS},
        {col.aipi, QStringLiteral("IPI"), Qt::AlignRight, &T::pIPI},
    };
    // The last argument is the least row height: one line of the item font and 0.6 mm, so it
    // follows a change of that font.
    AdicionarListaItens(doc, colunas, kAltCabItens, report::lineHeight(fItem) + 0.6);
}

void TfrlDANFeRLRetrato::AdicionarISSQN(report::Document& doc) const
{
    if (!danfe::MostrarISSQN(fpDANFe, fpNFe))
        return;
    const double t = px(kAltTitulo);
    const double wp = wPagina * 96 / 25.4;
    report::Band& b = Titulo(doc.addPageFooter(t + alturaLinha + px(2)), QStringLiteral("CÁLCULO DO ISSQN"));
    // Page footers would otherwise repeat on the later pages.
    b.visibleWhen([](const report::Context& c) { return c.page == 1; });
    PreencherISSQN(b, 0, t, wp);
}

void TfrlDANFeRLRetrato::AdicionarDadosAdicionais(report::Document& doc) const
{
    const double t = px(kAltTitulo);
    // The box height is the one that InicializarDados measured the text against; the 10 px lie
    // below the box.
    report::Band& b = Titulo(doc.addPageFooter(t + alturaDadosAdicionais + px(10)), QStringLiteral("DADOS ADICIONAIS"));
    b.visibleWhen([](const report::Context& c) { return c.page == 1; });
    PreencherDadosAdicionais(b, QRectF(0, t, wPagina, alturaDadosAdicionais), wPagina);
    // Carries on the text that did not fit in the box, under a title line of the same height.
    AdicionarContinuacao(doc, t);
}

report::Document TfrlDANFeRLRetrato::RLNFe()
{
    report::Document doc(report::PageFormat::a4());
    // The margins come before contentWidth(), and the width before InicializarDados, which divides
    // the additional text by it.
    TDFeReportFortes::AjustarMargem(doc, fpDANFe);
    wPagina = doc.contentWidth();
    InicializarDados();

    const bool canhotoRodape = fpDANFe.PosCanhoto == prRodape;
    auto pagina1 = [](const report::Context& c) { return c.page == 1; };
    // Turns a 10 px band into the cut line, dotted across its middle. On a continuous form the
    // line is left out but the band still takes its 10 px.
    auto corte = [&](report::Band& b) {
        b.visibleWhen(pagina1);
        if (!fpDANFe.FormularioContinuo)
            b.line(QLineF(0, px(5), wPagina, px(5))).style(Qt::DotLine).width(0.2);
    };
    // At the top, stub and cut line are added first so that they stand above the issuer header.
    if (!canhotoRodape) {
        AdicionarCanhoto(doc, false);
        corte(doc.addPageHeader(px(10)));
    }
    AdicionarFaixas(doc);
    // At the foot the order turns round: the cut line is added before the stub and after the other
    // footers, so it separates the stub from the boxes above.
    if (canhotoRodape) {
        corte(doc.addPageFooter(px(10)));
        AdicionarCanhoto(doc, true);
    }

    // Both zeros say that no strip shifts or narrows the item area on page 1.
    AdicionarMarcaDagua(doc, 0, 0);
    return doc;
}

}  // namespace qvx
