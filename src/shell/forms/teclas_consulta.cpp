/*
 * Makes Enter the working key of a window by filtering the key presses of its controls before they
 * get them. Return and the keypad's Enter go to the grid's callback, to the search callback or to
 * the next control in tab order, tried in that sequence, while other keys pass on untouched. The
 * filter reaches just the controls observaControles has found, so that has to run once they exist.
 */
#include "shell/forms/teclas_consulta.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace qvx {

void moveFocoProximo(QWidget* controle)
{
    const QWidget* janela = controle->window();
    // The focus chain is a ring: coming back to the starting control ends the walk and leaves the
    // focus where it was.
    for (QWidget* w = controle->nextInFocusChain(); w && w != controle; w = w->nextInFocusChain()) {
        if (w->window() == janela && w->isEnabled() && w->isVisibleTo(const_cast<QWidget*>(janela))
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

TeclasConsulta::TeclasConsulta(QWidget* janela, QLineEdit* busca, QTableView* grade, std::function<void()> pesquisar,
                               std::function<void()> confirmarLinha)
    : QObject(janela), janela_(janela), busca_(busca), grade_(grade), pesquisar_(std::move(pesquisar)),
      confirmarLinha_(std::move(confirmarLinha))
{
}

void TeclasConsulta::observaControles()
{
    for (QWidget* controle : janela_->findChildren<QWidget*>()) {
        // Removed first so that repeated calls leave a single filter on each control.
        controle->removeEventFilter(this);
        controle->installEventFilter(this);
    }
}

bool TeclasConsulta::naGrade(const QObject* watched) const
{
    // The grid itself or a cell editor inside it.
    for (const QObject* o = watched; o; o = o->parent())
        if (o == grade_)
            return true;
    return false;
}

bool TeclasConsulta::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (naGrade(watched)) {
        if (grade_->model() && grade_->model()->rowCount() > 0)
            confirmarLinha_();
        // Enter is consumed even when the grid has no rows, so it does not reach the grid.
        return true;
    }
    if (watched == busca_) {
        pesquisar_();
        return true;
    }
    if (auto* controle = qobject_cast<QWidget*>(watched); controle && controle->window() == janela_) {
        moveFocoProximo(controle);
        return true;
    }
    return false;
}

}  // namespace qvx
