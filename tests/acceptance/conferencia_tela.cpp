#include "acceptance/conferencia_tela.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace qvx::test {
namespace {

// The characters of a name a column that takes the room left shows at the least.
constexpr int kCaracteresLegiveis = 20;

// The caption as drawn: "&&" is an ampersand, a single "&" marks the shortcut.
QString semAtalho(QString texto)
{
    texto.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    texto.remove(QLatin1Char('&'));
    texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return texto;
}

int larguraLinhas(const QFontMetrics& metricas, const QString& texto)
{
    int largura = 0;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        largura = std::max(largura, metricas.horizontalAdvance(linha));
    return largura;
}

// The caption, else the object name, else the class and the nearest named parent.
QString nome(const QWidget& w, const QString& texto)
{
    if (!texto.isEmpty())
        return semAtalho(texto);
    if (!w.objectName().isEmpty())
        return w.objectName();
    const QWidget* pai = w.parentWidget();
    while (pai && pai->objectName().isEmpty())
        pai = pai->parentWidget();
    return QString::fromLatin1(w.metaObject()->className()) +
           (pai ? QStringLiteral(" em ") + pai->objectName() : QString());
}

// A scroll bar a finger or a mouse can move: along its axis everything of the content is in reach.
bool rola(const QScrollBar* barra) { return barra && barra->isVisible() && barra->isEnabled() && barra->maximum() > barra->minimum(); }

// `r` (in the viewport's coordinates) can be brought into the viewport of `area`.
bool alcancaNaArea(const QAbstractScrollArea& area, const QRect& r)
{
    const QSize visivel = area.viewport()->size();
    const bool horizontal = rola(area.horizontalScrollBar()) || (r.left() >= 0 && r.right() < visivel.width());
    const bool vertical = rola(area.verticalScrollBar()) || (r.top() >= 0 && r.bottom() < visivel.height());
    return horizontal && vertical;
}

// Every parent up to the window holds the widget whole, a scroll area's viewport as far as
// its bars can scroll.
bool alcancavel(QWidget& tela, QWidget& w)
{
    QRect r = w.geometry();
    for (QWidget* p = w.parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
        if (area && area->viewport() == p) {
            if (!alcancaNaArea(*area, r))
                return false;
            r = QRect(QPoint(0, 0), p->size());
        } else if (!QRect(QPoint(0, 0), p->size()).contains(r)) {
            return false;
        }
        if (p == &tela || p->isWindow())
            return true;
        r.translate(p->pos());
    }
    return true;
}

// The caption needs more room than the button gives it.
bool legendaCortada(QAbstractButton& b)
{
    const QString texto = semAtalho(b.text());
    if (texto.trimmed().isEmpty())
        return false;
    if (auto* p = qobject_cast<QPushButton*>(&b)) {
        QStyleOptionButton opcao;
        opcao.initFrom(p);
        opcao.text = texto;
        opcao.icon = p->icon();
        opcao.iconSize = p->iconSize();
        opcao.features = QStyleOptionButton::None;
        if (p->isFlat())
            opcao.features |= QStyleOptionButton::Flat;
        if (p->autoDefault())
            opcao.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect conteudo = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, p);
        const QFontMetrics metricas = p->fontMetrics();
        const int icone = p->icon().isNull() ? 0 : p->iconSize().width() + 4;
        const int linhas = int(texto.count(QLatin1Char('\n'))) + 1;
        return conteudo.width() < larguraLinhas(metricas, texto) + icone || conteudo.height() < linhas * metricas.height();
    }
    if (auto* t = qobject_cast<QToolButton*>(&b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return false;
    if (qobject_cast<QToolButton*>(&b) || qobject_cast<QCheckBox*>(&b) || qobject_cast<QRadioButton*>(&b))
        return b.width() < b.sizeHint().width() || b.height() < b.fontMetrics().height();
    return false;
}

void confereGrade(QWidget& tela, QHeaderView& cabecalho, QStringList& falhas)
{
    auto* vista = qobject_cast<QAbstractItemView*>(cabecalho.parentWidget());
    if (!vista || !vista->isVisibleTo(&tela) || !vista->model())
        return;
    QAbstractItemModel& modelo = *vista->model();
    const int largura = vista->viewport()->width();
    const QString grade = vista->objectName().isEmpty() ? QStringLiteral("grade") : vista->objectName();
    const int margemTitulo = 2 * cabecalho.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &cabecalho);
    // the room the item delegate keeps around a cell's text, and the grid line
    const int margemCelula = 2 * (vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1) + 1;
    int ultima = -1;
    for (int c = 0; c < cabecalho.count(); ++c)
        if (!cabecalho.isSectionHidden(c))
            ultima = std::max(ultima, cabecalho.visualIndex(c));
    auto* tabela = qobject_cast<QTableView*>(vista);
    auto* arvore = qobject_cast<QTreeView*>(vista);
    for (int c = 0; c < modelo.columnCount(); ++c) {
        if (cabecalho.isSectionHidden(c) || cabecalho.sectionSize(c) == 0)
            continue;
        const QString titulo = modelo.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString coluna = QStringLiteral("%1, coluna \"%2\"").arg(grade, titulo.isEmpty() ? QString::number(c) : titulo);
        // a grid of many columns may need its bar: a column it scrolls to is in reach
        if (cabecalho.sectionPosition(c) + cabecalho.sectionSize(c) > largura && !rola(vista->horizontalScrollBar())) {
            falhas << coluna + QStringLiteral(" além da largura da grade");
            continue;
        }
        if (!cabecalho.isHidden() &&
            cabecalho.sectionSize(c) < larguraLinhas(cabecalho.fontMetrics(), titulo.trimmed()) + margemTitulo)
            falhas << coluna + QStringLiteral(": título cortado");
        // a column that takes the room the others leave may elide a long description
        const bool estica = cabecalho.sectionResizeMode(c) == QHeaderView::Stretch ||
                            (cabecalho.stretchLastSection() && cabecalho.visualIndex(c) == ultima);
        if (!tabela && !arvore)
            continue;
        // A column that takes the room the others leave may elide a long description, but
        // shows a name's first 20 characters: a waiter tells one pizza from the other.
        for (int l = 0; l < modelo.rowCount() && l < 40; ++l) {
            const QModelIndex i = modelo.index(l, c);
            const QRect celula = vista->visualRect(i);
            if (celula.isEmpty() || celula.top() >= vista->viewport()->height())
                continue;
            QString valor = i.data(Qt::DisplayRole).toString();
            if (valor.trimmed().isEmpty() || vista->indexWidget(i) || !i.data(Qt::DecorationRole).isNull() ||
                i.data(Qt::CheckStateRole).isValid())
                continue;
            if (tabela && (tabela->isRowHidden(l) || tabela->columnSpan(l, c) > 1))
                continue;
            if (arvore && arvore->isFirstColumnSpanned(l, QModelIndex()))
                continue;
            if (estica)
                valor = valor.split(QLatin1Char('\n')).value(0).trimmed().left(kCaracteresLegiveis);
            const QVariant fonte = i.data(Qt::FontRole);
            const QFontMetrics metricas(fonte.isValid() ? fonte.value<QFont>() : vista->font());
            // the cell's room: a table's column less its grid line, a tree's after its indentation
            if (celula.width() + 1 < larguraLinhas(metricas, valor) + margemCelula) {
                falhas << coluna + QStringLiteral(": \"%1\" cortado").arg(valor);
                break;
            }
        }
    }
}

}  // namespace

QStringList ConfereJanela(QWidget& tela)
{
    QStringList falhas;
    const QSize moldura = tela.frameGeometry().size();
    if (moldura.width() > 1024 || moldura.height() > 768)
        falhas << QStringLiteral("moldura %1x%2").arg(moldura.width()).arg(moldura.height());
    for (QAbstractButton* b : tela.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&tela) || b->window() != &tela)
            continue;
        // nothing to see or touch: a grid's corner with no row headers to its side
        if (b->size().isEmpty() && b->text().isEmpty() && b->icon().isNull())
            continue;
        if (!alcancavel(tela, *b)) {
            const QRect r(b->mapTo(&tela, QPoint(0, 0)), b->size());
            falhas << QStringLiteral("botão \"%1\" fora da tela (%2,%3 %4x%5)")
                          .arg(nome(*b, b->text()))
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
        } else if (legendaCortada(*b)) {
            falhas << QStringLiteral("botão \"%1\" com a legenda cortada").arg(nome(*b, b->text()));
        }
    }
    // Two buttons side by side that cover each other: a caption drawn over the next, and
    // a click on its words that lands on the other button.
    QHash<QWidget*, QList<QAbstractButton*>> irmaos;
    for (QAbstractButton* b : tela.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&tela) && b->window() == &tela && !b->size().isEmpty() && !b->text().trimmed().isEmpty())
            irmaos[b->parentWidget()] << b;
    for (const QList<QAbstractButton*>& botoes : std::as_const(irmaos))
        for (int i = 0; i < botoes.size(); ++i)
            for (int j = i + 1; j < botoes.size(); ++j)
                if (botoes[i]->geometry().intersects(botoes[j]->geometry()))
                    falhas << QStringLiteral("botões \"%1\" e \"%2\" sobrepostos")
                                  .arg(nome(*botoes[i], botoes[i]->text()), nome(*botoes[j], botoes[j]->text()));
    for (QHeaderView* cabecalho : tela.findChildren<QHeaderView*>())
        if (cabecalho->orientation() == Qt::Horizontal && cabecalho->window() == &tela)
            confereGrade(tela, *cabecalho, falhas);
    return falhas;
}

}  // namespace qvx::test
