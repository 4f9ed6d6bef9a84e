/*
 * Turns one document into the blocks of its printed page, with positions and widths passed in so
 * that differing layouts can share the drawing. PrepararDados runs first and sets the row height,
 * status and texts the other methods read; DividirDadosAdicionais then moves text that overflows
 * its box into continuacao, which AdicionarContinuacao prints after the items. For the item table,
 * TextosItens formats the cells, AplicarRegraDesconto and RotulosItens settle widths and headings,
 * and AdicionarListaItens draws the result. Horizontal measures are often layout pixels where
 * vertical ones are millimetres, so check the units of each parameter.
 */
#include "fiscal/printouts/qvx_nfe_danfe_rl_folha.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/printouts/caixa_formulario.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "platform/report/text_metrics.h"
#include "platform/text/number_mask.h"

namespace qvx {

using danfe::dinheiro;
using danfe::q;

namespace {

QString crlf(QString texto) { return texto.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace

QString TfrlDANFeRLFolha::FraseRecebemos(const std::string& xNome)
{
    return QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO")
        .arg(q(xNome));
}

// Gives the part that fits the box and the remainder. The cut falls at a blank, which belongs to
// neither part, so "AB CD" cut at position 2 gives "AB" and "CD". A text that fits whole comes
// back with an empty remainder.
std::pair<QString, QString> TfrlDANFeRLFolha::DividirTexto(const QString& texto, const QFont& fonte, double largura,
                                                           double altura)
{
    const double linha = report::lineHeight(fonte);
    // Compares the height of the wrapped lines with the box. The 0.01 absorbs rounding: with lines
    // of 3 mm and a box of 9 mm, three lines fit and four, at 12 mm, do not.
    auto cabe = [&](const QString& parte) {
        return report::breakLines(parte, fonte, largura, true).size() * linha <= altura + 0.01;
    };
    if (cabe(texto))
        return {texto, QString()};
    // Cutting the last word again and again until the rest fits ends at the longest prefix
    // before a blank that fits; the blanks are searched by halves instead, for long texts.
    std::vector<qsizetype> brancos;
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (texto[i] == QLatin1Char(' '))
            brancos.push_back(i);
    // baixo is the last blank known to give a fitting prefix, or -1; alto is the first known not
    // to, or the number of blanks, standing for the whole text. With 5 blanks the first try is
    // index 2; if it fits and index 3 does not, the cut is at index 2. This relies on a longer
    // prefix never needing fewer lines.
    qsizetype baixo = -1, alto = qsizetype(brancos.size());
    while (alto - baixo > 1) {
        const qsizetype meio = (baixo + alto) / 2;
        if (cabe(texto.left(brancos[size_t(meio)])))
            baixo = meio;
        else
            alto = meio;
    }
    // Either there is no blank at all or even the text before the first one is too much for the
    // box; the box then stays empty and the whole text moves on.
    if (baixo < 0)
        return {QString(), texto};
    const qsizetype corte = brancos[size_t(baixo)];
    return {texto.left(corte), texto.mid(corte + 1)};
}

// Fixes the sequence in which the blocks join the document, with the notices ahead of the items. A
// pickup or delivery place counts as given when it has a street; one that holds just a name or
// CNPJ adds no block.
void TfrlDANFeRLFolha::AdicionarFaixas(report::Document& doc) const
{
    AdicionarEmitente(doc);
    AdicionarDestinatario(doc);
    if (!fpNFe.Retirada.xLgr.empty())
        AdicionarLocal(doc, fpNFe.Retirada, true);
    if (!fpNFe.Entrega.xLgr.empty())
        AdicionarLocal(doc, fpNFe.Entrega, false);
    AdicionarFaturaReal(doc);
    AdicionarFatura(doc);
    AdicionarImposto(doc);
    AdicionarTransporte(doc);
    AdicionarAvisos(doc);
    AdicionarItens(doc);
    AdicionarISSQN(doc);
    AdicionarDadosAdicionais(doc);
}

// Has to run before the drawing methods, which read what it sets, and before
// DividirDadosAdicionais, which cuts dadosAdicionais in place.
void TfrlDANFeRLFolha::PrepararDados()
{
    alturaLinha = px(fpDANFe.AltLinhaComun);
    temLogo = TDFeReportFortes::CarregarLogo(logo, fpDANFe.Logo);
    // A percentage discount switches the net layout off. TextosItens and RotulosItens both read
    // this flag, so cell values and headings change together.
    totalLiquido = fpDANFe.ImprimeTotalLiquido && !fpDANFe.ImprimeDescPorPercentual;
    fpQuantItens = fpNFe.Det.Count();
    status = danfe::Situacao(fpDANFe, fpNFe);
    dadosAdicionais = crlf(q(fpDANFe.ManterInformacoesDadosAdicionais(fpNFe)));
    continuacao.clear();
}

// When the box may grow there is nothing to split. Call it once per PrepararDados: a second call
// with the same box would find a text that already fits and replace the remainder with an empty
// one.
void TfrlDANFeRLFolha::DividirDadosAdicionais(double largura, double altura)
{
    if (!fpDANFe.ExpandirDadosAdicionaisAuto)
        std::tie(dadosAdicionais, continuacao) = DividirTexto(dadosAdicionais, fMemo, largura, altura);
}

// Takes x and w in layout pixels but y in millimetres, so callers add alturaLinha to y without
// px(). The height is one common row. For example w = 96 gives a box 25.4 mm wide.
report::TextElement& TfrlDANFeRLFolha::Campo(report::Band& faixa, double x, double y, double w, const QString& rotulo,
                                             const QString& valor, Qt::Alignment alinhamento,
                                             report::HorizontalAnchor acompanha) const
{
    TEstiloCaixa estilo{fRotulo, fDado};
    estilo.acompanha = acompanha;
    return Caixa(faixa, QRectF(px(x), y, px(w), alturaLinha), rotulo, valor, estilo)
        .align(alinhamento | Qt::AlignBottom);
}

QString TfrlDANFeRLFolha::ResumoCanhoto() const
{
    if (!fpDANFe.ExibeResumoCanhoto)
        return QString();
    if (!fpDANFe.TextoResumoCanhoto.empty())
        return q(fpDANFe.TextoResumoCanhoto);
    return QStringLiteral("EMISSÃO: ") + danfe::data(fpNFe.Ide.dEmi) + QStringLiteral("  -  ") +
           QStringLiteral("DEST. / REM.: ") + q(fpNFe.Dest.xNome) + QStringLiteral("  -  ") +
           QStringLiteral("VALOR TOTAL: R$ ") + dinheiro(fpNFe.Total.ICMSTot.vNF);
}

// antesDoCep is the text the layout wants between district and postal code. Street "Rua A", number
// "12" and complement "Sala 3" begin the line as "Rua A, 12 Sala 3 - "; a number of exactly "0" is
// dropped together with its comma.
QString TfrlDANFeRLFolha::EnderecoEmitente(const char* antesDoCep) const
{
    const TenderEmit& e = fpNFe.Emit.EnderEmit;
    std::string linha1 = Trim(e.xLgr) + (e.nro == "0" ? std::string() : ", " + e.nro) + " ";
    if (!Trim(e.xCpl).empty())
        linha1 += Trim(e.xCpl);
    linha1 += " - " + Trim(e.xBairro) + antesDoCep + FormatarCEP(e.CEP) + " - " + e.xMun + " - " + e.UF;
    QString endereco = q(linha1) + QStringLiteral("\nTEL: ") + q(FormatarFone(e.fone));
    if (!fpDANFe.Fax.empty())
        endereco += QStringLiteral(" - FAX: ") + q(FormatarFone(fpDANFe.Fax));
    if (!fpDANFe.Site.empty())
        endereco += QLatin1Char('\n') + q(fpDANFe.Site);
    if (!fpDANFe.Email.empty())
        endereco += QLatin1Char('\n') + q(fpDANFe.Email);
    return endereco;
}

QString TfrlDANFeRLFolha::EnderecoDestinatario() const
{
    const TenderDest& e = fpNFe.Dest.EnderDest;
    std::string endereco = danfe::comNumero(e.xLgr, e.nro);
    if (!e.xCpl.empty())
        endereco += " " + e.xCpl;
    return q(endereco);
}

// Below version 3.0 the time has a field of its own; from 3.0 on it is the time part of dSaiEnt.
// Midnight cannot be told from a date without a time, so 00:00:00 is printed as blank, like a
// field that was not set.
QString TfrlDANFeRLFolha::HoraSaida() const
{
    const bool versao2 = fpNFe.infNFe.GetVersao() < 3.0;
    const TDateTime hora = versao2 ? fpNFe.Ide.hSaiEnt : fpNFe.Ide.dSaiEnt;
    if (hora == DataHoraOrigem || FormatarDataHora(hora, "hh:nn:ss") == "00:00:00")
        return QString();
    return q(FormatarDataHora(hora, "hh:nn:ss"));
}

QString TfrlDANFeRLFolha::EnderecoLocal(const TLocal& local) const
{
    std::string endereco = danfe::comNumero(local.xLgr, local.nro);
    if (!local.xCpl.empty())
        endereco += " - " + local.xCpl;
    return q(endereco);
}

// From version 4.0 on indPag is not consulted and the box gets a fixed heading. Before that,
// aVista is the layout's own wording for the ipVista case.
QString TfrlDANFeRLFolha::PagamentoFatura(const QString& aVista) const
{
    if (fpNFe.infNFe.GetVersao() >= 4.0)
        return QStringLiteral("DADOS DA FATURA");
    switch (fpNFe.Ide.indPag) {
    case ipVista: return aVista;
    case ipPrazo: return QStringLiteral("PAGAMENTO A PRAZO");
    default: return QStringLiteral("OUTROS");
    }
}

QString TfrlDANFeRLFolha::FretePorConta() const
{
    bool ok = true;
    return q(modFreteToDesStr(fpNFe.Transp.modFrete, DblToVersaoDF(ok, fpNFe.infNFe.GetVersao())));
}

// coluna follows the order of the labels and widths in PreencherTransporte: 0 is the quantity, 4
// the gross weight, and 5 falls to the default, the net weight. A quantity or weight of zero gives
// an empty cell.
QString TfrlDANFeRLFolha::Volume(const TVolCollectionItem& vol, int coluna)
{
    auto peso = [](const Amount& valor) {
        return valor.toDouble() > 0 ? q(text::formatNumberMask(",0.000", valor.toDouble(), ',', '.')) : QString();
    };
    switch (coluna) {
    case 0: return vol.qVol > 0 ? QString::number(vol.qVol) : QString();
    case 1: return q(vol.esp);
    case 2: return q(vol.marca);
    case 3: return q(vol.nVol);
    case 4: return peso(vol.pesoB);
    default: return peso(vol.pesoL);
    }
}

// Formats the cells of all items in one pass, since the report asks for them later through
// callbacks. The callbacks share the vector through the pointer, which keeps it alive after this
// call, and the item index equals the detail row.
std::shared_ptr<const std::vector<TfrlDANFeRLFolha::TTextosItem>> TfrlDANFeRLFolha::TextosItens() const
{
    TQvxNFeDANFeRL& d = fpDANFe;
    const TNFe& nfe = fpNFe;
    auto textos = std::make_shared<std::vector<TTextosItem>>(size_t(nfe.Det.Count()));
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TProd& p = nfe.Det[i].Prod;
        const TImposto& imp = nfe.Det[i].Imposto;
        TTextosItem& tx = (*textos)[size_t(i)];
        tx.cProd = q(p.cProd);
        tx.cEAN = q(p.cEAN);
        tx.codigo = q(d.ManterCodigo(p.cEAN, p.cProd));
        tx.xProd = crlf(q(d.ManterXProd(nfe, i)));
        tx.NCM = q(p.NCM);
        tx.CST = danfe::situacaoTributaria(nfe, i);
        tx.CFOP = q(p.CFOP);
        const bool tributavel = d.ImprimeValor == iuTributavel;
        // Two values share a cell only if the option asks for both and the units differ. With that
        // option and equal units, ambas and tributavel are both false, so the commercial figures
        // are printed once.
        const bool ambas = d.ImprimeValor == iuComercialETributavel && p.uCom != p.uTrib;
        if (ambas) {
            tx.unidade = crlf(q(d.ManterUnidades(p.uCom, p.uTrib)));
            tx.quantidade = crlf(q(d.ManterQuantidades(p.qCom.toDouble(), p.qTrib.toDouble())));
            tx.valorUnitario = crlf(q(d.ManterValoresUnitarios(p.vUnCom, p.vUnTrib)));
        } else {
            tx.unidade = q(tributavel ? p.uTrib : p.uCom);
            tx.quantidade = q(d.FormatarQuantidade(tributavel ? p.qTrib.toDouble() : p.qCom.toDouble(), true));
            tx.valorUnitario = q(d.FormatarValorUnitario(tributavel ? p.vUnTrib : p.vUnCom));
        }
        const double desconto = d.ManterVDesc(p.vDesc.toDouble(), p.vUnCom, p.qCom.toDouble());
        // In the net layout the two columns trade roles: for vProd 100 and a discount of 10, total
        // holds 10 and desconto holds 90; otherwise they hold 100 and 10. RotulosItens changes the
        // headings under the same flag.
        if (totalLiquido) {
            tx.total = dinheiro(desconto);
            tx.desconto = dinheiro(p.vProd.toDouble() - desconto);
        } else {
            tx.total = dinheiro(p.vProd);
            tx.desconto = dinheiro(desconto);
        }
        tx.vBC = dinheiro(imp.ICMS.vBC);
        tx.vICMS = dinheiro(imp.ICMS.vICMS);
        tx.vBCST = dinheiro(imp.ICMS.vBCST);
        tx.vICMSST = dinheiro(imp.ICMS.vICMSST);
        tx.vIPI = dinheiro(imp.IPI.vIPI);
        tx.pICMS = dinheiro(imp.ICMS.pICMS);
        tx.pIPI = dinheiro(imp.IPI.pIPI);
    }
    return textos;
}

// Without a discount column its width goes to the other three, and the sum stays the same. Widths
// adding up to 210 give (210 - 12) / 3 = 66, so quantity and unit price get 66 each and the total
// the remaining 78. The 0 makes AdicionarListaItens skip the column.
TfrlDANFeRLFolha::TColunasValor TfrlDANFeRLFolha::AplicarRegraDesconto(TColunasValor c) const
{
    if (fpDANFe.ManterColunaDesconto(fpNFe.Total.ICMSTot.vDesc.toDouble()))
        return c;
    const double espaco = c.quantidade + c.valorUnitario + c.total + c.desconto;
    const double terco = std::round((espaco - 12) / 3);
    return {terco, terco, espaco - 2 * terco, 0};
}

// Picks wordings by width in layout pixels. Pass the widths that come out of AplicarRegraDesconto,
// or the labels suit columns that are not drawn. A code column of 90 gets the two-line label, one
// of 91 the single line, and from 114 the full wording.
TfrlDANFeRLFolha::TRotulosItens TfrlDANFeRLFolha::RotulosItens(double wCodigo, double wDescricao,
                                                               const TColunasValor& c) const
{
    TRotulosItens r;
    r.codigo = wCodigo < 91    ? QStringLiteral("CÓDIGO DO\nPROD. / SERV.")
               : wCodigo < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.")
                               : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO");
    r.descricao = wDescricao < 73    ? QStringLiteral("DESCR. PROD. / SERV.")
                  : wDescricao < 129 ? QStringLiteral("DESCRIÇÃO DO\nPRODUTO / SERVIÇO")
                                     : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO");
    r.cst = fpNFe.Emit.CRT == crtSimplesNacional ? QStringLiteral("CSOSN") : QStringLiteral("CST");
    r.quantidade = c.quantidade < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE");
    r.valorUnitario = c.valorUnitario < 62 ? QStringLiteral("VALOR\nUNITÁRIO") : QStringLiteral("VALOR UNITÁRIO");
    const QString baixoTotal = totalLiquido ? QStringLiteral("DESCONTO") : QStringLiteral("TOTAL");
    r.total = c.total < 53 ? QStringLiteral("VALOR\n") + baixoTotal : QStringLiteral("VALOR ") + baixoTotal;
    r.desconto = fpDANFe.ImprimeDescPorPercentual ? QStringLiteral("PERC.(%)\nDESCONTO")
                 : totalLiquido                   ? QStringLiteral("VALOR\nLÍQUIDO")
                                                  : QStringLiteral("VALOR\nDESCONTO");
    return r;
}

// wEmit and altura are in millimetres. On a continuous form the frame, caption and logo are left
// out, and name and address keep the place they have without a logo.
void TfrlDANFeRLFolha::PreencherEmitente(report::Band& b, double wEmit, double altura, const QRectF& logoExpandido,
                                         bool logoEmCima, const char* antesDoCep) const
{
    const bool continuo = fpDANFe.FormularioContinuo;
    const TFonte& fonte = fpDANFe.Fonte();
    const double h1 = altura;
    if (!continuo) {
        b.frame(QRectF(0, 0, wEmit, h1)).border(0.2);
        b.text(QRectF(px(3), px(1), wEmit - px(6), px(8)), QStringLiteral("IDENTIFICAÇAO DO EMITENTE")).font(fRotulo);
    }
    const QFont fNome = fonte.Criar(fonte.TamanhoFonteRazaoSocial, true);
    const QFont fEndereco = fonte.Criar(fonte.TamanhoFonteEndereco < 1 ? 7 : fonte.TamanhoFonteEndereco);
    const double topo = px(10);
    // The room for name and address, at first the whole box below the caption. The logo cases
    // change it: on top, the text starts under a 45 px picture; at the side, it starts at 96 px,
    // past a 90 px picture; an expanded logo leaves an empty rectangle, and the method returns
    // before any text is drawn.
    QRectF areaTexto(px(3), topo, wEmit - px(6), h1 - topo - px(3));
    if (temLogo && !continuo) {
        if (fpDANFe.ExpandeLogoMarca) {
            b.image(logoExpandido, logo).keepAspect(false);
            areaTexto = QRectF();
        } else if (logoEmCima) {
            b.image(QRectF(px(3), topo, wEmit - px(6), px(45)), logo);
            areaTexto = QRectF(px(3), topo + px(47), wEmit - px(6), h1 - topo - px(50));
        } else {
            b.image(QRectF(px(3), topo, px(90), px(90)), logo);
            areaTexto = QRectF(px(96), topo, wEmit - px(99), h1 - topo - px(3));
        }
    }
    if (areaTexto.isEmpty())
        return;
    // Two lines are reserved for the name even if it needs one, so the address does not shift with
    // the name's length.
    const double hNome = report::lineHeight(fNome) * 2;
    b.text(QRectF(areaTexto.x(), areaTexto.y(), areaTexto.width(), hNome),
           q(fpDANFe.ManterNomeImpresso(fpNFe.Emit.xNome, fpNFe.Emit.xFant)))
        .font(fNome)
        .align(Qt::AlignHCenter | Qt::AlignVCenter)
        .wrap();
    // Down to 15 px above the frame's bottom.
    b.text(QRectF(areaTexto.x(), areaTexto.y() + hNome, areaTexto.width(),
                  std::max(0.0, h1 - px(15) - areaTexto.y() - hNome)),
           EnderecoEmitente(antesDoCep))
        .font(fEndereco)
        .align(Qt::AlignHCenter | Qt::AlignTop)
        .wrap();
}

void TfrlDANFeRLFolha::PreencherBlocoTitulo(report::Band& b, double xt, double wt, double altura,
                                            const QString& numero, const QString& serie, const QFont& fNumero) const
{
    const bool continuo = fpDANFe.FormularioContinuo;
    const TFonte& fonte = fpDANFe.Fonte();
    // The pre-printed parts of a continuous form are not drawn.
    if (!continuo) {
        b.frame(QRectF(xt, 0, wt, altura)).border(0.2);
        b.text(QRectF(xt, px(2), wt, px(18)), QStringLiteral("DANFE")).font(fonte.Criar(14, true)).align(Qt::AlignCenter);
        b.text(QRectF(xt, px(20), wt, px(10)), QStringLiteral("DOCUMENTO AUXILIAR DA")).font(fRotulo).align(Qt::AlignCenter);
        b.text(QRectF(xt, px(30), wt, px(10)), QStringLiteral("NOTA FISCAL ELETRÔNICA"))
            .font(fRotulo)
            .align(Qt::AlignCenter);
        b.text(QRectF(xt + px(8), px(44), px(70), px(10)), QStringLiteral("0 - ENTRADA")).font(fRotulo);
        b.text(QRectF(xt + px(8), px(55), px(70), px(10)), QStringLiteral("1 - SAÍDA")).font(fRotulo);
        b.frame(QRectF(xt + px(86), px(44), px(22), px(22))).border(0.2);
    }
    // The digit is the value of tpNF in the enumeration and has to agree with the legend beside
    // it, 0 for entry and 1 for exit, so the order there matters. It is drawn on a continuous form
    // too, being data and not part of the pre-printed form.
    b.text(QRectF(xt + px(86), px(44), px(22), px(22)), QString::number(int(fpNFe.Ide.tpNF)))
        .font(fonte.Criar(12, true))
        .align(Qt::AlignCenter);
    b.text(QRectF(xt, px(74), wt, px(14)), numero).font(fNumero).align(Qt::AlignCenter);
    b.text(QRectF(xt, px(90), wt, px(14)), serie).font(fonte.Criar(10, true)).align(Qt::AlignCenter);
    b.text(QRectF(xt, px(106), wt, px(14)), QStringLiteral("FL. {pagina}/{paginas}"))
        .font(fonte.Criar(8, true))
        .align(Qt::AlignCenter);
}

void TfrlDANFeRLFolha::PreencherChave(report::Band& b, double xc, double wc, double folga, double altura,
                                      const QStringList& autenticidade, const QFont& fChave) const
{
    // The frames and texts give up what a side band takes; the barcodes keep to the middle.
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    constexpr auto meio = report::HorizontalAnchor::Centre;
    constexpr double kLargBarras = 306;  // px
    const bool continuo = fpDANFe.FormularioContinuo;
    const QString chave = q(OnlyNumber(fpNFe.infNFe.ID));
    // Centres the bars: a box 400 px wide leaves (400 - 306) / 2 = 47 px on each side.
    const double xBarras = xc + (wc - px(kLargBarras)) / 2;
    if (!continuo)
        b.frame(QRectF(xc, 0, wc, px(44))).border(0.2).anchor(largo);
    if (!chave.isEmpty())
        b.barcode(QRectF(xBarras, px(4), px(kLargBarras), px(36)), report::Symbology::Code128, chave).anchor(meio);
    if (!continuo) {
        b.frame(QRectF(xc, px(44), wc, px(30))).border(0.2).anchor(largo);
        b.text(QRectF(xc + px(3), px(45), wc - px(6), px(8)), QStringLiteral("CHAVE DE ACESSO")).font(fRotulo);
    }
    const QString chaveFormatada = q(FormatarChaveAcesso(OnlyNumber(fpNFe.infNFe.ID)));
    // The font is chosen for the width left after folga is taken off, because the text box
    // stretches: measured against the full wc, the key could be too wide once a side band takes
    // its share.
    const QFont fonteChave =
        TDFeReportFortes::DiminuirFonteSeNecessario(chaveFormatada, fChave, wc - folga - px(20), 4);
    b.text(QRectF(xc + px(3), px(53), wc - px(6), px(20)), chaveFormatada)
        .font(fonteChave)
        .align(Qt::AlignCenter)
        .anchor(largo);
    b.frame(QRectF(xc, px(74), wc, altura - px(74))).border(0.2).anchor(largo);
    if (!status.xMotivo.isEmpty())
        b.text(QRectF(xc + px(3), px(76), wc - px(6), px(18)), status.xMotivo)
            .font(fpDANFe.Fonte().Criar(11, true))
            .align(Qt::AlignCenter)
            .shrinkToFit(5)
            .anchor(largo);
    // The contingency barcode takes the place of the authenticity lines, from the same 96 px. The
    // return stands outside the inner test, so with no data to encode the area stays blank rather
    // than showing those lines.
    if (status.chaveContingencia) {
        const QString dados = q(TQvxNFe::GerarChaveContingencia(fpNFe));
        if (!dados.isEmpty())
            b.barcode(QRectF(xBarras, px(96), px(kLargBarras), px(32)), report::Symbology::Code128, dados)
                .anchor(meio);
        return;
    }
    // Lines are 11 px apart, and an empty entry keeps its slot: entry 2 sits at 96 + 22 = 118 px
    // whether or not entry 1 has text.
    for (qsizetype i = 0; i < autenticidade.size(); ++i)
        if (!autenticidade[i].isEmpty())
            b.text(QRectF(xc + px(3), px(96 + 11 * double(i)), wc - px(6), px(11)), autenticidade[i])
                .font(fAutenticidade)
                .align(Qt::AlignCenter)
                .anchor(largo);
}

// largura and folga are in layout pixels here, unlike the folga of PreencherChave, which is in
// millimetres like y.
void TfrlDANFeRLFolha::PreencherNatureza(report::Band& b, double y, double largura, double folga,
                                         const QString& rotuloCNPJ) const
{
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    constexpr auto direita = report::HorizontalAnchor::Right;
    constexpr double kLargProtocolo = 318;  // px
    const double a = alturaLinha;
    const double wp = largura;
    Campo(b, 0, y, wp - kLargProtocolo, QStringLiteral("NATUREZA DE OPERAÇÃO"), q(fpNFe.Ide.natOp), Qt::AlignLeft,
          largo);
    // The protocol box keeps its width and moves with the right edge. With no protocol to show, an
    // empty frame keeps the row closed.
    if (status.protocoloVisivel)
        Campo(b, wp - kLargProtocolo, y, kLargProtocolo, status.protocoloTitulo, status.protocoloValor,
              Qt::AlignHCenter, direita);
    else
        b.frame(QRectF(px(wp - kLargProtocolo), y, px(kLargProtocolo), a)).border(0.2).anchor(direita);
    // Thirds are measured on the width that remains beside a side band, and the last field takes
    // the rest and gives it up by stretching. With 750 and a folga of 30 the fields are 240, 240
    // and 270 wide, and all 240 once the 30 are taken.
    const double terco = (wp - folga) / 3;
    Campo(b, 0, y + a, terco, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(fpNFe.Emit.IE));
    Campo(b, terco, y + a, terco, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), q(fpNFe.Emit.IEST));
    Campo(b, 2 * terco, y + a, wp - 2 * terco, rotuloCNPJ, q(FormatarCNPJouCPF(fpNFe.Emit.CNPJCPF)), Qt::AlignLeft,
          largo);
}

// x0 and largura are in layout pixels, y0 in millimetres. Fields at the right have fixed widths
// counted back from the right edge and the first in each row takes the remainder: at 750 the name
// gets 500. The third row needs a width above 420 to leave room for the town.
void TfrlDANFeRLFolha::PreencherDestinatario(report::Band& b, double x0, double y0, double largura) const
{
    const double a = alturaLinha;
    const double w = largura;
    const TDest& d = fpNFe.Dest;
    const TenderDest& e = d.EnderDest;
    const TIde& ide = fpNFe.Ide;
    auto campo = [&](double x, double y, double l, const QString& rotulo, const QString& valor,
                     Qt::Alignment alinhamento = Qt::AlignLeft) {
        Campo(b, x0 + x, y0 + y, l, rotulo, valor, alinhamento);
    };
    campo(0, 0, w - 250, QStringLiteral("NOME / RAZÃO SOCIAL"), q(d.xNome));
    // A foreign identifier wins over the CNPJ or CPF and is printed as it is, without the
    // formatter.
    campo(w - 250, 0, 150, QStringLiteral("CNPJ / CPF"),
          q(d.idEstrangeiro.empty() ? FormatarCNPJouCPF(d.CNPJCPF) : d.idEstrangeiro));
    campo(w - 100, 0, 100, QStringLiteral("DATA DA EMISSÃO"), danfe::data(ide.dEmi), Qt::AlignHCenter);
    campo(0, a, w - 340, QStringLiteral("ENDEREÇO"), EnderecoDestinatario());
    campo(w - 340, a, 150, QStringLiteral("BAIRRO / DISTRITO"), q(e.xBairro));
    campo(w - 190, a, 90, QStringLiteral("CEP"), e.CEP > 0 ? q(FormatarCEP(e.CEP)) : QString(), Qt::AlignHCenter);
    campo(w - 100, a, 100, QStringLiteral("DATA SAÍDA / ENTRADA"), danfe::data(ide.dSaiEnt), Qt::AlignHCenter);
    campo(0, 2 * a, w - 420, QStringLiteral("MUNICÍPIO"), q(e.xMun));
    campo(w - 420, 2 * a, 130, QStringLiteral("FONE / FAX"), q(FormatarFone(e.fone)));
    campo(w - 290, 2 * a, 40, QStringLiteral("UF"), q(e.UF), Qt::AlignHCenter);
    campo(w - 250, 2 * a, 150, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(d.IE));
    campo(w - 100, 2 * a, 100, QStringLiteral("HORA DA SAÍDA"), HoraSaida(), Qt::AlignHCenter);
}

void TfrlDANFeRLFolha::PreencherLocal(report::Band& b, const TLocal& local, double x0, double y0,
                                      double largura) const
{
    const double a = alturaLinha;
    const double w = largura;
    auto campo = [&](double x, double y, double l, const QString& rotulo, const QString& valor,
                     Qt::Alignment alinhamento = Qt::AlignLeft) {
        Campo(b, x0 + x, y0 + y, l, rotulo, valor, alinhamento);
    };
    campo(0, 0, w - 300, QStringLiteral("NOME / RAZÃO SOCIAL"), q(local.xNome));
    campo(w - 300, 0, 150, QStringLiteral("CNPJ / CPF"), q(FormatarCNPJouCPF(local.CNPJCPF)));
    campo(w - 150, 0, 150, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(local.IE));
    campo(0, a, w - 240, QStringLiteral("ENDEREÇO"), EnderecoLocal(local));
    campo(w - 240, a, 150, QStringLiteral("BAIRRO / DISTRITO"), q(local.xBairro));
    campo(w - 90, a, 90, QStringLiteral("CEP"), local.CEP > 0 ? q(FormatarCEP(local.CEP)) : QString());
    campo(0, 2 * a, w - 190, QStringLiteral("MUNICÍPIO"), q(local.xMun));
    campo(w - 190, 2 * a, 40, QStringLiteral("UF"), q(local.UF), Qt::AlignHCenter);
    campo(w - 150, 2 * a, 150, QStringLiteral("TELEFONE / FAX"), q(FormatarFone(local.fone)));
}

// Uses Caixa directly because the row has its own height, altura, in place of the common one that
// Campo applies. Without an invoice number the four invoice boxes keep their frames but lose label
// and value; the payment box does not depend on it.
void TfrlDANFeRLFolha::PreencherFaturaReal(report::Band& b, double x0, double y0, double largura, double altura,
                                           const QString& aVista) const
{
    const TFat& fat = fpNFe.Cobr.Fat;
    const bool temFatura = !fat.nFat.empty();
    auto quando = [temFatura](const QString& t) { return temFatura ? t : QString(); };
    const TEstiloCaixa estilo{fRotulo, fDado};
    auto campo = [&](double x, double l, const QString& rotulo, const QString& valor, Qt::Alignment alinhamento) {
        Caixa(b, QRectF(px(x0 + x), y0, px(l), altura), rotulo, valor, estilo).align(alinhamento | Qt::AlignBottom);
    };
    const double c = largura / 5;
    campo(0, c, QStringLiteral("PAGAMENTO"), PagamentoFatura(aVista), Qt::AlignLeft);
    campo(c, c, quando(QStringLiteral("NÚMERO")), quando(q(fat.nFat)), Qt::AlignLeft);
    campo(2 * c, c, quando(QStringLiteral("VALOR ORIGINAL")), quando(dinheiro(fat.vOrig)), Qt::AlignRight);
    campo(3 * c, c, quando(QStringLiteral("VALOR DESCONTO")), quando(dinheiro(fat.vDesc)), Qt::AlignRight);
    campo(4 * c, largura - 4 * c, quando(QStringLiteral("VALOR LÍQUIDO")), quando(dinheiro(fat.vLiq)), Qt::AlignRight);
}

// Rounds up to whole rows: 10 instalments in 4 groups give (10 + 3) / 4 = 3 rows, and with rows of
// 12 px the height is 2 * 12 + 27 = 51 px. grupos must not be 0. PreencherDuplicatas draws its
// frame with this same height, so a band has to be sized by it.
double TfrlDANFeRLFolha::AlturaDuplicatas(const TGradeDuplicatas& grade) const
{
    const int n = std::min(fpNFe.Cobr.Dup.Count(), grade.maximo);
    const int linhas = (n + grade.grupos - 1) / grade.grupos;
    return px((linhas - 1) * grade.alturaLinha + 27);
}

void TfrlDANFeRLFolha::PreencherDuplicatas(report::Band& b, double x0, double y0, double largura,
                                           const TGradeDuplicatas& grade) const
{
    const TDupCollection& dups = fpNFe.Cobr.Dup;
    const int n = std::min(dups.Count(), grade.maximo);
    const double hFrame = AlturaDuplicatas(grade);
    const double x0mm = px(x0);
    const double w = px(largura);
    b.frame(QRectF(x0mm, y0, w, hFrame)).border(0.2);
    const double g = w / grade.grupos;
    // Shares of a group's width for number, due date and value; they add up to 1, so the three
    // columns fill the group.
    const double c[3] = {g * 0.38, g * 0.3, g * 0.32};
    const QString rotulos[3] = {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")};
    for (int k = 0; k < grade.grupos; ++k) {
        double x = x0mm + k * g;
        for (int j = 0; j < 3; ++j) {
            b.text(QRectF(x + px(2), y0 + px(1), c[j] - px(4), px(9)), rotulos[j])
                .font(fRotulo)
                .align(j == 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            x += c[j];
        }
        if (k > 0)
            b.line(QLineF(x0mm + k * g, y0, x0mm + k * g, y0 + hFrame)).width(0.2);
    }
    const double h = px(grade.alturaLinha);
    for (int i = 0; i < n; ++i) {
        const TDupCollectionItem& d = dups[i];
        // Filling goes across the groups first. With 4 groups, index 5 has row 5 / 4 = 1 and group
        // 5 % 4 = 1: the second row, second group. The 11 px clear the label line.
        const double y = y0 + px(11 + grade.alturaLinha * (i / grade.grupos));
        const double x = x0mm + (i % grade.grupos) * g;
        b.text(QRectF(x + px(2), y, c[0] - px(4), h), q(d.nDup)).font(fDado);
        b.text(QRectF(x + c[0] + px(2), y, c[1] - px(4), h), danfe::data(d.dVenc)).font(fDado);
        b.text(QRectF(x + c[0] + c[1] + px(2), y, c[2] - px(4), h), dinheiro(d.vDup))
            .font(fDado)
            .align(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrlDANFeRLFolha::PreencherImposto(report::Band& b, double x0, double y0, double largura,
                                        const TRotulosImposto& r) const
{
    const double a = alturaLinha;
    const TICMSTot& tot = fpNFe.Total.ICMSTot;
    const bool tributos = tot.vTotTrib.toDouble() > 0;
    // Five fields share this width when vTotTrib is printed, four when it is not. At 750, a width
    // of 120 with it leaves a base field of 750 - 480 - 120 = 150, and a width of 150 without it
    // leaves 150 as well.
    const double l = tributos ? r.largura : r.larguraSemTributos;
    // The base of calculation takes what the others leave at the left.
    const double wBase = largura - 4 * l - (tributos ? l : 0);
    double x = 0;
    // Each call draws at x and moves x on, so the calls have to stand in left-to-right order and x
    // goes back to 0 before the second row. The last field of a row takes largura - x and so ends
    // at the right edge.
    auto campo = [&](double l, const QString& rotulo, const Amount& valor, double y) {
        Campo(b, x0 + x, y0 + y, l, rotulo, dinheiro(valor), Qt::AlignRight);
        x += l;
    };
    campo(wBase, QStringLiteral("BASE DE CÁLCULO DO ICMS"), tot.vBC, 0);
    campo(l, QStringLiteral("VALOR DO ICMS"), tot.vICMS, 0);
    campo(l, r.baseST, tot.vBCST, 0);
    campo(l, r.valorST, tot.vST, 0);
    if (tributos)
        campo(l, r.tributos, tot.vTotTrib, 0);
    campo(largura - x, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), tot.vProd, 0);
    x = 0;
    const double s = largura / 6;
    campo(s, QStringLiteral("VALOR DO FRETE"), tot.vFrete, a);
    campo(s, QStringLiteral("VALOR DO SEGURO"), tot.vSeg, a);
    campo(s, QStringLiteral("DESCONTO"), tot.vDesc, a);
    campo(s, r.outras, tot.vOutro, a);
    campo(s, QStringLiteral("VALOR DO IPI"), tot.vIPI, a);
    campo(largura - x, QStringLiteral("VALOR TOTAL DA NOTA"), tot.vNF, a);
}

// Three volumes add two lines; one or none adds nothing. The frames in PreencherTransporte are
// taller by this amount, so a band that holds them needs it on top of the three common rows.
double TfrlDANFeRLFolha::AlturaVolumesExtras() const
{
    const int volumes = fpNFe.Transp.Vol.Count();
    return volumes > 1 ? (volumes - 1) * report::lineHeight(fDado) : 0;
}

void TfrlDANFeRLFolha::PreencherTransporte(report::Band& b, double x0, double y0, double largura) const
{
    const double a = alturaLinha;
    const double w = largura;
    const TTransp& tr = fpNFe.Transp;
    const TTransporta& ta = tr.Transporta;
    const TveicTransp& v = tr.veicTransp;
    auto campo = [&](double x, double y, double l, const QString& rotulo, const QString& valor,
                     Qt::Alignment alinhamento = Qt::AlignLeft) {
        Campo(b, x0 + x, y0 + y, l, rotulo, valor, alinhamento);
    };
    // Trimmed first, so that an identifier made of blanks alone counts as missing and is not sent
    // to the formatter.
    const std::string cnpj = Trim(ta.CNPJCPF);
    campo(0, 0, w - 450, QStringLiteral("RAZÃO SOCIAL"), q(ta.xNome));
    campo(w - 450, 0, 130, QStringLiteral("FRETE POR CONTA"), FretePorConta());
    campo(w - 320, 0, 80, QStringLiteral("CÓDIGO ANTT"), q(v.RNTC));
    campo(w - 240, 0, 80, QStringLiteral("PLACA DO VEÍCULO"), q(v.placa));
    campo(w - 160, 0, 30, QStringLiteral("UF"), q(v.UF), Qt::AlignHCenter);
    campo(w - 130, 0, 130, QStringLiteral("CNPJ / CPF"), cnpj.empty() ? QString() : q(FormatarCNPJouCPF(cnpj)));
    campo(0, a, w - 450, QStringLiteral("ENDEREÇO"), q(ta.xEnder));
    campo(w - 450, a, 290, QStringLiteral("MUNICÍPIO"), q(ta.xMun));
    campo(w - 160, a, 30, QStringLiteral("UF"), q(ta.UF), Qt::AlignHCenter);
    campo(w - 130, a, 130, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(ta.IE));

    // The volumes: the first on the row's line, each further one under the one before.
    const double y = y0 + 2 * a;
    const double extra = AlturaVolumesExtras();
    const double linhaVolume = report::lineHeight(fDado);
    // These widths, the labels below and the column numbers of Volume share one order and have to
    // be changed together. The numbering column takes the rest: at 750, 750 - 590 = 160.
    const double larguras[6] = {90, 130, 130, w - 90 - 130 - 130 - 120 - 120, 120, 120};
    const QString rotulos[6] = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"), QStringLiteral("MARCA"),
                                QStringLiteral("NUMERAÇÃO"), QStringLiteral("PESO BRUTO"), QStringLiteral("PESO LÍQUIDO")};
    double x = x0;
    for (int c = 0; c < 6; ++c) {
        b.frame(QRectF(px(x), y, px(larguras[c]), a + extra)).border(0.2);
        b.text(QRectF(px(x) + 0.8, y + 0.3, px(larguras[c]) - 1.6, report::lineHeight(fRotulo)), rotulos[c])
            .font(fRotulo);
        // The first volume sits at the bottom of a common row; volume i goes i lines further down,
        // into the added height. With no volumes the frames and labels remain.
        for (int i = 0; i < tr.Vol.Count(); ++i)
            b.text(QRectF(px(x) + 0.8, y + a - linhaVolume - 0.3 + i * linhaVolume, px(larguras[c]) - 1.6, linhaVolume),
                   Volume(tr.Vol[i], c))
                .font(fDado)
                .align((c == 0 || c >= 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        x += larguras[c];
    }
}

void TfrlDANFeRLFolha::PreencherISSQN(report::Band& b, double x0, double y0, double largura) const
{
    const TISSQNtot& iss = fpNFe.Total.ISSQNtot;
    const double c = largura / 4;
    Campo(b, x0, y0, c, QStringLiteral("INSCRIÇÃO MUNICIPAL"), q(fpNFe.Emit.IM));
    Campo(b, x0 + c, y0, c, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), dinheiro(iss.vServ), Qt::AlignRight);
    Campo(b, x0 + 2 * c, y0, c, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), dinheiro(iss.vBC), Qt::AlignRight);
    Campo(b, x0 + 3 * c, y0, largura - 3 * c, QStringLiteral("VALOR DO ISSQN"), dinheiro(iss.vISS), Qt::AlignRight);
}

// caixas is the area of both boxes in millimetres; the footer line lies below it and needs 10 px
// more in the band. In expanding mode the frame at the right stretches and the footer follows the
// bottom edge; otherwise the text has to be cut beforehand by DividirDadosAdicionais.
void TfrlDANFeRLFolha::PreencherDadosAdicionais(report::Band& b, const QRectF& caixas, double larguraRodape) const
{
    const bool expande = fpDANFe.ExpandirDadosAdicionaisAuto;
    const double wFisco = px(kLargFisco);
    const double wInfo = caixas.width() - wFisco;
    const double y = caixas.top();
    const double h = caixas.height();
    const double hRodape = px(10);
    const TEstiloCaixa estilo{fRotulo, fMemo};
    Caixa(b, QRectF(caixas.left(), y, wInfo, h), QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), dadosAdicionais, estilo,
          expande)
        .wrap();
    b.frame(QRectF(caixas.left() + wInfo, y, wFisco, h))
        .border(0.2)
        .anchor(expande ? report::Anchor::Stretch : report::Anchor::Top);
    b.text(QRectF(caixas.left() + wInfo + 0.8, y + 0.3, wFisco - 1.6, report::lineHeight(fRotulo)),
           QStringLiteral("RESERVADO AO FISCO"))
        .font(fRotulo);
    // Drawn over the text box around the middle of its starting height; the alpha of 140 out of
    // 255 lets the text under it show through.
    if (fpNFe.Ide.tpAmb == taHomologacao)
        b.text(QRectF(caixas.left(), y + h / 2 - px(12), wInfo, px(24)),
               QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"))
            .font(fpDANFe.Fonte().Criar(12, true))
            .align(Qt::AlignCenter)
            .color(QColor(0, 0, 0, 140));
    // Under the frame, which may grow with its text.
    const report::Anchor rodape = expande ? report::Anchor::Bottom : report::Anchor::Top;
    const double metade = larguraRodape / 2;
    // Print time and user go together: without a user name the time is not printed either.
    if (!fpDANFe.Usuario.empty())
        b.text(QRectF(0, y + h, metade, hRodape),
               QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + danfe::dataHora(RelogioDFe::agora()) +
                   QStringLiteral(" - ") + q(fpDANFe.Usuario))
            .font(fRotulo)
            .anchor(rodape);
    if (!fpDANFe.Sistema.empty())
        b.text(QRectF(metade, y + h, metade, hRodape), q(fpDANFe.Sistema))
            .font(fRotulo)
            .align(Qt::AlignRight | Qt::AlignVCenter)
            .anchor(rodape);
}

// Adds the headings and the item rows from one list of columns, so both get the same positions.
// alturaRotulos is in layout pixels and alturaLinha in millimetres; this parameter hides the
// member of the same name, the common row height, within the method.
void TfrlDANFeRLFolha::AdicionarListaItens(report::Document& doc, const std::vector<TColunaItem>& colunas,
                                           double alturaRotulos, double alturaLinha) const
{
    constexpr double kAltTitulo = 11;  // px
    const double t = px(kAltTitulo);
    const double hCab = px(alturaRotulos);
    // The last two columns are taken to be the rates that share the ALÍQUOTAS heading, so colunas
    // needs at least two entries; with fewer, the unsigned subtraction would wrap round.
    const size_t primeiraAliquota = colunas.size() - 2;
    report::Band& cab = doc.addColumnHeader(t + hCab + px(1));
    cab.text(QRectF(0, 0, wPagina, t), [](const report::Context& c) {
           return c.page == 1 ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                              : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS");
       })
        .font(fTitulo)
        .align(Qt::AlignLeft | Qt::AlignBottom);
    double x = 0;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const TColunaItem& c = colunas[i];
        // A width of 0 drops the column, as AplicarRegraDesconto does with the discount; the same
        // test in the row loop below keeps headings and cells in step.
        if (c.largura <= 0)
            continue;
        const bool aliquota = i >= primeiraAliquota;
        const double yc = aliquota ? t + hCab / 2 : t;
        const double hc = aliquota ? hCab / 2 : hCab;
        cab.frame(QRectF(px(x), yc, px(c.largura), hc)).border(0.2).anchor(c.acompanha);
        cab.text(QRectF(px(x) + 0.3, yc, px(c.largura) - 0.6, hc), c.rotulo)
            .font(c.fonteRotulo == QFont() ? fRotulo : c.fonteRotulo)
            .align(Qt::AlignCenter)
            .wrap()
            .anchor(c.acompanha);
        x += c.largura;
    }
    const double wAliquotas = colunas[primeiraAliquota].largura + colunas.back().largura;
    const auto acompanhaAliquotas = colunas.back().acompanha;
    // After the loop x is the right edge of the last column, so the joint title starts at x less
    // the two rate widths, above the half-height rate labels.
    cab.frame(QRectF(px(x - wAliquotas), t, px(wAliquotas), hCab / 2)).border(0.2).anchor(acompanhaAliquotas);
    cab.text(QRectF(px(x - wAliquotas), t, px(wAliquotas), hCab / 2), QStringLiteral("ALÍQUOTAS"))
        .font(fRotulo)
        .align(Qt::AlignCenter)
        .anchor(acompanhaAliquotas);

    const double h = alturaLinha;
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    report::DetailBand& linha = doc.addDetail(h, fpNFe.Det.Count());
    // The 2nd, 4th, ... item.
    if (fpDANFe.AlternaCoresProdutos)
        linha.frame(QRectF(0, 0, wPagina, h))
            .border(0)
            .fill(fpCorDestaqueProdutos)
            .anchor(report::Anchor::Stretch)
            .anchor(largo)
            .visibleWhen([](const report::Context& c) { return c.row % 2 == 1; });
    // Built once here; each cell callback holds the shared pointer and a pointer to the member it
    // shows, so it does not need the layout object when it runs.
    const auto textos = TextosItens();
    x = 0;
    for (const TColunaItem& c : colunas) {
        if (c.largura <= 0)
            continue;
        // recuo takes space off at the right of the cell. A long text makes the row grow, and the
        // rules are stretched with it so they reach the bottom.
        linha.text(QRectF(px(x) + 0.3, 0.3, px(c.largura - c.recuo) - 0.6, h - 0.3),
                   [textos, campo = c.texto](const report::Context& ctx) { return (*textos)[size_t(ctx.row)].*campo; })
            .font(fItem)
            .align(c.alinhamento | Qt::AlignTop)
            .grow()
            .anchor(c.acompanha);
        // The rule at a column's left keeps to the column before it.
        const auto regra = c.acompanha == report::HorizontalAnchor::Right ? report::HorizontalAnchor::Right
                                                                          : report::HorizontalAnchor::Left;
        linha.line(QLineF(px(x), 0, px(x), h)).width(0.2).anchor(report::Anchor::Stretch).anchor(regra);
        x += c.largura;
    }
    linha.line(QLineF(wPagina, 0, wPagina, h))
        .width(0.2)
        .anchor(report::Anchor::Stretch)
        .anchor(report::HorizontalAnchor::Right);
    linha.line(QLineF(0, h, wPagina, h)).width(0.1).anchor(report::Anchor::Bottom).anchor(largo);
    AdicionarInfAdSeparada(linha, h);
}

void TfrlDANFeRLFolha::AdicionarAvisos(report::Document& doc) const
{
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    if (!status.faixaCancelada.isEmpty()) {
        report::Band& b = doc.addColumnHeader(px(40));
        b.text(QRectF(0, 0, wPagina, px(40)), status.faixaCancelada)
            .font(fpDANFe.Fonte().Criar(24, true))
            .align(Qt::AlignCenter)
            .anchor(largo);
    }
    if (!status.faixaContingencia.isEmpty()) {
        const TIde& ide = fpNFe.Ide;
        // Both the time and the reason are needed for the second line; with one missing the band
        // is 18 px high instead of 30, room for the first line alone.
        const bool linha = ide.dhCont != DataHoraOrigem && !ide.xJust.empty();
        report::Band& b = doc.addColumnHeader(px(linha ? 30 : 18));
        b.text(QRectF(0, 0, wPagina, px(16)), status.faixaContingencia)
            .font(fpDANFe.Fonte().Criar(10, true))
            .align(Qt::AlignCenter)
            .anchor(largo);
        if (linha)
            b.text(QRectF(0, px(16), wPagina, px(12)),
                   QStringLiteral("Data / Hora da entrada em contingência: ") + danfe::dataHora(ide.dhCont) +
                       QStringLiteral(" Motivo contingência: ") + q(ide.xJust))
                .font(fDado)
                .align(Qt::AlignCenter)
                .anchor(largo);
    }
}

// Prints an item's additional text in a row of its own beneath the item, across the full width.
// The texts are shared by two callbacks, one for the row count and one for the content.
void TfrlDANFeRLFolha::AdicionarInfAdSeparada(report::DetailBand& linha, double altura) const
{
    if (fpDANFe.ExibeInforAdicProduto != infSeparadamente)
        return;
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    auto infAd = std::make_shared<std::vector<QString>>();
    // An entry is stored for empty texts as well, which keeps the index equal to masterRow. A
    // semicolon starts a new line, so "A;B" prints on two.
    for (int i = 0; i < fpNFe.Det.Count(); ++i)
        infAd->push_back(crlf(q(Trim(fpNFe.Det[i].infAdProd)).replace(QLatin1Char(';'), QLatin1Char('\n'))));
    // An item without text gets no extra row, so it leaves no gap in the table.
    report::DetailBand& sub = linha.addSubDetail(altura, [infAd](const report::Context& c) {
        return (*infAd)[size_t(c.masterRow)].isEmpty() ? 0 : 1;
    });
    sub.text(QRectF(px(2), 0.3, wPagina - px(4), altura - 0.3),
             [infAd](const report::Context& c) { return (*infAd)[size_t(c.masterRow)]; })
        .font(fItem)
        .grow()
        .anchor(largo);
    sub.line(QLineF(0, 0, 0, altura)).width(0.2).anchor(report::Anchor::Stretch);
    sub.line(QLineF(wPagina, 0, wPagina, altura))
        .width(0.2)
        .anchor(report::Anchor::Stretch)
        .anchor(report::HorizontalAnchor::Right);
    sub.line(QLineF(0, altura, wPagina, altura)).width(0.1).anchor(report::Anchor::Bottom).anchor(largo);
}

// Prints what DividirDadosAdicionais cut off, in a frame that starts one line high and stretches
// as the text grows. The 1.2 mm in h are 0.6 above and 0.6 below the text.
void TfrlDANFeRLFolha::AdicionarContinuacao(report::Document& doc, double alturaTitulo) const
{
    if (continuacao.isEmpty())
        return;
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    const double t = alturaTitulo;
    const double h = report::lineHeight(fMemo) + 1.2;
    const bool primeiraPagina = fpDANFe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina;
    report::Band& c = doc.addSummary(t + h);
    // A new page is started only from page 1 with the option off. When the items have already run
    // on to page 2 or further, the text follows them there.
    c.newPageBefore([primeiraPagina](const report::Context& ctx) { return ctx.page == 1 && !primeiraPagina; });
    c.text(QRectF(0, 0, wPagina, t), QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"))
        .font(fTitulo)
        .align(Qt::AlignLeft | Qt::AlignBottom);
    c.frame(QRectF(0, t, wPagina, h)).border(0.2).anchor(report::Anchor::Stretch).anchor(largo);
    c.text(QRectF(0.8, t + 0.6, wPagina - 1.6, report::lineHeight(fMemo)), continuacao)
        .font(fMemo)
        .grow()
        .anchor(largo);
}

// Call it after the page headers, titles and footers have been added: their heights are summed
// here to find the free space, and a band added later is not counted. recuo and estreitamento act
// on the first page alone.
void TfrlDANFeRLFolha::AdicionarMarcaDagua(report::Document& doc, double recuo, double estreitamento) const
{
    std::error_code erro;
    const std::string& arquivo = fpDANFe.MarcadAgua;
    report::Watermark marca;
    // A missing name, a missing file or an unreadable picture all end here without an error, and
    // the document goes out with no watermark.
    if (arquivo.empty() || !std::filesystem::is_regular_file(arquivo, erro) || !marca.image.load(q(arquivo)))
        return;
    const report::PageFormat& pagina = doc.pageFormat();
    double inicio = pagina.margins().top;
    for (const auto& b : doc.pageHeaders())
        inicio += b->height();
    for (const auto& b : doc.titles())
        inicio += b->height();
    double fim = pagina.height() - pagina.margins().bottom;
    for (const auto& b : doc.pageFooters())
        fim -= b->height();
    const double esquerda = pagina.margins().left;
    const double largura = wPagina;
    // Captures copies, pagina included, because it runs later, page by page. largura stands for
    // wPagina so that the callback does not hold the layout object.
    marca.area = [=](const report::Context& c) {
        const double altura = px(300);
        const bool primeira = c.page == 1;
        const double x = esquerda + (primeira ? recuo : 0);
        const double w = primeira ? largura - estreitamento : largura;
        // On page 1 the picture is centred between the bands: with inicio 100 and fim 280 the
        // centre is 190 mm. On later pages the centre lies 450 px below the top margin, 300 plus
        // half of the picture's own 300.
        const double centro = primeira ? (inicio + fim) / 2 : pagina.margins().top + px(300) + altura / 2;
        return QRectF(x + w / 4, centro - altura / 2, w / 2, altura);
    };
    doc.setWatermark(std::move(marca));
}

}  // namespace qvx
