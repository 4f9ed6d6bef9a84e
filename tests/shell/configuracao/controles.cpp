/*
 * Builds settings pages from the key catalogue and gives tests one way to find, read and empty
 * their controls, whatever the widget class. A key leads to its catalogue row, whose object name
 * finds the widget under the page. Reading and emptying work the other way: they try the widget's
 * class and, for combo boxes, ask the catalogue whether the list is kept by position or by text.
 */
#include "controles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/fabrica_controles.h"
#include "shell/configuracao/grupo_opcoes.h"

namespace qvx::configuracao::teste {

QStringList paginasComChaves()
{
    QStringList paginas;
    for (const ChaveConfiguracao& c : chavesConfiguracao()) {
        // The sub-page wins when a key has one, because that is where its control stands. Pages
        // come out in the order of their first key.
        const QString& pagina = c.subpagina.isEmpty() ? c.pagina : c.subpagina;
        if (!paginas.contains(pagina))
            paginas << pagina;
    }
    return paginas;
}

std::unique_ptr<QWidget> montaPagina(const QString& pagina)
{
    auto raiz = std::make_unique<QWidget>();
    raiz->setObjectName(pagina);
    criaControlesDaPagina(pagina, raiz.get());
    return raiz;
}

QWidget& controle(QWidget& raiz, const QString& chave)
{
    const ChaveConfiguracao* linha = chaveConfiguracao(chave);
    QWidget* w = linha ? raiz.findChild<QWidget*>(linha->nomeControle) : nullptr;
    if (!w)
        throw std::runtime_error("no control for " + chave.toStdString());
    return *w;
}

QVariant mostrado(const QWidget& c)
{
    if (auto* w = qobject_cast<const QCheckBox*>(&c))
        return w->isChecked();
    if (auto* w = qobject_cast<const QLineEdit*>(&c))
        return w->text();
    if (auto* w = qobject_cast<const EditCaminho*>(&c))
        return w->text();
    if (auto* w = qobject_cast<const QDoubleSpinBox*>(&c))
        return w->value();
    if (auto* w = qobject_cast<const QSpinBox*>(&c))
        return w->value();
    if (auto* w = qobject_cast<const GrupoOpcoes*>(&c))
        return w->itemIndex();
    // What is left must be a combo box with a catalogue row, since neither lookup is checked for
    // null. A widget class new to the factory needs its own branch above, here and in `esvazia`.
    auto* lista = qobject_cast<const QComboBox*>(&c);
    if (chaveDoControle(c)->tipo == TipoControle::ListaPorPosicao)
        return lista->currentIndex();
    return lista->currentText();
}

void esvazia(QWidget& c)
{
    if (auto* w = qobject_cast<QCheckBox*>(&c))
        return w->setChecked(false);
    if (auto* w = qobject_cast<QLineEdit*>(&c))
        return w->clear();
    if (auto* w = qobject_cast<EditCaminho*>(&c))
        return w->setText({});
    if (auto* w = qobject_cast<QDoubleSpinBox*>(&c))
        return w->setValue(0);
    if (auto* w = qobject_cast<QSpinBox*>(&c))
        return w->setValue(0);
    if (auto* w = qobject_cast<GrupoOpcoes*>(&c))
        return w->setItemIndex(0);
    auto* lista = qobject_cast<QComboBox*>(&c);
    if (chaveDoControle(c)->tipo == TipoControle::ListaPorPosicao)
        return lista->setCurrentIndex(0);
    lista->setCurrentIndex(-1);
    // An editable list can show text that is not one of its items, and `mostrado` reads that text,
    // so it is emptied too.
    if (lista->isEditable())
        lista->setEditText({});
}

}  // namespace qvx::configuracao::teste
