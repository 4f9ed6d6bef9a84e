#include "registers/vinculo_registro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "platform/brformat.h"

namespace qvx {
namespace {

// Delete in a list field empties it.
class LimpaComDelete final : public QObject {
public:
    LimpaComDelete(QObject* parent, std::function<void()> limpar) : QObject(parent), limpar_(std::move(limpar)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            limpar_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> limpar_;
};

int indiceDoCodigo(const QComboBox* combo, const QVariant& codigo)
{
    if (codigo.isNull())
        return combo->count() > 0 && combo->itemData(0).isNull() ? 0 : -1;
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemData(i).isNull() && combo->itemData(i).toString() == codigo.toString())
            return i;
    return -1;
}

}  // namespace

VinculoRegistro::VinculoRegistro(Registro& registro, QObject* parent) : QObject(parent), registro_(registro)
{
    connect(&registro_, &Registro::valorAlterado, this, &VinculoRegistro::mostraCampo);
    connect(&registro_, &Registro::estadoAlterado, this, [this] {
        atualizaEstado();
        for (auto it = mostradores_.cbegin(); it != mostradores_.cend(); ++it)
            mostraCampo(it.key());
    });
}

void VinculoRegistro::registra(QWidget* w, const QString& campo, std::function<void()> mostrar, bool editavel)
{
    if (!controles_.contains(campo))
        controles_.insert(campo, w);
    mostradores_.insert(campo, std::move(mostrar));
    if (editavel)
        editaveis_.append(w);
    mostraCampo(campo);
    atualizaEstado();
}

void VinculoRegistro::texto(QLineEdit* edit, const QString& campo, Texto tipo)
{
    if (tipo == Texto::Digitos)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edits_.insert(edit, campo);
    connect(edit, &QLineEdit::textEdited, edit, [edit, tipo](const QString& t) {
        if (tipo == Texto::Maiusculas && t != t.toUpper()) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        }
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, campo] {
        if (!registro_.emEdicao() || mostrando_)
            return;
        const QString t = edit->text();
        registro_.setValor(campo, t.isEmpty() ? QVariant() : QVariant(t));
    });
    registra(edit, campo, [this, edit, campo] { edit->setText(registro_.texto(campo)); }, true);
}

void VinculoRegistro::numero(QLineEdit* edit, const QString& campo, int casas)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,R$ ]*")), edit));
    edit->setAlignment(Qt::AlignRight);
    edits_.insert(edit, campo);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, campo, casas] {
        if (!registro_.emEdicao() || mostrando_)
            return;
        // An edit left as shown keeps the full value behind it.
        const QVariant atual = registro_.valor(campo);
        if (!atual.isNull() && edit->text() == br::number(atual.toDouble(), casas))
            return;
        QString t = edit->text();
        t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
        if (t.isEmpty()) {
            registro_.setValor(campo, QVariant());
            return;
        }
        const auto valor = br::parseNumber(t);
        if (!valor) {
            edit->setText(atual.isNull() ? QString() : br::number(atual.toDouble(), casas));
            return;
        }
        registro_.setValor(campo, *valor);
    });
    registra(edit, campo,
             [this, edit, campo, casas] {
                 const QVariant v = registro_.valor(campo);
                 edit->setText(v.isNull() ? QString() : br::number(v.toDouble(), casas));
             },
             true);
}

void VinculoRegistro::inteiro(QSpinBox* spin, const QString& campo)
{
    connect(spin, &QSpinBox::valueChanged, this, [this, campo](int v) {
        if (registro_.emEdicao() && !mostrando_)
            registro_.setValor(campo, v);
    });
    registra(spin, campo, [this, spin, campo] { spin->setValue(registro_.inteiro(campo)); }, true);
}

void VinculoRegistro::lista(QComboBox* combo, const QString& campo, const Lista& itens)
{
    trocaItens(combo, itens);
    connect(combo, &QComboBox::activated, this, [this, combo, campo](int i) {
        if (registro_.emEdicao() && !mostrando_)
            registro_.setValor(campo, combo->itemData(i));
    });
    combo->installEventFilter(new LimpaComDelete(combo, [this, campo] {
        if (!registro_.emEdicao())
            return;
        registro_.setValor(campo, QVariant());
        mostraCampo(campo);
    }));
    registra(combo, campo,
             [this, combo, campo] { combo->setCurrentIndex(indiceDoCodigo(combo, registro_.valor(campo))); }, true);
}

void VinculoRegistro::trocaItens(QComboBox* combo, const Lista& itens)
{
    const bool antes = mostrando_;
    mostrando_ = true;
    combo->clear();
    for (const ItemLista& item : itens)
        combo->addItem(item.texto, item.codigo);
    mostrando_ = antes;
    for (auto it = controles_.cbegin(); it != controles_.cend(); ++it)
        if (it.value() == combo)
            mostraCampo(it.key());
}

void VinculoRegistro::logico(QCheckBox* box, const QString& campo)
{
    connect(box, &QCheckBox::clicked, this, [this, campo](bool marcado) {
        if (registro_.emEdicao() && !mostrando_)
            registro_.setValor(campo, marcado);
    });
    registra(box, campo, [this, box, campo] { box->setChecked(registro_.logico(campo)); }, true);
}

void VinculoRegistro::mostra(QLineEdit* edit, const QString& campo, int casas)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    if (casas >= 0)
        edit->setAlignment(Qt::AlignRight);
    registra(edit, campo,
             [this, edit, campo, casas] {
                 const QVariant v = registro_.valor(campo);
                 edit->setText(v.isNull() ? QString() : casas >= 0 ? br::number(v.toDouble(), casas) : v.toString());
             },
             false);
}

void VinculoRegistro::confirmaEdicao()
{
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (edit && edits_.contains(edit))
        emit edit->editingFinished();
}

void VinculoRegistro::mostraCampo(const QString& campo)
{
    const bool antes = mostrando_;
    mostrando_ = true;
    const auto lista = mostradores_.values(campo);
    for (const auto& mostrar : lista)
        mostrar();
    mostrando_ = antes;
}

void VinculoRegistro::atualizaEstado()
{
    const bool editando = registro_.emEdicao();
    for (const QPointer<QWidget>& w : editaveis_) {
        if (!w)
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w.data()))
            edit->setReadOnly(!editando);
        else
            w->setEnabled(editando);
    }
    for (const QPointer<QWidget>& w : emEdicao_)
        if (w)
            w->setEnabled(editando);
}

}  // namespace qvx
