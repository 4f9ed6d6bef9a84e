#pragma once
// TfrmListaBackoffice: the frame the back office's lists share — the filters over the
// grid, what a list shows under it, and the row of actions with "Sair (Esc)" at the right.
// Enter moves from field to field, except in the grid.

#include <QDialog>
#include <QList>

class QLayout;
class QPushButton;
class QTableWidget;
class QWidget;

namespace qvx::backoffice {

class TfrmListaBackoffice : public QDialog {
    Q_OBJECT
protected:
    using QDialog::QDialog;

    // Lays the list out; `sair` closes it. Ties the grid to the Enter rule.
    void montaLista(QLayout* filtros, QTableWidget* grade, const QList<QWidget*>& abaixo,
                    const QList<QPushButton*>& acoes, QPushButton* sair);
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTableWidget* grade_ = nullptr;
};

}  // namespace qvx::backoffice
