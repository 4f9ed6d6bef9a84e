#pragma once
// TfrmPadrao: the base of the settings form and of several small dialogs.
//
// - Its own settings file, CONF/<Sufix>.XML under the base folder, read and written by
//   the accessors below with the key exactly as given (settings_file.h has the rules).
//   A descendant sets fSufix in its constructor or calls setSufix; the file is bound on
//   first use, so a form without a suffix uses "CONF/.XML".
// - Enter moves the focus to the next control, as Tab would, unless the focused control's
//   name is in IgnoraEnter2Tab(); the control still receives the key. The dialog's default
//   button is not pressed by an Enter that moved the focus.
// - Esc that no control takes moves the focus to the previous control; it does not close
//   the form, unless the form names the button Esc presses (FechaComEsc), which then shows
//   the key on its caption.
// - Alt+F4, where the key reaches the program (the window manager usually takes it), is
//   remembered, and the next close request is refused once, silently.
// - When shown, the form is centred on the screen and adjusts its components
//   (Ajusta_Componentes): among others every date editor gets the keypad +/- day keys.
//
// Control names are object names, so the screens' tests find them by name.

#include <QDialog>
#include <QList>
#include <QStringList>

#include "shell/settings/settings_file.h"

class QAbstractButton;
class QAction;
class QDateTimeEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QToolBar;

namespace qvx {

class TfrmPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPadrao(QWidget* parent = nullptr);
    ~TfrmPadrao() override;

    const QString& Sufix() const { return fSufix; }
    // A suffix other than the current one rebinds the settings file.
    void setSufix(const QString& sufix);
    const QStringList& IgnoraEnter2Tab() const { return fIgnoraEnter; }
    // Replaces the list of control names on which Enter keeps its own meaning.
    void SetIgnoraEnter(const QStringList& nomes);

    // Binds cdsCFG to CONF/<fSufix>.XML, creating CONF when missing.
    void AbreXMLCFG();

    QString LerString(const QString& sNome, const QString& Default);
    int LerInteger(const QString& sNome, int Default);
    double LerFloat(const QString& sNome, double Default);
    bool LerBoolean(const QString& sNome, bool Default);
    QDateTime LerDateTime(const QString& sNome, bool DefaultNow);
    // "" deletes the key (a text of blanks is stored), as do 0 for the numbers.
    void GravaString(const QString& sNome, const QString& sValor);
    void GravaInteger(const QString& sNome, int iValor);
    void GravaFloat(const QString& sNome, double eValor);
    void GravaBoolean(const QString& sNome, bool bValor);
    void GravaDateTime(const QString& sNome, const QDateTime& dtValor);

    // Puts a red " *" right of each label, on the same parent and at the label's top.
    void Campo_Obrigatorio(const QList<QLabel*>& Titulos_Campo);

    // The date keys of a date editor: keypad + adds a day, keypad - takes one away; an
    // editor without a date first takes the terminal's current date and time. Returns
    // whether the key was one of them; the key is never consumed.
    static bool KeyDown_IncDay(QDateTimeEdit* editor, int key, Qt::KeyboardModifiers modifiers);

    // Esc presses `botao` (the form's "Cancelar", "Sair" or "Fechar"), and its caption shows
    // " [Esc]": the window closes from the keyboard by the key it shows.
    void FechaComEsc(QAbstractButton* botao);

    // Runs the adjustments on every component of the form, in creation order.
    void Ajusta_Componentes();

    void done(int result) override;

    settings::SettingsFile cdsCFG;

protected:
    // Called by Ajusta_Componentes once per component, after the standard adjustments,
    // with the component's position in the list. Empty here.
    virtual void Implementa_Ajusta_Componentes(int idx);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QString fSufix;
    QStringList fIgnoraEnter;
    bool bCloseF4 = false;

    QFrame* CoolBar1 = nullptr;
    QFrame* pnPadrao = nullptr;
    QToolBar* tBarPadrao = nullptr;
    QObject* ActionList1 = nullptr;
    QAction* act_confirmar = nullptr;
    QAction* act_cancelar = nullptr;

private:
    settings::SettingsFile& boundSettings();
    void enterAsTab();
    // The close guard: true when a pending Alt+F4 refuses this close request.
    bool refusedByAltF4();
    void centreOnScreen();

    QObject* dateKeys_ = nullptr;
    QAbstractButton* botaoEsc_ = nullptr;
    bool settingsBound_ = false;
    bool enterMovedFocus_ = false;
    bool centred_ = false;
};

}  // namespace qvx
