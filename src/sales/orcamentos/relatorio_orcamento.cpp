/*
 * Lays a quote out on A4: a heading, column titles, one detail row per item, a summary with the
 * totals and a page footer. The figures arrive ready in an ImpressaoOrcamento, so nothing here
 * queries the database or recomputes a total. One column table drives both the titles and the item
 * cells, which keeps the two aligned. The cell functions hold a shared copy of the quote, because
 * the returned document reads the items after the function has ended.
 */
#include "sales/orcamentos/relatorio_orcamento.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/report/report_fonts.h"

namespace qvx::orcamentos {

namespace {

QString dinheiro(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }

// One column of the item table. x counts from the left edge of the content, in the same unit as
// contentWidth().
struct Coluna {
    QString titulo;
    double x;
    double largura;
    Qt::Alignment alinhamento;
};

}  // namespace

report::Document RelatorioOrcamento(const ImpressaoOrcamento& orcamento, const QString& nomeEmpresa,
                                    const QImage& logo)
{
    using report::font;
    // the layout reads the quote while the job lays it out
    const auto o = std::make_shared<ImpressaoOrcamento>(orcamento);
    report::Document doc(report::PageFormat::a4());
    const double w = doc.contentWidth();

    report::Band& titulo = doc.addTitle(40);
    if (!logo.isNull())
        titulo.image(QRectF(0, 0, 40, 25), logo);
    // The text starts at 45, past the 40-wide logo. The offset stays when there is no logo, so the
    // title is centred in the remaining width and not on the page.
    titulo.text(QRectF(45, 0, w - 45, 10), QStringLiteral("ORÇAMENTO")).font(font(16, true)).align(Qt::AlignCenter);
    titulo.text(QRectF(45, 10, w - 45, 7), nomeEmpresa).font(font(11, true)).align(Qt::AlignCenter);
    titulo.text(QRectF(0, 27, 50, 6), QStringLiteral("Nro.: ") + QString::number(o->id_orcamento)).font(font(10, true));
    titulo.text(QRectF(50, 27, w - 50, 6), QStringLiteral("Data: ") + br::date(o->data.date())).font(font(10));
    titulo.text(QRectF(0, 33, w / 2, 6), QStringLiteral("Cliente: ") + o->nome_cliente).font(font(10));
    titulo.text(QRectF(w / 2, 33, w / 2, 6), QStringLiteral("Vendedor: ") + o->nome_vendedor).font(font(10));

    // The widths must add up to w: 25 + (w - 125) + 20 + 27 + 25 + 28 = w. The description takes
    // what the five fixed columns leave, so widening one of them means moving the x of its
    // neighbours and shrinking the 125 accordingly.
    const QList<Coluna> colunas{{QStringLiteral("Código"), 0, 25, Qt::AlignLeft | Qt::AlignVCenter},
                                {QStringLiteral("Produto"), 25, w - 125, Qt::AlignLeft | Qt::AlignVCenter},
                                {QStringLiteral("Qtde."), w - 100, 20, Qt::AlignRight | Qt::AlignVCenter},
                                {QStringLiteral("Valor Unit."), w - 80, 27, Qt::AlignRight | Qt::AlignVCenter},
                                {QStringLiteral("Desconto"), w - 53, 25, Qt::AlignRight | Qt::AlignVCenter},
                                {QStringLiteral("Total"), w - 28, 28, Qt::AlignRight | Qt::AlignVCenter}};
    report::Band& cabecalho = doc.addColumnHeader(7);
    for (const Coluna& c : colunas)
        cabecalho.text(QRectF(c.x, 0, c.largura, 6), c.titulo).font(font(9, true)).align(c.alinhamento);
    cabecalho.rule(6.5);

    // The row count comes from the shared copy, the same list that c.row indexes below.
    report::DetailBand& detalhe = doc.addDetail(5, int(o->itens.size()));
    // Paired with colunas by index: a column added there needs its function at the same position
    // here, or the loop reads past the array.
    const std::function<QString(const ItemImpressaoOrcamento&)> valores[] = {
        [](const ItemImpressaoOrcamento& i) { return i.codigo; },
        [](const ItemImpressaoOrcamento& i) { return i.descricao; },
        [](const ItemImpressaoOrcamento& i) { return br::formatFloat(QStringLiteral("#,##0.000"), i.quantidade); },
        [](const ItemImpressaoOrcamento& i) { return dinheiro(i.valor_unitario); },
        [](const ItemImpressaoOrcamento& i) { return dinheiro(i.valor_desconto); },
        [](const ItemImpressaoOrcamento& i) { return dinheiro(i.valor_total); }};
    for (int k = 0; k < colunas.size(); ++k) {
        // Copied so that the cell's lambda owns its function; the array is local and is gone when
        // the rows are laid out.
        const auto valor = valores[k];
        detalhe
            .text(QRectF(colunas[k].x, 0, colunas[k].largura, 5),
                  [o, valor](const report::Context& c) { return valor(o->itens.at(c.row)); })
            .font(font(9))
            .align(colunas[k].alinhamento);
    }

    report::Band& resumo = doc.addSummary(40);
    resumo.rule(1);
    // Labels and numbers pair by index, and the loop's 3 is the length of both. The lines fall at
    // 3, 9 and 15.
    const QStringList rotulos{QStringLiteral("Valor Total:"), QStringLiteral("Desconto:"), QStringLiteral("Acréscimo:")};
    const double numeros[] = {o->valor_total, o->valor_desconto, o->valor_acrescimo};
    for (int k = 0; k < 3; ++k) {
        resumo.text(QRectF(w - 80, 3 + 6 * k, 45, 6), rotulos[k]).font(font(10, true)).align(Qt::AlignRight | Qt::AlignVCenter);
        resumo.text(QRectF(w - 35, 3 + 6 * k, 35, 6), dinheiro(numeros[k])).font(font(10)).align(Qt::AlignRight | Qt::AlignVCenter);
    }
    resumo.text(QRectF(0, 3, 80, 6), QStringLiteral("Validade: ") + br::date(o->data_validade)).font(font(10));
    // Starts at 22, just below the last total, which ends at 3 + 12 + 6 = 21.
    resumo.text(QRectF(0, 22, w, 6), o->observacao).font(font(9)).grow();

    doc.addPageFooter(6)
        .text(QRectF(0, 0, w, 6), QStringLiteral("Página {pagina} de {paginas}"))
        .font(font(8))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

}  // namespace qvx::orcamentos
