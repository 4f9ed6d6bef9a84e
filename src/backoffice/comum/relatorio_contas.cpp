/*
 * Builds the printable document for a finance list from a query result and a list of column
 * descriptions. Column names are resolved to result positions once, and the same left edges then
 * place captions, detail cells and sums so that they line up. Captions and sums are fixed while
 * the document is built, whereas detail cells are read through a callback that receives the row
 * number. TextoCampo formats those cells and can also be called on its own.
 */
#include "backoffice/comum/relatorio_contas.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/report/report_fonts.h"

namespace qvx::backoffice {
namespace {

constexpr double kLinhaContas = 4.5;
constexpr double kFonteContas = 8;

Qt::Alignment alinhamento(FormatoColuna f)
{
    return (f == FormatoColuna::Valor ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

QString TextoCampo(const db::Result& r, int linha, int coluna, FormatoColuna formato)
{
    // A negative index prints blank, like a null. It has to be tested first, or isNull would be
    // asked about a column that does not exist.
    if (coluna < 0 || r.isNull(linha, coluna))
        return {};
    switch (formato) {
    case FormatoColuna::Data: return br::date(r.value(linha, coluna).toDate());
    case FormatoColuna::DataHora: return br::dateTime(r.value(linha, coluna).toDateTime());
    case FormatoColuna::Valor: return br::formatFloat(QStringLiteral("#,##0.00"), r.value(linha, coluna).toDouble());
    case FormatoColuna::Texto: break;
    }
    return r.text(linha, coluna);
}

report::Document DocumentoListaContas(const QString& titulo, const QString& subtitulo, const db::Result& linhas,
                                      const QList<ColunaRelatorio>& colunas)
{
    report::Document doc(report::PageFormat::a4());
    const double largura = doc.contentWidth();
    // The detail callbacks leave with the returned document, so they share ownership of a copy
    // instead of referring to the caller's `linhas`.
    const auto dados = std::make_shared<const db::Result>(linhas);
    QList<int> indices;
    QList<double> xs;
    double x = 0;
    for (const ColunaRelatorio& c : colunas) {
        indices << linhas.columnIndex(c.campo);
        // Each left edge is the sum of the widths before it: widths 20, 22 and 20 give 0, 20 and
        // 42.
        xs << x;
        x += c.largura;
    }

    report::Band& cabecalho = doc.addPageHeader(13);
    cabecalho.text(QRectF(0, 0, largura, 6), titulo).font(report::font(11, true)).align(Qt::AlignCenter);
    cabecalho.text(QRectF(0, 6.5, largura, kLinhaContas), subtitulo).font(report::font(kFonteContas)).align(Qt::AlignCenter);
    cabecalho.rule(12);

    report::Band& legendas = doc.addColumnHeader(kLinhaContas + 1);
    for (int i = 0; i < colunas.size(); ++i)
        legendas.text(QRectF(xs[i], 0, colunas[i].largura - 1, kLinhaContas), colunas[i].titulo)
            .font(report::font(kFonteContas, true))
            .align(alinhamento(colunas[i].formato));
    legendas.rule(kLinhaContas + 0.5);

    report::DetailBand& detalhe = doc.addDetail(kLinhaContas, linhas.rowCount());
    for (int i = 0; i < colunas.size(); ++i) {
        const int indice = indices[i];
        const FormatoColuna formato = colunas[i].formato;
        detalhe.text(QRectF(xs[i], 0, colunas[i].largura - 1, kLinhaContas),
                     [dados, indice, formato](const report::Context& c) {
                         return TextoCampo(*dados, c.row, indice, formato);
                     })
            .font(report::font(kFonteContas))
            .align(alinhamento(formato))
            .shrinkToFit(6);
    }

    report::Band& total = doc.addSummary(kLinhaContas + 2);
    total.rule(0.5);
    // The label takes the first 30 mm, so a summed column that starts before that would print over
    // it.
    total.text(QRectF(0, 1, 30, kLinhaContas), QStringLiteral("TOTAL")).font(report::font(kFonteContas, true));
    for (int i = 0; i < colunas.size(); ++i) {
        if (!colunas[i].totaliza)
            continue;
        double soma = 0;
        // Adds the values unrounded and formats only the result. A column name not found in the
        // result sums to 0,00 under blank cells.
        for (int l = 0; l < linhas.rowCount(); ++l)
            soma += indices[i] >= 0 ? linhas.value(l, indices[i]).toDouble() : 0.0;
        total.text(QRectF(xs[i], 1, colunas[i].largura - 1, kLinhaContas),
                   br::formatFloat(QStringLiteral("#,##0.00"), soma))
            .font(report::font(kFonteContas, true))
            .align(Qt::AlignRight | Qt::AlignVCenter);
    }

    report::Band& rodape = doc.addPageFooter(kLinhaContas + 1);
    rodape.rule(0);
    rodape.text(QRectF(0, 1, largura / 2, kLinhaContas), QStringLiteral("Página {pagina} / {paginas}"))
        .font(report::font(7));
    rodape.text(QRectF(largura / 2, 1, largura / 2, kLinhaContas), br::dateTime(environment::now()))
        .font(report::font(7))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

}  // namespace qvx::backoffice
