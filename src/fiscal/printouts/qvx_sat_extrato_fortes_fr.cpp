/*
 * Lays out the sale and cancellation extracts as a report document for a paper roll. The
 * constructor settles the logo, then LayoutVenda or LayoutCancelamento opens a new roll and calls
 * the block methods in the order in which they appear on paper. The blocks share the Bobina they
 * are given and read the options of the extract and the sale's data. ImprimeQRCodeLateral affects
 * several of them at once: what moves into the column beside the QR code is left out of the blocks
 * that would otherwise print it.
 */
#include "fiscal/printouts/qvx_sat_extrato_fortes_fr.h"

#include <cmath>
#include <filesystem>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/bobina.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_sat_extrato_fortes.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_canc.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"
#include "platform/text/colunas.h"
#include "platform/text/number_mask.h"

namespace qvx {

using danfe::q;

namespace {

std::string serieSAT(int serie) { return TQvxSATExtratoClass::FormatarSerieSAT(serie); }
std::string dataHora(TDateTime dh) { return TQvxSATExtratoClass::FormatarDataHoraExtrato(dh); }

QFont fonte(double pontos = 8, bool negrito = false) { return report::font(report::kSans, pontos, negrito); }

// The semicolon serves as a line break in free texts, so "a;b" prints as two lines.
std::string semPontoEVirgula(std::string texto)
{
    std::replace(texto.begin(), texto.end(), ';', '\n');
    return texto;
}

const char* const kNotaTributosItens = "* Valor Aproximado dos Tributos dos Itens";

}  // namespace

// The sale must already be loaded, since CFe() is dereferenced here, for a cancellation too. A
// logo file that loads replaces the extract's own PictureLogo; if the path is empty, is not a file
// or cannot be read as an image, the picture already there stays in use.
TQvxSATExtratoFortesFr::TQvxSATExtratoFortesFr(TQvxSATExtratoFortes& AExtrato)
    : FExtrato(AExtrato), FCFe(*AExtrato.CFe())
{
    if (!FExtrato.LogoVisible)
        return;
    std::error_code erro;
    const std::string logo = Trim(FExtrato.Logo);
    // The overload with an error code reports a bad path as false instead of throwing, so a wrong
    // logo path does not stop the extract.
    if (!logo.empty() && std::filesystem::is_regular_file(logo, erro)) {
        QImage imagem;
        if (imagem.load(q(logo)))
            FExtrato.PictureLogo = imagem;
    }
    // A null image measures 0 by 0, so a sum above zero means that there is a picture to draw.
    FTemLogo = FExtrato.PictureLogo.width() + FExtrato.PictureLogo.height() > 0;
}

// The roll's width is LarguraBobina converted to millimetres and rounded to a whole number; the
// margins are set afterwards on the finished document.
report::Document TQvxSATExtratoFortesFr::NovaBobina() const
{
    report::Document doc(report::PageFormat::roll(std::round(FExtrato.LarguraBobina / kPixelsPorMm)));
    TDFeReportFortes::AjustarMargem(doc, FExtrato);
    return doc;
}

std::string TQvxSATExtratoFortesFr::TextoConsumidor() const
{
    const std::string numero = Trim(FCFe.Dest.CNPJCPF);
    const std::string documento = numero.empty() ? std::string() : FormatarCNPJouCPF(numero);
    const std::string nome = Trim(FCFe.Dest.xNome);
    if (!documento.empty() && !nome.empty())
        return documento + " - " + nome;
    // At most one of the two is filled at this point, so joining them gives the one that exists
    // without a separator.
    if (!documento.empty() || !nome.empty())
        return documento + nome;
    return FExtrato.ImprimeCPFNaoInformado ? "CONSUMIDOR NÃO IDENTIFICADO" : std::string();
}

// ---- blocks shared by the two layouts

void TQvxSATExtratoFortesFr::Emitente(Bobina& b) const
{
    const cfe::TEmit& e = FCFe.Emit;
    const cfe::TenderEmit& end = e.EnderEmit;
    std::string endereco = end.xLgr;
    if (!end.nro.empty())
        endereco += ", " + end.nro;
    if (!end.xCpl.empty())
        endereco += " - " + end.xCpl;
    endereco += "\n";
    if (!end.xBairro.empty())
        endereco += end.xBairro;
    if (!end.xMun.empty())
        endereco += " - " + end.xMun;
    // CEP is a number, and zero means that it was not filled in.
    if (end.CEP != 0)
        endereco += " - " + FormatarCEP(end.CEP);
    std::string documentos = "CNPJ:" + e.CNPJ;
    if (!e.IE.empty())
        documentos += " IE:" + e.IE;
    if (!e.IM.empty())
        documentos += " IM:" + e.IM;

    struct Texto {
        QString texto;
        QFont fonte;
    };
    // The same list feeds both arrangements below, so the texts keep their order and fonts whether
    // the logo stands beside them or above them.
    const std::vector<Texto> textos{{q(e.xFant), fonte(10, true)}, {q(e.xNome), fonte()}, {q(endereco), fonte(7)}};
    const double larguraLogo = mm(FExtrato.LogoWidth);
    const double alturaLogo = mm(FExtrato.LogoHeigth);
    double x = 0;
    if (FTemLogo && FExtrato.ImprimeLogoLateral) {
        // x is both the left edge of the text column and the sign that the logo goes beside the
        // texts. The logo column takes at most half the roll: with 72 mm usable and a 50 mm logo,
        // x is 36, the picture gets 35 and 1 mm stays as a gap.
        x = std::min(larguraLogo + 1, b.largura() / 2);
    } else if (FTemLogo) {
        // Auto-sized, the picture keeps its own size, as wide as the roll at most.
        QSizeF tamanho(larguraLogo, alturaLogo);
        // The limit in height is the picture's own height, so it is never enlarged, only reduced
        // to the roll's width. On 72 mm, a picture of 144 by 40 becomes 72 by 20, while one of 40
        // by 20 stays as it is.
        if (FExtrato.LogoAutoSize)
            tamanho = QSizeF(mm(FExtrato.PictureLogo.width()), mm(FExtrato.PictureLogo.height()))
                          .scaled(QSizeF(b.largura(), mm(FExtrato.PictureLogo.height())), Qt::KeepAspectRatio);
        report::Band& faixa = b.faixa(tamanho.height());
        const double esquerda = FExtrato.LogoCenter ? (b.largura() - tamanho.width()) / 2 : 0;
        faixa.image(QRectF(QPointF(esquerda, 0), tamanho), FExtrato.PictureLogo).keepAspect(!FExtrato.LogoStretch);
    }
    if (x > 0) {
        const double larguraTexto = b.largura() - x;
        // The band's height has to be known before anything is placed in it, so the texts are
        // measured first. Measuring and drawing must use the same width and fonts, or the last
        // text would run out of the band.
        double alturaTextos = 0;
        for (const Texto& t : textos)
            alturaTextos += Bobina::altura(t.texto, t.fonte, larguraTexto);
        report::Band& faixa = b.faixa(std::max(alturaLogo, alturaTextos));
        faixa.image(QRectF(0, 0, x - 1, alturaLogo), FExtrato.PictureLogo).keepAspect(!FExtrato.LogoStretch);
        double y = 0;
        for (const Texto& t : textos) {
            const double h = Bobina::altura(t.texto, t.fonte, larguraTexto);
            faixa.text(QRectF(x, y, larguraTexto, h), t.texto)
                .font(t.fonte)
                .align(Qt::AlignHCenter | Qt::AlignTop)
                .wrap();
            y += h;
        }
    } else {
        for (const Texto& t : textos)
            b.linha(t.texto, t.fonte);
    }
    const QString ids = q(documentos);
    b.linha(ids, TDFeReportFortes::DiminuirFonteSeNecessario(ids, fonte(), b.largura(), 6));
}

void TQvxSATExtratoFortesFr::NumeroExtrato(Bobina& b, const std::string& ANumero) const
{
    std::string texto = "EXTRATO N° <NUMERO> do CUPOM FISCAL ELETRÔNICO - SAT";
    // The 8 is the length of the marker being replaced. In the test environment the number is
    // always printed as 000000, in both layouts, since the environment is read from the sale.
    texto.replace(texto.find("<NUMERO>"), 8, FCFe.ide.tpAmb == taHomologacao ? std::string("000000") : ANumero);
    b.linha(q(texto), TDFeReportFortes::DiminuirFonteSeNecessario(q(texto), fonte(8, true), b.largura(), 6));
}

void TQvxSATExtratoFortesFr::Teste(Bobina& b) const
{
    if (FCFe.ide.tpAmb != taHomologacao)
        return;
    b.linha(QStringLiteral("= T E S T E ="), fonte(8, true));
    const QFont f = fonte(7);
    // Grows the row while one more character would still be narrower than the roll, so it does not
    // wrap. With characters of 1.5 mm on 72 mm it stops at 47, because 48 would measure exactly
    // 72. Starting at 1 keeps the row from being empty on a very narrow roll.
    int largura = 1;
    while (report::textWidth(QString(largura + 1, QLatin1Char('>')), f) < b.largura())
        ++largura;
    for (int i = 0; i < 3; ++i)
        b.linha(QString(largura, QLatin1Char('>')), f);
}

// With the lateral QR code the buyer is printed beside it, from TextoConsumidor, so nothing is
// printed here. Without a CPF or CNPJ the block appears only if ImprimeCPFNaoInformado is set,
// even when there is a name. AComNome adds the name and the rules above and below; the
// cancellation extract leaves them out.
void TQvxSATExtratoFortesFr::Consumidor(Bobina& b, bool AComNome) const
{
    const std::string numero = Trim(FCFe.Dest.CNPJCPF);
    if (FExtrato.ImprimeQRCodeLateral || (numero.empty() && !FExtrato.ImprimeCPFNaoInformado))
        return;
    if (AComNome)
        b.regra();
    b.linha(q("CPF/CNPJ Consumidor: " + (numero.empty() ? std::string("CONSUMIDOR NÃO IDENTIFICADO")
                                                         : FormatarCNPJouCPF(numero))),
            fonte(), Qt::AlignLeft);
    if (!AComNome)
        return;
    if (!Trim(FCFe.Dest.xNome).empty())
        b.linha(q("Razão Social/Nome: " + Trim(FCFe.Dest.xNome)), fonte(), Qt::AlignLeft);
    b.regra();
}

void TQvxSATExtratoFortesFr::DadosSAT(Bobina& b, int ASerie, TDateTime ADataHora) const
{
    // Both layouts also put the serial number and the date in the lateral list, so printing them
    // here would show them twice.
    if (FExtrato.ImprimeQRCodeLateral)
        return;
    b.par(QStringLiteral("SAT N°: ") + q(serieSAT(ASerie)), q(dataHora(ADataHora)), fonte(8, true));
}

// The key is printed as text and then as Code 128 in pieces of at most 22 characters, so that the
// bars stay wide enough for a narrow roll. A key of 44 gives two barcodes, one of 22 or fewer
// gives a single one, and an empty key gives none.
void TQvxSATExtratoFortesFr::Chave(Bobina& b, const std::string& AChave) const
{
    b.linha(q(FormatarChaveAcesso(AChave)), fonte(7));
    const double altura = 8;
    for (const std::string& parte :
         {AChave.substr(0, 22), AChave.size() > 22 ? AChave.substr(22, 22) : std::string()}) {
        if (parte.empty())
            continue;
        // The band is 1 mm taller than the bars, which keeps the two halves of the key apart.
        report::Band& faixa = b.faixa(altura + 1);
        // The 2 mm left free on each side are blank margin, which a barcode reader needs to find
        // where the code begins and ends.
        faixa.barcode(QRectF(2, 0, b.largura() - 4, altura), report::Symbology::Code128, q(parte));
    }
}

// The left half of the roll belongs to the QR code and the right half to the lateral texts, each
// with its own option. The code keeps to its half even when no text stands beside it.
void TQvxSATExtratoFortesFr::PainelQRCode(Bobina& b, const std::string& AConteudo,
                                         const std::vector<std::string>& ALateral) const
{
    b.espaco(1.5);
    const double metade = b.largura() / 2;
    // At most 35 mm, and 1 mm less than half the roll: 72 mm usable gives 35, while 50 mm gives
    // 24.
    const double lado = std::min(metade - 1, 35.0);
    const QFont pequena = fonte(6);
    double alturaTexto = 0;
    if (FExtrato.ImprimeQRCodeLateral)
        for (const std::string& linha : ALateral)
            alturaTexto += Bobina::altura(q(linha), pequena, metade);
    // The band is as tall as the taller of the parts that are switched on, so long lateral texts
    // extend it below the code.
    report::Band& faixa = b.faixa(std::max(FExtrato.ImprimeQRCode ? lado : 0.0, alturaTexto));
    if (FExtrato.ImprimeQRCode) {
        QImage imagem;
        // Without a byte-order mark, as the receipt printers and the DANFCe encode it.
        PintarQRCode(AConteudo, imagem, TCodificacaoQRCode::UTF8SemBOM);
        faixa.image(QRectF((metade - lado) / 2, 0, lado, lado), imagem);
    }
    if (!FExtrato.ImprimeQRCodeLateral)
        return;
    double y = 0;
    for (const std::string& linha : ALateral) {
        const double h = Bobina::altura(q(linha), pequena, metade);
        faixa.text(QRectF(metade, y, metade, h), q(linha)).font(pequena).align(Qt::AlignLeft | Qt::AlignTop).wrap();
        y += h;
    }
}

void TQvxSATExtratoFortesFr::Rodape(Bobina& b) const
{
    b.regra();
    // When the texts go beside the QR code, the layouts have already put this message in the
    // lateral list.
    if (!FExtrato.ImprimeQRCodeLateral && !FExtrato.MsgAppQRCode.empty())
        b.linha(q(FExtrato.MsgAppQRCode), fonte(6));
    const QFont fixa = report::font(report::kMono, 6);
    for (const std::string& linha : {Trim(FExtrato.Sistema), Trim(FExtrato.Site)})
        if (!linha.empty())
            b.linha(q(linha), fixa);
    b.espaco(mm(FExtrato.EspacoFinal));
    b.regra();
}

// ---- the sale extract

report::Document TQvxSATExtratoFortesFr::LayoutVenda(bool fResumido) const
{
    report::Document doc = NovaBobina();
    Bobina b(doc);
    Emitente(b);
    NumeroExtrato(b, Poem_Zeros(FCFe.ide.nCFe, 6));
    Teste(b);
    Consumidor(b, true);
    if (!fResumido)
        Itens(b);
    Totais(b, fResumido);
    Pagamentos(b);
    ObsFisco(b);
    Entrega(b);
    ObsContribuinte(b, fResumido);

    DadosSAT(b, FCFe.ide.nserieSAT, FCFe.ide.dhEmi);
    Chave(b, FCFe.infCFe.ID);
    // The list is built whatever the options say; PainelQRCode ignores it when the lateral texts
    // are off. The heading "Consumidor" goes in only together with a text to follow it.
    std::vector<std::string> lateral;
    if (const std::string consumidor = TextoConsumidor(); !consumidor.empty())
        lateral = {"Consumidor", consumidor};
    lateral.insert(lateral.end(), {"N° Série SAT " + serieSAT(FCFe.ide.nserieSAT), dataHora(FCFe.ide.dhEmi),
                                   FExtrato.MsgAppQRCode, kNotaTributosItens});
    PainelQRCode(b, TQvxSATExtratoClass::CalcularConteudoQRCode(FCFe.infCFe.ID, FCFe.ide.dhEmi, FCFe.Total.vCFe,
                                                                FCFe.Dest.CNPJCPF, FCFe.ide.assinaturaQRCODE),
                 lateral);
    Rodape(b);
    return doc;
}

// Each item is one band with three columns: the number at the left, the description in the middle
// and the gross value at the right. Adjustments follow below as separate lines. The value's column
// is measured for each item, so a longer amount leaves less room for the description.
void TQvxSATExtratoFortesFr::Itens(Bobina& b) const
{
    b.linha(QStringLiteral("#|COD|DESC|QTD|UN| VL UN R$|(VLTR R$)*| VL ITEM R$"), fonte(7));
    b.regra();
    const QFont f = report::font(report::kMono, 7);
    const QFont normal = fonte(7);
    const double larguraNumero = report::textWidth(QStringLiteral("000 "), f);
    for (int i = 0; i < FCFe.Det.Count(); ++i) {
        const cfe::TDetCollectionItem& det = FCFe.Det[i];
        const cfe::TProd& p = det.Prod;
        const QString bruto = q(ValorExtrato(p.vProd));
        const double larguraValor = report::textWidth(bruto, f) + 1;
        const double larguraMemo = std::max(1.0, b.largura() - larguraNumero - larguraValor);
        // Counts how many fixed-width characters fit in the middle column, then gives up two as
        // slack against wrapping. With 50 mm and characters of 1.5 mm, 33 fit (49.5 mm) and
        // colunas becomes 31; the floor of 1 covers very narrow columns.
        int colunas = 0;
        while (report::textWidth(QString(colunas + 1, QLatin1Char('*')), f) <= larguraMemo)
            ++colunas;
        colunas = std::max(1, colunas - 2);

        // The EAN replaces the product code only if the option is on and the item has one.
        const std::string codigo =
            !Trim(p.cEAN).empty() && FExtrato.ImprimeCodigoEan ? Trim(p.cEAN) : Trim(p.cProd);
        const std::string unitario = p.EhCombustivel ? text::formatNumberMask(",0.000", p.vUnCom, ',', '.')
                                                     : FExtrato.FormatarValorUnitario(p.vUnCom);
        const std::string tributos =
            det.Imposto.vItem12741 > Amount() ? " (" + ValorExtrato(det.Imposto.vItem12741) + ") " : std::string();
        const std::string quantidade = FExtrato.FormatarQuantidade(p.qCom.toDouble(), false);
        QString texto;
        if (FExtrato.ImprimeEmUmaLinha) {
            const QString modelo
                = q(codigo + " [DesProd] " + quantidade + " " + Trim(p.uCom) + " X " + unitario + tributos);
            // The description gets the columns left over by the model: with 40 columns and a model
            // of 34 characters it is cut or padded to 6. The floor of zero matters, because
            // QString::left returns the whole string for a negative count, and a full line would
            // then receive the entire description. The size is taken from the QString, so accented
            // letters count as one and not as their UTF-8 bytes.
            const int largura = std::max<int>(0, colunas - int(modelo.size()));
            texto = QString(modelo).replace(QStringLiteral("[DesProd]"),
                                            q(Trim(p.xProd)).left(largura).leftJustified(largura, QLatin1Char(' ')));
        } else {
            // Here the description is not cut: it wraps in the column, and semicolons in infAdProd
            // add further lines, which the height measured below takes into account.
            std::string primeira = codigo + " " + Trim(p.xProd);
            if (!Trim(det.infAdProd).empty())
                primeira += "-" + semPontoEVirgula(det.infAdProd);
            texto = q(primeira) + QStringLiteral("\n") +
                    q(PadSpace(quantidade + "|" + Trim(p.uCom) + " X " + unitario + "|" + tributos + "||", colunas));
        }
        // At least two lines are reserved, even when the text needs only one.
        const double altura = std::max(Bobina::altura(texto, f, larguraMemo), report::lineHeight(f) * 2);
        report::Band& faixa = b.faixa(altura);
        faixa.text(QRectF(0, 0, larguraNumero, report::lineHeight(f)), q(Poem_Zeros(det.nItem, 3))).font(f);
        faixa.text(QRectF(larguraNumero, 0, larguraMemo, altura), texto)
            .font(f)
            .align(Qt::AlignLeft | Qt::AlignTop)
            .wrap();
        // The value sits on the band's last line while the item number sits on the first. With
        // three lines of 3 mm the band is 9 mm tall and the value starts at 6 mm.
        faixa
            .text(
                QRectF(b.largura() - larguraValor, altura - report::lineHeight(f), larguraValor, report::lineHeight(f)),
                bruto)
            .font(f)
            .align(Qt::AlignRight | Qt::AlignTop);

        bool extras = false;
        // Prints one adjustment line and records that the item had one, which decides the space
        // after it.
        auto par = [&](const char* rotulo, const std::string& v) {
            b.par(QString::fromUtf8(rotulo), q(v), normal);
            extras = true;
        };
        if (FExtrato.ImprimeDescAcrescItem) {
            if (p.vDesc > Amount())
                par("desconto sobre item", ValorExtrato(p.vDesc, "-,0.00"));
            if (p.vOutro > Amount())
                par("acréscimo sobre item", ValorExtrato(p.vOutro, "+,0.00"));
            if (p.vRatDesc > Amount())
                par("rateio de desconto sobre subtotal", ValorExtrato(p.vRatDesc, "-,0.00"));
            if (p.vRatAcr > Amount())
                par("rateio de acréscimo sobre subtotal", ValorExtrato(p.vRatAcr, "+,0.00"));
        }
        // The ISSQN deduction does not depend on ImprimeDescAcrescItem; it is printed with its
        // calculation base whenever it is above zero.
        if (det.Imposto.ISSQN.vDeducISSQN > Amount()) {
            par("Dedução para ISSQN", ValorExtrato(det.Imposto.ISSQN.vDeducISSQN, "-,0.00"));
            par("Base de cálculo ISSQN", ValorExtrato(det.Imposto.ISSQN.vBC));
        }
        // Separates an item with adjustment lines from the next one; after the last item there is
        // nothing to separate.
        if (extras && i < FCFe.Det.Count() - 1)
            b.espaco(1);
    }
}

void TQvxSATExtratoFortesFr::Totais(Bobina& b, bool fResumido) const
{
    const cfe::TTotal& t = FCFe.Total;
    if (!fResumido)
        b.espaco(1.5);
    // Additions and discounts on items are shown as one net figure. With vOutro 2.00 and vDesc
    // 5.00 the result is -3.00, which is negated before formatting because the mask already brings
    // the minus sign. When the two cancel out, the net line is left out.
    const Amount ajustes = t.ICMSTot.vOutro - t.ICMSTot.vDesc;
    const QFont normal = fonte(7);
    // The gross total is printed only if some adjustment follows it; otherwise the final total
    // stands alone.
    if (!ajustes.isZero() || !t.DescAcrEntr.vDescSubtot.isZero() || !t.DescAcrEntr.vAcresSubtot.isZero())
        b.par(QStringLiteral("Total Bruto de Itens"), q(ValorExtrato(t.ICMSTot.vProd)), normal);
    if (!ajustes.isZero())
        b.par(QStringLiteral("Total de descontos / acréscimos sobre item"),
              q(ajustes < Amount() ? ValorExtrato(-ajustes, "-,0.00") : ValorExtrato(ajustes, "+,0.00")), normal);
    if (t.DescAcrEntr.vDescSubtot > Amount())
        b.par(QStringLiteral("Desconto sobre subtotal"), q(ValorExtrato(t.DescAcrEntr.vDescSubtot, "-,0.00")), normal);
    if (t.DescAcrEntr.vAcresSubtot > Amount())
        b.par(QStringLiteral("Acréscimo sobre subtotal"), q(ValorExtrato(t.DescAcrEntr.vAcresSubtot, "+,0.00")), normal);
    b.par(QStringLiteral("TOTAL R$"), q(ValorExtrato(t.vCFe)), fonte(10, true));
}

void TQvxSATExtratoFortesFr::Pagamentos(Bobina& b) const
{
    b.espaco(1.5);
    for (int i = 0; i < FCFe.Pagto.Count(); ++i)
        b.par(q(CodigoMPToDescricao(FCFe.Pagto[i].cMP)), q(ValorExtrato(FCFe.Pagto[i].vMP)), fonte());
    if (FCFe.Pagto.vTroco > Amount())
        b.par(QStringLiteral("Troco R$"), q(ValorExtrato(FCFe.Pagto.vTroco)), fonte(9));
}

void TQvxSATExtratoFortesFr::ObsFisco(Bobina& b) const
{
    // The lines are gathered before anything is printed, so that an extract without any does not
    // get an empty gap.
    std::vector<std::string> linhas;
    if (FCFe.Emit.cRegTrib == RTSimplesNacional)
        linhas.push_back("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional");
    const cfe::TobsFiscoCollection& observacoes = TQvxSATExtratoClass::ObservacoesFisco(FCFe);
    for (int i = 0; i < observacoes.Count(); ++i)
        linhas.push_back(observacoes[i].xCampo + "-" + observacoes[i].xTexto);
    if (linhas.empty())
        return;
    b.espaco(1.5);
    for (const std::string& linha : linhas)
        b.linha(q(linha), fonte(6), Qt::AlignLeft);
}

void TQvxSATExtratoFortesFr::Entrega(Bobina& b) const
{
    const cfe::TEntrega& e = FCFe.Entrega;
    const std::string xLgr = Trim(e.xLgr), nro = Trim(e.nro), xCpl = Trim(e.xCpl), xBairro = Trim(e.xBairro),
                      xMun = Trim(e.xMun);
    // UF is not part of this test: a state alone does not make a delivery address, and it is
    // printed only after a city.
    if ((xLgr + nro + xCpl + xBairro + xMun).empty())
        return;
    std::string texto = "ENDEREÇO DE ENTREGA: " + xLgr;
    if (!nro.empty())
        texto += ", " + nro;
    if (!xCpl.empty())
        texto += " " + xCpl;
    if (!xBairro.empty())
        texto += " " + xBairro;
    if (!xMun.empty())
        texto += " " + xMun + "-" + Trim(e.UF);
    b.espaco(1.5);
    b.linha(q(texto), fonte(7), Qt::AlignLeft);
}

void TQvxSATExtratoFortesFr::ObsContribuinte(Bobina& b, bool fResumido) const
{
    const std::string infCpl = Trim(FCFe.InfAdic.infCpl);
    const Amount tributos = FCFe.Total.vCFeLei12741;
    // ImprimeMsgOlhoNoImposto decides only whether the tax total is enough to open the block by
    // itself. Once infCpl opens it, the tax lines below depend just on the total being above zero.
    if (infCpl.empty() && !(FExtrato.ImprimeMsgOlhoNoImposto && tributos > Amount()))
        return;
    b.espaco(1.5);
    b.linha(QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"), fonte(7, true), Qt::AlignLeft);
    if (!infCpl.empty())
        b.linha(q(semPontoEVirgula(infCpl)), fonte(7), Qt::AlignLeft);
    if (tributos > Amount()) {
        b.par(QStringLiteral("Valor aproximado dos Tributos deste Cupom"), q(ValorExtrato(tributos)), fonte(7, true));
        b.linha(QStringLiteral("(Conforme Lei Fed. 12.741/2012)"), fonte(7), Qt::AlignLeft);
    }
    // The note explains the tax figures in the item lines, so the summary extract, which has no
    // items, omits it. With the lateral QR code, LayoutVenda places it there instead.
    if (!fResumido && !FExtrato.ImprimeQRCodeLateral)
        b.linha(QString::fromUtf8(kNotaTributosItens), fonte(6), Qt::AlignLeft);
}

// ---- the cancellation extract

report::Document TQvxSATExtratoFortesFr::LayoutCancelamento() const
{
    // Both documents must be loaded: the cancellation is dereferenced here and the sale was in the
    // constructor. The upper part describes the cancelled sale and the lower part the cancellation
    // itself, each with its own key, barcodes and QR code.
    const cfecanc::TCFeCanc& canc = *FExtrato.CFeCanc();
    report::Document doc = NovaBobina();
    Bobina b(doc);
    Emitente(b);
    // The number is that of the cancellation and is not padded: 42 prints as 42, where the sale
    // extract prints 000042.
    NumeroExtrato(b, std::to_string(canc.ide.nCFe));
    b.linha(QStringLiteral("CANCELAMENTO"), fonte(8, true));
    Teste(b);

    b.linha(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"), fonte(8, true));
    Consumidor(b, false);
    b.par(QStringLiteral("TOTAL R$   "), q(ValorExtrato(FCFe.Total.vCFe)), fonte(8, true));

    DadosSAT(b, FCFe.ide.nserieSAT, FCFe.ide.dhEmi);
    Chave(b, FCFe.infCFe.ID);
    std::vector<std::string> lateral;
    if (const std::string consumidor = TextoConsumidor(); !consumidor.empty())
        lateral = {"Consumidor", consumidor};
    // No items are printed in this extract, so the note about their taxes is not in the list.
    lateral.insert(lateral.end(), {"N° Série SAT " + serieSAT(FCFe.ide.nserieSAT), dataHora(FCFe.ide.dhEmi),
                                   FExtrato.MsgAppQRCode});
    PainelQRCode(b, TQvxSATExtratoClass::CalcularConteudoQRCode(FCFe.infCFe.ID, FCFe.ide.dhEmi, FCFe.Total.vCFe,
                                                                FCFe.Dest.CNPJCPF, FCFe.ide.assinaturaQRCODE),
                 lateral);

    b.regra();
    b.linha(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"), fonte(7, true));
    DadosSAT(b, canc.ide.nserieSAT, canc.infCFe.dhEmi);
    Chave(b, canc.infCFe.ID);
    // The arguments come from the cancellation alone, because the signature in a QR code belongs
    // to the document whose key, date and total stand beside it. The issue date is read from
    // infCFe here, and from ide for the sale.
    PainelQRCode(b, TQvxSATExtratoClass::CalcularConteudoQRCode(canc.infCFe.ID, canc.infCFe.dhEmi, canc.Total.vCFe,
                                                                canc.Dest.CNPJCPF, canc.ide.assinaturaQRCODE),
                 {"N° Série SAT " + serieSAT(canc.ide.nserieSAT), dataHora(canc.infCFe.dhEmi)});
    Rodape(b);
    return doc;
}

}  // namespace qvx
