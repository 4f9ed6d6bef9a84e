/*
 * Lays out query rows as a report document for the 80 mm roll, driven by a definition of columns,
 * grouping and totals. The builder first fixes the column geometry and the row groups in one
 * shared block of data, then adds the bands from title to note. Most body texts are callbacks that
 * receive a print context and look up their row in that block, so they own what they use instead
 * of referring to the builder's arguments. Groups are index ranges over the original rows; nothing
 * is sorted or copied per group.
 */
#include "sales/caixa/relatorio_tabela.h"

#include <algorithm>
#include <memory>

#include "platform/brformat.h"
#include "platform/report/report_fonts.h"

namespace qvx::caixa {
namespace {

using report::font;

constexpr double kLinha = 3.6;  // mm per line of 7 points
constexpr double kFonte = 7;

// A half-open range, so fim - inicio is the number of rows and the whole result is {0, rowCount}.
struct Intervalo {
    int inicio;
    int fim;  // one past the last row
};

// Held by shared_ptr in each callback that needs rows, so the returned document keeps the rows and
// geometry alive after the builder's locals are gone.
struct Dados {
    db::Result linhas;
    // Filled only when the definition has a group; otherwise it stays empty and is not read.
    std::vector<Intervalo> grupos;
    // Runs parallel to larguras and to the definition's columns: index k means the same column in
    // all three.
    QList<double> posicoes;  // x of each column
    QList<double> larguras;
    double larguraTotal = 0;

    double numero(int linha, const QString& campo) const
    {
        return linhas.value(linha, linhas.columnIndex(campo)).toDouble();
    }
    // An empty range gives 0, so a report without rows still prints its totals as zero.
    double soma(const QString& campo, int inicio, int fim) const
    {
        double total = 0;
        for (int l = inicio; l < fim; ++l)
            total += numero(l, campo);
        return total;
    }
};

// Starts a new group whenever the key texts differ from those of the current group's first row.
// Keys A, A, B give {0,2} and {2,3}; A, B, A give three groups, so the query must deliver equal
// keys next to each other. No rows give no groups.
std::vector<Intervalo> agrupa(const db::Result& linhas, const QStringList& chave)
{
    std::vector<Intervalo> grupos;
    const auto valores = [&](int l) {
        QStringList v;
        for (const QString& campo : chave)
            v << linhas.text(l, linhas.columnIndex(campo));
        return v;
    };
    for (int l = 0; l < linhas.rowCount(); ++l) {
        if (grupos.empty() || valores(l) != valores(grupos.back().inicio))
            grupos.push_back({l, l + 1});
        else
            grupos.back().fim = l + 1;
    }
    return grupos;
}

Qt::Alignment alinhamento(FormatoColuna formato)
{
    return (formato == FormatoColuna::Texto ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

// Amounts and quantities are formatted from the number; text columns fall through to the result's
// own text.
QString textoCampo(const db::Result& linhas, int linha, const ColunaRelatorio& coluna)
{
    const int indice = linhas.columnIndex(coluna.campo);
    switch (coluna.formato) {
    case FormatoColuna::Valor: return TextoValor(linhas.value(linha, indice).toDouble());
    case FormatoColuna::Quantidade: return TextoQuantidade(linhas.value(linha, indice).toDouble());
    case FormatoColuna::Texto: break;
    }
    return linhas.text(linha, indice);
}

// The label and the sums of one line of totals over rows [inicio, fim).
void poeTotais(report::Band& banda, const std::shared_ptr<const Dados>& dados, const DefinicaoRelatorio& definicao,
               const LinhaTotais& totais, std::function<Intervalo(const report::Context&)> intervalo)
{
    const QList<ColunaRelatorio>& colunas = definicao.colunas;
    // Column index under which each sum is printed, in the order of totais.campos. The search
    // starts from the last column, which therefore receives a field that is not a column.
    QList<int> destinos;
    for (const QString& campo : totais.campos) {
        int k = int(colunas.size()) - 1;
        for (int c = 0; c < colunas.size(); ++c)
            if (colunas[c].campo == campo)
                k = c;
        destinos << k;
    }
    // The label may run up to the leftmost sum. With columns at 0, 44 and 56 mm and a sum under
    // the third, it gets 56 mm; a line without sums gives it the full width.
    const int primeira = destinos.isEmpty() ? int(colunas.size()) : *std::min_element(destinos.begin(), destinos.end());
    const double larguraRotulo = primeira < colunas.size() ? dados->posicoes[primeira] : dados->larguraTotal;
    banda.rule(0.3);
    banda.text(QRectF(0, 0.6, larguraRotulo, kLinha), totais.rotulo).font(font(kFonte, true));
    for (int t = 0; t < totais.campos.size(); ++t) {
        const QString campo = totais.campos[t];
        const int k = destinos[t];
        // A sum takes the quantity format only under a quantity column; under a text column it is
        // still printed as an amount.
        const FormatoColuna formato = colunas[k].formato == FormatoColuna::Quantidade ? FormatoColuna::Quantidade
                                                                                       : FormatoColuna::Valor;
        banda.text(QRectF(dados->posicoes[k], 0.6, dados->larguras[k], kLinha),
                   [dados, campo, formato, intervalo](const report::Context& c) {
                       // The range is asked for at print time, which lets the same code serve a
                       // group's footer and the whole report.
                       const Intervalo i = intervalo(c);
                       const double soma = dados->soma(campo, i.inicio, i.fim);
                       return formato == FormatoColuna::Quantidade ? TextoQuantidade(soma) : TextoValor(soma);
                   })
            .font(font(kFonte, true))
            .align(Qt::AlignRight | Qt::AlignVCenter);
    }
}

// `linha` translates the print context into an index of the full result, since a row's number
// inside a group is not its number in the query.
void poeLinha(report::DetailBand& banda, const std::shared_ptr<const Dados>& dados,
              const DefinicaoRelatorio& definicao, std::function<int(const report::Context&)> linha)
{
    for (int k = 0; k < definicao.colunas.size(); ++k) {
        const ColunaRelatorio coluna = definicao.colunas[k];
        banda.text(QRectF(dados->posicoes[k], 0, dados->larguras[k], kLinha),
                   [dados, coluna, linha](const report::Context& c) { return textoCampo(dados->linhas, linha(c), coluna); })
            .font(font(kFonte))
            .align(alinhamento(coluna.formato));
    }
    // Sits one line below the columns, so the band must have been created two lines high; the
    // builder does that from the same linhaExtra test.
    if (const TextoDaLinha extra = definicao.linhaExtra)
        banda.text(QRectF(0, kLinha, dados->larguraTotal, kLinha),
                   [dados, extra, linha](const report::Context& c) { return extra(dados->linhas, linha(c)); })
            .font(font(kFonte))
            .grow();
}

}  // namespace

QString TextoValor(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }
QString TextoQuantidade(double quantidade) { return br::formatFloat(QStringLiteral("0.###"), quantidade); }

report::Document MontaRelatorioTabela(const DefinicaoRelatorio& definicao, const QStringList& cabecalho,
                                      const db::Result& linhas)
{
    report::Document doc(report::PageFormat::roll(80));
    const double largura = doc.contentWidth();
    auto dados = std::make_shared<Dados>();
    dados->linhas = linhas;
    if (definicao.grupo)
        dados->grupos = agrupa(linhas, definicao.grupo->chave);
    // A column of width 0 adds nothing here and later takes what is left: on 72 mm of content,
    // widths 0, 12 and 16 leave 44 for the first. Two such columns would each take the whole
    // remainder and overrun the roll.
    double ocupada = 0;
    for (const ColunaRelatorio& coluna : definicao.colunas)
        ocupada += coluna.largura;
    dados->larguraTotal = largura;
    double x = 0;
    for (const ColunaRelatorio& coluna : definicao.colunas) {
        const double w = coluna.largura > 0 ? coluna.largura : largura - ocupada;
        dados->posicoes << x;
        dados->larguras << w;
        x += w;
    }
    const std::shared_ptr<const Dados> d = dados;

    // 6 mm of title and a 1 mm gap put the first header line at 7; the height of 8 plus the lines
    // leaves 1 mm below the last one.
    report::Band& titulo = doc.addTitle(8 + kLinha * cabecalho.size());
    titulo.text(QRectF(0, 0, largura, 6), definicao.titulo).font(font(10, true)).align(Qt::AlignCenter);
    for (int l = 0; l < cabecalho.size(); ++l)
        titulo.text(QRectF(0, 7 + kLinha * l, largura, kLinha), cabecalho[l]).font(font(kFonte)).grow();

    report::Band& colunas = doc.addColumnHeader(kLinha + 1);
    // Captions are 0.5 mm narrower than their columns to keep neighbours apart, and follow the
    // alignment of the values beneath.
    for (int k = 0; k < definicao.colunas.size(); ++k)
        colunas.text(QRectF(d->posicoes[k], 0, d->larguras[k] - 0.5, kLinha), definicao.colunas[k].titulo)
            .font(font(kFonte, true))
            .align(alinhamento(definicao.colunas[k].formato))
            .shrinkToFit(5);
    colunas.rule(kLinha + 0.5);

    const double alturaLinha = definicao.linhaExtra ? 2 * kLinha : kLinha;
    if (!definicao.grupo) {
        poeLinha(doc.addDetail(alturaLinha, linhas.rowCount()), d, definicao,
                 [](const report::Context& c) { return c.row; });
    } else {
        const GrupoRelatorio grupo = *definicao.grupo;
        // One master row per group prints the header; its sub-details then print the group's rows
        // and footer, each finding its group through masterRow.
        report::DetailBand& mestre = doc.addDetail(kLinha + 1, int(d->grupos.size()));
        mestre.text(QRectF(0, 0.5, largura, kLinha),
                    [d, grupo](const report::Context& c) {
                        return grupo.cabecalho(d->linhas, d->grupos.at(size_t(c.row)).inicio);
                    })
            .font(font(kFonte, true))
            .grow();
        report::DetailBand& itens = mestre.addSubDetail(alturaLinha, [d](const report::Context& c) {
            const Intervalo i = d->grupos.at(size_t(c.masterRow));
            return i.fim - i.inicio;
        });
        poeLinha(itens, d, definicao,
                 [d](const report::Context& c) { return d->grupos.at(size_t(c.masterRow)).inicio + c.row; });
        if (grupo.totais) {
            // A sub-detail with a fixed count of one row, added after the items so that the sums
            // close the group.
            report::DetailBand& rodape = mestre.addSubDetail(kLinha + 1.5, [](const report::Context&) { return 1; });
            poeTotais(rodape, d, definicao, *grupo.totais,
                      [d](const report::Context& c) { return d->grupos.at(size_t(c.masterRow)); });
        }
    }

    // Grand totals cover all rows directly and do not depend on the grouping.
    const int total = linhas.rowCount();
    for (const LinhaTotais& t : definicao.totais)
        poeTotais(doc.addSummary(kLinha + 1.5), d, definicao, t,
                  [total](const report::Context&) { return Intervalo{0, total}; });
    if (!definicao.nota.isEmpty())
        doc.addSummary(kLinha + 2).text(QRectF(0, 1, largura, kLinha), definicao.nota).font(font(6.5)).grow();
    return doc;
}

}  // namespace qvx::caixa
