#pragma once
// A radio group: a framed caption over one radio button per entry, at most one chosen.
// Positions count from 0; -1 is no choice.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace qvx::configuracao {

class GrupoOpcoes : public QGroupBox {
    Q_OBJECT
public:
    GrupoOpcoes(const QString& legenda, const QStringList& entradas, QWidget* parent = nullptr);

    int itemIndex() const;
    // A position outside the entries leaves nothing chosen.
    void setItemIndex(int posicao);
    int count() const;

signals:
    // Whenever the chosen position changes, by the user or by setItemIndex (-1: none).
    void itemIndexChanged(int posicao);

private:
    QButtonGroup* botoes_;
};

}  // namespace qvx::configuracao
