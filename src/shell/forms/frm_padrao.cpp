/*
 * Gives its descendants a toolbar, named actions, settings kept in an XML file, and common rules
 * for keys and closing. A key is seen first by the application-wide eventFilter, at the focused
 * control, where Enter moves the focus and Alt+F4 is noted; keyPressEvent later gets what the
 * controls leave over. enterMovedFocus_ carries the first finding to keyPressEvent, and bCloseF4
 * the second to closeEvent and done. Ajusta_Componentes dresses the child controls at each show,
 * so controls created later wait for the next one.
 */
#include "shell/forms/frm_padrao.h"

#include "shell/forms/janela_na_tela.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/environment.h"
#include "shell/widgets/date_edit.h"

namespace qvx {
namespace {

// Label distance above its control, and the colours of the read-only display fields.
constexpr int kLabelGap = 16;
const QColor kDisplayText(0x80, 0x00, 0x00);
const QColor kDisplayBackground(0xC0, 0xC0, 0xC0);

// Gives each date editor it watches the date keys.
class DateKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (auto* editor = qobject_cast<QDateTimeEdit*>(watched)) {
                const auto* key = static_cast<QKeyEvent*>(event);
                TfrmPadrao::KeyDown_IncDay(editor, key->key(), key->modifiers());
            }
        // The key is not consumed: the editor still handles it after the day has moved.
        return false;
    }
};

// The red " *" of a required field; it follows its label when a layout moves it.
class RequiredMark final : public QLabel {
public:
    // Becomes a sibling of the label, so both use the same coordinates and the common parent owns
    // the mark.
    explicit RequiredMark(QLabel* title) : QLabel(QStringLiteral(" *"), title->parentWidget()), title_(title)
    {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::red);
        setPalette(p);
        title->installEventFilter(this);
        follow();
        // isVisibleTo is asked because the window may not be on screen yet, when isVisible would
        // be false for a label that is going to show.
        setVisible(title->isVisibleTo(parentWidget()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == title_) {
            if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                follow();
            else if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                setVisible(title_->isVisibleTo(parentWidget()));
        }
        return false;
    }

private:
    void follow()
    {
        // Takes its own size first, then stands at the label's right edge: a label at x 10 with
        // width 80 puts the mark at x 90. raise() keeps it above its siblings.
        resize(sizeHint());
        move(title_->x() + title_->width(), title_->y());
        raise();
    }

    QLabel* title_;
};

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A panel with nothing of its own: a plain QFrame or QWidget.
bool isPlainPanel(const QObject* o)
{
    // Compares the exact class. A qobject_cast to QFrame would also match labels and tables, which
    // derive from it.
    return o->metaObject() == &QFrame::staticMetaObject || o->metaObject() == &QWidget::staticMetaObject;
}

// A label is placed over its control only where no layout places it.
void placeOverBuddy(QLabel* label)
{
    QWidget* buddy = label->buddy();
    // Positions are relative to the parent, so the label can be placed by its buddy's coordinates
    // only when both have the same parent.
    if (!buddy || buddy->parentWidget() != label->parentWidget() || !label->parentWidget())
        return;
    const QLayout* layout = label->parentWidget()->layout();
    if (layout && layout->indexOf(label) >= 0)
        return;
    // A control at y 40 gets its label at y 24, with the same left edge.
    label->move(buddy->x(), buddy->y() - kLabelGap);
}

// The editor inside a spin box, a date editor or an editable list has no frame of its own:
// it is typed into, not a display field.
bool isInnerEditor(const QLineEdit* edit)
{
    const QObject* owner = edit->parent();
    return qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner);
}

void showAsDisplayField(QLineEdit* edit)
{
    edit->setReadOnly(true);
    // Tab passes the field by, but a click can still focus it to select and copy its text.
    edit->setFocusPolicy(Qt::ClickFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, kDisplayText);
    p.setColor(QPalette::Base, kDisplayBackground);
    edit->setPalette(p);
    QFont f = edit->font();
    f.setBold(true);
    edit->setFont(f);
}

// The list object owns the action, and the object name lets a descendant find it there with
// findChild.
QAction* newAction(QObject* list, const char* name, const QString& text)
{
    auto* action = new QAction(text, list);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

TfrmPadrao::TfrmPadrao(QWidget* parent) : QDialog(parent), dateKeys_(new DateKeyFilter(this))
{
    setObjectName(QStringLiteral("frmPadrao"));

    CoolBar1 = new QFrame(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    pnPadrao = new QFrame(CoolBar1);
    pnPadrao->setObjectName(QStringLiteral("pnPadrao"));
    tBarPadrao = new QToolBar(pnPadrao);
    tBarPadrao->setObjectName(QStringLiteral("tBarPadrao"));
    (new QHBoxLayout(pnPadrao))->addWidget(tBarPadrao);
    (new QHBoxLayout(CoolBar1))->addWidget(pnPadrao);
    pnPadrao->layout()->setContentsMargins(0, 0, 0, 0);
    CoolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout(this);
    column->addWidget(CoolBar1);

    // The record actions are bound to no data here; descendants connect what they use.
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    newAction(ActionList1, "act_primeiro", QStringLiteral("Primeiro"));
    newAction(ActionList1, "act_anterior", QStringLiteral("Anterior"));
    newAction(ActionList1, "act_proximo", QStringLiteral("Próximo"));
    newAction(ActionList1, "act_ultimo", QStringLiteral("Último"));
    newAction(ActionList1, "act_inserir", QStringLiteral("Inserir"));
    newAction(ActionList1, "act_excluir", QStringLiteral("Excluir"));
    newAction(ActionList1, "act_editar", QStringLiteral("Editar"));
    newAction(ActionList1, "act_atualizar", QStringLiteral("Atualizar"));
    act_confirmar = newAction(ActionList1, "act_confirmar", QStringLiteral("Confirmar"));
    act_cancelar = newAction(ActionList1, "act_cancelar", QStringLiteral("Cancelar"));

    // The form sees the keys of its controls before they do.
    qApp->installEventFilter(this);
}

// The filter sits on the whole application and not on this window, so it is taken off before the
// form's members go.
TfrmPadrao::~TfrmPadrao() { qApp->removeEventFilter(this); }

void TfrmPadrao::setSufix(const QString& sufix)
{
    // settingsBound_ is part of the test so that a first call with the suffix the form already has
    // still binds the file.
    if (sufix == fSufix && settingsBound_)
        return;
    fSufix = sufix;
    AbreXMLCFG();
}

void TfrmPadrao::SetIgnoraEnter(const QStringList& nomes) { fIgnoraEnter = nomes; }

// Binds cdsCFG to the suffix's file: suffix Vendas gives CONF/Vendas.XML under the base directory.
// The directory is created first, so that a write finds it.
void TfrmPadrao::AbreXMLCFG()
{
    const QString path = environment::pathUnderBase(QStringLiteral("CONF/") + fSufix + QStringLiteral(".XML"));
    QDir().mkpath(environment::pathUnderBase(QStringLiteral("CONF")));
    cdsCFG.setFileName(path);
    settingsBound_ = true;
}

// The Ler and Grava methods go through here, so they work before any setSufix, with the suffix
// held at that moment. A later setSufix sends them to another file.
settings::SettingsFile& TfrmPadrao::boundSettings()
{
    if (!settingsBound_)
        AbreXMLCFG();
    return cdsCFG;
}

QString TfrmPadrao::LerString(const QString& sNome, const QString& Default)
{
    return boundSettings().readString(sNome, Default);
}
int TfrmPadrao::LerInteger(const QString& sNome, int Default) { return boundSettings().readInteger(sNome, Default); }
double TfrmPadrao::LerFloat(const QString& sNome, double Default) { return boundSettings().readFloat(sNome, Default); }
bool TfrmPadrao::LerBoolean(const QString& sNome, bool Default) { return boundSettings().readBoolean(sNome, Default); }
QDateTime TfrmPadrao::LerDateTime(const QString& sNome, bool DefaultNow)
{
    return boundSettings().readDateTime(sNome, DefaultNow);
}
void TfrmPadrao::GravaString(const QString& sNome, const QString& sValor) { boundSettings().writeString(sNome, sValor); }
void TfrmPadrao::GravaInteger(const QString& sNome, int iValor) { boundSettings().writeInteger(sNome, iValor); }
void TfrmPadrao::GravaFloat(const QString& sNome, double eValor) { boundSettings().writeFloat(sNome, eValor); }
void TfrmPadrao::GravaBoolean(const QString& sNome, bool bValor) { boundSettings().writeBoolean(sNome, bValor); }
void TfrmPadrao::GravaDateTime(const QString& sNome, const QDateTime& dtValor)
{
    boundSettings().writeDateTime(sNome, dtValor);
}

// Null labels and labels without a parent are skipped. Call it once per label, since each call
// adds a mark.
void TfrmPadrao::Campo_Obrigatorio(const QList<QLabel*>& Titulos_Campo)
{
    for (QLabel* title : Titulos_Campo)
        if (title && title->parentWidget())
            new RequiredMark(title);
}

// Moves the date by one day for plus or minus on the numeric keypad; the same signs on the main
// keyboard are left to the editor. True means that the date was moved.
bool TfrmPadrao::KeyDown_IncDay(QDateTimeEdit* editor, int key, Qt::KeyboardModifiers modifiers)
{
    if (!editor || !(modifiers & Qt::KeypadModifier) || (key != Qt::Key_Plus && key != Qt::Key_Minus))
        return false;
    // An empty editor starts from the present moment and is then stepped as well: on 10 March plus
    // gives 11 March and minus gives 9 March.
    if (DateEdit::holdsNoDate(*editor))
        editor->setDateTime(environment::now());
    editor->setDateTime(editor->dateTime().addDays(key == Qt::Key_Plus ? 1 : -1));
    return true;
}

// Runs at each show, so its steps must bear repeating: installing the same event filter again does
// not double it, and a label is placed from its buddy and not from its own last position.
void TfrmPadrao::Ajusta_Componentes()
{
    const QList<QObject*> components = findChildren<QObject*>();
    for (int idx = 0; idx < components.size(); ++idx) {
        QObject* c = components[idx];
        if (isPlainPanel(c))
            static_cast<QWidget*>(c)->setAutoFillBackground(false);
        if (auto* label = qobject_cast<QLabel*>(c))
            placeOverBuddy(label);
        if (auto* table = qobject_cast<QTableView*>(c))
            table->setAlternatingRowColors(true);
        if (auto* date = qobject_cast<QDateTimeEdit*>(c))
            date->installEventFilter(dateKeys_);
        if (auto* group = qobject_cast<QGroupBox*>(c))
            group->setStyleSheet(QStringLiteral("QGroupBox::title { color: blue; }"));
        // A missing frame is what marks a line edit as a display field.
        if (auto* edit = qobject_cast<QLineEdit*>(c); edit && !edit->hasFrame() && !isInnerEditor(edit))
            showAsDisplayField(edit);
        // idx is the position in this pass's findChildren list. The list holds plain pointers, so
        // an override must not delete components that are still to come.
        Implementa_Ajusta_Componentes(idx);
    }
}

void TfrmPadrao::Implementa_Ajusta_Componentes(int idx) { (void)idx; }

// Esc will click this button. A null button takes the role away, and Esc goes back to moving the
// focus. The caption gets its suffix once, even when the call is repeated.
void TfrmPadrao::FechaComEsc(QAbstractButton* botao)
{
    botaoEsc_ = botao;
    if (botao && !botao->text().endsWith(QLatin1String(" [Esc]")))
        botao->setText(botao->text() + QStringLiteral(" [Esc]"));
}

void TfrmPadrao::enterAsTab()
{
    QWidget* active = focusWidget();
    // Controls named in fIgnoraEnter keep Enter for themselves, as a text with several lines
    // needs.
    if (active && !fIgnoraEnter.contains(active->objectName())) {
        focusNextChild();
        enterMovedFocus_ = true;
    }
}

bool TfrmPadrao::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Once per key: at its first receiver (the focused control), not again as it
    // propagates to the parents.
    if (!widget || widget->window() != this || widget != QApplication::focusWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Cleared at each key: a control may have consumed an earlier Enter before keyPressEvent could
    // reset the flag, which would then swallow a later one.
    enterMovedFocus_ = false;
    if (isEnter(key->key()))
        enterAsTab();
    else if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier))
        bCloseF4 = true;
    // The control still receives the key, even when Enter has already moved the focus away from
    // it.
    return false;
}

void TfrmPadrao::keyPressEvent(QKeyEvent* event)
{
    // This Enter has done its work as a Tab; passed on to QDialog it would also press the default
    // button.
    if (isEnter(event->key()) && enterMovedFocus_) {
        enterMovedFocus_ = false;
        event->accept();
        return;
    }
    // Plain Esc clicks the chosen button when it can be clicked, and otherwise steps the focus
    // back. In both cases it stays away from QDialog, which would close the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (botaoEsc_ && botaoEsc_->isVisible() && botaoEsc_->isEnabled()) {
            event->accept();
            botaoEsc_->click();
            return;
        }
        focusPreviousChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the first show only, so a window the user has moved and that is shown again keeps
    // its place.
    if (!centred_) {
        centreOnScreen();
        centred_ = true;
    }
    Ajusta_Componentes();
}

void TfrmPadrao::centreOnScreen()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // Uses the geometry with the window frame, because move() on a window places the frame's
    // corner and not the content's.
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
    MantemNaTela(*this);  // a form taller than the screen starts at its top
}

bool TfrmPadrao::refusedByAltF4()
{
    if (!bCloseF4)
        return false;
    // Clearing the flag limits the refusal to one attempt: the next close, such as one from the
    // title bar, goes through.
    bCloseF4 = false;
    return true;
}

void TfrmPadrao::closeEvent(QCloseEvent* event)
{
    if (refusedByAltF4()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmPadrao::done(int result)
{
    // Checked here as well as in closeEvent, because accept() and reject() reach done without a
    // close event.
    if (refusedByAltF4())
        return;
    QDialog::done(result);
}

}  // namespace qvx
