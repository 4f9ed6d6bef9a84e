/*
 * Keeps widgets and a Registro in step in both directions. Each binding stores a closure that
 * shows its column, and editable ones also get a signal handler or a collector that writes back
 * through escreve_. The record's valorAlterado then runs the column's closures again, so several
 * controls on one column agree. mostrando_ is raised while closures run, so that the signals they
 * cause are not taken for user input. Number fields and generic editors hand over pending input in
 * coleta, and confirmaEdicao does it for the focused text or number field.
 */
#include "shell/forms/vinculo_registro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "platform/brformat.h"
#include "platform/rounding.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/limites_colunas.h"
#include "shell/widgets/campo_numero.h"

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
            // Consumed, so the combo box itself does not act on the key as well.
            return true;
        }
        return false;
    }

private:
    std::function<void()> limpar_;
};

// Finds the entry to select for a code; -1 selects nothing. A NULL code fits only a leading entry
// that has no code itself. Codes are compared as text, so a 3 read as an integer finds an entry
// whose code is the string "3".
int indiceDoCodigo(const QComboBox* combo, const QVariant& codigo)
{
    if (codigo.isNull())
        return combo->count() > 0 && combo->itemData(0).isNull() ? 0 : -1;
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemData(i).isNull() && combo->itemData(i).toString() == codigo.toString())
            return i;
    return -1;
}

// A value as its line editor shows it; a number with every decimal it has, written with a
// comma, so that saving the text unchanged stores the same number.
QString textoEditor(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    // For example, 1234.5 is shown as 1234,5.
    if (valor.typeId() == QMetaType::Double)
        return QString::fromStdString(shortestDecimal(valor.toDouble())).replace(QLatin1Char('.'), QLatin1Char(','));
    if (valor.typeId() == QMetaType::QDate)
        return br::date(valor.toDate());
    if (valor.typeId() == QMetaType::QDateTime)
        return br::dateTime(valor.toDateTime());
    return valor.toString();
}

void mostraNoEditor(QWidget* editor, const QVariant& valor)
{
    if (auto* linha = qobject_cast<QLineEdit*>(editor)) {
        linha->setText(textoEditor(valor));
    } else if (auto* inteiro = qobject_cast<QSpinBox*>(editor)) {
        inteiro->setValue(valor.toInt());
    } else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(editor)) {
        // The record's value replaces whatever was typed, so a refusal of that text no longer
        // applies.
        if (auto* numero = qobject_cast<CampoNumero*>(editor))
            numero->limpaRecusa();
        decimal->setValue(valor.toDouble());
    } else if (auto* marca = qobject_cast<QCheckBox*>(editor)) {
        marca->setChecked(valor.toBool());
    } else if (auto* data = qobject_cast<QDateTimeEdit*>(editor)) {
        data->setDateTime(valor.toDateTime().isValid() ? valor.toDateTime() : QDateTime(valor.toDate(), QTime()));
    } else if (auto* lista = qobject_cast<QComboBox*>(editor)) {
        // The value is looked up among the entries' data first; a list filled without data is
        // matched by its visible text, and -1 leaves nothing selected.
        const int i = lista->findData(valor);
        lista->setCurrentIndex(i >= 0 ? i : lista->findText(valor.toString()));
    } else if (auto* texto = qobject_cast<QPlainTextEdit*>(editor)) {
        texto->setPlainText(valor.toString());
    }
}

// The editor's value for a column of type `tipoColuna`; `valido` false for a number column
// whose text is no number.
QVariant valorDoEditor(QWidget* editor, unsigned tipoColuna, bool& valido)
{
    if (auto* linha = qobject_cast<QLineEdit*>(editor)) {
        const QString texto = linha->text();
        const TipoColunaBusca tipo = tipoColunaBusca(tipoColuna);
        // A text column takes the line exactly as typed, outer blanks included; the other types
        // trim it.
        if (tipo == TipoColunaBusca::Texto)
            return texto;
        // A blank line in a number or date column stands for NULL and is not a refusal: `valido`
        // stays as the caller set it.
        if (texto.trimmed().isEmpty())
            return {};
        if (tipo == TipoColunaBusca::Numero) {
            const auto numero = br::parseNumber(texto);
            valido = numero.has_value();
            return numero ? QVariant(*numero) : QVariant();
        }
        // A plain date is tried first, then a date with time; text that fits neither is handed on
        // as typed, with `valido` unchanged.
        if (const auto data = br::parseDate(texto.trimmed()))
            return *data;
        const QDateTime momento = QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        return momento.isValid() ? QVariant(momento) : QVariant(texto);
    }
    if (auto* inteiro = qobject_cast<QSpinBox*>(editor))
        return inteiro->value();
    // Tested before QDoubleSpinBox, since that cast matches a CampoNumero too and would skip the
    // check for a refused text.
    if (auto* numero = qobject_cast<CampoNumero*>(editor)) {
        valido = numero->motivoRecusa().isEmpty();
        // Typed text may not have become the spin box's value yet; interpretText brings value() up
        // to date before it is read.
        if (valido)
            numero->interpretText();
        return valido ? QVariant(numero->value()) : QVariant();
    }
    if (auto* decimal = qobject_cast<QDoubleSpinBox*>(editor))
        return decimal->value();
    if (auto* marca = qobject_cast<QCheckBox*>(editor))
        return marca->isChecked();
    // The display format decides the type: one with an hour in it gives date and time, any other
    // gives the date alone.
    if (auto* data = qobject_cast<QDateTimeEdit*>(editor))
        return data->displayFormat().contains(QLatin1Char('H')) || data->displayFormat().contains(QLatin1Char('h'))
                   ? QVariant(data->dateTime())
                   : QVariant(data->date());
    // Mirrors mostraNoEditor: an entry without data is stored by its text.
    if (auto* lista = qobject_cast<QComboBox*>(editor))
        return lista->currentData().isValid() ? lista->currentData() : QVariant(lista->currentText());
    if (auto* texto = qobject_cast<QPlainTextEdit*>(editor))
        return texto->toPlainText();
    return {};
}

}  // namespace

// The record is held by reference, in registro_ and in this lambda, so it has to outlive the
// binding.
VinculoRegistro::VinculoRegistro(Registro& registro, QObject* parent)
    : VinculoRegistro(
          registro, [&registro](const QString& campo, const QVariant& valor) { registro.setValor(campo, valor); },
          parent)
{
}

VinculoRegistro::VinculoRegistro(const Registro& registro, Escrita escreve, QObject* parent)
    : QObject(parent), registro_(registro), escreve_(std::move(escreve))
{
    // A changed value refreshes the controls of that column alone; a changed state refreshes all
    // of them, because it also decides which can be edited.
    connect(&registro_, &Registro::valorAlterado, this, &VinculoRegistro::mostraCampo);
    connect(&registro_, &Registro::estadoAlterado, this, &VinculoRegistro::atualiza);
}

void VinculoRegistro::atualiza()
{
    atualizaEstado();
    // Unique keys, because mostraCampo already runs every closure of a column; plain keys would
    // repeat that for each control bound to it.
    for (const QString& campo : mostradores_.uniqueKeys())
        mostraCampo(campo);
}

void VinculoRegistro::registra(QWidget* w, const QString& campo, std::function<void()> mostrar, bool editavel)
{
    // With several controls on one column, the first one bound stays the one that controle
    // returns.
    if (!controles_.contains(campo))
        controles_.insert(campo, w);
    mostradores_.insert(campo, std::move(mostrar));
    if (editavel)
        editaveis_.append(w);
    // Shown and enabled at once, so a control bound after the record was opened needs no call to
    // atualiza.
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
            // setText moves the cursor to the end, so its place is saved and put back for typing
            // in the middle of a word. It does not emit textEdited, so this handler does not call
            // itself.
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        }
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, campo] {
        // The signal also comes when the user merely passes through a field, so nothing is written
        // unless the record is being edited, nor while a closure is showing values.
        if (!registro_.emEdicao() || mostrando_)
            return;
        const QString t = edit->text();
        escreve_(campo, t.isEmpty() ? QVariant() : QVariant(t));
    });
    registra(edit, campo, [this, edit, campo] { edit->setText(registro_.texto(campo)); }, true);
}

bool VinculoRegistro::tomaNumero(CampoNumero* campo_numero, const QString& campo)
{
    if (!campo_numero->motivoRecusa().isEmpty())
        return false;
    const QString t = campo_numero->text().trimmed();
    const QVariant atual = registro_.valor(campo);
    // An emptied field becomes NULL, but it is written only if the column held a value, so passing
    // through an empty field causes no write.
    if (t.isEmpty()) {
        if (!atual.isNull())
            escreve_(campo, QVariant());
        return true;
    }
    // An editor left as shown keeps the full value behind it.
    if (!atual.isNull() && t == campo_numero->textFromValue(atual.toDouble()))
        return true;
    // Reached only when the text differs from what the column shows. With two decimals, a stored
    // 1.234 appears rounded to 1.23 and is left alone if untouched; typing 1.24 in its place gets
    // here and stores 1.24.
    const auto valor = br::parseNumber(t);
    if (!valor)
        return false;
    escreve_(campo, *valor);
    return true;
}

void VinculoRegistro::numero(CampoNumero* campo_numero, const QString& campo, int casas)
{
    // Set before registra shows the value, because a spin box rounds what it is given to its
    // number of decimals.
    campo_numero->setDecimals(casas);
    numeros_.insert(campo_numero, campo);
    connect(campo_numero, &QAbstractSpinBox::editingFinished, this, [this, campo_numero, campo] {
        if (registro_.emEdicao() && !mostrando_)
            tomaNumero(campo_numero, campo);
    });
    // a text set without the editor losing focus is taken when the values are collected
    coletores_.append({campo_numero, [this, campo_numero, campo] {
                           // Outside editing the field counts as taken, so a record that is only
                           // being shown does not stop coleta here.
                           return !registro_.emEdicao() || tomaNumero(campo_numero, campo);
                       }});
    registra(campo_numero, campo,
             [this, campo_numero, campo] {
                 const QVariant v = registro_.valor(campo);
                 campo_numero->limpaRecusa();
                 // NULL is shown as an empty field; setValue would put a number there that the
                 // column does not hold.
                 if (v.isNull())
                     campo_numero->clear();
                 else
                     campo_numero->setValue(v.toDouble());
             },
             true);
}

void VinculoRegistro::limitaAsColunas(const QString& tabela)
{
    // Only controls already in controles_ are visited, so this has to be called after they are
    // bound.
    const QHash<QString, QPair<int, int>> limites = LimitesNumericosDaTabela(tabela);
    for (auto it = controles_.cbegin(); it != controles_.cend(); ++it) {
        auto* numero = qobject_cast<CampoNumero*>(it.value());
        if (!numero)
            continue;
        if (numero->nomeCampo().isEmpty()) {
            // the text of its row in the form, as the user reads it
            const QWidget* pai = numero->parentWidget();
            // A caption is found only when the parent's own layout is a QFormLayout holding the
            // control; otherwise the name set below is empty.
            const auto* formulario = pai ? qobject_cast<QFormLayout*>(pai->layout()) : nullptr;
            const auto* rotulo = formulario ? qobject_cast<QLabel*>(formulario->labelForField(numero)) : nullptr;
            QString nome = rotulo ? rotulo->text() : QString();
            // Takes off the shortcut mark and the closing punctuation: "&Valor :" becomes "Valor".
            nome.remove(QLatin1Char('&'));
            while (nome.endsWith(QLatin1Char(':')) || nome.endsWith(QLatin1Char(' ')))
                nome.chop(1);
            numero->setNomeCampo(nome);
        }
        // A column without an entry in the limits leaves its editor as it was.
        if (const auto c = limites.find(it.key()); c != limites.end())
            numero->limitaAColuna(c->first, c->second);
    }
}

void VinculoRegistro::inteiro(QSpinBox* spin, const QString& campo)
{
    // valueChanged is emitted for setValue too, so without the mostrando_ test merely showing a
    // row would write into the record.
    connect(spin, &QSpinBox::valueChanged, this, [this, campo](int v) {
        if (registro_.emEdicao() && !mostrando_)
            escreve_(campo, v);
    });
    registra(spin, campo, [this, spin, campo] { spin->setValue(registro_.inteiro(campo)); }, true);
}

void VinculoRegistro::lista(QComboBox* combo, const QString& campo, const Lista& itens)
{
    trocaItens(combo, itens);
    // activated comes only from the user's choice, not from setCurrentIndex, and is emitted even
    // when the same entry is picked again.
    connect(combo, &QComboBox::activated, this, [this, combo, campo](int i) {
        if (registro_.emEdicao() && !mostrando_)
            escreve_(campo, combo->itemData(i));
    });
    // The filter is a child of the combo box and is destroyed with it.
    combo->installEventFilter(new LimpaComDelete(combo, [this, campo] {
        if (!registro_.emEdicao())
            return;
        escreve_(campo, QVariant());
        // Shown explicitly, so the combo box is reset even if the record announces no change.
        mostraCampo(campo);
    }));
    registra(combo, campo,
             [this, combo, campo] { combo->setCurrentIndex(indiceDoCodigo(combo, registro_.valor(campo))); }, true);
}

void VinculoRegistro::trocaItens(QComboBox* combo, const Lista& itens)
{
    // Clearing and refilling moves the current index; with the flag up, handlers that test it do
    // not write those moves to the record.
    const bool antes = mostrando_;
    mostrando_ = true;
    combo->clear();
    for (const ItemLista& item : itens)
        combo->addItem(item.texto, item.codigo);
    mostrando_ = antes;
    // Refilling loses the selection, so the column's value is looked up again among the new
    // entries. When lista makes the first call, the combo box is not registered yet and this loop
    // finds nothing; registra shows it afterwards.
    for (auto it = controles_.cbegin(); it != controles_.cend(); ++it)
        if (it.value() == combo)
            mostraCampo(it.key());
}

void VinculoRegistro::logico(QCheckBox* box, const QString& campo)
{
    // clicked is emitted for the user's action and not for setChecked, so showing a value does not
    // come through here.
    connect(box, &QCheckBox::clicked, this, [this, campo](bool marcado) {
        if (registro_.emEdicao() && !mostrando_)
            escreve_(campo, marcado);
    });
    registra(box, campo, [this, box, campo] { box->setChecked(registro_.logico(campo)); }, true);
}

void VinculoRegistro::mostra(QLineEdit* edit, const QString& campo, int casas)
{
    edit->setReadOnly(true);
    // Takes the field out of the tab order, which also makes moveFocoProximo pass over it, yet its
    // text can still be selected and copied with the mouse.
    edit->setFocusPolicy(Qt::ClickFocus);
    if (casas >= 0)
        edit->setAlignment(Qt::AlignRight);
    registra(edit, campo,
             [this, edit, campo, casas] {
                 const QVariant v = registro_.valor(campo);
                 // NULL is blank in either mode. With `casas` of zero or more the value is
                 // formatted as a number with that many decimals; a negative one shows the value's
                 // own text.
                 edit->setText(v.isNull() ? QString() : casas >= 0 ? br::number(v.toDouble(), casas) : v.toString());
             },
             false);
}

void VinculoRegistro::editor(QWidget* editor, const QString& campo, std::function<unsigned()> tipoColuna)
{
    // The column type is asked for at each collection and not at binding, so an editor can be
    // bound before the select's columns are known.
    coletores_.append({editor, [this, editor, campo, tipoColuna] {
                           bool valido = true;
                           const QVariant valor = valorDoEditor(editor, tipoColuna(), valido);
                           if (valido)
                               escreve_(campo, valor);
                           return valido;
                       }});
    registra(editor, campo, [this, editor, campo] { mostraNoEditor(editor, registro_.valor(campo)); }, true);
}

QWidget* VinculoRegistro::coleta()
{
    // Goes in binding order and stops at the first refusal; the values of the editors before it
    // are already in the record by then.
    for (const auto& [editor, le] : coletores_)
        if (!le())
            return editor;
    return nullptr;
}

void VinculoRegistro::confirmaEdicao()
{
    QWidget* foco = QApplication::focusWidget();
    // A shortcut, or a button that takes no focus, can start an action while the edit keeps the
    // focus and has not emitted editingFinished; emitting it here runs the same handler as leaving
    // the field.
    if (auto* edit = qobject_cast<QLineEdit*>(foco); edit && edits_.contains(edit))
        Q_EMIT edit->editingFinished();
    // Climbs from the focused widget, so a number field is recognised also when the focus lies in
    // a child of it, and stops at the nearest one.
    for (QWidget* w = foco; w; w = w->parentWidget())
        if (auto* numero = qobject_cast<CampoNumero*>(w); numero && numeros_.contains(numero)) {
            Q_EMIT numero->editingFinished();
            break;
        }
}

void VinculoRegistro::mostraCampo(const QString& campo)
{
    // The earlier value is put back instead of false, so a nested call does not lower the flag for
    // the outer one still showing.
    const bool antes = mostrando_;
    mostrando_ = true;
    // values() returns a list of its own, so a closure that binds another control does not disturb
    // the loop.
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
        // Text controls turn read-only and not disabled, so their content can still be selected,
        // copied and scrolled while the record is only shown.
        if (auto* edit = qobject_cast<QLineEdit*>(w.data()))
            edit->setReadOnly(!editando);
        else if (auto* texto = qobject_cast<QPlainTextEdit*>(w.data()))
            texto->setReadOnly(!editando);
        else
            w->setEnabled(editando);
    }
    for (const QPointer<QWidget>& w : emEdicao_)
        if (w)
            w->setEnabled(editando);
}

QString MotivoDoCampoRecusado(const QWidget* recusado)
{
    // Other kinds of editor, and a number field that gives no reason, get the general message
    // below.
    if (const auto* numero = qobject_cast<const CampoNumero*>(recusado))
        if (const QString motivo = numero->motivoRecusa(); !motivo.isEmpty())
            return motivo;
    return QStringLiteral("O valor informado não é um número válido.");
}

}  // namespace qvx
