/*
 * Moves values between the settings controls and the store. Each control's catalogue row gives its
 * key and its kind, and the kind picks both the widget cast and the way the value is stored. The
 * two tree walks at the end apply the single-control functions to the marked rows. Empty texts and
 * zeros are stored as missing keys, and reading gives missing keys the same empty or zero value
 * back, so saving and loading must keep these defaults in step.
 */
#include "shell/configuracao/valores_configuracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>
#include <stdexcept>

#include "shell/configuracao/chaves_configuracao.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/fabrica_controles.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/settings/settings_store.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::configuracao {
namespace {

using settings::SettingsStore;

// Of the "Sim"/"Não" choices stored in LOGICO.
constexpr int kPosicaoSim = 0;
constexpr int kPosicaoNao = 1;

void gravaTexto(SettingsStore& store, const QString& chave, const QString& texto)
{
    if (texto.isEmpty())
        store.remove(chave);
    else
        store.setText(chave, texto);
}

void gravaNumero(SettingsStore& store, const QString& chave, double valor)
{
    // Removing the key loses nothing, since recuperaValor reads a missing number as 0.
    if (valor == 0.0)
        store.remove(chave);
    else
        store.setNumber(chave, valor);
}

// -1, nothing chosen, keeps what the file holds.
void gravaPosicao(SettingsStore& store, const QString& chave, int posicao)
{
    // Position 0 does go through, and gravaNumero then removes the key; lePosicao reads that back
    // as 0, the first choice.
    if (posicao >= 0)
        gravaNumero(store, chave, posicao);
}

int lePosicao(const SettingsStore& store, const QString& chave)
{
    return settings::numberAsInteger(store.number(chave).value_or(0.0));
}

QString textoDe(const QWidget& controle)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(&controle))
        return edit->text();
    if (auto* caminho = qobject_cast<const EditCaminho*>(&controle))
        return caminho->text();
    // Whatever is neither of the two edits must be a combo box, as the cast is not checked.
    return qobject_cast<const QComboBox*>(&controle)->currentText();
}

void mostraTexto(QWidget& controle, const QString& texto)
{
    if (auto* edit = qobject_cast<QLineEdit*>(&controle))
        return edit->setText(texto);
    if (auto* caminho = qobject_cast<EditCaminho*>(&controle))
        return caminho->setText(texto);
    auto* lista = qobject_cast<QComboBox*>(&controle);
    // An empty text means no selection, even if the list has an empty entry.
    const int posicao = texto.isEmpty() ? -1 : lista->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (posicao >= 0 || texto.isEmpty()) {
        lista->setCurrentIndex(posicao);
        if (lista->isEditable())
            lista->setEditText(texto);
    } else if (lista->isEditable()) {
        // The index is cleared before the text is set, because clearing it can also empty the edit
        // line.
        lista->setCurrentIndex(-1);
        lista->setEditText(texto);
    } else {
        // A stored text missing from a fixed list becomes a new entry, so that it is shown and the
        // next save writes it back unchanged. Without it the list would show some other choice,
        // and saving would replace the stored one.
        lista->addItem(texto);
        lista->setCurrentIndex(lista->count() - 1);
    }
}

int posicaoDe(const QWidget& controle)
{
    if (auto* grupo = qobject_cast<const GrupoOpcoes*>(&controle))
        return grupo->itemIndex();
    return qobject_cast<const QComboBox*>(&controle)->currentIndex();
}

void mostraPosicao(QWidget& controle, int posicao)
{
    if (auto* grupo = qobject_cast<GrupoOpcoes*>(&controle))
        return grupo->setItemIndex(posicao);
    auto* lista = qobject_cast<QComboBox*>(&controle);
    // A position past the end selects nothing, and gravaPosicao then leaves the key alone: a
    // stored 5 in a list of 3 shows no choice and is still 5 after a save. A GrupoOpcoes gives the
    // same result through setItemIndex.
    lista->setCurrentIndex(posicao < lista->count() ? posicao : -1);
}

void salvaSimNao(const GrupoOpcoes& grupo, const QString& chave, SettingsStore& store)
{
    // With neither button chosen the stored value stays; otherwise position 0 stores true and
    // position 1 stores false.
    if (grupo.itemIndex() >= 0)
        store.setLogical(chave, grupo.itemIndex() == kPosicaoSim);
}

const ChaveConfiguracao& linhaDe(const QWidget& controle)
{
    // The tree walks check for a row beforehand, so this exception concerns direct calls with a
    // control that has none.
    const ChaveConfiguracao* linha = chaveDoControle(controle);
    if (!linha)
        throw std::invalid_argument("control not built from the settings catalogue: " +
                                    controle.objectName().toStdString());
    return *linha;
}

}  // namespace

void salvaValor(const QWidget& controle, SettingsStore& store)
{
    const ChaveConfiguracao& linha = linhaDe(controle);
    const QString& chave = linha.chave;
    // The casts below are used without a null check, so a row's `tipo` must match the widget class
    // built for it. A new kind needs a case here, in valorMostrado and in recuperaValor.
    switch (linha.tipo) {
    case TipoControle::CaixaMarcacao:
        return store.setLogical(chave, qobject_cast<const QCheckBox*>(&controle)->isChecked());
    case TipoControle::Edit:
    case TipoControle::EditMascarado:
    case TipoControle::EditArquivo:
    case TipoControle::EditPasta:
    case TipoControle::ListaPorTexto:
        return gravaTexto(store, chave, textoDe(controle));
    case TipoControle::EditNumero:
        return gravaNumero(store, chave, qobject_cast<const CampoNumero*>(&controle)->value());
    case TipoControle::SpinEdit:
        return gravaNumero(store, chave, qobject_cast<const QSpinBox*>(&controle)->value());
    case TipoControle::GrupoOpcoes:
        // The same widget serves two storage forms: a logical column holds true or false, any
        // other column holds the position as a number.
        if (linha.coluna == Coluna::Logico)
            return salvaSimNao(*qobject_cast<const GrupoOpcoes*>(&controle), chave, store);
        return gravaPosicao(store, chave, posicaoDe(controle));
    case TipoControle::ListaPorPosicao:
        return gravaPosicao(store, chave, posicaoDe(controle));
    }
}

// Reads the control alone, without the store. For groups and position lists the result is the
// position, including -1 for no choice, even where the row's column is logical.
QVariant valorMostrado(const QWidget& controle)
{
    const ChaveConfiguracao& linha = linhaDe(controle);
    switch (linha.tipo) {
    case TipoControle::CaixaMarcacao:
        return qobject_cast<const QCheckBox*>(&controle)->isChecked();
    case TipoControle::Edit:
    case TipoControle::EditMascarado:
    case TipoControle::EditArquivo:
    case TipoControle::EditPasta:
    case TipoControle::ListaPorTexto:
        return textoDe(controle);
    case TipoControle::EditNumero:
        return qobject_cast<const CampoNumero*>(&controle)->value();
    case TipoControle::SpinEdit:
        return qobject_cast<const QSpinBox*>(&controle)->value();
    case TipoControle::GrupoOpcoes:
    case TipoControle::ListaPorPosicao:
        return posicaoDe(controle);
    }
    return {};
}

// The reverse of salvaValor. A missing key gives an unchecked box, an empty text, 0 or the first
// position, while a logical group falls back to its second button, "Não".
void recuperaValor(QWidget& controle, const SettingsStore& store)
{
    const ChaveConfiguracao& linha = linhaDe(controle);
    const QString& chave = linha.chave;
    switch (linha.tipo) {
    case TipoControle::CaixaMarcacao:
        return qobject_cast<QCheckBox*>(&controle)->setChecked(store.logical(chave).value_or(false));
    case TipoControle::Edit:
    case TipoControle::EditMascarado:
    case TipoControle::EditArquivo:
    case TipoControle::EditPasta:
    case TipoControle::ListaPorTexto:
        return mostraTexto(controle, store.text(chave).value_or(QString()));
    case TipoControle::EditNumero:
        return qobject_cast<CampoNumero*>(&controle)->setValue(store.number(chave).value_or(0.0));
    case TipoControle::SpinEdit:
        // QSpinBox keeps the value within its range.
        return qobject_cast<QSpinBox*>(&controle)->setValue(lePosicao(store, chave));
    case TipoControle::GrupoOpcoes:
        if (linha.coluna == Coluna::Logico)
            return mostraPosicao(controle, store.logical(chave).value_or(false) ? kPosicaoSim : kPosicaoNao);
        return mostraPosicao(controle, lePosicao(store, chave));
    case TipoControle::ListaPorPosicao:
        return mostraPosicao(controle, lePosicao(store, chave));
    }
}

void SalvaValoresXML(const QWidget& raiz, SettingsStore& store)
{
    // The search covers all descendants but not `raiz` itself. Controls without a catalogue row,
    // or whose row is not marked, are skipped and their keys stay untouched.
    for (const QWidget* controle : raiz.findChildren<const QWidget*>())
        if (const ChaveConfiguracao* linha = chaveDoControle(*controle); linha && linha->marcada())
            salvaValor(*controle, store);
}

void RecuperaValoresXML(QWidget& raiz, const SettingsStore& store)
{
    // Signals are not blocked, so slots connected to the controls run during the load, when later
    // controls still show their old values.
    for (QWidget* controle : raiz.findChildren<QWidget*>())
        if (const ChaveConfiguracao* linha = chaveDoControle(*controle); linha && linha->marcada())
            recuperaValor(*controle, store);
}

}  // namespace qvx::configuracao
