#include "fiscal/printouts/qvx_nfe_danfe_rl_paisagem.h"

#include <algorithm>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/caixa_formulario.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"
#include "platform/text/number_mask.h"

namespace qvx {

using danfe::dataHora;
using danfe::dinheiro;
using danfe::q;
using report::HorizontalAnchor;

namespace {

constexpr double kAltSuperior = 132;   // px: the three columns of the issuer band
constexpr double kLargEmitente = 460;  // px: the issuer block, room for a logo 450 wide
constexpr double kLargTitulo = 128;    // px: the DANFE title block
constexpr double kLargProtocolo = 318;  // px: the protocol field
constexpr double kLargBarras = 306;    // px: the key barcode
constexpr double kLargTituloBloco = 20;  // px: the turned title at a block's left
constexpr double kAltTitulo = 11;      // px: a title line over the item captions
constexpr double kAltCabItens = 35;    // px: the item caption row with its title
constexpr double kAltDadosAdicionais = 80;  // px: the additional-data box
constexpr double kLargFisco = 250;     // px: the box reserved to the tax authority
constexpr double kLargDivisao = 10;    // px: the dotted strip between the stub and the bands
constexpr double kLargEAN = 70;        // px
constexpr double kAltNumeroCanhoto = 130;  // px: "NF-e", number and series at the stub's top
constexpr int kMaxDuplicatas = 15;
constexpr int kGruposDuplicata = 5;

bool primeiraPagina(const report::Context& c) { return c.page == 1; }

// The widths of the value columns of the item list, in px, left to right from the NCM.
struct ColunasItens {
    double ncm = 45, cst = 24, cfop = 26, unid = 26, quant = 51, vunit = 62, total = 43, desconto = 50, bc = 50,
           vicms = 45, bcst = 50, vicmsst = 45, vipi = 40, aicms = 28, aipi = 28;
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
    return QStringLiteral("Nº ") + q(text::formatNumberMask("000,000,000", double(fpNFe.Ide.nNF), ',', '.'));
}

QString TfrlDANFeRLPaisagem::Serie() const { return QStringLiteral("SÉRIE ") + QString::number(fpNFe.Ide.serie); }

void TfrlDANFeRLPaisagem::TituloLateral(report::Band& faixa, double y, double altura, const QString& texto) const
{
    const QRectF caixa(0, y, px(kLargTituloBloco), altura);
    faixa.frame(caixa).border(0.2);
    faixa.text(caixa.adjusted(0.3, 0.3, -0.3, -0.3), texto).font(fTitulo).align(Qt::AlignCenter).rotate(90);
}

void TfrlDANFeRLPaisagem::InicializarDados()
{
    const TFonte& f = fpDANFe.Fonte();
    const bool courier = f.Nome == nfCourierNew;
    fTitulo = f.Criar(6, true);
    fRotulo = f.Criar(5);
    fDado = f.Criar(f.TamanhoFonteDemaisCampos + 1, f.Negrito);
    fItem = f.Criar(6);
    fMemo = courier ? f.Criar(7) : report::font(report::kSerif, 7);
    fAutenticidade = f.Criar(7);
    PrepararDados();
    alturaDadosAdicionais = px(kAltDadosAdicionais);
    const double largura = px(wPrimeira - kLargTituloBloco - kLargFisco) - 1.6;
    DividirDadosAdicionais(largura, alturaDadosAdicionais - report::lineHeight(fRotulo) - 0.9);
}

void TfrlDANFeRLPaisagem::AdicionarCanhoto(report::Document& doc, report::Side lado) const
{
    const bool continuo = fpDANFe.FormularioContinuo;
    const QString resumo = ResumoCanhoto();
    const double xCaixas = fpDANFe.ExibeResumoCanhoto ? 25 : 15;
    const double largura = xCaixas + 35;
    const report::PageFormat& pagina = doc.pageFormat();
    const double h = pagina.height() - pagina.margins().top - pagina.margins().bottom;
    const double topo = px(kAltNumeroCanhoto);
    const double hData = px(130);

    report::Band& tira = doc.addSideBand(lado, px(largura));
    tira.visibleWhen(primeiraPagina);
    if (!continuo) {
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
    tira.text(QRectF(px(20), 0, px(16), topo), Numero()).font(fDado).align(Qt::AlignCenter).rotate(90);
    tira.text(QRectF(px(36), 0, px(16), topo), Serie()).font(fDado).align(Qt::AlignCenter).rotate(90);

    report::Band& divisao = doc.addSideBand(lado, px(kLargDivisao));
    divisao.visibleWhen(primeiraPagina);
    if (!continuo)
        divisao.line(QLineF(px(kLargDivisao / 2), 0, px(kLargDivisao / 2), h)).style(Qt::DotLine).width(0.2);
}

void TfrlDANFeRLPaisagem::AdicionarEmitente(report::Document& doc) const
{
    // Designed for the whole width; on page 1 the key column and the wide fields give up
    // the strip's width and what is centred in them keeps to their middle.
    constexpr auto largo = HorizontalAnchor::Stretch;
    constexpr auto meio = HorizontalAnchor::Centre;
    const double w = wPagina;
    const double wp = w * 96 / 25.4;
    const double a = alturaLinha;
    const double h1 = px(kAltSuperior);
    const bool continuo = fpDANFe.FormularioContinuo;
    const TFonte& fonte = fpDANFe.Fonte();
    const bool courier = fonte.Nome == nfCourierNew;
    report::Band& b = doc.addPageHeader(h1 + 2 * a + px(2));

    // Issuer block.
    const double wEmit = px(kLargEmitente);
    if (!continuo) {
        b.frame(QRectF(0, 0, wEmit, h1)).border(0.2);
        b.text(QRectF(px(3), px(1), wEmit - px(6), px(8)), QStringLiteral("IDENTIFICAÇAO DO EMITENTE")).font(fRotulo);
    }
    const QFont fNome = fonte.Criar(fonte.TamanhoFonteRazaoSocial, true);
    const QFont fEndereco = fonte.Criar(fonte.TamanhoFonteEndereco < 1 ? 7 : fonte.TamanhoFonteEndereco);
    const double topo = px(10);
    QRectF areaTexto(px(3), topo, wEmit - px(6), h1 - topo - px(3));
    if (temLogo && !continuo) {
        if (fpDANFe.ExpandeLogoMarca) {
            b.image(QRectF(px(5), topo, px(450), px(90)), logo).keepAspect(false);
            areaTexto = QRectF();
        } else {
            b.image(QRectF(px(3), topo, px(90), px(90)), logo);
            areaTexto = QRectF(px(96), topo, wEmit - px(99), h1 - topo - px(3));
        }
    }
    if (!areaTexto.isEmpty()) {
        const double hNome = report::lineHeight(fNome) * 2;
        b.text(QRectF(areaTexto.x(), areaTexto.y(), areaTexto.width(), hNome),
               q(fpDANFe.ManterNomeImpresso(fpNFe.Emit.xNome, fpNFe.Emit.xFant)))
            .font(fNome)
            .align(Qt::AlignHCenter | Qt::AlignVCenter)
            .wrap();
        b.text(QRectF(areaTexto.x(), areaTexto.y() + hNome, areaTexto.width(),
                      std::max(0.0, h1 - px(15) - areaTexto.y() - hNome)),
               EnderecoEmitente(" CEP:"))
            .font(fEndereco)
            .align(Qt::AlignHCenter | Qt::AlignTop)
            .wrap();
    }

    // Title block.
    const double xt = wEmit;
    const double wt = px(kLargTitulo);
    auto fixo = [&](const QRectF& r, const QString& t, const QFont& f) {
        if (!continuo)
            b.text(r, t).font(f).align(Qt::AlignCenter);
    };
    if (!continuo) {
        b.frame(QRectF(xt, 0, wt, h1)).border(0.2);
        b.frame(QRectF(xt + px(86), px(44), px(22), px(22))).border(0.2);
    }
    fixo(QRectF(xt, px(2), wt, px(18)), QStringLiteral("DANFE"), fonte.Criar(14, true));
    fixo(QRectF(xt, px(20), wt, px(10)), QStringLiteral("DOCUMENTO AUXILIAR DA"), fRotulo);
    fixo(QRectF(xt, px(30), wt, px(10)), QStringLiteral("NOTA FISCAL ELETRÔNICA"), fRotulo);
    if (!continuo) {
        b.text(QRectF(xt + px(8), px(44), px(70), px(10)), QStringLiteral("0 - ENTRADA")).font(fRotulo);
        b.text(QRectF(xt + px(8), px(55), px(70), px(10)), QStringLiteral("1 - SAÍDA")).font(fRotulo);
    }
    b.text(QRectF(xt + px(86), px(44), px(22), px(22)), QString::number(int(fpNFe.Ide.tpNF)))
        .font(fonte.Criar(12, true))
        .align(Qt::AlignCenter);
    // With Courier New the number is two points smaller.
    b.text(QRectF(xt, px(74), wt, px(14)), Numero()).font(fonte.Criar(courier ? 9 : 10, true)).align(Qt::AlignCenter);
    b.text(QRectF(xt, px(90), wt, px(14)), Serie()).font(fonte.Criar(10, true)).align(Qt::AlignCenter);
    b.text(QRectF(xt, px(106), wt, px(14)), QStringLiteral("FL. {pagina}/{paginas}"))
        .font(fonte.Criar(8, true))
        .align(Qt::AlignCenter);

    // Key column, to the right edge.
    const double xc = xt + wt;
    const double wc = w - xc;
    const double wcPrimeira = wc - px(wTira);
    const QString chave = q(OnlyNumber(fpNFe.infNFe.ID));
    const double xBarras = xc + (wc - px(kLargBarras)) / 2;
    if (!continuo)
        b.frame(QRectF(xc, 0, wc, px(44))).border(0.2).anchor(largo);
    if (!chave.isEmpty())
        b.barcode(QRectF(xBarras, px(4), px(kLargBarras), px(36)), report::Symbology::Code128, chave).anchor(meio);
    if (!continuo) {
        b.frame(QRectF(xc, px(44), wc, px(30))).border(0.2).anchor(largo);
        b.text(QRectF(xc + px(3), px(45), wc - px(6), px(8)), QStringLiteral("CHAVE DE ACESSO")).font(fRotulo);
    }
    // The key keeps its size with Courier New too.
    const QString chaveFormatada = q(FormatarChaveAcesso(OnlyNumber(fpNFe.infNFe.ID)));
    const QFont fChave = TDFeReportFortes::DiminuirFonteSeNecessario(
        chaveFormatada, fonte.Criar(courier ? 10 : 9, true), wcPrimeira - px(20), 4);
    b.text(QRectF(xc + px(3), px(53), wc - px(6), px(20)), chaveFormatada)
        .font(fChave)
        .align(Qt::AlignCenter)
        .anchor(largo);
    b.frame(QRectF(xc, px(74), wc, h1 - px(74))).border(0.2).anchor(largo);
    if (!status.xMotivo.isEmpty())
        b.text(QRectF(xc + px(3), px(76), wc - px(6), px(18)), status.xMotivo)
            .font(fonte.Criar(11, true))
            .align(Qt::AlignCenter)
            .shrinkToFit(5)
            .anchor(largo);
    if (status.chaveContingencia) {
        const QString dados = q(TQvxNFe::GerarChaveContingencia(fpNFe));
        if (!dados.isEmpty())
            b.barcode(QRectF(xBarras, px(96), px(kLargBarras), px(32)), report::Symbology::Code128, dados)
                .anchor(meio);
    } else {
        const QString linhas[2] = {QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"),
                                   danfe::portalNacional() + QStringLiteral(" ou no site da Sefaz autorizadora")};
        for (int i = 0; i < 2; ++i)
            if (status.autenticidade[i])
                b.text(QRectF(xc + px(3), px(98 + 13 * i), wc - px(6), px(12)), linhas[i])
                    .font(fAutenticidade)
                    .align(Qt::AlignCenter)
                    .anchor(largo);
    }

    // Operation nature and protocol; the registrations.
    Campo(b, 0, h1, wp - kLargProtocolo, QStringLiteral("NATUREZA DE OPERAÇÃO"), q(fpNFe.Ide.natOp), Qt::AlignLeft,
          largo);
    if (status.protocoloVisivel)
        Campo(b, wp - kLargProtocolo, h1, kLargProtocolo, status.protocoloTitulo, status.protocoloValor,
              Qt::AlignHCenter, HorizontalAnchor::Right);
    else
        b.frame(QRectF(px(wp - kLargProtocolo), h1, px(kLargProtocolo), a))
            .border(0.2)
            .anchor(HorizontalAnchor::Right);
    const double terco = (wp - wTira) / 3;
    Campo(b, 0, h1 + a, terco, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(fpNFe.Emit.IE));
    Campo(b, terco, h1 + a, terco, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), q(fpNFe.Emit.IEST));
    Campo(b, 2 * terco, h1 + a, wp - 2 * terco, QStringLiteral("CNPJ"), q(FormatarCNPJouCPF(fpNFe.Emit.CNPJCPF)),
          Qt::AlignLeft, largo);
}

void TfrlDANFeRLPaisagem::AdicionarDestinatario(report::Document& doc) const
{
    const double a = alturaLinha;
    const double L = kLargTituloBloco;
    const double W = wPrimeira - L;
    report::Band& b = doc.addTitle(3 * a + px(2));
    TituloLateral(b, 0, 3 * a, QStringLiteral("DESTINATÁRIO\n/ REMETENTE"));
    const TDest& d = fpNFe.Dest;
    const TenderDest& e = d.EnderDest;
    const TIde& ide = fpNFe.Ide;
    Campo(b, L, 0, W - 250, QStringLiteral("NOME / RAZÃO SOCIAL"), q(d.xNome));
    Campo(b, L + W - 250, 0, 150, QStringLiteral("CNPJ / CPF"),
          q(d.idEstrangeiro.empty() ? FormatarCNPJouCPF(d.CNPJCPF) : d.idEstrangeiro));
    Campo(b, L + W - 100, 0, 100, QStringLiteral("DATA DA EMISSÃO"), danfe::data(ide.dEmi), Qt::AlignHCenter);
    Campo(b, L, a, W - 340, QStringLiteral("ENDEREÇO"), EnderecoDestinatario());
    Campo(b, L + W - 340, a, 150, QStringLiteral("BAIRRO / DISTRITO"), q(e.xBairro));
    Campo(b, L + W - 190, a, 90, QStringLiteral("CEP"), e.CEP > 0 ? q(FormatarCEP(e.CEP)) : QString(), Qt::AlignHCenter);
    Campo(b, L + W - 100, a, 100, QStringLiteral("DATA SAÍDA / ENTRADA"), danfe::data(ide.dSaiEnt), Qt::AlignHCenter);
    Campo(b, L, 2 * a, W - 420, QStringLiteral("MUNICÍPIO"), q(e.xMun));
    Campo(b, L + W - 420, 2 * a, 130, QStringLiteral("FONE / FAX"), q(FormatarFone(e.fone)));
    Campo(b, L + W - 290, 2 * a, 40, QStringLiteral("UF"), q(e.UF), Qt::AlignHCenter);
    Campo(b, L + W - 250, 2 * a, 150, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(d.IE));
    Campo(b, L + W - 100, 2 * a, 100, QStringLiteral("HORA DA SAÍDA"), HoraSaida(), Qt::AlignHCenter);
}

void TfrlDANFeRLPaisagem::AdicionarLocal(report::Document& doc, const TLocal& local, const QString& titulo) const
{
    if (local.xLgr.empty())
        return;
    const double a = alturaLinha;
    const double L = kLargTituloBloco;
    const double W = wPrimeira - L;
    report::Band& b = doc.addTitle(3 * a + px(2));
    TituloLateral(b, 0, 3 * a, titulo);
    Campo(b, L, 0, W - 300, QStringLiteral("NOME / RAZÃO SOCIAL"), q(local.xNome));
    Campo(b, L + W - 300, 0, 150, QStringLiteral("CNPJ / CPF"), q(FormatarCNPJouCPF(local.CNPJCPF)));
    Campo(b, L + W - 150, 0, 150, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(local.IE));
    Campo(b, L, a, W - 240, QStringLiteral("ENDEREÇO"), EnderecoLocal(local));
    Campo(b, L + W - 240, a, 150, QStringLiteral("BAIRRO / DISTRITO"), q(local.xBairro));
    Campo(b, L + W - 90, a, 90, QStringLiteral("CEP"), local.CEP > 0 ? q(FormatarCEP(local.CEP)) : QString());
    Campo(b, L, 2 * a, W - 190, QStringLiteral("MUNICÍPIO"), q(local.xMun));
    Campo(b, L + W - 190, 2 * a, 40, QStringLiteral("UF"), q(local.UF), Qt::AlignHCenter);
    Campo(b, L + W - 150, 2 * a, 150, QStringLiteral("TELEFONE / FAX"), q(FormatarFone(local.fone)));
}

void TfrlDANFeRLPaisagem::AdicionarFaturaReal(report::Document& doc) const
{
    if (!danfe::MostrarFaturaReal(fpDANFe, fpNFe))
        return;
    const double L = kLargTituloBloco;
    const double W = wPrimeira - L;
    const double h = alturaLinha + px(4);
    report::Band& b = doc.addTitle(h + px(2));
    TituloLateral(b, 0, h, QStringLiteral("FATURA"));
    const TFat& fat = fpNFe.Cobr.Fat;
    const bool temFatura = !fat.nFat.empty();
    auto quando = [temFatura](const QString& t) { return temFatura ? t : QString(); };
    const TEstiloCaixa estilo{fRotulo, fDado};
    auto campo = [&](double x, double largura, const QString& rotulo, const QString& valor, Qt::Alignment alinhamento) {
        Caixa(b, QRectF(px(L + x), 0, px(largura), h), rotulo, valor, estilo).align(alinhamento | Qt::AlignBottom);
    };
    const double c = W / 5;
    campo(0, c, QStringLiteral("PAGAMENTO"), PagamentoFatura(QStringLiteral("PAGAMENTO À VISTA")), Qt::AlignLeft);
    campo(c, c, quando(QStringLiteral("NÚMERO")), quando(q(fat.nFat)), Qt::AlignLeft);
    campo(2 * c, c, quando(QStringLiteral("VALOR ORIGINAL")), quando(dinheiro(fat.vOrig)), Qt::AlignRight);
    campo(3 * c, c, quando(QStringLiteral("VALOR DESCONTO")), quando(dinheiro(fat.vDesc)), Qt::AlignRight);
    campo(4 * c, W - 4 * c, quando(QStringLiteral("VALOR LÍQUIDO")), quando(dinheiro(fat.vLiq)), Qt::AlignRight);
}

void TfrlDANFeRLPaisagem::AdicionarFatura(report::Document& doc) const
{
    const TDupCollection& dups = fpNFe.Cobr.Dup;
    if (dups.Count() == 0)
        return;
    const int n = std::min(dups.Count(), kMaxDuplicatas);
    const int linhas = (n + kGruposDuplicata - 1) / kGruposDuplicata;
    const double hFrame = px((linhas - 1) * 12 + 27);
    const double L = px(kLargTituloBloco);
    report::Band& b = doc.addTitle(hFrame + px(1));
    // Too short for the whole word when one row is printed.
    TituloLateral(b, 0, hFrame, dups.Count() < 6 ? QStringLiteral("DUPL") : QStringLiteral("DUPLICATA"));
    const double w = px(wPrimeira) - L;
    b.frame(QRectF(L, 0, w, hFrame)).border(0.2);
    const double g = w / kGruposDuplicata;
    const double c[3] = {g * 0.38, g * 0.3, g * 0.32};
    const QString rotulos[3] = {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")};
    for (int k = 0; k < kGruposDuplicata; ++k) {
        double x = L + k * g;
        for (int j = 0; j < 3; ++j) {
            b.text(QRectF(x + px(2), px(1), c[j] - px(4), px(9)), rotulos[j])
                .font(fRotulo)
                .align(j == 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            x += c[j];
        }
        if (k > 0)
            b.line(QLineF(L + k * g, 0, L + k * g, hFrame)).width(0.2);
    }
    for (int i = 0; i < n; ++i) {
        const TDupCollectionItem& d = dups[i];
        const double y = px(11 + 12 * (i / kGruposDuplicata));
        const double x = L + (i % kGruposDuplicata) * g;
        b.text(QRectF(x + px(2), y, c[0] - px(4), px(12)), q(d.nDup)).font(fDado);
        b.text(QRectF(x + c[0] + px(2), y, c[1] - px(4), px(12)), danfe::data(d.dVenc)).font(fDado);
        b.text(QRectF(x + c[0] + c[1] + px(2), y, c[2] - px(4), px(12)), dinheiro(d.vDup))
            .font(fDado)
            .align(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrlDANFeRLPaisagem::AdicionarImposto(report::Document& doc) const
{
    const double a = alturaLinha;
    const double L = kLargTituloBloco;
    const double W = wPrimeira - L;
    report::Band& b = doc.addTitle(2 * a + px(2));
    TituloLateral(b, 0, 2 * a, QStringLiteral("CÁLCULO\nDO IMPOSTO"));
    const TICMSTot& tot = fpNFe.Total.ICMSTot;
    const bool tributos = tot.vTotTrib.toDouble() > 0;
    const double l = tributos ? 151 : 189;
    const double wBase = W - 4 * l - (tributos ? l : 0);
    double x = L;
    auto campo = [&](double largura, const QString& rotulo, const Amount& valor, double y) {
        Campo(b, x, y, largura, rotulo, dinheiro(valor), Qt::AlignRight);
        x += largura;
    };
    campo(wBase, QStringLiteral("BASE DE CÁLCULO DO ICMS"), tot.vBC, 0);
    campo(l, QStringLiteral("VALOR DO ICMS"), tot.vICMS, 0);
    campo(l, QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO"), tot.vBCST, 0);
    campo(l, QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO"), tot.vST, 0);
    if (tributos)
        campo(l, QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS"), tot.vTotTrib, 0);
    campo(L + W - x, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), tot.vProd, 0);
    x = L;
    const double s = W / 6;
    campo(s, QStringLiteral("VALOR DO FRETE"), tot.vFrete, a);
    campo(s, QStringLiteral("VALOR DO SEGURO"), tot.vSeg, a);
    campo(s, QStringLiteral("DESCONTO"), tot.vDesc, a);
    campo(s, QStringLiteral("OUTRAS DESPESAS ACESSÓRIAS"), tot.vOutro, a);
    campo(s, QStringLiteral("VALOR DO IPI"), tot.vIPI, a);
    campo(L + W - x, QStringLiteral("VALOR TOTAL DA NOTA"), tot.vNF, a);
}

void TfrlDANFeRLPaisagem::AdicionarTransporte(report::Document& doc) const
{
    const double a = alturaLinha;
    const double L = kLargTituloBloco;
    const double W = wPrimeira - L;
    const TTransp& tr = fpNFe.Transp;
    const int volumes = tr.Vol.Count();
    const double linhaVolume = report::lineHeight(fDado);
    const double extra = volumes > 1 ? (volumes - 1) * linhaVolume : 0;
    report::Band& b = doc.addTitle(3 * a + extra + px(2));
    TituloLateral(b, 0, 3 * a + extra, QStringLiteral("TRANSPORTADOR\nVOL. TRANSP."));
    const TTransporta& ta = tr.Transporta;
    const TveicTransp& v = tr.veicTransp;
    const std::string cnpj = Trim(ta.CNPJCPF);
    Campo(b, L, 0, W - 450, QStringLiteral("RAZÃO SOCIAL"), q(ta.xNome));
    Campo(b, L + W - 450, 0, 130, QStringLiteral("FRETE POR CONTA"), FretePorConta());
    Campo(b, L + W - 320, 0, 80, QStringLiteral("CÓDIGO ANTT"), q(v.RNTC));
    Campo(b, L + W - 240, 0, 80, QStringLiteral("PLACA DO VEÍCULO"), q(v.placa));
    Campo(b, L + W - 160, 0, 30, QStringLiteral("UF"), q(v.UF), Qt::AlignHCenter);
    Campo(b, L + W - 130, 0, 130, QStringLiteral("CNPJ / CPF"), cnpj.empty() ? QString() : q(FormatarCNPJouCPF(cnpj)));
    Campo(b, L, a, W - 450, QStringLiteral("ENDEREÇO"), q(ta.xEnder));
    Campo(b, L + W - 450, a, 290, QStringLiteral("MUNICÍPIO"), q(ta.xMun));
    Campo(b, L + W - 160, a, 30, QStringLiteral("UF"), q(ta.UF), Qt::AlignHCenter);
    Campo(b, L + W - 130, a, 130, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(ta.IE));

    // The volumes: the first on the row's line, each further one under the one before.
    const double y = 2 * a;
    const double larguras[6] = {90, 130, 130, W - 90 - 130 - 130 - 120 - 120, 120, 120};
    const QString rotulos[6] = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"), QStringLiteral("MARCA"),
                                QStringLiteral("NUMERAÇÃO"), QStringLiteral("PESO BRUTO"), QStringLiteral("PESO LÍQUIDO")};
    double x = L;
    for (int c = 0; c < 6; ++c) {
        b.frame(QRectF(px(x), y, px(larguras[c]), a + extra)).border(0.2);
        b.text(QRectF(px(x) + 0.8, y + 0.3, px(larguras[c]) - 1.6, report::lineHeight(fRotulo)), rotulos[c])
            .font(fRotulo);
        for (int i = 0; i < volumes; ++i)
            b.text(QRectF(px(x) + 0.8, y + a - linhaVolume - 0.3 + i * linhaVolume, px(larguras[c]) - 1.6, linhaVolume),
                   Volume(tr.Vol[i], c))
                .font(fDado)
                .align((c == 0 || c >= 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        x += larguras[c];
    }
}

void TfrlDANFeRLPaisagem::AdicionarItens(report::Document& doc) const
{
    // Two panels designed for the whole width: code, GTIN and description at the left (the
    // description giving up the strip's width on page 1), the values kept to the right edge.
    TQvxNFeDANFeRL& d = fpDANFe;
    const double wp = wPagina * 96 / 25.4;
    const bool ean = d.ExibeEAN();
    ColunasItens col;
    const double wCod = d.LarguraCodProd;
    const double wEAN = ean ? kLargEAN : 0;
    const double wDesc = wp - wCod - wEAN - col.soma();
    const TColunasValor valor = AplicarRegraDesconto({col.quant, col.vunit, col.total, col.desconto});
    const TRotulosItens r = RotulosItens(wCod, wDesc - wTira, valor);

    using T = TTextosItem;
    struct Coluna {
        double largura;
        QString rotulo;
        Qt::Alignment alinhamento;
        QString T::*texto;
        HorizontalAnchor acompanha;
    };
    constexpr auto esquerda = HorizontalAnchor::Left;
    constexpr auto direita = HorizontalAnchor::Right;
    const Coluna colunas[] = {
        {wCod, r.codigo, Qt::AlignLeft, &T::cProd, esquerda},
        {wEAN, QStringLiteral("EAN"), Qt::AlignLeft, &T::cEAN, esquerda},
        {wDesc, r.descricao, Qt::AlignLeft, &T::xProd, HorizontalAnchor::Stretch},
        {col.ncm, QStringLiteral("NCM / SH"), Qt::AlignHCenter, &T::NCM, direita},
        {col.cst, r.cst, Qt::AlignHCenter, &T::CST, direita},
        {col.cfop, QStringLiteral("CFOP"), Qt::AlignHCenter, &T::CFOP, direita},
        {col.unid, QStringLiteral("UNID."), Qt::AlignHCenter, &T::unidade, direita},
        {valor.quantidade, r.quantidade, Qt::AlignRight, &T::quantidade, direita},
        {valor.valorUnitario, r.valorUnitario, Qt::AlignRight, &T::valorUnitario, direita},
        {valor.total, r.total, Qt::AlignRight, &T::total, direita},
        {valor.desconto, r.desconto, Qt::AlignRight, &T::desconto, direita},
        {col.bc, QStringLiteral("BASE\nCÁLC. ICMS"), Qt::AlignRight, &T::vBC, direita},
        {col.vicms, QStringLiteral("VALOR\nI.C.M.S."), Qt::AlignRight, &T::vICMS, direita},
        {col.bcst, QStringLiteral("BASE CALC\nICMS S.T."), Qt::AlignRight, &T::vBCST, direita},
        {col.vicmsst, QStringLiteral("VALOR\nICMS S.T."), Qt::AlignRight, &T::vICMSST, direita},
        {col.vipi, QStringLiteral("VALOR\nI.P.I."), Qt::AlignRight, &T::vIPI, direita},
        {col.aicms, QStringLiteral("ICMS"), Qt::AlignRight, &T::pICMS, direita},
        {col.aipi, QStringLiteral("IPI"), Qt::AlignRight, &T::pIPI, direita},
    };
    constexpr int kColunas = 18;
    constexpr int kCST = 4;
    constexpr int kPrimeiraAliquota = 16;

    // The caption row, the same height on every page.
    const double t = px(kAltTitulo);
    const double hCab = px(kAltCabItens - kAltTitulo);
    report::Band& cab = doc.addColumnHeader(t + hCab);
    cab.text(QRectF(0, 0, wPagina, t), [](const report::Context& c) {
           return c.page == 1 ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                              : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS");
       })
        .font(fTitulo)
        .align(Qt::AlignLeft | Qt::AlignBottom);
    const TFonte& fonte = fpDANFe.Fonte();
    double x = 0;
    for (int i = 0; i < kColunas; ++i) {
        const Coluna& c = colunas[i];
        if (c.largura <= 0)
            continue;
        const bool aliquota = i >= kPrimeiraAliquota;
        const double yc = aliquota ? t + hCab / 2 : t;
        const double hc = aliquota ? hCab / 2 : hCab;
        cab.frame(QRectF(px(x), yc, px(c.largura), hc)).border(0.2).anchor(c.acompanha);
        const QFont f = i == kCST ? fonte.Criar(r.cst == QStringLiteral("CST") ? 5 : 4) : fRotulo;
        cab.text(QRectF(px(x) + 0.3, yc, px(c.largura) - 0.6, hc), c.rotulo)
            .font(f)
            .align(Qt::AlignCenter)
            .wrap()
            .anchor(c.acompanha);
        x += c.largura;
    }
    const double xAliq = x - col.aicms - col.aipi;
    cab.frame(QRectF(px(xAliq), t, px(col.aicms + col.aipi), hCab / 2)).border(0.2).anchor(direita);
    cab.text(QRectF(px(xAliq), t, px(col.aicms + col.aipi), hCab / 2), QStringLiteral("ALÍQUOTAS"))
        .font(fRotulo)
        .align(Qt::AlignCenter)
        .anchor(direita);

    // The rows: at least 11 px (10 in Courier New), growing with the tallest text.
    const double hLinha = px(fonte.Nome == nfCourierNew ? 10 : 11);
    report::DetailBand& linha = doc.addDetail(hLinha, fpNFe.Det.Count());
    if (d.AlternaCoresProdutos)
        linha.frame(QRectF(0, 0, wPagina, hLinha))
            .border(0)
            .fill(fpCorDestaqueProdutos)
            .anchor(report::Anchor::Stretch)
            .anchor(HorizontalAnchor::Stretch)
            .visibleWhen([](const report::Context& c) { return c.row % 2 == 1; });
    const auto textos = TextosItens();
    x = 0;
    for (int i = 0; i < kColunas; ++i) {
        const Coluna& c = colunas[i];
        if (c.largura <= 0)
            continue;
        linha.text(QRectF(px(x) + 0.3, 0.3, px(c.largura) - 0.6, hLinha - 0.3),
                   [textos, campo = c.texto](const report::Context& ctx) { return (*textos)[size_t(ctx.row)].*campo; })
            .font(fItem)
            .align(c.alinhamento | Qt::AlignTop)
            .grow()
            .anchor(c.acompanha);
        // The rule at a column's left follows the column before it.
        const HorizontalAnchor regra = c.acompanha == direita ? direita : esquerda;
        linha.line(QLineF(px(x), 0, px(x), hLinha)).width(0.2).anchor(report::Anchor::Stretch).anchor(regra);
        x += c.largura;
    }
    linha.line(QLineF(wPagina, 0, wPagina, hLinha)).width(0.2).anchor(report::Anchor::Stretch).anchor(direita);
    linha.line(QLineF(0, hLinha, wPagina, hLinha))
        .width(0.1)
        .anchor(report::Anchor::Bottom)
        .anchor(HorizontalAnchor::Stretch);
    AdicionarInfAdSeparada(linha, hLinha);
}

void TfrlDANFeRLPaisagem::AdicionarISSQN(report::Document& doc) const
{
    if (!danfe::MostrarISSQN(fpDANFe, fpNFe))
        return;
    const double L = kLargTituloBloco;
    const double W = wPrimeira - L;
    report::Band& b = doc.addPageFooter(alturaLinha + px(2));
    b.visibleWhen(primeiraPagina);
    TituloLateral(b, 0, alturaLinha, QStringLiteral("ISSQN"));
    const TISSQNtot& iss = fpNFe.Total.ISSQNtot;
    const double c = W / 4;
    Campo(b, L, 0, c, QStringLiteral("INSCRIÇÃO MUNICIPAL"), q(fpNFe.Emit.IM));
    Campo(b, L + c, 0, c, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), dinheiro(iss.vServ), Qt::AlignRight);
    Campo(b, L + 2 * c, 0, c, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), dinheiro(iss.vBC), Qt::AlignRight);
    Campo(b, L + 3 * c, 0, W - 3 * c, QStringLiteral("VALOR DO ISSQN"), dinheiro(iss.vISS), Qt::AlignRight);
}

void TfrlDANFeRLPaisagem::AdicionarDadosAdicionais(report::Document& doc) const
{
    const double h = alturaDadosAdicionais;
    const double hRodape = px(10);
    const bool expande = fpDANFe.ExpandirDadosAdicionaisAuto;
    const double L = px(kLargTituloBloco);
    const double w = px(wPrimeira);
    report::Band& b = doc.addPageFooter(px(2) + h + hRodape);
    b.visibleWhen(primeiraPagina);
    const double y = px(2);
    TituloLateral(b, y, h, QStringLiteral("DADOS ADICIONAIS"));
    const double wFisco = px(kLargFisco);
    const double wInfo = w - L - wFisco;
    const TEstiloCaixa estilo{fRotulo, fMemo};
    Caixa(b, QRectF(L, y, wInfo, h), QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), dadosAdicionais, estilo, expande)
        .wrap();
    b.frame(QRectF(L + wInfo, y, wFisco, h)).border(0.2).anchor(expande ? report::Anchor::Stretch : report::Anchor::Top);
    b.text(QRectF(L + wInfo + 0.8, y + 0.3, wFisco - 1.6, report::lineHeight(fRotulo)),
           QStringLiteral("RESERVADO AO FISCO"))
        .font(fRotulo);
    if (fpNFe.Ide.tpAmb == taHomologacao)
        b.text(QRectF(L, y + h / 2 - px(12), wInfo, px(24)), QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"))
            .font(fpDANFe.Fonte().Criar(12, true))
            .align(Qt::AlignCenter)
            .color(QColor(0, 0, 0, 140));
    const report::Anchor rodape = expande ? report::Anchor::Bottom : report::Anchor::Top;
    if (!fpDANFe.Usuario.empty())
        b.text(QRectF(0, y + h, w / 2, hRodape),
               QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + dataHora(RelogioDFe::agora()) + QStringLiteral(" - ") +
                   q(fpDANFe.Usuario))
            .font(fRotulo)
            .anchor(rodape);
    if (!fpDANFe.Sistema.empty())
        b.text(QRectF(w / 2, y + h, w / 2, hRodape), q(fpDANFe.Sistema))
            .font(fRotulo)
            .align(Qt::AlignRight | Qt::AlignVCenter)
            .anchor(rodape);
    AdicionarContinuacao(doc, px(kAltTitulo));
}

void TfrlDANFeRLPaisagem::AdicionarMarcaDagua(report::Document& doc, report::Side lado) const
{
    report::Watermark marca;
    if (!CarregarMarcaDagua(marca.image))
        return;
    // Centred on the item rows: on page 1 beside the strip, between the captions and the
    // footers; from page 2 across the whole width, 300 px from the top.
    const report::PageFormat& pagina = doc.pageFormat();
    const double inicio = inicioItens;
    const double fim = pagina.height() - pagina.margins().bottom - alturaRodape;
    const double esquerda = pagina.margins().left;
    const double largura = wPagina;
    const double tira = px(wTira);
    const bool tiraAEsquerda = lado == report::kLeft;
    marca.area = [=](const report::Context& c) {
        const double altura = px(300);
        const bool primeira = c.page == 1;
        const double x = esquerda + (primeira && tiraAEsquerda ? tira : 0);
        const double w = primeira ? largura - tira : largura;
        const double centro = primeira ? (inicio + fim) / 2 : pagina.margins().top + px(300) + altura / 2;
        return QRectF(x + w / 4, centro - altura / 2, w / 2, altura);
    };
    doc.setWatermark(std::move(marca));
}

report::Document TfrlDANFeRLPaisagem::RLNFe()
{
    report::Document doc(report::PageFormat::a4(report::PageFormat::Orientation::Landscape));
    TDFeReportFortes::AjustarMargem(doc, fpDANFe);
    wPagina = doc.contentWidth();
    wTira = (fpDANFe.ExibeResumoCanhoto ? 25 : 15) + 35 + kLargDivisao;
    wPrimeira = wPagina * 96 / 25.4 - wTira;
    InicializarDados();

    // At the left edge but with prRodape, which puts it at the right.
    const report::Side lado = fpDANFe.PosCanhoto == prRodape ? report::kRight : report::kLeft;
    AdicionarCanhoto(doc, lado);
    AdicionarEmitente(doc);
    AdicionarDestinatario(doc);
    AdicionarLocal(doc, fpNFe.Retirada, QStringLiteral("INFORMAÇÕES\nDE RETIRADA"));
    AdicionarLocal(doc, fpNFe.Entrega, QStringLiteral("INFORMAÇÕES\nDE ENTREGA"));
    AdicionarFaturaReal(doc);
    AdicionarFatura(doc);
    AdicionarImposto(doc);
    AdicionarTransporte(doc);
    AdicionarAvisos(doc);
    AdicionarItens(doc);
    AdicionarISSQN(doc);
    AdicionarDadosAdicionais(doc);

    const report::PageFormat& pagina = doc.pageFormat();
    inicioItens = pagina.margins().top;
    for (const auto& b : doc.pageHeaders())
        inicioItens += b->height();
    for (const auto& b : doc.titles())
        inicioItens += b->height();
    alturaRodape = 0;
    for (const auto& b : doc.pageFooters())
        alturaRodape += b->height();
    AdicionarMarcaDagua(doc, lado);
    return doc;
}

}  // namespace qvx
