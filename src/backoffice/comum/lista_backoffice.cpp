/*
 * Lays out a list dialog from the parts a screen passes in, and makes Enter step through its
 * fields instead of pressing a button.
 */
#include "backoffice/comum/lista_backoffice.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvx::backoffice {

void TfrmListaBackoffice::montaLista(QLayout* filtros, QTableWidget* grade, const QList<QWidget*>& abaixo,
                                     const QList<QPushButton*>& acoes, QPushButton* sair)
{
    grade_ = grade;
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : acoes) {
        // QDialog makes its buttons auto-default, so Enter would otherwise click one.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    sair->setAutoDefault(false);
    botoes->addWidget(sair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(grade, 1);
    for (QWidget* w : abaixo)
        layout->addWidget(w);
    layout->addLayout(botoes);
    resize(1000, 680);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
}

// Inside the grid Enter goes on to QDialog, as do other keys, so Esc still rejects the dialog.
void TfrmListaBackoffice::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != grade_) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qvx::backoffice
