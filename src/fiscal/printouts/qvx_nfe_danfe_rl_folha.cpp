#include "fiscal/printouts/qvx_nfe_danfe_rl_folha.h"

#include <cmath>
#include <filesystem>

#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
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

std::pair<QString, QString> TfrlDANFeRLFolha::DividirTexto(const QString& texto, const QFont& fonte, double largura,
                                                           double altura)
{
    const double linha = report::lineHeight(fonte);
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
    qsizetype baixo = -1, alto = qsizetype(brancos.size());
    while (alto - baixo > 1) {
        const qsizetype meio = (baixo + alto) / 2;
        if (cabe(texto.left(brancos[size_t(meio)])))
            baixo = meio;
        else
            alto = meio;
    }
    if (baixo < 0)
        return {QString(), texto};
    const qsizetype corte = brancos[size_t(baixo)];
    return {texto.left(corte), texto.mid(corte + 1)};
}

void TfrlDANFeRLFolha::PrepararDados()
{
    alturaLinha = px(fpDANFe.AltLinhaComun);
    temLogo = TDFeReportFortes::CarregarLogo(logo, fpDANFe.Logo);
    totalLiquido = fpDANFe.ImprimeTotalLiquido && !fpDANFe.ImprimeDescPorPercentual;
    fpQuantItens = fpNFe.Det.Count();
    status = danfe::Situacao(fpDANFe, fpNFe);
    dadosAdicionais = crlf(q(fpDANFe.ManterInformacoesDadosAdicionais(fpNFe)));
    continuacao.clear();
}

void TfrlDANFeRLFolha::DividirDadosAdicionais(double largura, double altura)
{
    if (!fpDANFe.ExpandirDadosAdicionaisAuto)
        std::tie(dadosAdicionais, continuacao) = DividirTexto(dadosAdicionais, fMemo, largura, altura);
}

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

TfrlDANFeRLFolha::TColunasValor TfrlDANFeRLFolha::AplicarRegraDesconto(TColunasValor c) const
{
    if (fpDANFe.ManterColunaDesconto(fpNFe.Total.ICMSTot.vDesc.toDouble()))
        return c;
    const double espaco = c.quantidade + c.valorUnitario + c.total + c.desconto;
    const double terco = std::round((espaco - 12) / 3);
    return {terco, terco, espaco - 2 * terco, 0};
}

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

void TfrlDANFeRLFolha::AdicionarInfAdSeparada(report::DetailBand& linha, double altura) const
{
    if (fpDANFe.ExibeInforAdicProduto != infSeparadamente)
        return;
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    auto infAd = std::make_shared<std::vector<QString>>();
    for (int i = 0; i < fpNFe.Det.Count(); ++i)
        infAd->push_back(crlf(q(Trim(fpNFe.Det[i].infAdProd)).replace(QLatin1Char(';'), QLatin1Char('\n'))));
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

void TfrlDANFeRLFolha::AdicionarContinuacao(report::Document& doc, double alturaTitulo) const
{
    if (continuacao.isEmpty())
        return;
    constexpr auto largo = report::HorizontalAnchor::Stretch;
    const double t = alturaTitulo;
    const double h = report::lineHeight(fMemo) + 1.2;
    const bool primeiraPagina = fpDANFe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina;
    report::Band& c = doc.addSummary(t + h);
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

bool TfrlDANFeRLFolha::CarregarMarcaDagua(QImage& imagem) const
{
    std::error_code erro;
    const std::string& arquivo = fpDANFe.MarcadAgua;
    return !arquivo.empty() && std::filesystem::is_regular_file(arquivo, erro) && imagem.load(q(arquivo));
}

}  // namespace qvx
