#include "fiscal/printouts/qvx_nfe_danfe_rl_retrato.h"

#include <algorithm>
#include <cmath>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/printouts/caixa_formulario.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/danfe_situacao.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"
#include "platform/text/number_mask.h"

namespace qvx {

using danfe::dataHora;
using danfe::dinheiro;
using danfe::q;

namespace {

constexpr double kAltSuperior = 132;  // px: the three columns of the issuer band
constexpr double kLargChave = 318;    // px: the key column
constexpr double kLargTitulo = 128;   // px: the DANFE title block
constexpr double kAltTitulo = 11;     // px: a block's title line
constexpr double kAltCabItens = 22;   // px: the item caption row
constexpr double kAltDadosAdicionais = 118;  // px: the additional-data box
constexpr int kMaxDuplicatas = 60;

// The widths of the value columns of the item list, in px, left to right from the NCM.
struct ColunasItens {
    double ncm = 38, cst = 22, cfop = 24, unid = 22, quant = 45, vunit = 50, total = 52, desconto = 58, bc = 44,
           vicms = 38, vipi = 36, aicms = 24, aipi = 24;
    double soma() const { return ncm + cst + cfop + unid + quant + vunit + total + desconto + bc + vicms + vipi + aicms + aipi; }
};

}  // namespace

TfrlDANFeRLRetrato::TfrlDANFeRLRetrato(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRLFolha(ADANFe, ANFe) {}

QString TfrlDANFeRLRetrato::Numero() const
{
    return QStringLiteral("Nº ") + q(Poem_Zeros(fpNFe.Ide.nNF, 9));
}

QString TfrlDANFeRLRetrato::Serie() const { return QStringLiteral("SÉRIE ") + q(Poem_Zeros(fpNFe.Ide.serie, 3)); }

report::Band& TfrlDANFeRLRetrato::Titulo(report::Band& faixa, const QString& texto) const
{
    faixa.text(QRectF(0, 0, wPagina, px(kAltTitulo)), texto).font(fTitulo).align(Qt::AlignLeft | Qt::AlignBottom);
    return faixa;
}

void TfrlDANFeRLRetrato::InicializarDados()
{
    const TFonte& f = fpDANFe.Fonte();
    const bool courier = f.Nome == nfCourierNew;
    fTitulo = f.Criar(6, true);
    fRotulo = f.Criar(5);
    fDado = f.Criar(f.TamanhoFonteDemaisCampos, f.Negrito);
    fItem = report::font(report::kSerif, 6);
    fMemo = courier ? f.Criar(7) : report::font(report::kSerif, 7);
    fAutenticidade = f.Criar(7);
    PrepararDados();
    // The visible box's inner size; with ExpandirDadosAdicionaisAuto it grows instead.
    alturaDadosAdicionais = px(kAltDadosAdicionais);
    DividirDadosAdicionais(wPagina - px(250) - 1.6, alturaDadosAdicionais - report::lineHeight(fRotulo) - 0.9);
}

void TfrlDANFeRLRetrato::AdicionarCanhoto(report::Document& doc, bool rodape) const
{
    const bool barra = fpDANFe.PosCanhotoLayout == prlBarra;
    const bool continuo = fpDANFe.FormularioContinuo;
    const bool resumo = fpDANFe.ExibeResumoCanhoto;
    const double w = wPagina;
    auto pagina1 = [](const report::Context& c) { return c.page == 1; };
    const QString textoResumo = ResumoCanhoto();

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

    const double yCaixas = barra ? px(resumo ? 35 : 15) : px(resumo ? 25 : 15);
    const double hCaixas = barra ? px(22) : px(33);
    const double wData = px(130);
    if (!continuo) {
        canhoto.frame(QRectF(0, 0, wEsquerda, altura - px(2))).border(0.2);
        canhoto.frame(QRectF(0, yCaixas, wData, hCaixas)).border(0.2);
        canhoto.frame(QRectF(wData, yCaixas, wEsquerda - wData, hCaixas)).border(0.2);
        canhoto.frame(QRectF(w - wDireita, 0, wDireita, altura - px(2))).border(0.2);
    }
    canhoto.text(QRectF(px(2), yCaixas + px(1), wData - px(4), px(8)), QStringLiteral("DATA DE RECEBIMENTO"))
        .font(fRotulo)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });
    canhoto.text(QRectF(wData + px(2), yCaixas + px(1), wEsquerda - wData - px(4), px(8)),
                 QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"))
        .font(fRotulo)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });

    const QString chave = q(OnlyNumber(fpNFe.infNFe.ID));
    const double xDireita = w - wDireita;
    if (barra) {
        const double yLinha = yCaixas + hCaixas + px(2);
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
        return;
    }
    canhoto.text(QRectF(xDireita, px(4), wDireita, px(16)), QStringLiteral("NF-e"))
        .font(fpDANFe.Fonte().Criar(12, true))
        .align(Qt::AlignCenter)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });
    canhoto.text(QRectF(xDireita, altura / 2 - px(4), wDireita, px(12)), Numero()).font(fDado).align(Qt::AlignCenter);
    canhoto.text(QRectF(xDireita, altura / 2 + px(8), wDireita, px(12)), Serie()).font(fDado).align(Qt::AlignCenter);
}

void TfrlDANFeRLRetrato::AdicionarEmitente(report::Document& doc) const
{
    const double w = wPagina;
    const double a = alturaLinha;
    const double h1 = px(kAltSuperior);
    const bool continuo = fpDANFe.FormularioContinuo;
    const TFonte& fonte = fpDANFe.Fonte();
    report::Band& b = doc.addPageHeader(h1 + 2 * a + px(2));

    // Issuer block.
    const double wEmit = w - px(kLargChave + kLargTitulo);
    if (!continuo) {
        b.frame(QRectF(0, 0, wEmit, h1)).border(0.2);
        b.text(QRectF(px(3), px(1), wEmit - px(6), px(8)), QStringLiteral("IDENTIFICAÇAO DO EMITENTE")).font(fRotulo);
    }
    const QString endereco = EnderecoEmitente(" - CEP:");
    const QFont fNome = fonte.Criar(fonte.TamanhoFonteRazaoSocial, true);
    const QFont fEndereco = fonte.Criar(fonte.TamanhoFonteEndereco < 1 ? 7 : fonte.TamanhoFonteEndereco);
    const QString nome = q(fpDANFe.ManterNomeImpresso(fpNFe.Emit.xNome, fpNFe.Emit.xFant));
    const double topo = px(10);
    QRectF areaTexto(px(3), topo, wEmit - px(6), h1 - topo - px(3));
    if (temLogo && !continuo) {
        if (fpDANFe.ExpandeLogoMarca) {
            b.image(QRectF(px(2), topo, wEmit - px(4), h1 - topo - px(2)), logo).keepAspect(false);
            areaTexto = QRectF();
        } else if (fpDANFe.LogoemCima) {
            b.image(QRectF(px(3), topo, wEmit - px(6), px(45)), logo);
            areaTexto = QRectF(px(3), topo + px(47), wEmit - px(6), h1 - topo - px(50));
        } else {
            b.image(QRectF(px(3), topo, px(90), px(90)), logo);
            areaTexto = QRectF(px(96), topo, wEmit - px(99), h1 - topo - px(3));
        }
    }
    if (!areaTexto.isEmpty()) {
        const double hNome = report::lineHeight(fNome) * 2;
        b.text(QRectF(areaTexto.x(), areaTexto.y(), areaTexto.width(), hNome), nome)
            .font(fNome)
            .align(Qt::AlignHCenter | Qt::AlignVCenter)
            .wrap();
        // Down to 15 px above the frame's bottom.
        b.text(QRectF(areaTexto.x(), areaTexto.y() + hNome, areaTexto.width(),
                      std::max(0.0, h1 - px(15) - areaTexto.y() - hNome)),
               endereco)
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
    if (!continuo)
        b.frame(QRectF(xt, 0, wt, h1)).border(0.2);
    fixo(QRectF(xt, px(2), wt, px(18)), QStringLiteral("DANFE"), fonte.Criar(14, true));
    fixo(QRectF(xt, px(20), wt, px(10)), QStringLiteral("DOCUMENTO AUXILIAR DA"), fRotulo);
    fixo(QRectF(xt, px(30), wt, px(10)), QStringLiteral("NOTA FISCAL ELETRÔNICA"), fRotulo);
    b.text(QRectF(xt + px(8), px(44), px(70), px(10)), QStringLiteral("0 - ENTRADA"))
        .font(fRotulo)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });
    b.text(QRectF(xt + px(8), px(55), px(70), px(10)), QStringLiteral("1 - SAÍDA"))
        .font(fRotulo)
        .visibleWhen([continuo](const report::Context&) { return !continuo; });
    if (!continuo)
        b.frame(QRectF(xt + px(86), px(44), px(22), px(22))).border(0.2);
    b.text(QRectF(xt + px(86), px(44), px(22), px(22)), QString::number(int(fpNFe.Ide.tpNF)))
        .font(fonte.Criar(12, true))
        .align(Qt::AlignCenter);
    b.text(QRectF(xt, px(74), wt, px(14)), Numero()).font(fonte.Criar(10, true)).align(Qt::AlignCenter);
    b.text(QRectF(xt, px(90), wt, px(14)), Serie()).font(fonte.Criar(10, true)).align(Qt::AlignCenter);
    b.text(QRectF(xt, px(106), wt, px(14)), QStringLiteral("FL. {pagina}/{paginas}"))
        .font(fonte.Criar(8, true))
        .align(Qt::AlignCenter);

    // Key column.
    const double xc = xt + wt;
    const double wc = px(kLargChave);
    const QString chave = q(OnlyNumber(fpNFe.infNFe.ID));
    if (!continuo)
        b.frame(QRectF(xc, 0, wc, px(44))).border(0.2);
    if (!chave.isEmpty())
        b.barcode(QRectF(xc + px(6), px(4), wc - px(12), px(36)), report::Symbology::Code128, chave);
    if (!continuo) {
        b.frame(QRectF(xc, px(44), wc, px(30))).border(0.2);
        b.text(QRectF(xc + px(3), px(45), wc - px(6), px(8)), QStringLiteral("CHAVE DE ACESSO")).font(fRotulo);
    }
    const QString chaveFormatada = q(FormatarChaveAcesso(OnlyNumber(fpNFe.infNFe.ID)));
    const QFont fChave = TDFeReportFortes::DiminuirFonteSeNecessario(chaveFormatada, fonte.Criar(9, true),
                                                                      wc - px(20), 4);
    b.text(QRectF(xc + px(3), px(53), wc - px(6), px(20)), chaveFormatada).font(fChave).align(Qt::AlignCenter);
    b.frame(QRectF(xc, px(74), wc, h1 - px(74))).border(0.2);
    if (!status.xMotivo.isEmpty())
        b.text(QRectF(xc + px(3), px(76), wc - px(6), px(18)), status.xMotivo)
            .font(fonte.Criar(11, true))
            .align(Qt::AlignCenter)
            .shrinkToFit(5);
    if (status.chaveContingencia) {
        const QString dados = q(TQvxNFe::GerarChaveContingencia(fpNFe));
        if (!dados.isEmpty())
            b.barcode(QRectF(xc + px(6), px(96), wc - px(12), px(32)), report::Symbology::Code128, dados);
    } else {
        const QString linhas[3] = {QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), danfe::portalNacional(),
                                   QStringLiteral("ou no site da Sefaz Autorizadora")};
        for (int i = 0; i < 3; ++i)
            if (status.autenticidade[i])
                b.text(QRectF(xc + px(3), px(96 + 11 * i), wc - px(6), px(11)), linhas[i])
                    .font(fAutenticidade)
                    .align(Qt::AlignCenter);
    }

    // Operation nature and protocol; the registrations.
    const double wp = w * 96 / 25.4;
    const double wProt = kLargChave;
    Campo(b, 0, h1, wp - wProt, QStringLiteral("NATUREZA DE OPERAÇÃO"), q(fpNFe.Ide.natOp));
    if (status.protocoloVisivel)
        Campo(b, wp - wProt, h1, wProt, status.protocoloTitulo, status.protocoloValor, Qt::AlignHCenter);
    else
        b.frame(QRectF(px(wp - wProt), h1, px(wProt), a)).border(0.2);
    const double terco = wp / 3;
    Campo(b, 0, h1 + a, terco, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(fpNFe.Emit.IE));
    Campo(b, terco, h1 + a, terco, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), q(fpNFe.Emit.IEST));
    Campo(b, 2 * terco, h1 + a, wp - 2 * terco, QStringLiteral("CNPJ / CPF"), q(FormatarCNPJouCPF(fpNFe.Emit.CNPJCPF)));
}

void TfrlDANFeRLRetrato::AdicionarDestinatario(report::Document& doc) const
{
    const double a = alturaLinha;
    const double wp = wPagina * 96 / 25.4;
    const double t = px(kAltTitulo);
    report::Band& b = Titulo(doc.addTitle(t + 3 * a + px(2)), QStringLiteral("DESTINATÁRIO / REMETENTE"));
    const TDest& d = fpNFe.Dest;
    const TenderDest& e = d.EnderDest;
    const TIde& ide = fpNFe.Ide;
    Campo(b, 0, t, wp - 250, QStringLiteral("NOME / RAZÃO SOCIAL"), q(d.xNome));
    Campo(b, wp - 250, t, 150, QStringLiteral("CNPJ / CPF"),
          q(d.idEstrangeiro.empty() ? FormatarCNPJouCPF(d.CNPJCPF) : d.idEstrangeiro));
    Campo(b, wp - 100, t, 100, QStringLiteral("DATA DA EMISSÃO"), danfe::data(ide.dEmi), Qt::AlignHCenter);

    Campo(b, 0, t + a, wp - 340, QStringLiteral("ENDEREÇO"), EnderecoDestinatario());
    Campo(b, wp - 340, t + a, 150, QStringLiteral("BAIRRO / DISTRITO"), q(e.xBairro));
    Campo(b, wp - 190, t + a, 90, QStringLiteral("CEP"), e.CEP > 0 ? q(FormatarCEP(e.CEP)) : QString(), Qt::AlignHCenter);
    Campo(b, wp - 100, t + a, 100, QStringLiteral("DATA SAÍDA / ENTRADA"), danfe::data(ide.dSaiEnt), Qt::AlignHCenter);

    Campo(b, 0, t + 2 * a, wp - 420, QStringLiteral("MUNICÍPIO"), q(e.xMun));
    Campo(b, wp - 420, t + 2 * a, 130, QStringLiteral("FONE / FAX"), q(FormatarFone(e.fone)));
    Campo(b, wp - 290, t + 2 * a, 40, QStringLiteral("UF"), q(e.UF), Qt::AlignHCenter);
    Campo(b, wp - 250, t + 2 * a, 150, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(d.IE));
    Campo(b, wp - 100, t + 2 * a, 100, QStringLiteral("HORA DA SAÍDA"), HoraSaida(), Qt::AlignHCenter);
}

void TfrlDANFeRLRetrato::AdicionarLocal(report::Document& doc, const TLocal& local, const QString& titulo) const
{
    if (local.xLgr.empty())
        return;
    const double a = alturaLinha;
    const double wp = wPagina * 96 / 25.4;
    const double t = px(kAltTitulo);
    report::Band& b = Titulo(doc.addTitle(t + 3 * a + px(2)), titulo);
    Campo(b, 0, t, wp - 300, QStringLiteral("NOME / RAZÃO SOCIAL"), q(local.xNome));
    Campo(b, wp - 300, t, 150, QStringLiteral("CNPJ / CPF"), q(FormatarCNPJouCPF(local.CNPJCPF)));
    Campo(b, wp - 150, t, 150, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(local.IE));
    Campo(b, 0, t + a, wp - 240, QStringLiteral("ENDEREÇO"), EnderecoLocal(local));
    Campo(b, wp - 240, t + a, 150, QStringLiteral("BAIRRO / DISTRITO"), q(local.xBairro));
    Campo(b, wp - 90, t + a, 90, QStringLiteral("CEP"), local.CEP > 0 ? q(FormatarCEP(local.CEP)) : QString());
    Campo(b, 0, t + 2 * a, wp - 190, QStringLiteral("MUNICÍPIO"), q(local.xMun));
    Campo(b, wp - 190, t + 2 * a, 40, QStringLiteral("UF"), q(local.UF), Qt::AlignHCenter);
    Campo(b, wp - 150, t + 2 * a, 150, QStringLiteral("TELEFONE / FAX"), q(FormatarFone(local.fone)));
}

void TfrlDANFeRLRetrato::AdicionarFaturaReal(report::Document& doc) const
{
    if (!danfe::MostrarFaturaReal(fpDANFe, fpNFe))
        return;
    const double t = px(kAltTitulo);
    const double wp = wPagina * 96 / 25.4;
    report::Band& b = Titulo(doc.addTitle(t + alturaLinha + px(2)), QStringLiteral("FATURA"));
    const QString pagamento = PagamentoFatura(QStringLiteral("PAGAMENTO A VISTA"));
    const TFat& fat = fpNFe.Cobr.Fat;
    const bool temFatura = !fat.nFat.empty();
    auto quando = [temFatura](const QString& t) { return temFatura ? t : QString(); };
    const double c = wp / 5;
    Campo(b, 0, t, c, QStringLiteral("PAGAMENTO"), pagamento);
    Campo(b, c, t, c, quando(QStringLiteral("NÚMERO")), quando(q(fat.nFat)));
    Campo(b, 2 * c, t, c, quando(QStringLiteral("VALOR ORIGINAL")), quando(dinheiro(fat.vOrig)), Qt::AlignRight);
    Campo(b, 3 * c, t, c, quando(QStringLiteral("VALOR DESCONTO")), quando(dinheiro(fat.vDesc)), Qt::AlignRight);
    Campo(b, 4 * c, t, wp - 4 * c, quando(QStringLiteral("VALOR LÍQUIDO")), quando(dinheiro(fat.vLiq)), Qt::AlignRight);
}

void TfrlDANFeRLRetrato::AdicionarFatura(report::Document& doc) const
{
    const TDupCollection& dups = fpNFe.Cobr.Dup;
    if (dups.Count() == 0)
        return;
    const int n = std::min(dups.Count(), kMaxDuplicatas);
    const int linhas = (n + 3) / 4;
    const double t = px(kAltTitulo);
    const double hFrame = px((linhas - 1) * 13 + 27);
    report::Band& b = Titulo(doc.addTitle(hFrame + px(17)), QStringLiteral("DUPLICATAS"));
    const double w = wPagina;
    b.frame(QRectF(0, t, w, hFrame)).border(0.2);
    const double g = w / 4;
    const double c[3] = {g * 0.38, g * 0.3, g * 0.32};
    for (int k = 0; k < 4; ++k) {
        double x = k * g;
        const QString rotulos[3] = {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")};
        for (int j = 0; j < 3; ++j) {
            b.text(QRectF(x + px(2), t + px(1), c[j] - px(4), px(9)), rotulos[j])
                .font(fRotulo)
                .align(j == 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            x += c[j];
        }
        if (k > 0)
            b.line(QLineF(k * g, t, k * g, t + hFrame)).width(0.2);
    }
    for (int i = 0; i < n; ++i) {
        const TDupCollectionItem& d = dups[i];
        const double y = t + px(11 + 13 * (i / 4));
        const double x = (i % 4) * g;
        b.text(QRectF(x + px(2), y, c[0] - px(4), px(13)), q(d.nDup)).font(fDado);
        b.text(QRectF(x + c[0] + px(2), y, c[1] - px(4), px(13)), danfe::data(d.dVenc)).font(fDado);
        b.text(QRectF(x + c[0] + c[1] + px(2), y, c[2] - px(4), px(13)), dinheiro(d.vDup))
            .font(fDado)
            .align(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrlDANFeRLRetrato::AdicionarImposto(report::Document& doc) const
{
    const double t = px(kAltTitulo);
    const double a = alturaLinha;
    const double wp = wPagina * 96 / 25.4;
    report::Band& b = Titulo(doc.addTitle(t + 2 * a + px(2)), QStringLiteral("CÁLCULO DO IMPOSTO"));
    const TICMSTot& tot = fpNFe.Total.ICMSTot;
    const bool tributos = tot.vTotTrib.toDouble() > 0;
    const double l = tributos ? 115 : 143;
    const double wBase = wp - 4 * l - (tributos ? 115 : 0);
    double x = 0;
    auto campo = [&](double largura, const QString& rotulo, const Amount& valor, double y) {
        Campo(b, x, y, largura, rotulo, dinheiro(valor), Qt::AlignRight);
        x += largura;
    };
    campo(wBase, QStringLiteral("BASE DE CÁLCULO DO ICMS"), tot.vBC, t);
    campo(l, QStringLiteral("VALOR DO ICMS"), tot.vICMS, t);
    campo(l, QStringLiteral("BASE CÁLC. ICMS SUBST."), tot.vBCST, t);
    campo(l, QStringLiteral("VALOR DO ICMS SUBST."), tot.vST, t);
    if (tributos)
        campo(115, QStringLiteral("VALOR APROX. DOS TRIBUTOS"), tot.vTotTrib, t);
    campo(wp - x, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), tot.vProd, t);
    x = 0;
    const double s = wp / 6;
    campo(s, QStringLiteral("VALOR DO FRETE"), tot.vFrete, t + a);
    campo(s, QStringLiteral("VALOR DO SEGURO"), tot.vSeg, t + a);
    campo(s, QStringLiteral("DESCONTO"), tot.vDesc, t + a);
    campo(s, QStringLiteral("OUTRAS DESP. ACESS."), tot.vOutro, t + a);
    campo(s, QStringLiteral("VALOR DO IPI"), tot.vIPI, t + a);
    campo(wp - x, QStringLiteral("VALOR TOTAL DA NOTA"), tot.vNF, t + a);
}

void TfrlDANFeRLRetrato::AdicionarTransporte(report::Document& doc) const
{
    const double t = px(kAltTitulo);
    const double a = alturaLinha;
    const double wp = wPagina * 96 / 25.4;
    const TTransp& tr = fpNFe.Transp;
    const int volumes = tr.Vol.Count();
    const double linhaVolume = report::lineHeight(fDado);
    const double extra = volumes > 1 ? (volumes - 1) * linhaVolume : 0;
    report::Band& b = Titulo(doc.addTitle(t + 3 * a + extra + px(2)), QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    const TTransporta& ta = tr.Transporta;
    const TveicTransp& v = tr.veicTransp;
    Campo(b, 0, t, wp - 450, QStringLiteral("RAZÃO SOCIAL"), q(ta.xNome));
    Campo(b, wp - 450, t, 130, QStringLiteral("FRETE POR CONTA"), FretePorConta());
    Campo(b, wp - 320, t, 80, QStringLiteral("CÓDIGO ANTT"), q(v.RNTC));
    Campo(b, wp - 240, t, 80, QStringLiteral("PLACA DO VEÍCULO"), q(v.placa));
    Campo(b, wp - 160, t, 30, QStringLiteral("UF"), q(v.UF), Qt::AlignHCenter);
    Campo(b, wp - 130, t, 130, QStringLiteral("CNPJ / CPF"), q(FormatarCNPJouCPF(ta.CNPJCPF)));
    Campo(b, 0, t + a, wp - 450, QStringLiteral("ENDEREÇO"), q(ta.xEnder));
    Campo(b, wp - 450, t + a, 290, QStringLiteral("MUNICÍPIO"), q(ta.xMun));
    Campo(b, wp - 160, t + a, 30, QStringLiteral("UF"), q(ta.UF), Qt::AlignHCenter);
    Campo(b, wp - 130, t + a, 130, QStringLiteral("INSCRIÇÃO ESTADUAL"), q(ta.IE));

    // The volumes: the first on the row's line, each further one under the one before.
    const double y = t + 2 * a;
    const double larguras[6] = {90, 130, 130, (wp - 90 - 130 - 130 - 120 - 120), 120, 120};
    const QString rotulos[6] = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"), QStringLiteral("MARCA"),
                                QStringLiteral("NUMERAÇÃO"), QStringLiteral("PESO BRUTO"), QStringLiteral("PESO LÍQUIDO")};
    double x = 0;
    for (int c = 0; c < 6; ++c) {
        b.frame(QRectF(px(x), y, px(larguras[c]), a + extra)).border(0.2);
        b.text(QRectF(px(x) + 0.8, y + 0.3, px(larguras[c]) - 1.6, report::lineHeight(fRotulo)), rotulos[c]).font(fRotulo);
        for (int i = 0; i < volumes; ++i) {
            const QString valor = Volume(tr.Vol[i], c);
            b.text(QRectF(px(x) + 0.8, y + a - linhaVolume - 0.3 + i * linhaVolume, px(larguras[c]) - 1.6, linhaVolume), valor)
                .font(fDado)
                .align((c == 0 || c >= 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        x += larguras[c];
    }
}

void TfrlDANFeRLRetrato::AdicionarItens(report::Document& doc) const
{
    TQvxNFeDANFeRL& d = fpDANFe;
    const double wp = wPagina * 96 / 25.4;
    ColunasItens col;
    const double wCod = d.LarguraCodProd;
    const double wDesc = wp - wCod - col.soma();
    const TColunasValor valor = AplicarRegraDesconto({col.quant, col.vunit, col.total, col.desconto});
    const TRotulosItens r = RotulosItens(wCod, wDesc, valor);

    using T = TTextosItem;
    struct Coluna {
        double largura;
        QString rotulo;
        Qt::Alignment alinhamento;
        QString T::*texto;
    };
    const Coluna colunas[] = {
        {wCod, r.codigo, Qt::AlignLeft, &T::codigo},
        {wDesc, r.descricao, Qt::AlignLeft, &T::xProd},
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
    constexpr int kColunas = 15;

    const double t = px(kAltTitulo);
    const double hCab = px(kAltCabItens);
    report::Band& cab = doc.addColumnHeader(t + hCab + px(1));
    cab.text(QRectF(0, 0, wPagina, t), [](const report::Context& c) {
           return c.page == 1 ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                              : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS");
       })
        .font(fTitulo)
        .align(Qt::AlignLeft | Qt::AlignBottom);
    double x = 0;
    for (int i = 0; i < kColunas; ++i) {
        const Coluna& c = colunas[i];
        if (c.largura <= 0)
            continue;
        const bool aliquota = i >= 13;
        const double yc = aliquota ? t + hCab / 2 : t;
        const double hc = aliquota ? hCab / 2 : hCab;
        cab.frame(QRectF(px(x), yc, px(c.largura), hc)).border(0.2);
        cab.text(QRectF(px(x) + 0.3, yc, px(c.largura) - 0.6, hc), c.rotulo)
            .font(fRotulo)
            .align(Qt::AlignCenter)
            .wrap();
        x += c.largura;
    }
    const double xAliq = x - col.aicms - col.aipi;
    cab.frame(QRectF(px(xAliq), t, px(col.aicms + col.aipi), hCab / 2)).border(0.2);
    cab.text(QRectF(px(xAliq), t, px(col.aicms + col.aipi), hCab / 2), QStringLiteral("ALÍQUOTAS"))
        .font(fRotulo)
        .align(Qt::AlignCenter);

    // The rows.
    const TNFe& nfe = fpNFe;
    const double hLinha = report::lineHeight(fItem) + 0.6;
    report::DetailBand& linha = doc.addDetail(hLinha, nfe.Det.Count());
    if (d.AlternaCoresProdutos)
        linha.frame(QRectF(0, 0, wPagina, hLinha))
            .border(0)
            .fill(fpCorDestaqueProdutos)
            .anchor(report::Anchor::Stretch)
            .visibleWhen([](const report::Context& c) { return c.row % 2 == 1; });
    const auto textos = TextosItens();
    x = 0;
    for (int i = 0; i < kColunas; ++i) {
        const Coluna& c = colunas[i];
        if (c.largura <= 0)
            continue;
        const double largura = i == 1 ? c.largura - 24 : c.largura;
        linha.text(QRectF(px(x) + 0.3, 0.3, px(largura) - 0.6, hLinha - 0.3),
                   [textos, campo = c.texto](const report::Context& ctx) { return (*textos)[size_t(ctx.row)].*campo; })
            .font(fItem)
            .align(c.alinhamento | Qt::AlignTop)
            .grow();
        linha.line(QLineF(px(x), 0, px(x), hLinha)).width(0.2).anchor(report::Anchor::Stretch);
        x += c.largura;
    }
    linha.line(QLineF(wPagina, 0, wPagina, hLinha)).width(0.2).anchor(report::Anchor::Stretch);
    linha.line(QLineF(0, hLinha, wPagina, hLinha)).width(0.1).anchor(report::Anchor::Bottom);
    AdicionarInfAdSeparada(linha, hLinha);
}

void TfrlDANFeRLRetrato::AdicionarISSQN(report::Document& doc) const
{
    if (!danfe::MostrarISSQN(fpDANFe, fpNFe))
        return;
    const double t = px(kAltTitulo);
    const double wp = wPagina * 96 / 25.4;
    report::Band& b = Titulo(doc.addPageFooter(t + alturaLinha + px(2)), QStringLiteral("CÁLCULO DO ISSQN"));
    b.visibleWhen([](const report::Context& c) { return c.page == 1; });
    const TISSQNtot& iss = fpNFe.Total.ISSQNtot;
    const double c = wp / 4;
    Campo(b, 0, t, c, QStringLiteral("INSCRIÇÃO MUNICIPAL"), q(fpNFe.Emit.IM));
    Campo(b, c, t, c, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), dinheiro(iss.vServ), Qt::AlignRight);
    Campo(b, 2 * c, t, c, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), dinheiro(iss.vBC), Qt::AlignRight);
    Campo(b, 3 * c, t, wp - 3 * c, QStringLiteral("VALOR DO ISSQN"), dinheiro(iss.vISS), Qt::AlignRight);
}

void TfrlDANFeRLRetrato::AdicionarDadosAdicionais(report::Document& doc) const
{
    const double t = px(kAltTitulo);
    const double h = alturaDadosAdicionais;
    const double hRodape = px(10);
    const bool expande = fpDANFe.ExpandirDadosAdicionaisAuto;
    report::Band& b = Titulo(doc.addPageFooter(t + h + hRodape), QStringLiteral("DADOS ADICIONAIS"));
    b.visibleWhen([](const report::Context& c) { return c.page == 1; });
    const double wFisco = px(250);
    const double wInfo = wPagina - wFisco;
    const TEstiloCaixa estilo{fRotulo, fMemo};
    Caixa(b, QRectF(0, t, wInfo, h), QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), dadosAdicionais, estilo, expande)
        .wrap();
    b.frame(QRectF(wInfo, t, wFisco, h)).border(0.2).anchor(expande ? report::Anchor::Stretch : report::Anchor::Top);
    b.text(QRectF(wInfo + 0.8, t + 0.3, wFisco - 1.6, report::lineHeight(fRotulo)), QStringLiteral("RESERVADO AO FISCO"))
        .font(fRotulo);
    if (fpNFe.Ide.tpAmb == taHomologacao)
        b.text(QRectF(0, t + h / 2 - px(12), wInfo, px(24)), QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"))
            .font(fpDANFe.Fonte().Criar(12, true))
            .align(Qt::AlignCenter)
            .color(QColor(0, 0, 0, 140));
    const report::Anchor rodape = expande ? report::Anchor::Bottom : report::Anchor::Top;
    if (!fpDANFe.Usuario.empty())
        b.text(QRectF(0, t + h, wPagina / 2, hRodape),
               QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + dataHora(RelogioDFe::agora()) + QStringLiteral(" - ") +
                   q(fpDANFe.Usuario))
            .font(fRotulo)
            .anchor(rodape);
    if (!fpDANFe.Sistema.empty())
        b.text(QRectF(wPagina / 2, t + h, wPagina / 2, hRodape), q(fpDANFe.Sistema))
            .font(fRotulo)
            .align(Qt::AlignRight | Qt::AlignVCenter)
            .anchor(rodape);

    AdicionarContinuacao(doc, t);
}

void TfrlDANFeRLRetrato::AdicionarMarcaDagua(report::Document& doc) const
{
    report::Watermark marca;
    if (!CarregarMarcaDagua(marca.image))
        return;
    const report::PageFormat& pagina = doc.pageFormat();
    const double inicio = inicioItens;
    const double fim = pagina.height() - pagina.margins().bottom - alturaRodape;
    const double esquerda = pagina.margins().left;
    const double largura = wPagina;
    marca.area = [=](const report::Context& c) {
        const double altura = px(300);
        const double centro = c.page == 1 ? (inicio + fim) / 2 : pagina.margins().top + px(300) + altura / 2;
        return QRectF(esquerda + largura / 4, centro - altura / 2, largura / 2, altura);
    };
    doc.setWatermark(std::move(marca));
}

report::Document TfrlDANFeRLRetrato::RLNFe()
{
    report::Document doc(report::PageFormat::a4());
    TDFeReportFortes::AjustarMargem(doc, fpDANFe);
    wPagina = doc.contentWidth();
    InicializarDados();

    const bool canhotoRodape = fpDANFe.PosCanhoto == prRodape;
    auto pagina1 = [](const report::Context& c) { return c.page == 1; };
    auto corte = [&](report::Band& b) {
        b.visibleWhen(pagina1);
        if (!fpDANFe.FormularioContinuo)
            b.line(QLineF(0, px(5), wPagina, px(5))).style(Qt::DotLine).width(0.2);
    };
    if (!canhotoRodape) {
        AdicionarCanhoto(doc, false);
        corte(doc.addPageHeader(px(10)));
    }
    AdicionarEmitente(doc);
    AdicionarDestinatario(doc);
    AdicionarLocal(doc, fpNFe.Retirada, QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"));
    AdicionarLocal(doc, fpNFe.Entrega, QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"));
    AdicionarFaturaReal(doc);
    AdicionarFatura(doc);
    AdicionarImposto(doc);
    AdicionarTransporte(doc);
    AdicionarAvisos(doc);
    AdicionarItens(doc);
    AdicionarISSQN(doc);
    AdicionarDadosAdicionais(doc);
    if (canhotoRodape) {
        corte(doc.addPageFooter(px(10)));
        AdicionarCanhoto(doc, true);
    }

    // Where the item area of page 1 starts and ends, for the watermark.
    const report::PageFormat& pagina = doc.pageFormat();
    inicioItens = pagina.margins().top;
    for (const auto& b : doc.pageHeaders())
        inicioItens += b->height();
    for (const auto& b : doc.titles())
        inicioItens += b->height();
    alturaRodape = 0;
    for (const auto& b : doc.pageFooters())
        alturaRodape += b->height();
    AdicionarMarcaDagua(doc);
    return doc;
}

}  // namespace qvx
