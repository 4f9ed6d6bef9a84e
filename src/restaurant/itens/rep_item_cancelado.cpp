/*
 * Builds the cancellation ticket as a title block, a column header, one detail row for each item
 * and a closing block for notes. The title and the notes take their text at once from the first
 * item, while the detail cells keep callbacks that fetch their text by row number during layout.
 * Nothing is printed here: the document goes back to the caller.
 */
#include "restaurant/itens/rep_item_cancelado.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/report/report_fonts.h"

namespace qvx::restaurante {

report::Document RepItemCancelado(const QList<ItemVendaAcao>& itens, const QDateTime& sData, const QString& sUsuario)
{
    using report::font;
    // the layout reads the items while the job lays it out
    const auto linhas = std::make_shared<QList<ItemVendaAcao>>(itens);
    // For an empty list value(0) gives a default item instead of reading out of range. For a
    // group, the first part speaks for all in the heading and the notes.
    const ItemVendaAcao primeiro = itens.value(0);
    report::Document doc(report::PageFormat::roll(80).setMargins({3, 3, 3, 3}));
    const double w = doc.contentWidth();

    report::Band& titulo = doc.addTitle(32);
    titulo.text(QRectF(0, 0, w, 7), QStringLiteral("CANCELAMENTO DE ITEM")).font(font(11, true)).align(Qt::AlignCenter);
    titulo.text(QRectF(0, 8, w, 5), primeiro.descricao_mesa).font(font(9, true));
    titulo.text(QRectF(0, 13, w, 5), QStringLiteral("VENDA: ") + QString::number(primeiro.nro_venda)).font(font(9));
    titulo.text(QRectF(0, 18, w, 5), QStringLiteral("DATA: ") + br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), sData))
        .font(font(9));
    titulo.text(QRectF(0, 23, w, 5), QStringLiteral("USUÁRIO: ") + sUsuario).font(font(9));

    report::Band& cabecalho = doc.addColumnHeader(6);
    cabecalho.text(QRectF(0, 0, w - 30, 5), QStringLiteral("Descrição")).font(font(8, true));
    // The columns hang from the right edge: with w at 74 the quantity spans 44 to 60 and the
    // fraction 62 to 74. The detail cells repeat these rectangles and must move with them.
    cabecalho.text(QRectF(w - 30, 0, 16, 5), QStringLiteral("Qtde.")).font(font(8, true)).align(Qt::AlignRight | Qt::AlignVCenter);
    cabecalho.text(QRectF(w - 12, 0, 12, 5), QStringLiteral("Frac.")).font(font(8, true)).align(Qt::AlignRight | Qt::AlignVCenter);
    cabecalho.rule(5.5);

    // Each lambda below holds its own reference to linhas, so the list outlives this function.
    report::DetailBand& detalhe = doc.addDetail(5, int(linhas->size()));
    detalhe.text(QRectF(0, 0, w - 30, 5), [linhas](const report::Context& c) { return linhas->at(c.row).descricao_item; })
        .font(font(8))
        .grow();
    detalhe
        .text(QRectF(w - 30, 0, 16, 5),
              [linhas](const report::Context& c) { return br::number(linhas->at(c.row).qtdevenda, 3); })
        .font(font(8))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    detalhe.text(QRectF(w - 12, 0, 12, 5), [linhas](const report::Context& c) { return linhas->at(c.row).fracionado; })
        .font(font(8))
        .align(Qt::AlignRight | Qt::AlignVCenter);

    report::Band& rodape = doc.addSummary(12);
    rodape.rule(1);
    rodape.text(QRectF(0, 2, w, 5), QStringLiteral("OBSERVAÇÕES:")).font(font(8, true));
    rodape.text(QRectF(0, 7, w, 5), primeiro.observacao).font(font(8)).grow();
    return doc;
}

}  // namespace qvx::restaurante
