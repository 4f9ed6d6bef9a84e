/*
 * Builds one radio button per entry and uses its index as its id in an exclusive button group, so
 * reading, setting and reporting the choice all go through that group's checked id.
 */
#include "shell/configuracao/grupo_opcoes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qvx::configuracao {

GrupoOpcoes::GrupoOpcoes(const QString& legenda, const QStringList& entradas, QWidget* parent)
    : QGroupBox(legenda, parent), botoes_(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < entradas.size(); ++i) {
        auto* botao = new QRadioButton(entradas[i], this);
        botoes_->addButton(botao, i);
        layout->addWidget(botao);
    }
    // Moving from 0 to 2 toggles both buttons. The unchecking of 0 is dropped because 2 is already
    // the checked id, so one signal goes out. When setItemIndex clears the choice, the id is -1
    // and that unchecking is reported.
    connect(botoes_, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado || botoes_->checkedId() < 0)
            Q_EMIT itemIndexChanged(botoes_->checkedId());
    });
}

int GrupoOpcoes::itemIndex() const { return botoes_->checkedId(); }

int GrupoOpcoes::count() const { return botoes_->buttons().size(); }

void GrupoOpcoes::setItemIndex(int posicao)
{
    if (QAbstractButton* botao = botoes_->button(posicao)) {
        botao->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go by itself.
    botoes_->setExclusive(false);
    for (QAbstractButton* b : botoes_->buttons())
        b->setChecked(false);
    botoes_->setExclusive(true);
}

}  // namespace qvx::configuracao
