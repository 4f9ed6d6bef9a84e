#pragma once
// The item grid of a selling screen: the sale's live items, one row each, read whole by
// the screen's statement. The grid selects whole rows, is never edited and takes no focus
// (the code field keeps it); after every refresh the cursor stands on the last item.
//
// Every selling screen shows its items through here, so what the lines look like (their
// columns, formats, the lines under an item) is decided in this one place.

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractScrollArea;
class QFontMetricsF;
class QHeaderView;
class QIdentityProxyModel;
class QTableView;
class QWidget;

namespace qvx {
class GradeModel;
namespace db {
class Result;
}
}  // namespace qvx

namespace qvx::tela_venda {

class GradeItens {
public:
    // The grid (`grItens`) and its rows (`qrVendaItem`) on `tela`.
    explicit GradeItens(QWidget* tela);

    QTableView* grade() const { return grade_; }
    GradeModel* itens() const { return itens_; }

    // Shows the rows: the first columns take `titulos` in order, the columns after them
    // are keys the screen reads (`ite_001`, ...) and stay hidden. Two columns, titled or
    // not, change how an item is drawn: `detalhes` (lines of text) goes under the item's
    // `descricao`, one line each, and an item whose `desconto` is not 0 is drawn in the
    // discount style.
    void mostra(const db::Result& linhas, const QStringList& titulos);
    // The picture "imagens/fundoVenda1.png" under the program's folder behind the rows,
    // when it exists; a missing or unreadable picture leaves the grid as it was.
    void mostraFundo();
    // No rows; the columns widened by the values of the last sale start again from their
    // titles.
    void limpa();
    // The value of `coluna` on the current row, or on the last row when none is current;
    // an empty value when the grid has no rows.
    QVariant doItemAtual(const QString& coluna) const;

    // The description keeps room for at least `caracteres` capitals beside the number
    // columns (0, the default: the room the window gives, as narrow as that is); the
    // touch screens, whose grids share the window with pads, ask for it.
    void setLarguraMinimaDescricao(int caracteres);

    // The discount style of the selling screens ("Item C/ desconto ou Promoção").
    static QColor corFundoDesconto() { return QColor(255, 228, 181); }
    static QColor corTextoDesconto() { return QColor(128, 0, 0); }

private:
    // The widths of the titled columns but the description: as wide as their title and
    // their widest value so far, measured from the fonts' metrics and never narrower at the
    // next refresh until the grid is cleared, so a scan costs one look-up per cell (a text
    // not seen before is measured once) instead of the view laying out every cell of every
    // column twice.
    void ajustaLarguras(const QStringList& titulos);
    int larguraTitulo(int coluna, const QString& titulo);
    int larguraTexto(const QFontMetricsF& metricas, const QString& texto);

    QTableView* grade_;
    int caracteresDescricao_ = 0;
    GradeModel* itens_;
    QIdentityProxyModel* linhas_;
    QStringList titulos_;
    QStringList nomesColunas_;
    QVector<int> larguras_;
    QHash<QString, int> largurasTitulos_;
    // the texts of the cells already measured: a sale repeats its quantities, prices and
    // item numbers at every refresh
    QHash<QString, int> largurasTextos_;
};

// The grid's minimum width: its visible columns but `colunaDescricao` as wide as they are
// now, `caracteres` capitals for the description (a stretched column takes what the others
// leave), the frame and the vertical scroll bar. A grid narrower than its window's room then
// cannot squeeze the description below those characters.
void ReservaLarguraDescricao(QAbstractScrollArea& grade, const QHeaderView& cabecalho, int colunaDescricao,
                             int caracteres);

}  // namespace qvx::tela_venda
