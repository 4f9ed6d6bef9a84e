/*
 * Lays out the receipt of an NFC-e on a paper roll, in one form for a sale and another for a
 * cancelled document. Each layout method starts a new roll, wraps it in a Bobina and appends to it
 * from top to bottom, so the order of the calls is the printed order. The words come from small
 * text methods for the address, consumer, protocol and notices, which both layouts share, so a
 * change there shows in more than one place. The object keeps references to the component and the
 * document, and both must outlive it.
 */
#include "fiscal/printouts/qvx_danfce_fortes_fr.h"

#include <cmath>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/bobina.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_danfce_fortes.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"
#include "platform/text/number_mask.h"

namespace qvx {

using danfe::q;

namespace {

// Callers pass a mask with a leading sign for discounts and additions, because those amounts are
// held as positive numbers.
QString valorDanfce(Amount v, const char* mascara = ",0.00")
{
    return q(text::formatNumberMask(mascara, v.toDouble(), ',', '.'));
}

// Unlike danfe::dataHora this has no test for a moment never set, so callers compare dhRecbto with
// DataHoraOrigem before printing it.
QString dataHoraDanfce(TDateTime dh) { return q(FormatarDataHora(dh, "dd/mm/yyyy hh:nn:ss")); }

QFont fonteDanfce(double pontos, bool negrito = false, bool italico = false)
{
    return report::font(report::kSans, pontos, negrito, italico);
}

// Blank parts are dropped along with their separator: "Rua A", " " and "Centro" give "Rua A
// Centro", with no double space.
std::string juntarNaoVazios(const std::vector<std::string>& partes)
{
    std::string out;
    for (const std::string& parte : partes) {
        const std::string t = Trim(parte);
        if (t.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += t;
    }
    return out;
}

std::string trocarPontoEVirgula(std::string texto)
{
    // The search resumes two characters on, just past the line break that was put in, so "a;b;c"
    // becomes three lines and two semicolons in a row leave an empty line between.
    for (std::size_t pos = 0; (pos = texto.find(';', pos)) != std::string::npos; pos += 2)
        texto.replace(pos, 1, "\r\n");
    return texto;
}

}  // namespace

TQvxNFeDANFCeFortesFr::TQvxNFeDANFCeFortesFr(TQvxNFeDANFCeFortes& ADANFCe, const TNFe& ANFe, bool AResumido)
    : FDANFCe(ADANFCe), FNFe(ANFe), fResumido(AResumido)
{
}

report::Document TQvxNFeDANFCeFortesFr::NovaBobina() const
{
    // LarguraBobina is in pixels, while the page format takes millimetres; the result is rounded
    // to a whole millimetre.
    report::Document doc(report::PageFormat::roll(std::round(FDANFCe.LarguraBobina / kPixelsPorMm)));
    TDFeReportFortes::AjustarMargem(doc, FDANFCe);
    return doc;
}

std::string TQvxNFeDANFCeFortesFr::UrlConsulta() const
{
    // The address stored in the document wins over the one the component would build. Without
    // either source the result is empty.
    if (!Trim(FNFe.infNFeSupl.urlChave).empty())
        return FNFe.infNFeSupl.urlChave;
    TQvxNFe* componente = FDANFCe.QvxNFe();
    if (!componente)
        return {};
    return componente->GetURLConsultaNFCe(FNFe.Ide.cUF, FNFe.Ide.tpAmb, FNFe.infNFe.GetVersao());
}

std::string TQvxNFeDANFCeFortesFr::TextoQRCode() const
{
    // A stored QR text is printed as it stands, so the paper carries the same code as the
    // document. Building one needs the NF-e component; without it the empty result makes QRCode
    // and QRCodeLateral leave the picture out.
    if (!Trim(FNFe.infNFeSupl.qrCode).empty())
        return FNFe.infNFeSupl.qrCode;
    TQvxNFe* componente = FDANFCe.QvxNFe();
    if (!componente)
        return {};
    // A foreign identification takes precedence over the CNPJ or CPF and keeps its letters, while
    // the latter is reduced to digits.
    const std::string consumidor =
        !Trim(FNFe.Dest.idEstrangeiro).empty() ? FNFe.Dest.idEstrangeiro : OnlyNumber(FNFe.Dest.CNPJCPF);
    return componente->GetURLQRCode(FNFe.Ide.cUF, FNFe.Ide.tpAmb, OnlyNumber(FNFe.infNFe.ID), consumidor,
                                    FNFe.Ide.dEmi, FNFe.Total.ICMSTot.vNF, FNFe.Total.ICMSTot.vICMS,
                                    FNFe.signature.DigestValue, FNFe.infNFe.GetVersao());
}

// ---- texts shared by the blocks

std::string TQvxNFeDANFCeFortesFr::EnderecoEmitente() const
{
    const TEmit& e = FNFe.Emit;
    const TenderEmit& end = e.EnderEmit;
    // Each later part brings its own separator in front, so a missing part leaves no stray mark:
    // "Rua A", number "10", no district, "Recife" and "PE" give "Rua A, 10 - Recife - PE".
    std::string out = end.xLgr;
    if (!end.nro.empty())
        out += ", " + end.nro;
    if (!end.xCpl.empty())
        out += " " + end.xCpl;
    if (!end.xBairro.empty())
        out += " " + end.xBairro;
    if (!end.xMun.empty())
        out += " - " + end.xMun;
    if (!end.UF.empty())
        out += " - " + end.UF;
    if (end.CEP > 0)
        out += " " + FormatarCEP(end.CEP);
    if (!end.fone.empty())
        out += " Fone: " + FormatarFone(end.fone);
    if (!e.IE.empty())
        out += " I.E.: " + FormatarIE(e.IE, end.UF);
    return out;
}

std::string TQvxNFeDANFCeFortesFr::LinhaConsumidor() const
{
    const TDest& d = FNFe.Dest;
    if (!Trim(d.idEstrangeiro).empty())
        return "CONSUMIDOR Id. Estrangeiro: " + d.idEstrangeiro;
    const std::string numero = Trim(d.CNPJCPF);
    // Consumidor, QRCodeLateral and LayoutCancelado compare against this exact text to decide
    // whether to print the consumer's name, so changing it here means changing it there too.
    if (numero.empty())
        return "CONSUMIDOR NÃO IDENTIFICADO";
    // The length alone tells the two apart, 11 digits for a CPF and 14 for a CNPJ, so the number
    // is expected without punctuation.
    if (numero.size() < 12)
        return "CONSUMIDOR CPF: " + FormatarCPF(numero);
    return "CONSUMIDOR CNPJ: " + FormatarCNPJ(numero);
}

std::string TQvxNFeDANFCeFortesFr::EnderecoConsumidor() const
{
    const TenderDest& e = FNFe.Dest.EnderDest;
    return juntarNaoVazios({e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun});
}

std::string TQvxNFeDANFCeFortesFr::Protocolo() const
{
    // The component's protocol wins over the document's, and blanks count as none. An empty result
    // also decides whether the copy is named and whether the contingency notice prints.
    return !Trim(FDANFCe.Protocolo).empty() ? Trim(FDANFCe.Protocolo) : Trim(FNFe.procNFe.nProt);
}

std::string TQvxNFeDANFCeFortesFr::TextoVia() const { return FDANFCe.ViaConsumidor ? "Consumidor" : "Empresa"; }

std::vector<std::string> TQvxNFeDANFCeFortesFr::LinhasHomologacao() const
{
    if (FNFe.Ide.tpAmb != taHomologacao)
        return {};
    return {"EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO", "SEM VALOR FISCAL"};
}

std::vector<std::string> TQvxNFeDANFCeFortesFr::LinhasContingencia() const
{
    // Once a protocol is known from either source, the document is no longer pending and the
    // notice disappears, even though its emission type stays a contingency one.
    if (FNFe.Ide.tpEmis == teNormal || !Protocolo().empty())
        return {};
    return {"EMITIDA EM CONTINGÊNCIA", "Pendente de Autorização"};
}

std::string TQvxNFeDANFCeFortesFr::LinhaTributos() const
{
    if (FDANFCe.ImprimeTributos == trbNenhum)
        return {};
    const Amount soma = FDANFCe.vTribFed + FDANFCe.vTribEst + FDANFCe.vTribMun;
    // Shares of 1,00 federal, 2,00 state and 0,00 municipal print a total of 3,00 with its three
    // parts. When the shares add up to nothing, the total stored in the document is tried next,
    // and without that no line prints.
    if (FDANFCe.ImprimeTributos == trbSeparadamente && soma > Amount())
        return "Tributos Incidentes Lei Federal 12.741/12 - Total R$ " + valorDanfce(soma).toStdString() + " Federal R$ " +
               valorDanfce(FDANFCe.vTribFed).toStdString() + " Estadual R$ " + valorDanfce(FDANFCe.vTribEst).toStdString() +
               " Municipal R$ " + valorDanfce(FDANFCe.vTribMun).toStdString();
    if (FNFe.Total.ICMSTot.vTotTrib > Amount())
        return "Tributos Totais Incidentes(Lei Federal 12.741/12): R$ " + valorDanfce(FNFe.Total.ICMSTot.vTotTrib).toStdString();
    return {};
}

// ---- the sale receipt

report::Document TQvxNFeDANFCeFortesFr::LayoutVenda() const
{
    report::Document doc = NovaBobina();
    Bobina b(doc);
    Emitente(b);
    b.linha(QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA"), fonteDanfce(6, true));
    Mensagem(b);
    // A summary differs from the full receipt just in this block; the totals still count the items
    // left out.
    if (!fResumido)
        Itens(b);
    Totais(b);
    ChaveAcesso(b);
    // With the QR code at the side, the consumer's lines stand next to it and are written by
    // QRCodeLateral. Calling Consumidor as well would print them twice.
    if (FDANFCe.ImprimeQRCodeLateral) {
        MensagemFiscal(b);
        QRCodeLateral(b);
    } else {
        Consumidor(b);
        MensagemFiscal(b);
        QRCode(b);
    }
    Rodape(b);
    return doc;
}

void TQvxNFeDANFCeFortesFr::Emitente(Bobina& b) const
{
    const TEmit& e = FNFe.Emit;
    QImage logo;
    const bool temLogo = TDFeReportFortes::CarregarLogo(logo, FDANFCe.Logo);
    struct Texto {
        QString texto;
        QFont fonte;
    };
    std::vector<Texto> textos;
    if (FDANFCe.ImprimeNomeFantasia)
        textos.push_back({q(e.xFant), fonteDanfce(9, true)});
    textos.push_back({q("CNPJ: " + FormatarCNPJ(e.CNPJCPF) + " " + e.xNome), fonteDanfce(7)});
    textos.push_back({q(EnderecoEmitente()), fonteDanfce(7)});

    const double larguraLogo = mm(FDANFCe.TamanhoLogoWidth);
    const double alturaLogo = mm(FDANFCe.TamanhoLogoHeight);
    const Qt::Alignment alinhamento = temLogo ? Qt::AlignLeft : Qt::AlignHCenter;
    if (temLogo && FDANFCe.ImprimeLogoLateral) {
        // The text column starts after the logo and a 1 mm gap, but no further than half the roll.
        // On 72 mm, a 20 mm logo puts the text at 21; a 40 mm logo would need 41, so the text
        // starts at 36 and the logo is squeezed into 35.
        const double x = std::min(larguraLogo + 1, b.largura() / 2);
        const double larguraTexto = b.largura() - x;
        double alturaTextos = 0;
        for (const Texto& t : textos)
            alturaTextos += Bobina::altura(t.texto, t.fonte, larguraTexto);
        // The band needs its height when it is created, so the texts are measured first. Measuring
        // and drawing must use the same font and width, or the last lines could fall outside the
        // band.
        report::Band& faixa = b.faixa(std::max(alturaLogo, alturaTextos));
        faixa.image(QRectF(0, 0, x - 1, alturaLogo), logo).keepAspect(false);
        double y = 0;
        for (const Texto& t : textos) {
            const double h = Bobina::altura(t.texto, t.fonte, larguraTexto);
            faixa.text(QRectF(x, y, larguraTexto, h), t.texto).font(t.fonte).align(Qt::AlignLeft | Qt::AlignTop).wrap();
            y += h;
        }
        return;
    }
    if (temLogo) {
        QSizeF tamanho(larguraLogo, alturaLogo);
        // An expanded logo takes the size of its own picture and is limited in width but not in
        // height: 100 by 30 mm on a 72 mm roll becomes a box of 72 by 30.
        if (FDANFCe.ExpandeLogoMarca)
            tamanho = QSizeF(mm(logo.width()), mm(logo.height())).boundedTo(QSizeF(b.largura(), mm(logo.height())));
        report::Band& faixa = b.faixa(tamanho.height());
        faixa.image(QRectF((b.largura() - tamanho.width()) / 2, 0, tamanho.width(), tamanho.height()), logo);
    }
    for (const Texto& t : textos)
        b.linha(t.texto, t.fonte, alinhamento);
}

void TQvxNFeDANFCeFortesFr::Mensagem(Bobina& b) const
{
    // This is a shortcut: for a normal document outside the test environment both lists below
    // would be empty anyway.
    if (FNFe.Ide.tpEmis == teNormal && FNFe.Ide.tpAmb != taHomologacao)
        return;
    for (const std::string& linha : LinhasHomologacao())
        b.linha(q(linha), fonteDanfce(7, true));
    for (const std::string& linha : LinhasContingencia())
        b.linha(q(linha), fonteDanfce(7, true));
}

void TQvxNFeDANFCeFortesFr::Itens(Bobina& b) const
{
    const QFont negrito = fonteDanfce(6.5, true);
    // The captions are spread to the same width as the second line of an item, the roll less 10
    // pixels, but in their own font, so the columns match in their outer edges rather than gap by
    // gap.
    b.linha(TDFeReportFortes::EspacejarTextoGrafico(QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total"),
                                                    b.largura() - mm(10), negrito),
            negrito, Qt::AlignLeft);
    const QFont& f = FDANFCe.FonteLinhaItem;
    const QFont normal = fonteDanfce(7);
    const bool umaLinha = FDANFCe.ImprimeEmUmaLinha();
    const bool duasLinhas = FDANFCe.ImprimeEmDuasLinhas();
    for (int i = 0; i < FNFe.Det.Count(); ++i) {
        const TDetCollectionItem& det = FNFe.Det[i];
        const TProd& p = det.Prod;
        // An item without a number of its own gets its position, so the first one in the list
        // starts with "001".
        const std::string inicio = Poem_Zeros(p.nItem > 0 ? p.nItem : i + 1, 3) + " " +
                                   FDANFCe.ManterCodigo(p.cEAN, p.cProd) + " ";
        const std::string quantidade = FDANFCe.FormatarQuantidade(p.qCom.toDouble(), false);
        const std::string unitario = FDANFCe.FormatarValorUnitario(p.vUnCom);
        const std::string total = valorDanfce(p.vProd).toStdString();

        // The description cut or padded until the whole line reaches the width less 40 pixels.
        auto ajustada = [&](const std::string& depois) {
            const double alvo = b.largura() - mm(40);
            // A roll too narrow to leave a positive target yields an empty line.
            if (alvo <= 0)
                return QString();
            const QString descricao = q(Trim(p.xProd));
            QString linha;
            // An eight-letter description starts with two blanks of padding at n = 10 and gains
            // one more per step; a long one gains a letter instead. The first line that reaches
            // the target is taken, so at least ten characters of the description remain even when
            // the rest of the line is already too wide.
            for (int n = 10; n < 1000; ++n) {
                linha = q(inicio) + descricao.left(n).leftJustified(n, QLatin1Char(' ')) + q(depois);
                if (report::textWidth(linha, f) >= alvo)
                    break;
            }
            return linha;
        };
        // The "|" marks become the gaps between quantity, unit with price, and total, so such a
        // mark inside the unit's text would open another gap.
        const QString segunda = TDFeReportFortes::EspacejarTextoGrafico(
            q(quantidade + "|" + Trim(p.uCom) + " X " + unitario + "|" + total), b.largura() - mm(10), f);
        if (umaLinha) {
            b.linha(ajustada(" " + quantidade + " " + Trim(p.uCom) + " X " + unitario + " " + total), f,
                    Qt::AlignHCenter);
        } else if (duasLinhas) {
            b.linha(ajustada(""), f, Qt::AlignLeft);
            b.linha(segunda, f, Qt::AlignLeft);
        } else {
            // This form keeps the whole description. The additional information is joined on
            // without a blank, so any separator has to come from ManterinfAdProd.
            std::string primeira = inicio + Trim(p.xProd);
            const std::string adicional = FDANFCe.ManterinfAdProd(FNFe, i);
            if (!Trim(adicional).empty())
                primeira += adicional;
            b.linha(q(primeira), f, Qt::AlignLeft);
            b.linha(segunda, f, Qt::AlignLeft);
        }

        const Amount acrescimo = p.vFrete + p.vSeg + p.vOutro;
        // An item with neither a discount nor an addition is finished here, since its net value
        // would repeat the total already printed.
        if (!FDANFCe.ImprimeDescAcrescItem || (p.vDesc <= Amount() && acrescimo <= Amount()))
            continue;
        b.par(QStringLiteral("Desconto"), valorDanfce(p.vDesc, "-,0.00"), normal);
        if (acrescimo <= Amount()) {
            b.par(QStringLiteral("Valor Líquido"), valorDanfce(p.vProd - p.vDesc), normal);
            continue;
        }
        b.par(QStringLiteral("Acréscimo"), valorDanfce(acrescimo, "+,0.00"), normal);
        // For a product of 100,00 with a discount of 5,00 and additions of 8,00 the net value is 8
        // + 100 - 5 = 103,00; without the additions the branch above prints 95,00.
        b.par(QStringLiteral("Valor Líquido"), valorDanfce(acrescimo + p.vProd - p.vDesc), normal);
    }
    b.espaco(mm(2));
}

void TQvxNFeDANFCeFortesFr::Totais(Bobina& b) const
{
    const TICMSTot& t = FNFe.Total.ICMSTot;
    const QFont normal = fonteDanfce(7);
    const QFont negrito = fonteDanfce(7, true);
    // This counts the item lines, not the units sold: one line with a quantity of 12 prints 001.
    b.par(QStringLiteral("QTD. TOTAL DE ITENS"), q(Poem_Zeros(FNFe.Det.Count(), 3)), normal);
    b.par(QStringLiteral("VALOR TOTAL R$"), valorDanfce(t.vProd + FNFe.Total.ISSQNtot.vServ), negrito);
    const Amount acrescimos = t.vFrete + t.vSeg + t.vOutro;
    if (acrescimos > Amount())
        b.par(QStringLiteral("Acréscimos R$"), valorDanfce(acrescimos, "+,0.00"), normal);
    if (t.vDesc > Amount())
        b.par(QStringLiteral("Descontos R$"), valorDanfce(t.vDesc, "-,0.00"), normal);
    // The amount to pay comes from the document's vNF rather than from a sum made here, and it is
    // left out when nothing was added or deducted.
    if (acrescimos > Amount() || t.vDesc > Amount())
        b.par(QStringLiteral("VALOR A PAGAR R$"), valorDanfce(t.vNF), negrito);
    b.par(QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("Valor Pago"), negrito);
    for (int i = 0; i < FNFe.pag.Count(); ++i)
        b.par(q(FDANFCe.ManterDescricaoPagamentos(FNFe.pag[i])), valorDanfce(FNFe.pag[i].vPag), normal);
    // The change recorded in the document wins; the component's value serves documents that carry
    // none.
    const Amount troco = FNFe.pag.vTroco > Amount() ? FNFe.pag.vTroco : FDANFCe.vTroco;
    if (troco > Amount())
        b.par(QStringLiteral("Troco R$"), valorDanfce(troco), normal);
}

void TQvxNFeDANFCeFortesFr::ChaveAcesso(Bobina& b) const
{
    b.linha(QStringLiteral("Consulte pela Chave de Acesso em"), fonteDanfce(7, true));
    const QString url = q(UrlConsulta());
    // A long address shrinks from 7 points to no less than 5 to stay on one line.
    b.linha(url, TDFeReportFortes::DiminuirFonteSeNecessario(url, fonteDanfce(7), b.largura(), 5));
    // A contingency receipt prints its key even with cStat at 0, because it is handed over before
    // the document is sent.
    if (FNFe.Ide.tpEmis == teNormal && FNFe.procNFe.cStat == 0)
        b.linha(QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), fonteDanfce(7, true), Qt::AlignHCenter, Qt::red);
    else
        b.linha(q(FormatarChaveAcesso(FNFe.infNFe.ID)), fonteDanfce(7));
}

void TQvxNFeDANFCeFortesFr::Consumidor(Bobina& b) const
{
    const QFont normal = fonteDanfce(7);
    const QFont negrito = fonteDanfce(7, true);
    b.linha(q(LinhaConsumidor()), negrito);
    const bool identificado = LinhaConsumidor() != "CONSUMIDOR NÃO IDENTIFICADO";
    if (identificado && !Trim(FNFe.Dest.xNome).empty())
        b.linha(q(FNFe.Dest.xNome), normal);
    // The address does not depend on the consumer being identified: a delivery address prints
    // under an anonymous sale too.
    if (const std::string endereco = EnderecoConsumidor(); !endereco.empty())
        b.linha(q(endereco), normal);
    std::string identificacao = "NFC-e nº " + Poem_Zeros(FNFe.Ide.nNF, 9) + " Série " + Poem_Zeros(FNFe.Ide.serie, 3) +
                                " " + dataHoraDanfce(FNFe.Ide.dEmi).toStdString();
    // The copy is named just while there is no protocol; with one, the protocol lines below take
    // over.
    if (Protocolo().empty())
        identificacao += " Via " + TextoVia();
    b.linha(q(identificacao), negrito);
    if (!Protocolo().empty()) {
        b.linha(q("Protocolo de Autorização: " + Protocolo()), negrito);
        if (FNFe.procNFe.dhRecbto != DataHoraOrigem)
            b.linha(QStringLiteral("Data de Autorização ") + dataHoraDanfce(FNFe.procNFe.dhRecbto), negrito);
    }
    for (const std::string& linha : LinhasContingencia())
        b.linha(q(linha), negrito);
}

void TQvxNFeDANFCeFortesFr::MensagemFiscal(Bobina& b) const
{
    if (FDANFCe.Cancelada)
        b.linha(QStringLiteral("NFC-e CANCELADA"), fonteDanfce(8, true));
    // QRCodeLateral adds the test environment lines to its own column, so printing them here would
    // repeat them. The cancelled notice above has no such second place and prints in both
    // arrangements.
    if (FDANFCe.ImprimeQRCodeLateral)
        return;
    for (const std::string& linha : LinhasHomologacao())
        b.linha(q(linha), fonteDanfce(7, true));
}

void TQvxNFeDANFCeFortesFr::QRCode(Bobina& b) const
{
    const std::string texto = TextoQRCode();
    if (texto.empty())
        return;
    QImage imagem;
    PintarQRCode(texto, imagem, TCodificacaoQRCode::UTF8SemBOM);
    // On a 72 mm roll 60 percent would be 43.2, so the side stays at 35 mm; on 48 mm it falls to
    // 28.8. The band is 2 mm taller to leave 1 mm above and below.
    const double lado = std::min(35.0, b.largura() * 0.6);
    report::Band& faixa = b.faixa(lado + 2);
    faixa.image(QRectF((b.largura() - lado) / 2, 1, lado, lado), imagem);
}

void TQvxNFeDANFCeFortesFr::QRCodeLateral(Bobina& b) const
{
    const QFont normal = fonteDanfce(6);
    const QFont negrito = fonteDanfce(6, true);
    struct Texto {
        std::string texto;
        QFont fonte;
    };
    // The texts are gathered before anything is drawn, because their total height is needed for
    // the band that holds them and the QR code together.
    std::vector<Texto> textos{{LinhaConsumidor(), negrito}};
    if (LinhaConsumidor() != "CONSUMIDOR NÃO IDENTIFICADO" && !Trim(FNFe.Dest.xNome).empty())
        textos.push_back({FNFe.Dest.xNome, negrito});
    if (const std::string endereco = EnderecoConsumidor(); !endereco.empty())
        textos.push_back({endereco, normal});
    textos.push_back({"NFC-e nº " + Poem_Zeros(FNFe.Ide.nNF, 9), negrito});
    textos.push_back({"Série " + Poem_Zeros(FNFe.Ide.serie, 3), negrito});
    textos.push_back({dataHoraDanfce(FNFe.Ide.dEmi).toStdString(), negrito});
    if (Protocolo().empty())
        textos.push_back({"Via " + TextoVia(), negrito});
    if (!Protocolo().empty()) {
        textos.push_back({"Protocolo de Autorização: " + Protocolo(), negrito});
        if (FNFe.procNFe.dhRecbto != DataHoraOrigem)
            textos.push_back({"Data de Autorização " + dataHoraDanfce(FNFe.procNFe.dhRecbto).toStdString(), negrito});
    }
    for (const std::string& linha : LinhasContingencia())
        textos.push_back({linha, negrito});
    for (const std::string& linha : LinhasHomologacao())
        textos.push_back({linha, negrito});

    // A 72 mm roll gives a code of 28.8 mm, texts starting at 29.8 and 42.2 mm left for them.
    const double lado = b.largura() * 0.4;
    const double x = lado + 1;
    const double larguraTexto = b.largura() - x;
    double alturaTextos = 0;
    for (const Texto& t : textos)
        alturaTextos += Bobina::altura(q(t.texto), t.fonte, larguraTexto);
    report::Band& faixa = b.faixa(std::max(lado, alturaTextos));
    // Without a QR text the left column stays blank and the texts keep their place.
    if (const std::string texto = TextoQRCode(); !texto.empty()) {
        QImage imagem;
        PintarQRCode(texto, imagem, TCodificacaoQRCode::UTF8SemBOM);
        faixa.image(QRectF(0, 0, lado, lado), imagem);
    }
    double y = 0;
    for (const Texto& t : textos) {
        const double h = Bobina::altura(q(t.texto), t.fonte, larguraTexto);
        faixa.text(QRectF(x, y, larguraTexto, h), q(t.texto)).font(t.fonte).align(Qt::AlignLeft | Qt::AlignTop).wrap();
        y += h;
    }
}

void TQvxNFeDANFCeFortesFr::Rodape(Bobina& b) const
{
    std::string observacoes;
    for (int i = 0; i < FNFe.InfAdic.obsCont.Count(); ++i) {
        const auto& obs = FNFe.InfAdic.obsCont[i];
        observacoes += (observacoes.empty() ? "" : "\r\n") + obs.xCampo + ": " + obs.xTexto;
    }
    if (!FNFe.InfAdic.infCpl.empty())
        observacoes += (observacoes.empty() ? "" : "\r\n") + FNFe.InfAdic.infCpl;
    // Semicolons are replaced after joining, so they break lines in the contributor's remarks as
    // well as in infCpl.
    observacoes = trocarPontoEVirgula(observacoes);
    if (!Trim(observacoes).empty())
        b.linha(q(observacoes), fonteDanfce(6));
    if (const std::string tributos = LinhaTributos(); !tributos.empty())
        b.linha(q(tributos), fonteDanfce(6));
    b.linha(FDANFCe.Sistema.empty() ? QString() : q(FDANFCe.Sistema + std::string(8, ' ')), fonteDanfce(5, true, true),
            Qt::AlignRight);
    b.espaco(mm(FDANFCe.EspacoFinal));
}

// ---- the receipt of a cancelled NFC-e

report::Document TQvxNFeDANFCeFortesFr::LayoutCancelado() const
{
    // The receipt of a cancelled document has neither logo nor items and ignores
    // ImprimeQRCodeLateral. It shares the text methods and the QRCode block with the sale receipt,
    // but writes its other lines itself, so changes to Emitente, Consumidor or Rodape do not reach
    // it.
    report::Document doc = NovaBobina();
    Bobina b(doc);
    const QFont normal = fonteDanfce(7);
    const QFont negrito = fonteDanfce(7, true);
    const TEmit& e = FNFe.Emit;

    b.linha(q(e.xFant), fonteDanfce(9, true));
    b.linha(q(e.xNome), normal);
    std::string documentos = "CNPJ:" + e.CNPJCPF;
    if (!e.IE.empty())
        documentos += " IE:" + e.IE;
    if (!e.IM.empty())
        documentos += " IM:" + e.IM;
    b.linha(q(documentos), normal);
    b.linha(q(EnderecoEmitente()), normal);
    b.regra();

    b.linha(QStringLiteral("DANFE NFC-e - Documento Auxiliar"), negrito);
    b.linha(QStringLiteral("da Nota Fiscal Eletrônica para Consumidor Final"), negrito);
    b.linha(QStringLiteral("DOCUMENTO CANCELADO"), negrito);
    if (!fResumido)
        b.regra();

    if (!FNFe.InfAdic.infCpl.empty()) {
        b.regra();
        b.linha(QStringLiteral("AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE"), negrito);
        b.linha(q(trocarPontoEVirgula(FNFe.InfAdic.infCpl)), normal);
    }

    b.regra();
    b.linha(QStringLiteral("CONSUMIDOR"), negrito);
    std::string consumidor = LinhaConsumidor();
    // An identified consumer gets the name on the same line; the foreign label is written anew
    // here, with a wording that differs from LinhaConsumidor.
    if (consumidor != "CONSUMIDOR NÃO IDENTIFICADO") {
        if (!Trim(FNFe.Dest.idEstrangeiro).empty())
            consumidor = "CONSUMIDOR ID Estrangeiro: " + FNFe.Dest.idEstrangeiro;
        consumidor += " " + FNFe.Dest.xNome;
    }
    b.linha(q(consumidor), normal);
    if (const std::string endereco = EnderecoConsumidor(); !endereco.empty())
        b.linha(q(endereco), normal);

    b.regra();
    // The two notices exclude each other: in the test environment a contingency document shows
    // just the first.
    if (FNFe.Ide.tpAmb == taHomologacao)
        b.linha(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), negrito);
    else if (FNFe.Ide.tpEmis != teNormal)
        b.linha(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), negrito);
    b.linha(q("Número " + Poem_Zeros(FNFe.Ide.nNF, 9) + " - Série " + Poem_Zeros(FNFe.Ide.serie, 3)), normal);
    // The other copy is called "Estabelecimento" on this receipt, which is why TextoVia is not
    // used.
    b.linha(q("Emissão " + dataHoraDanfce(FNFe.Ide.dEmi).toStdString() + " - Via " +
              (FDANFCe.ViaConsumidor ? "Consumidor" : "Estabelecimento")),
            normal);
    b.regra();
    const QString consulta = q("Consulte pela Chave de Acesso em " + UrlConsulta());
    b.linha(consulta, TDFeReportFortes::DiminuirFonteSeNecessario(consulta, normal, b.largura(), 5));
    b.linha(QStringLiteral("CHAVE DE ACESSO"), negrito);
    // The emission type plays no part in this test, unlike in ChaveAcesso.
    if (FNFe.procNFe.cStat == 0)
        b.linha(QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), negrito, Qt::AlignHCenter, Qt::red);
    else
        b.linha(q(FormatarChaveAcesso(FNFe.infNFe.ID)), normal);
    if (FDANFCe.Cancelada)
        b.linha(QStringLiteral("NFC-e CANCELADA"), fonteDanfce(8, true));

    b.regra();
    b.linha(QStringLiteral("Consulta via leitor de QR Code"), normal);
    QRCode(b);
    std::string protocolo = "Protocolo de Autorização: " + Protocolo();
    // The receipt time follows the number when it was set, so an unset moment is not printed as a
    // date.
    if (FNFe.procNFe.dhRecbto != DataHoraOrigem)
        protocolo += " " + dataHoraDanfce(FNFe.procNFe.dhRecbto).toStdString();
    b.linha(q(protocolo), negrito);
    b.linha(FDANFCe.Sistema.empty() ? QString() : q(FDANFCe.Sistema + std::string(8, ' ')), fonteDanfce(5, true, true),
            Qt::AlignRight);
    // EspacoFinal is in pixels and adds blank paper after the last line, as at the end of the sale
    // receipt.
    b.espaco(mm(FDANFCe.EspacoFinal));
    return doc;
}

}  // namespace qvx
