/*
 * Lays out the voiding on A4 from the authority's answer in RetInutNFe: a title band, a band with
 * three rows of framed boxes, and a page footer. The static entry points build a temporary object
 * that passes itself through the base's output path, which calls back RLNFeInut for the pages.
 * Measures are in millimetres, derived from the content width and the heights of the configured
 * fonts.
 */
#include "fiscal/printouts/qvx_nfe_da_inut_rl_retrato.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/caixa_formulario.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "platform/report/text_metrics.h"

namespace qvx {
namespace {

QString qInut(const std::string& texto) { return QString::fromStdString(texto); }

// One pixel at 96 dpi: the width of every frame of this printout.
constexpr double kPenaUmPixel = 25.4 / 96;

}  // namespace

TfrmNFeDAInutRLRetrato::TfrmNFeDAInutRLRetrato(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte,
                                               const TinutNFe& AInutNFe, const TNFe* ANFe)
    : TfrmNFeDAInutRL(aDANFe, AFonte, AInutNFe, ANFe)
{
}

// The temporary lives until Exibir returns, so the arguments it refers to need to last only for
// this call.
void TfrmNFeDAInutRLRetrato::Imprimir(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte, const TinutNFe& AInutNFe,
                                      const TNFe* ANFe)
{
    TfrmNFeDAInutRLRetrato(aDANFe, AFonte, AInutNFe, ANFe).Exibir();
}

void TfrmNFeDAInutRLRetrato::SalvarPDF(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte, const TinutNFe& AInutNFe,
                                       const std::string& AFile, const TNFe* ANFe)
{
    TfrmNFeDAInutRLRetrato(aDANFe, AFonte, AInutNFe, ANFe).Gravar(AFile);
}

// Only the system is trimmed: " Loja " with "ana" gives "Loja - ana", while a system of blanks
// counts as empty and leaves the user alone.
std::string TfrmNFeDAInutRLRetrato::SistemaEUsuario(const std::string& sistema, const std::string& usuario)
{
    const std::string s = Trim(sistema);
    if (s.empty())
        return usuario;
    return usuario.empty() ? s : s + " - " + usuario;
}

report::Document TfrmNFeDAInutRLRetrato::RLNFeInut() const
{
    const TRetInutNFe& r = fpInutNFe.RetInutNFe;
    report::Document doc(report::PageFormat::a4());
    // The margins are set before the width is read, because every rectangle below is derived from
    // w.
    TDFeReportFortes::AjustarMargem(doc, fpDANFe);
    const double w = doc.contentWidth();
    TEstiloCaixa estilo{fpFonte.Criar(6), fpFonte.Criar(fpFonte.TamanhoFonteDemaisCampos, fpFonte.Negrito),
                        kPenaUmPixel};
    // A box takes one line of the label font, one of the value font and 1.2 mm to spare, so the
    // rows grow with the configured font size.
    const double h = report::lineHeight(estilo.rotulo) + report::lineHeight(estilo.valor) + 1.2;
    const QFont fonteTitulo = fpFonte.Criar(10, true);
    const double alturaTitulo = report::lineHeight(fonteTitulo) + 1;

    report::Band& titulo = doc.addTitle(22);
    titulo.frame(QRectF(0, 0, w, 21)).border(kPenaUmPixel);
    titulo.text(QRectF(1, 2, w - 2, 7), QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"))
        .font(fpFonte.Criar(12, true))
        .align(Qt::AlignHCenter | Qt::AlignVCenter);
    titulo.text(QRectF(1, 10, w - 2, 5),
                QStringLiteral("Não possui valor fiscal, simples representação do fato indicado abaixo."))
        .font(fpFonte.Criar(8))
        .align(Qt::AlignHCenter | Qt::AlignVCenter);
    titulo.text(QRectF(1, 15, w - 2, 5), QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."))
        .font(fpFonte.Criar(8))
        .align(Qt::AlignHCenter | Qt::AlignVCenter);

    // The height covers the heading, three rows of boxes and 1 mm; another row needs the factor 3
    // raised with it.
    report::Band& inutilizacao = doc.addTitle(alturaTitulo + 3 * h + 1);
    inutilizacao.text(QRectF(0, 0, w, alturaTitulo), QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"))
        .font(fonteTitulo)
        .align(Qt::AlignLeft | Qt::AlignBottom);
    double y = alturaTitulo;
    // The first row is measured in sixths of the width. Each x is the sum of the widths before it
    // (0.6, 2, 0.6, 0.6 and 0.6 make 4.4), and the last box takes what is left, 1.6 sixths. With w
    // at 180, c is 30 and that box runs from 132 to 180.
    const double c = w / 6;
    Caixa(inutilizacao, QRectF(0, y, c * 0.6, h), QStringLiteral("ORGÃO"), QString::number(r.cUF), estilo);
    // Any environment other than taProducao prints the notice of no fiscal value.
    Caixa(inutilizacao, QRectF(c * 0.6, y, c * 2, h), QStringLiteral("AMBIENTE"),
          r.tpAmb == taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"), estilo);
    Caixa(inutilizacao, QRectF(c * 2.6, y, c * 0.6, h), QStringLiteral("ANO"), QString::number(r.ano), estilo);
    Caixa(inutilizacao, QRectF(c * 3.2, y, c * 0.6, h), QStringLiteral("MODELO"), QString::number(r.Modelo), estilo);
    Caixa(inutilizacao, QRectF(c * 3.8, y, c * 0.6, h), QStringLiteral("SÉRIE"), QString::number(r.Serie), estilo);
    Caixa(inutilizacao, QRectF(c * 4.4, y, w - c * 4.4, h), QStringLiteral("NÚMERAÇÃO INUTILIZADA"),
          QString::number(r.nNFIni) + QStringLiteral(" a ") + QString::number(r.nNFFin), estilo);
    y += h;
    Caixa(inutilizacao, QRectF(0, y, c * 3.5, h), QStringLiteral("STATUS"),
          qInut(std::to_string(r.cStat) + " - " + r.xMotivo), estilo);
    Caixa(inutilizacao, QRectF(c * 3.5, y, w - c * 3.5, h), QStringLiteral("Nº PROTOCOLO"),
          qInut(r.nProt + " " + FormatarDataHora(r.dhRecbto, "dd/mm/yyyy hh:nn:ss")), estilo);
    y += h;
    Caixa(inutilizacao, QRectF(0, y, w, h), QStringLiteral("JUSTIFICATIVA"), qInut(r.xJust), estilo, true);

    // The issuer is not printed: its band stays hidden in this layout.

    report::Band& rodape = doc.addPageFooter(5);
    // The clock is read while the page is being built, so each output carries the time of its own
    // layout.
    rodape.text(QRectF(0, 0, w / 2, 5),
                QStringLiteral("DATA E HORA DA IMPRESSÃO: ") +
                    qInut(FormatarDataHora(RelogioDFe::agora(), "dd/mm/yyyy hh:nn:ss")))
        .font(fpFonte.Criar(6))
        .align(Qt::AlignLeft | Qt::AlignVCenter);
    rodape.text(QRectF(w / 2, 0, w / 2, 5), qInut(SistemaEUsuario(fpDANFe.Sistema, fpDANFe.Usuario)))
        .font(fpFonte.Criar(6))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

}  // namespace qvx
