/*
 * Builds the opening or closing printout of a cash session as a report document on an 80 mm roll.
 * One title band holds the session data, the informed amounts and the note, placed from top to
 * bottom by a running y offset. An opening stops there; a closing goes on with a column header,
 * one detail row per line of the payment totals, and a summary with their sum. The detail cells
 * read their rows through callbacks, so they share ownership of the result instead of pointing
 * into the argument.
 */
#include "sales/caixa/rep_caixa_abertura_fechamento.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/report/report_fonts.h"
#include "sales/caixa/relatorio_tabela.h"

namespace qvx::caixa {
namespace {

// Height of one printed line, used by the title, the column header, the rows and the summary
// alike, so changing it moves all of them together.
constexpr double kLinhaAbertura = 4;
constexpr double kRotulo = 32;

QString decimal(double v) { return br::formatFloat(QStringLiteral("0.00"), v); }

}  // namespace

report::Document RepCaixaAberturaFechamento(const ImpressaoAberturaFechamento& i)
{
    using report::font;
    const QList<std::pair<QString, QString>> cabecalho{
        // the session's own opening, not the moment of printing
        {QStringLiteral("DATA DE ABERTURA"),
         br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), QDateTime(i.data_abertura, i.hora_abertura))},
        {QStringLiteral("USUÁRIO ABERTURA"), i.usuario_abertura},
        {QStringLiteral("USUÁRIO FECHAMENTO"), i.usuario_fechamento},
        {QStringLiteral("TERMINAL"), i.terminal}};
    const QList<std::pair<QString, QString>> valores{
        {QStringLiteral("VALOR INICIAL"), decimal(i.valor_inicial)},
        {QStringLiteral("DINHEIRO"), decimal(i.valores.dinheiro)},
        {QStringLiteral("CARTÃO"), decimal(i.valores.cartao)},
        {QStringLiteral("CHEQUE"), decimal(i.valores.cheque)},
        {QStringLiteral("OUTROS"), decimal(i.valores.outros)},
        {QStringLiteral("FIADOS"), decimal(i.valores.fiado)}};

    report::Document doc(report::PageFormat::roll(80));
    const double w = doc.contentWidth();
    // The 4 extra lines leave room for the two headings, the note and the gaps around the rules.
    // With 4 header pairs and 6 amounts this gives 14 lines and a band of 8 + 4 * 14 = 64, while
    // the note's box ends at 61.5. A pair added to either list makes the band taller by itself.
    const int linhas = int(cabecalho.size() + valores.size()) + 4;
    report::Band& titulo = doc.addTitle(8 + kLinhaAbertura * linhas);
    titulo.text(QRectF(0, 0, w, 6), i.titulo).font(font(10, true)).align(Qt::AlignCenter);
    double y = 7;
    // Prints a label and its value side by side, then moves y down one line; the calls must
    // therefore run in printing order.
    const auto par = [&](const std::pair<QString, QString>& p, Qt::Alignment alinhamento) {
        titulo.text(QRectF(0, y, kRotulo, kLinhaAbertura), p.first).font(font(7.5, true));
        titulo.text(QRectF(kRotulo, y, w - kRotulo, kLinhaAbertura), p.second)
            .font(font(7.5))
            .align(alinhamento | Qt::AlignVCenter);
        y += kLinhaAbertura;
    };
    for (const auto& p : cabecalho)
        par(p, Qt::AlignLeft);
    titulo.rule(y + 0.5);
    titulo.text(QRectF(0, y + 1, w, kLinhaAbertura), QStringLiteral("VALOR INFORMADO"))
        .font(font(8, true))
        .align(Qt::AlignCenter);
    y += kLinhaAbertura + 1.5;
    for (const auto& p : valores)
        par(p, Qt::AlignRight);
    titulo.rule(y + 0.5);
    titulo.text(QRectF(0, y + 1, w, kLinhaAbertura), QStringLiteral("OBSERVAÇÕES")).font(font(7.5, true));
    // Kept as the last item of the band, so a note that grows has nothing printed below it there.
    titulo.text(QRectF(0, y + 1 + kLinhaAbertura, w, kLinhaAbertura), i.observacao).font(font(7.5)).grow();
    if (!i.fechamento)
        return doc;

    // the sale entries per form, under their band's title and with their total
    auto totalizador = std::make_shared<const db::Result>(i.totalizador);
    const auto coluna = [totalizador](const char* nome) { return totalizador->columnIndex(QLatin1String(nome)); };
    // Left edges and widths go in pairs: each column starts where the previous one ends, and the
    // shares 0.42, 0.12, 0.24 and 0.22 fill the whole width.
    const double xs[] = {0, w * 0.42, w * 0.54, w * 0.78};
    const double ws[] = {w * 0.42, w * 0.12, w * 0.24, w * 0.22};
    report::Band& cabecalhoColunas = doc.addColumnHeader(2 * kLinhaAbertura + 2);
    cabecalhoColunas.text(QRectF(0, 0, w, kLinhaAbertura), QStringLiteral("TOTALIZADOR FORMA DE PAGAMENTO"))
        .font(font(8, true))
        .align(Qt::AlignCenter);
    const QStringList titulos{QStringLiteral("Forma"), QStringLiteral("E/S"), QStringLiteral("T.Venda"),
                              QStringLiteral("Valor")};
    for (int k = 0; k < 4; ++k)
        cabecalhoColunas.text(QRectF(xs[k], kLinhaAbertura + 1, ws[k], kLinhaAbertura), titulos[k])
            .font(font(7.5, true))
            .align((k == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    cabecalhoColunas.rule(2 * kLinhaAbertura + 1.5);
    report::DetailBand& detalhe = doc.addDetail(kLinhaAbertura, totalizador->rowCount());
    // Looked up by name, so the order of the columns in the query is free; the order here must
    // match the headings and xs.
    const int campos[] = {coluna("descricao_forma"), coluna("tipo_movimento"), coluna("tipo_venda"),
                          coluna("valor_total")};
    for (int k = 0; k < 4; ++k) {
        const int campo = campos[k];
        const bool valor = k == 3;
        // Captures by value, since the callback is kept by the band and outlives this loop's
        // variables.
        detalhe.text(QRectF(xs[k], 0, ws[k], kLinhaAbertura),
                     [totalizador, campo, valor](const report::Context& c) {
                         return valor ? TextoValor(totalizador->value(c.row, campo).toDouble())
                                      : totalizador->text(c.row, campo);
                     })
            .font(font(7.5))
            .align((valor ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    double total = 0;
    for (int l = 0; l < totalizador->rowCount(); ++l)
        total += totalizador->value(l, campos[3]).toDouble();
    // The total is summed here from the same rows and column the detail prints, so the two agree.
    report::Band& rodape = doc.addSummary(kLinhaAbertura + 1.5);
    rodape.rule(0.3);
    rodape.text(QRectF(0, 0.8, w / 2, kLinhaAbertura), QStringLiteral("Total")).font(font(7.5, true));
    rodape.text(QRectF(w / 2, 0.8, w / 2, kLinhaAbertura), TextoValor(total))
        .font(font(7.5, true))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

}  // namespace qvx::caixa
