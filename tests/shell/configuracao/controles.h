#pragma once
// The settings form's controls as the tests see them: a page built by the control factory,
// what a control shows, and a control by its key.

#include <QVariant>
#include <QWidget>
#include <memory>
#include <stdexcept>

#include "shell/configuracao/chaves_configuracao.h"

namespace qvx::configuracao::teste {

// The pages and sub-pages that hold keys, each once.
QStringList paginasComChaves();

// A parent widget holding the controls of `pagina`, built by the factory.
std::unique_ptr<QWidget> montaPagina(const QString& pagina);

// The control of `chave` under `raiz`, found by its object name.
QWidget& controle(QWidget& raiz, const QString& chave);

// The same, as the widget class the factory gives its kind.
template <class W>
W& como(QWidget& raiz, const QString& chave)
{
    W* w = qobject_cast<W*>(&controle(raiz, chave));
    if (!w)
        throw std::runtime_error("control of another class: " + chave.toStdString());
    return *w;
}

// What the control shows: checked state, text, number, or the position of lists saved by
// position and radio groups.
QVariant mostrado(const QWidget& controle);

// Empty text, unchecked, 0 (kept within the range), the first position; nothing selected
// in a list saved by text.
void esvazia(QWidget& controle);

}  // namespace qvx::configuracao::teste
