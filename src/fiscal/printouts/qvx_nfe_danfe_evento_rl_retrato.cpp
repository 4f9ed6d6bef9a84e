/*
 * Lays out an NF-e event on A4 and previews, prints or saves it. Imprimir and SalvarPDF each build
 * a short-lived object and call the base's Exibir or Gravar, which call back RLEvento for the
 * pages. RLEvento adds its bands in reading order: header, key data, event and reply, then the
 * boxes that mostra allows for the event type, with issuer and recipient among them when a
 * document is given. It sums the band heights on the way, because the watermark is sized and
 * placed from that sum.
 */
#include "fiscal/printouts/qvx_nfe_danfe_evento_rl_retrato.h"

#include <filesystem>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/caixa_formulario.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "platform/report/text_metrics.h"
#include "platform/text/number_mask.h"

namespace qvx {
namespace {

QString qEvento(const std::string& texto) { return QString::fromStdString(texto); }

// Empty for a moment never set (an event not yet registered).
QString dataHoraEvento(TDateTime dh) { return dh == DataHoraOrigem ? QString() : qEvento(FormatarDataHora(dh, "dd/mm/yyyy hh:nn:ss")); }

// Takes the text by value because replace edits in place, so the caller's string stays as it was
// and calls can be nested, the inner one running first.
QString trocar(QString texto, const QString& de, const QString& para) { return texto.replace(de, para); }

QString valorEPEC(Amount v) { return qEvento(text::formatNumberMask("#,###,###,###,##0.00", v.toDouble(), ',', '.')); }

// The characters `de` to `ate` (from 1) of the key.
std::string trecho(const std::string& chave, std::size_t de, std::size_t ate)
{
    // Both ends are included, so 21 to 22 becomes substr(20, 2). A start beyond the key gives an
    // empty string, which also keeps substr from throwing; a key that stops inside the range gives
    // the digits it has.
    return de <= chave.size() ? chave.substr(de - 1, ate - de + 1) : std::string();
}

bool ehJustificativa(TpcnTpEvento tipo)
{
    // These types print the justification as their only box. teCancSubst is left out on purpose of
    // this list: it has a justification too, but RLEvento builds its text separately.
    switch (tipo) {
    case teCancelamento:
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return true;
    default: return false;
    }
}

enum class Quadro { Justificativa, CondicoesUso, Correcao };

// Which of the three boxes a type shows: the listed types their own, any other all three.
bool mostra(TpcnTpEvento tipo, Quadro quadro)
{
    if (tipo == teCCe)
        return quadro != Quadro::Justificativa;
    if (ehJustificativa(tipo))
        return quadro == Quadro::Justificativa;
    if (tipo == teEPECNFe)
        return quadro == Quadro::CondicoesUso;
    // teCancSubst ends up here along with the types not named above. A box is then drawn even when
    // RLEvento has no text to put in it.
    return true;
}

}  // namespace

TfrlDANFeEventoRLRetrato::TfrlDANFeEventoRLRetrato(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte,
                                                   const std::string& AMarcaDagua,
                                                   const TInfEventoCollectionItem& AEventoNFe, const TNFe* ANFe)
    : TfrlDANFeEventoRL(ADANFe, AFonte, AMarcaDagua, AEventoNFe, ANFe)
{
}

void TfrlDANFeEventoRLRetrato::Imprimir(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte,
                                        const std::string& AMarcaDagua, const TInfEventoCollectionItem& FEventoNFe,
                                        const TNFe* ANFe)
{
    // The temporary lives until the end of this statement, so the references it holds are needed
    // only while Exibir runs.
    TfrlDANFeEventoRLRetrato(ADANFe, AFonte, AMarcaDagua, FEventoNFe, ANFe).Exibir();
}

void TfrlDANFeEventoRLRetrato::SalvarPDF(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte,
                                         const std::string& AMarcaDagua, const TInfEventoCollectionItem& FEventoNFe,
                                         const std::string& AFile, const TNFe* ANFe)
{
    // A null ANFe still gives a PDF, but without title, keywords or the issuer and recipient
    // bands.
    TfrlDANFeEventoRLRetrato(ADANFe, AFonte, AMarcaDagua, FEventoNFe, ANFe).Gravar(AFile);
}

// The result is printed twice, in the page header and as the heading of the event band. A type
// outside the list gets the generic text of the default case.
QString TfrlDANFeEventoRLRetrato::TituloEvento(TpcnTpEvento tipo)
{
    switch (tipo) {
    case teCCe: return QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA");
    case teCancelamento: return QStringLiteral("CANCELAMENTO DE NF-E");
    case teManifDestConfirmacao: return QStringLiteral("CONFIRMAÇÃO DA OPERAÇÃO");
    case teManifDestCiencia: return QStringLiteral("CIÊNCIA DA EMISSÃO/OPERAÇÃO");
    case teManifDestDesconhecimento: return QStringLiteral("DESCONHECIMENTO DA OPERAÇÃO");
    case teManifDestOperNaoRealizada: return QStringLiteral("OPERAÇÃO NÃO REALIZADA");
    case teEPECNFe: return QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
    case teCancSubst: return QStringLiteral("CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO");
    default: return QStringLiteral("NOME DO EVENTO");
    }
}

report::Document TfrlDANFeEventoRLRetrato::RLEvento() const
{
    const TInfEvento& evento = fpEventoNFe.InfEvento;
    const TRetInfEvento& resposta = fpEventoNFe.RetInfEvento;
    const TpcnTpEvento tipo = evento.tpEvento;
    const QString titulo = TituloEvento(tipo);

    report::Document doc(report::PageFormat::a4());
    // The margins are set before contentWidth is read, since w is the base of every horizontal
    // position below.
    TDFeReportFortes::AjustarMargem(doc, fpDANFe);
    const double w = doc.contentWidth();
    const TEstiloCaixa estilo{fpFonte.Criar(6), fpFonte.Criar(fpFonte.TamanhoFonteDemaisCampos, fpFonte.Negrito)};
    const QFont fonteTitulo = fpFonte.Criar(10, true);
    const double alturaTitulo = report::lineHeight(fonteTitulo) + 1;
    // One box row: a label line, a value line and 1.2 of spare room. Band heights are built from h
    // and alturaTitulo, so a larger font in fpFonte makes the bands grow with it.
    const double h = report::lineHeight(estilo.rotulo) + report::lineHeight(estilo.valor) + 1.2;
    auto tituloFaixa = [&](report::Band& faixa, const QString& texto) {
        faixa.text(QRectF(0, 0, w, alturaTitulo), texto).font(fonteTitulo).align(Qt::AlignLeft | Qt::AlignBottom);
    };
    // y places nothing: boxes are positioned from the top of their own band. It only adds up band
    // heights so that the two marks can tell the watermark where the content ends. A new band
    // above the footer has to add its height to y too, or the watermark shifts.
    double fimCorrecao = 0;
    double fimDestinatario = 0;
    double y = 0;

    // Header: logo, the event's title and the two warnings.
    QImage logo;
    const bool temLogo = TDFeReportFortes::CarregarLogo(logo, fpDANFe.Logo);
    const double alturaCabecalho = 24;
    report::Band& cabecalho = doc.addPageHeader(alturaCabecalho);
    // The frame is 1 shorter than the band, which leaves a gap before the next one.
    cabecalho.frame(QRectF(0, 0, w, alturaCabecalho - 1)).border(0.2);
    double x = 1;
    if (temLogo) {
        cabecalho.image(QRectF(1, 1, 40, alturaCabecalho - 3), logo);
        // The logo covers 1 to 41, so the texts start 2 after it; without a logo they are centred
        // over the full width.
        x = 43;
    }
    cabecalho.text(QRectF(x, 2, w - x - 1, 7), titulo).font(fpFonte.Criar(12, true)).align(Qt::AlignHCenter | Qt::AlignVCenter);
    cabecalho.text(QRectF(x, 10, w - x - 1, 5),
                   QStringLiteral("Não possui valor fiscal. Simples representação do evento indicado abaixo."))
        .font(fpFonte.Criar(8))
        .align(Qt::AlignHCenter | Qt::AlignVCenter);
    cabecalho.text(QRectF(x, 15, w - x - 1, 5), QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."))
        .font(fpFonte.Criar(8))
        .align(Qt::AlignHCenter | Qt::AlignVCenter);
    y += alturaCabecalho;

    // The document, from the event's key.
    const std::string chave = OnlyNumber(evento.chNFe);
    report::Band& nfe = doc.addTitle(alturaTitulo + 2 * h + 1);
    tituloFaixa(nfe, QStringLiteral("NOTA FISCAL ELETRÔNICA"));
    double yc = alturaTitulo;
    // The boxes read fixed positions of the access key, counted from 1: year and month at 3 to 6,
    // model at 21, series at 23 and number at 26 to 34. This holds because OnlyNumber has already
    // removed any separators.
    Caixa(nfe, QRectF(0, yc, 18, h), QStringLiteral("MODELO"), qEvento(trecho(chave, 21, 22)), estilo);
    Caixa(nfe, QRectF(18, yc, 18, h), QStringLiteral("SÉRIE"), qEvento(trecho(chave, 23, 25)), estilo);
    // The nine digits are split in threes and keep their leading zeros: 000001234 prints as
    // 000.001.234.
    Caixa(nfe, QRectF(36, yc, 30, h), QStringLiteral("NÚMERO"),
          qEvento(trecho(chave, 26, 28) + "." + trecho(chave, 29, 31) + "." + trecho(chave, 32, 34)), estilo);
    // The key stores the year before the month, so the parts are swapped: 2403 prints as 03/24.
    Caixa(nfe, QRectF(66, yc, 34, h), QStringLiteral("MÊS / ANO DA EMISSÃO"),
          qEvento(trecho(chave, 5, 6) + "/" + trecho(chave, 3, 4)), estilo);
    Caixa(nfe, QRectF(100, yc, w - 100, h), QStringLiteral("CHAVE DE ACESSO"), qEvento(FormatarChaveAcesso(chave)), estilo);
    yc += h;
    nfe.frame(QRectF(0, yc, w, h)).border(0.2);
    // Without a key the frame stays and only the bars are left out. Otherwise they take 100
    // centred in w, with 0.5 free above and below.
    if (!chave.empty())
        nfe.barcode(QRectF(w / 2 - 50, yc + 0.5, 100, h - 1), report::Symbology::Code128, qEvento(chave));
    y += nfe.height();

    // The event and the authority's answer.
    report::Band& faixaEvento = doc.addTitle(alturaTitulo + 2 * h);
    tituloFaixa(faixaEvento, titulo);
    yc = alturaTitulo;
    // Both rows are measured in sevenths of the width. The last box of each row takes what remains
    // up to w, so when a share changes, the starts of the boxes after it must change too.
    const double c = w / 7;
    Caixa(faixaEvento, QRectF(0, yc, c * 0.5, h), QStringLiteral("ORGAO"), QString::number(evento.cOrgao()), estilo);
    Caixa(faixaEvento, QRectF(c * 0.5, yc, c * 1.6, h), QStringLiteral("AMBIENTE"),
          evento.tpAmb == taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"),
          estilo);
    Caixa(faixaEvento, QRectF(c * 2.1, yc, c * 1.2, h), QStringLiteral("DATA / HORA DO EVENTO"),
          dataHoraEvento(evento.dhEvento), estilo);
    Caixa(faixaEvento, QRectF(c * 3.3, yc, c * 0.6, h), QStringLiteral("EVENTO"), qEvento(evento.TipoEvento()), estilo);
    Caixa(faixaEvento, QRectF(c * 3.9, yc, c * 1.3, h), QStringLiteral("DESCRIÇÃO DO EVENTO"), qEvento(evento.DescEvento()),
          estilo);
    Caixa(faixaEvento, QRectF(c * 5.2, yc, c * 0.9, h), QStringLiteral("SEQUÊNCIA DO EVENTO"),
          QString::number(evento.nSeqEvento), estilo);
    Caixa(faixaEvento, QRectF(c * 6.1, yc, w - c * 6.1, h), QStringLiteral("VERSÃO DO EVENTO"), qEvento(evento.versaoEvento),
          estilo);
    yc += h;
    Caixa(faixaEvento, QRectF(0, yc, c * 3.8, h), QStringLiteral("STATUS"),
          qEvento(std::to_string(resposta.cStat) + " - " + resposta.xMotivo), estilo);
    Caixa(faixaEvento, QRectF(c * 3.8, yc, c * 1.7, h), QStringLiteral("PROTOCOLO"), qEvento(resposta.nProt), estilo);
    Caixa(faixaEvento, QRectF(c * 5.5, yc, w - c * 5.5, h), QStringLiteral("DATA / HORA DO REGISTRO"),
          dataHoraEvento(resposta.dhRegEvento), estilo);
    y += faixaEvento.height();

    if (mostra(tipo, Quadro::Justificativa)) {
        QString justificativa;
        // A substitution cancellation also prints the key of the referenced document on a second
        // line. Types outside both tests get an empty box.
        if (ehJustificativa(tipo))
            justificativa = qEvento(evento.detEvento.xJust);
        else if (tipo == teCancSubst)
            justificativa = qEvento(evento.detEvento.xJust + "\r\n" + evento.detEvento.chNFeRef);
        report::Band& faixa = doc.addTitle(h + 1);
        // The box starts at 1 and the band is h + 1 high, which separates it from the band above.
        Caixa(faixa, QRectF(0, 1, w, h), QStringLiteral("JUSTIFICATIVA"), justificativa, estilo, true);
        y += faixa.height();
    }

    // Issuer and recipient, only with the document.
    if (fpNFe) {
        struct Parte {
            QString titulo;
            std::string nome, documento, ie;
            const TEndereco* endereco;
        };
        // Both parties share one layout, so a change in the loop affects issuer and recipient
        // alike. The address pointers lead into *fpNFe and are used only within this block.
        const Parte partes[] = {
            {QStringLiteral("EMITENTE"), fpNFe->Emit.xNome, fpNFe->Emit.CNPJCPF, fpNFe->Emit.IE, &fpNFe->Emit.EnderEmit},
            {QStringLiteral("DESTINATÁRIO / REMETENTE"), fpNFe->Dest.xNome, fpNFe->Dest.CNPJCPF, fpNFe->Dest.IE,
             &fpNFe->Dest.EnderDest},
        };
        for (const Parte& p : partes) {
            const TEndereco& e = *p.endereco;
            std::string endereco = e.xLgr + ", " + e.nro;
            // The complement is optional and follows the number after a space, so an empty one
            // leaves no trailing blank.
            if (!e.xCpl.empty())
                endereco += " " + e.xCpl;
            report::Band& faixa = doc.addTitle(alturaTitulo + 3 * h);
            tituloFaixa(faixa, p.titulo);
            yc = alturaTitulo;
            Caixa(faixa, QRectF(0, yc, w * 0.7, h), QStringLiteral("NOME / RAZÃO SOCIAL"), qEvento(p.nome), estilo);
            Caixa(faixa, QRectF(w * 0.7, yc, w * 0.3, h), QStringLiteral("CNPJ / CPF"), qEvento(FormatarCNPJouCPF(p.documento)),
                  estilo);
            yc += h;
            Caixa(faixa, QRectF(0, yc, w * 0.5, h), QStringLiteral("ENDEREÇO"), qEvento(endereco), estilo);
            Caixa(faixa, QRectF(w * 0.5, yc, w * 0.3, h), QStringLiteral("BAIRRO / DISTRITO"), qEvento(e.xBairro), estilo);
            // A CEP of 0 counts as not informed and leaves the box blank instead of printing
            // zeros.
            Caixa(faixa, QRectF(w * 0.8, yc, w * 0.2, h), QStringLiteral("CEP"),
                  e.CEP > 0 ? qEvento(FormatarCEP(e.CEP)) : QString(), estilo);
            yc += h;
            Caixa(faixa, QRectF(0, yc, w * 0.4, h), QStringLiteral("MUNICÍPIO"), qEvento(e.xMun), estilo);
            Caixa(faixa, QRectF(w * 0.4, yc, w * 0.25, h), QStringLiteral("FONE / FAX"), qEvento(FormatarFone(e.fone)), estilo);
            Caixa(faixa, QRectF(w * 0.65, yc, w * 0.1, h), QStringLiteral("UF"), qEvento(e.UF), estilo);
            Caixa(faixa, QRectF(w * 0.75, yc, w * 0.25, h), QStringLiteral("INSCRIÇÃO ESTADUAL"), qEvento(p.ie), estilo);
            y += faixa.height();
        }
    }
    // Taken with or without a document; without one it marks the end of the event or justification
    // band.
    fimDestinatario = y;

    if (mostra(tipo, Quadro::CondicoesUso)) {
        QString rotulo = QStringLiteral("CONDIÇÕES DE USO");
        QString condicoes;
        if (tipo == teCCe) {
            // Each ";" becomes a line break, and the first item moves to its own line after the
            // colon. For example, "com: I - a; II - b" prints as "com:", "I - a" and " II - b" on
            // three lines, the space after the ";" being kept.
            condicoes = trocar(trocar(qEvento(evento.detEvento.xCondUso()), QStringLiteral(";"), QStringLiteral("\r\n")),
                               QStringLiteral(": I"), QStringLiteral(":\r\nI"));
        } else if (tipo == teEPECNFe) {
            rotulo = QStringLiteral("DESCRIÇÃO");
            const TDetEvento& det = evento.detEvento;
            // The labels are padded to 16 characters so that the colons line up in a fixed-width
            // font.
            condicoes = QStringLiteral("Destinatário    : ") + qEvento(det.dest.CNPJCPF) + QStringLiteral("\r\nValor da Nota   : ") +
                        valorEPEC(det.vNF) + QStringLiteral("\r\nValor do ICMS   : ") + valorEPEC(det.vICMS) +
                        QStringLiteral("\r\nValor do ICMS ST: ") + valorEPEC(det.vST);
        }
        // The heading of the correction box is drawn at the foot of this band, since the box
        // itself goes in the summary band that follows. EPEC has no correction box, so its band
        // gets neither the heading nor the extra height.
        const bool legendaCorrecao = tipo != teEPECNFe && mostra(tipo, Quadro::Correcao);
        report::Band& faixa = doc.addTitle(h + 1 + (legendaCorrecao ? alturaTitulo : 0));
        Caixa(faixa, QRectF(0, 1, w, h), rotulo, condicoes, estilo, true);
        if (legendaCorrecao)
            faixa.text(QRectF(0, h + 1, w, alturaTitulo), QStringLiteral("CORREÇÃO"))
                .font(fonteTitulo)
                .align(Qt::AlignLeft | Qt::AlignBottom)
                .anchor(report::Anchor::Bottom);
        y += faixa.height();
    }
    fimCorrecao = y;
    if (mostra(tipo, Quadro::Correcao)) {
        // Only a correction letter has text here, one line for each part between ";"; the other
        // types that show the box print it empty.
        const QString correcao =
            tipo == teCCe ? trocar(qEvento(evento.detEvento.xCorrecao), QStringLiteral(";"), QStringLiteral("\r\n")) : QString();
        report::Band& faixa = doc.addSummary(h * 2);
        Caixa(faixa, QRectF(0, 0, w, h * 2), QString(), correcao, estilo, true);
        y += faixa.height();
        fimCorrecao = y;
    }

    // Footer: the system at the right, the time of printing and the user at the left.
    report::Band& rodape = doc.addPageFooter(5);
    if (!fpDANFe.Sistema.empty())
        rodape.text(QRectF(w / 2, 0, w / 2, 5), qEvento(fpDANFe.Sistema)).font(fpFonte.Criar(6)).align(Qt::AlignRight | Qt::AlignVCenter);
    // The time of printing depends on the user name: with Usuario empty, the left side of the
    // footer stays blank.
    if (!fpDANFe.Usuario.empty())
        rodape.text(QRectF(0, 0, w / 2, 5),
                    QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + dataHoraEvento(RelogioDFe::agora()) + QStringLiteral(" - ") +
                        qEvento(fpDANFe.Usuario))
            .font(fpFonte.Criar(6))
            .align(Qt::AlignLeft | Qt::AlignVCenter);

    // The watermark, centred on the page, half the height of the area it lies over.
    std::error_code erro;
    // The overload with an error code keeps a failing file lookup from throwing; the page is then
    // printed without a watermark.
    if (!fpMarcaDagua.empty() && std::filesystem::is_regular_file(fpMarcaDagua, erro)) {
        report::Watermark marca;
        marca.image.load(qEvento(fpMarcaDagua));
        // The correction letter and EPEC stretch the area down to their last box; for other types
        // it ends where fimDestinatario was taken.
        const double fim = (tipo == teCCe || tipo == teEPECNFe) ? fimCorrecao : fimDestinatario;
        const report::Margins margens = doc.pageFormat().margins();
        // Captures by value, because the function is kept in the document and must not refer to
        // locals of RLEvento after it returns. With fim at 200 the picture area is 100 high and
        // starts 50 below the top margin; across, it takes the middle half of w.
        marca.area = [=](const report::Context&) {
            const double altura = fim / 2;
            return QRectF(margens.left + w / 4, margens.top + fim / 2 - altura / 2, w / 2, altura);
        };
        // A file that exists but cannot be read as a picture leaves the image null, and no
        // watermark is set.
        if (!marca.image.isNull())
            doc.setWatermark(std::move(marca));
    }
    return doc;
}

}  // namespace qvx
