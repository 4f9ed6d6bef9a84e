/*
 * Turns a list design and a query result into a printable document. DocumentoLista() first shares
 * the page width out among the columns, then adds the page header, the captions, the detail rows,
 * the summary and the footer. The cell values and totals are not written while the design is made:
 * they are functions that run during layout and call TextoLista() and SomaColuna() on a shared
 * copy of the rows. Band heights are built from one line height, so a change to it moves bands and
 * boxes together.
 */
#include "backoffice/relatorios/desenho_lista.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/report/report_fonts.h"
#include "shell/rec_proj.h"

namespace qvx::backoffice {
namespace {

constexpr double kLinhaLista = 4.5;
// Between two columns: a caption or value shrunk to its box's width still stands apart from the
// next one.
constexpr double kEspacoColunas = 2;

// Numbers go to the right edge of the box, dates and text to the left. Captions use the same
// function as the values, so a caption sits over its column.
Qt::Alignment alinhamentoLista(FormatoLista f)
{
    const bool numero = f == FormatoLista::Valor || f == FormatoLista::Quantidade || f == FormatoLista::Inteiro;
    return (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QString numeroLista(FormatoLista formato, double v)
{
    // Quantities show up to three decimals without trailing zeros, so 0.5 prints "0,5"; any other
    // format gets two, so 1234.56 prints "1.234,56".
    return br::formatFloat(formato == FormatoLista::Quantidade ? QStringLiteral("#,##0.###")
                                                               : QStringLiteral("#,##0.00"),
                           v);
}

}  // namespace

QString TextoLista(const db::Result& r, int linha, int coluna, FormatoLista formato)
{
    // A field the result lacks arrives here as a negative column and prints blank, like a null
    // value. The column is tested first so that isNull() is not asked about such an index.
    if (coluna < 0 || r.isNull(linha, coluna))
        return {};
    switch (formato) {
    case FormatoLista::Data: return br::date(r.value(linha, coluna).toDate());
    case FormatoLista::DataHora: return br::dateTime(r.value(linha, coluna).toDateTime());
    case FormatoLista::Valor:
    case FormatoLista::Quantidade: return numeroLista(formato, r.value(linha, coluna).toDouble());
    // Inteiro prints the result's own text, just as Texto does; the two differ only in alignment.
    case FormatoLista::Inteiro:
    case FormatoLista::Texto: break;
    }
    return r.text(linha, coluna);
}

double SomaColuna(const db::Result& r, const QString& campo)
{
    const int c = r.columnIndex(campo);
    double soma = 0;
    // The column test sits in the loop condition, so a field the result lacks sums to 0.
    for (int l = 0; c >= 0 && l < r.rowCount(); ++l)
        soma += r.value(l, c).toDouble();
    return soma;
}

report::Document DocumentoLista(const DesenhoLista& desenho, const db::Result& linhas)
{
    report::Document doc(desenho.bobina ? report::PageFormat::roll(80) : report::PageFormat::a4());
    const double largura = doc.contentWidth();
    const double fonte = desenho.bobina ? 7 : 8;
    // The text functions below run after this function has returned, so they share ownership of a
    // copy of the rows instead of referring to the caller's result.
    const auto dados = std::make_shared<const db::Result>(linhas);

    double pesos = 0;
    for (const ColunaLista& c : desenho.colunas)
        pesos += c.peso;
    QList<int> indices;
    QList<double> xs, larguras;
    double x = 0;
    for (const ColunaLista& c : desenho.colunas) {
        indices << linhas.columnIndex(c.campo);
        xs << x;
        // Weights are relative to each other: 10, 30 and 10 on a width of 190 give 38, 114 and 38.
        // The divisor falls back to 1 when the weights add up to nothing, which avoids a division
        // by zero.
        larguras << largura * c.peso / (pesos > 0 ? pesos : 1);
        x += larguras.last();
    }

    // The company, the title and the lines under it head every page (a roll has one page).
    const double alturaTitulo = desenho.titulo.isEmpty() ? 0 : 6.5;
    // With a title and two lines this is 4.5 + 6.5 + 9 + 1.5 = 21.5, and the rule is drawn at 21.
    // The band is sized before its texts are added, so anything new in the header must be counted
    // here too.
    const double alturaCabecalho = kLinhaLista + alturaTitulo + kLinhaLista * desenho.linhas.size() + 1.5;
    report::Band& cabecalho = doc.addPageHeader(alturaCabecalho);
    cabecalho.text(QRectF(0, 0, largura - 28, kLinhaLista), RecProj.sEmp).font(report::font(fonte, true));
    if (!desenho.bobina)
        cabecalho.text(QRectF(largura - 28, 0, 28, kLinhaLista), QStringLiteral("FL. {pagina}/{paginas}"))
            .font(report::font(fonte))
            .align(Qt::AlignRight | Qt::AlignVCenter);
    double y = kLinhaLista;
    if (!desenho.titulo.isEmpty()) {
        cabecalho.text(QRectF(0, y + 0.5, largura, 6), desenho.titulo)
            .font(report::font(desenho.bobina ? 9 : 11, true))
            .align(Qt::AlignCenter);
        y += alturaTitulo;
    }
    for (const QString& linha : desenho.linhas) {
        cabecalho.text(QRectF(0, y, largura, kLinhaLista), linha).font(report::font(fonte)).align(Qt::AlignCenter);
        y += kLinhaLista;
    }
    cabecalho.rule(alturaCabecalho - 0.5);

    // each column's box leaves half the space on either side
    const auto caixa = [&](int i, double y) {
        // A column 38 wide that starts at 0 gets a box from 1 to 37.
        return QRectF(xs[i] + kEspacoColunas / 2, y, larguras[i] - kEspacoColunas, kLinhaLista);
    };
    report::Band& legendas = doc.addColumnHeader(kLinhaLista + 1);
    for (int i = 0; i < desenho.colunas.size(); ++i)
        legendas.text(caixa(i, 0), desenho.colunas[i].titulo)
            .font(report::font(fonte, true))
            .align(alinhamentoLista(desenho.colunas[i].formato))
            .shrinkToFit(5);
    legendas.rule(kLinhaLista + 0.5);

    report::DetailBand& detalhe = doc.addDetail(kLinhaLista, linhas.rowCount());
    for (int i = 0; i < desenho.colunas.size(); ++i) {
        // Index and format are copied into the function, because the index list and the design may
        // be gone when layout runs it.
        const int indice = indices[i];
        const FormatoLista formato = desenho.colunas[i].formato;
        detalhe.text(caixa(i, 0),
                     [dados, indice, formato](const report::Context& c) {
                         return TextoLista(*dados, c.row, indice, formato);
                     })
            .font(report::font(fonte))
            .align(alinhamentoLista(formato))
            .shrinkToFit(5);
    }

    // Two lines share this band of height 11: the totals from 1 to 5.5 and the row count from 6 to
    // 10.5.
    report::Band& total = doc.addSummary(2 * kLinhaLista + 2);
    total.rule(0.5);
    bool algumTotal = false;
    for (int i = 0; i < desenho.colunas.size(); ++i) {
        if (!desenho.colunas[i].totaliza)
            continue;
        algumTotal = true;
        // summed while the layout reaches it (beside the window), not while the design is made
        total.text(caixa(i, 1),
                   [dados, formato = desenho.colunas[i].formato, campo = desenho.colunas[i].campo](
                       const report::Context&) { return numeroLista(formato, SomaColuna(*dados, campo)); })
            .font(report::font(fonte, true))
            .align(Qt::AlignRight | Qt::AlignVCenter)
            .shrinkToFit(5);
    }
    if (algumTotal)
        total.text(QRectF(0, 1, 20, kLinhaLista), QStringLiteral("TOTAL")).font(report::font(fonte, true));
    // The row count is printed even when no column asks for a total.
    total.text(QRectF(0, kLinhaLista + 1.5, largura, kLinhaLista),
               QStringLiteral("QUANTIDADE: %1").arg(br::formatFloat(QStringLiteral("#,##0"), linhas.rowCount())))
        .font(report::font(fonte));

    report::Band& rodape = doc.addPageFooter(kLinhaLista + 1);
    rodape.rule(0);
    rodape.text(QRectF(0, 1, largura, kLinhaLista), br::dateTime(environment::now()))
        .font(report::font(6.5))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

}  // namespace qvx::backoffice
