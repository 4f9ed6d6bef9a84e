/*
 * Lays the kitchen ticket out as a report page rather than as printer text. The ticket's nested
 * items are first flattened into rows of a quantity and a text, because the detail band prints by
 * row number. repImpressaoCozinha then adds the title, the column header, the detail band and a
 * closing band to a document and returns it, leaving the printing to its caller.
 */
#include "restaurant/cozinha/rep_impressao_cozinha.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/report/report_fonts.h"

namespace qvx::restaurante {
namespace {

// One printed row of the items: a fraction group's heading, an item, an ingredient or an
// observation or add-on.
struct LinhaPaginaCozinha {
    QString quantidade;
    QString texto;
};

QList<LinhaPaginaCozinha> linhasPaginaCozinha(const TicketCozinha& t)
{
    QList<LinhaPaginaCozinha> linhas;
    for (qsizetype i = 0; i < t.itens.size(); ++i) {
        const ItemTicketCozinha& item = t.itens[i];
        // A heading goes before an item whose group differs from the previous item's, so groups 1,
        // 1, 2 get headings before the first and the third item. The i == 0 test must come first:
        // it keeps itens[i - 1] from being read for the first item.
        if (item.item_fracionado > 0 && (i == 0 || t.itens[i - 1].item_fracionado != item.item_fracionado))
            linhas.append({QString(), QStringLiteral("ITEM FRACIONADO")});
        linhas.append({item.quantidade, item.produto});
        if (!item.ingredientes.isEmpty()) {
            linhas.append({QString(), QStringLiteral("INGREDIENTES")});
            for (const IngredienteTicket& ingr : item.ingredientes)
                linhas.append({br::number(ingr.quantidade, 3), ingr.unidade + QLatin1Char(' ') + ingr.descricao});
        }
        for (const QString& extra : item.extras)
            linhas.append({QString(), extra});
    }
    return linhas;
}

}  // namespace

report::Document repImpressaoCozinha(const TicketCozinha& t, const QString& sDataHora)
{
    using report::font;
    // The detail callbacks hold copies of this pointer, so the rows outlive this function for as
    // long as the document keeps the callbacks.
    const auto linhas = std::make_shared<QList<LinhaPaginaCozinha>>(linhasPaginaCozinha(t));
    report::Document doc(report::PageFormat::custom(80, 448).setMargins({5, 10, 3, 10}));
    const double w = doc.contentWidth();

    // The client line runs from 19 to 24, so it needs the taller band; the other lines end at 19.
    report::Band& titulo = doc.addTitle(t.cliente ? 25 : 20);
    titulo.rule(0);
    titulo.text(QRectF(0, 1, w, 6), t.mesa_delivery + QLatin1Char(' ') + t.nome_mesa).font(font(11, true)).grow();
    titulo.rule(8);
    titulo.text(QRectF(0, 9, w, 5), QStringLiteral("EMISSÃO: ") + sDataHora).font(font(9));
    titulo.text(QRectF(0, 14, w, 5), QStringLiteral("PEDIDO: ") + QString::number(t.nro_venda) + QLatin1Char(' ') + t.garcom)
        .font(font(9))
        .grow();
    if (t.cliente)
        titulo.text(QRectF(0, 19, w, 5), QStringLiteral("CLIENTE: ") + t.cliente->nome).font(font(9, true)).grow();

    report::Band& cabecalho = doc.addColumnHeader(7);
    cabecalho.rule(0);
    cabecalho.text(QRectF(0, 1, 14, 5), QStringLiteral("QTDE")).font(font(9, true));
    cabecalho.text(QRectF(14, 1, w - 14, 5), QStringLiteral("DESCRIÇÃO")).font(font(9, true));
    cabecalho.rule(6.5).width(0.6);

    report::DetailBand& detalhe = doc.addDetail(5, int(linhas->size()));
    detalhe.text(QRectF(0, 0, 14, 5), [linhas](const report::Context& c) { return linhas->at(c.row).quantidade; })
        .font(font(9, true));
    detalhe.text(QRectF(14, 0, w - 14, 5), [linhas](const report::Context& c) { return linhas->at(c.row).texto; })
        .font(font(9, true))
        .grow();

    report::Band& rodape = doc.addSummary(5);
    rodape.text(QRectF(w - 5, 0, 5, 4), QStringLiteral(".")).font(font(6)).align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

}  // namespace qvx::restaurante
