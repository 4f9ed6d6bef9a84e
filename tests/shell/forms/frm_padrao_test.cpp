// The base form offscreen: Enter as Tab and its ignore list, the keypad date keys on empty
// and filled date editors, the Alt+F4 guard, required-field marks, component adjustments
// and the form's own settings file.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "shell/forms/frm_modelo.h"
#include "shell/forms/frm_padrao.h"
#include "shell/widgets/date_edit.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx {
namespace {

// The day before 29 February of a leap year, so one day forward from the clock stays in February.
// The time of day is there to show whether an editor keeps it.
const QDateTime kAgora(QDate(2024, 2, 28), QTime(10, 15, 30));

// A small descendant: three edits, a date editor, a plain date editor and an OK button.
class FrmExemplo : public TfrmPadrao {
public:
    FrmExemplo()
    {
        // The suffix gives the form's settings file its name, here CONF/FRMEXEMPLO.XML.
        fSufix = QStringLiteral("FRMEXEMPLO");
        auto* body = new QWidget(this);
        body->setObjectName("pnCorpo");
        auto* column = new QVBoxLayout(body);
        // Qt's Tab order follows the order of creation, so Enter goes edNome, edObs, edCidade, and
        // Escape goes back the same way.
        for (const char* name : {"edNome", "edObs", "edCidade"}) {
            auto* edit = new QLineEdit(body);
            edit->setObjectName(name);
            column->addWidget(edit);
        }
        dtData = new DateEdit(body);
        dtData->setObjectName("dtData");
        column->addWidget(dtData);
        dtFixa = new QDateEdit(QDate(2024, 12, 31), body);
        dtFixa->setObjectName("dtFixa");
        column->addWidget(dtFixa);
        btOk = new QPushButton("OK", body);
        btOk->setObjectName("btOk");
        // A default button is clicked by an Enter that reaches the dialog unhandled, so its click
        // count tells whether the form consumed the key.
        btOk->setDefault(true);
        column->addWidget(btOk);
        layout()->addWidget(body);
    }

    QLineEdit* edit(const char* name) { return findChild<QLineEdit*>(name); }
    bool pendingAltF4() const { return bCloseF4; }

    QList<int> adjusted;
    DateEdit* dtData;
    QDateEdit* dtFixa;
    QPushButton* btOk;

protected:
    // Records the index of each call, so a test can check how many components were visited and in
    // what order.
    void Implementa_Ajusta_Componentes(int idx) override { adjusted << idx; }
};

class BaseForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed before any key is pressed, because the empty date editor counts its
        // days from it.
        environment::setClock([] { return kAgora; });
        form.show();
        QApplication::setActiveWindow(&form);
        // Qt reports a focus widget only while a window of the application is active. Without this
        // wait the keys would go to the form instead of the control.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The key as the keyboard sends it: to the focused control.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is read anew at each press, so after an Enter that moved it the next key goes
        // to the new control.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form,
                        static_cast<Qt::Key>(key), modifiers);
    }

    QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "-"; }

    // Members are built in this order and destroyed in reverse, so the form lives entirely within
    // the temporary terminal and the scripted prompt.
    test::TempTerminal terminal;
    test::PromptScope prompt;
    FrmExemplo form;
};

TEST_F(BaseForm, EnterMovesToTheNextControlAndTheControlStillGetsTheKey)
{
    form.edit("edNome")->setFocus();
    // The spy on returnPressed shows that the edit itself received the Enter, besides the focus
    // leaving it.
    QSignalSpy returned(form.edit("edNome"), &QLineEdit::returnPressed);
    QSignalSpy clicked(form.btOk, &QPushButton::clicked);

    press(Qt::Key_Return);
    EXPECT_EQ(focused(), "edObs");
    EXPECT_EQ(returned.count(), 1);
    // The keypad's Enter is a key code of its own in Qt, so both codes have to move the focus.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focused(), "edCidade");
    // Moving the focus never presses the dialog's default button.
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BaseForm, EnterKeepsItsMeaningOnTheIgnoredControls)
{
    form.SetIgnoraEnter({"edObs"});
    QSignalSpy clicked(form.btOk, &QPushButton::clicked);
    form.edit("edNome")->setFocus();

    press(Qt::Key_Return);
    EXPECT_EQ(focused(), "edObs");
    press(Qt::Key_Return);  // ignored control: no move, the dialog's default button takes it
    EXPECT_EQ(focused(), "edObs");
    EXPECT_EQ(clicked.count(), 1);

    form.SetIgnoraEnter({});  // the list is replaced, not added to
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), "edCidade");
}

TEST_F(BaseForm, EscapeGoesBackAControlAndDoesNotCloseTheForm)
{
    // A QDialog closes on Escape by default; here the key has to be taken by the form as a step
    // back.
    form.edit("edObs")->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), "edNome");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BaseForm, KeypadPlusAndMinusStepTheDateOfEmptyAndFilledEditors)
{
    ASSERT_TRUE(form.dtData->isEmpty());
    // An invalid start means the editor is cleared first, and an invalid expected date means it
    // must remain empty. The dates cross a month or year end: minus on 1 March 2023 gives 28
    // February, as 2023 is no leap year.
    const struct {
        const char* what;
        QDateTimeEdit* editor;
        QDateTime start;  // invalid: empty
        int key;
        Qt::KeyboardModifiers modifiers;
        QDate expected;  // invalid: still empty
    } cases[] = {
        {"empty, plus: tomorrow", form.dtData, {}, Qt::Key_Plus, Qt::KeypadModifier, QDate(2024, 2, 29)},
        {"empty, minus: yesterday", form.dtData, {}, Qt::Key_Minus, Qt::KeypadModifier, QDate(2024, 2, 27)},
        {"filled, plus across the year", form.dtData, QDateTime(QDate(2024, 12, 31), QTime(0, 0)), Qt::Key_Plus,
         Qt::KeypadModifier, QDate(2025, 1, 1)},
        {"filled, minus into February", form.dtData, QDateTime(QDate(2023, 3, 1), QTime(0, 0)), Qt::Key_Minus,
         Qt::KeypadModifier, QDate(2023, 2, 28)},
        {"plus of the main keyboard: nothing", form.dtData, {}, Qt::Key_Plus, Qt::NoModifier, QDate()},
        {"plain date editor", form.dtFixa, QDateTime(QDate(2024, 12, 31), QTime(0, 0)), Qt::Key_Plus,
         Qt::KeypadModifier, QDate(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        // Both empty branches work on dtData whatever the row's editor, so a row for another
        // editor needs a valid start and a valid expected date.
        if (c.start.isValid())
            c.editor->setDateTime(c.start);
        else
            form.dtData->clear();
        c.editor->setFocus();
        press(c.key, c.modifiers);
        if (c.expected.isValid())
            EXPECT_EQ(c.editor->date(), c.expected) << c.what;
        else
            EXPECT_TRUE(form.dtData->isEmpty()) << c.what;
    }
    // A date-time editor keeps the time it took from the clock.
    form.dtData->clear();
    // Called directly, without a key event: the empty editor becomes 29 February 2024 at 10:15:30,
    // one day after the clock with its time kept.
    TfrmPadrao::KeyDown_IncDay(form.dtData, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(form.dtData->dateTime(), kAgora.addDays(1));
}

TEST_F(BaseForm, AltF4RefusesTheNextCloseOnce)
{
    form.edit("edNome")->setFocus();
    press(Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(form.pendingAltF4());
    // The refused close also clears the pending flag, so a single Alt+F4 blocks a single request.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.pendingAltF4());

    press(Qt::Key_F4, Qt::AltModifier);
    form.reject();  // a button's close request is refused the same way
    EXPECT_TRUE(form.isVisible());

    // The reject above used up the second Alt+F4, so this close goes through.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(BaseForm, RequiredMarkStandsRightOfItsLabel)
{
    auto* label = new QLabel("Nome", &form);
    label->setGeometry(10, 20, 50, 15);
    label->show();
    form.Campo_Obrigatorio({label});

    const auto marks = form.findChildren<QLabel*>();
    // Campo_Obrigatorio hands back no pointer to the mark, so it is found by its text.
    const auto mark = std::find_if(marks.begin(), marks.end(), [](QLabel* l) { return l->text() == " *"; });
    ASSERT_NE(mark, marks.end());
    EXPECT_EQ((*mark)->parentWidget(), label->parentWidget());
    // The mark starts where the label ends: x is 10 + 50 = 60, on the label's own y.
    EXPECT_EQ((*mark)->pos(), QPoint(60, 20));
    EXPECT_EQ((*mark)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE((*mark)->isVisible());
    label->move(30, 40);
    // The mark follows its label when that moves: 30 + 50 = 80, at the new y of 40.
    EXPECT_EQ((*mark)->pos(), QPoint(80, 40));
}

TEST_F(BaseForm, AdjustmentsRunOnEveryComponentWhenShown)
{
    auto* display = new QLineEdit(&form);
    display->setObjectName("edExibe");
    display->setFrame(false);
    auto* label = new QLabel("Cidade", &form);
    auto* target = new QLineEdit(&form);
    target->setGeometry(100, 200, 80, 20);
    label->setBuddy(target);

    // SetUp has already shown the form once, so the record is emptied and the form hidden and
    // shown to run the adjustments over the new components.
    form.adjusted.clear();
    form.hide();
    form.show();

    // findChildren also goes into nested children. Each one must give exactly one call, with
    // indexes rising from 0 to components - 1.
    const int components = form.findChildren<QObject*>().size();
    ASSERT_EQ(form.adjusted.size(), components);
    for (int i = 0; i < components; ++i)
        EXPECT_EQ(form.adjusted[i], i);
    EXPECT_TRUE(display->isReadOnly());
    EXPECT_EQ(display->focusPolicy(), Qt::ClickFocus);  // not reached by Tab
    EXPECT_TRUE(display->font().bold());
    // The label takes the x of its buddy and stands 16 pixels above its top: 200 - 16 = 184.
    EXPECT_EQ(label->pos(), QPoint(100, 184));
}

TEST_F(BaseForm, TheEditorsInsideSpinBoxesAndListsStayEditable)
{
    auto* spin = new QDoubleSpinBox(&form);
    auto* date = new QDateEdit(&form);
    auto* list = new QComboBox(&form);
    // A combo box has an inner QLineEdit only while it is editable.
    list->setEditable(true);
    form.hide();
    form.show();
    for (QWidget* w : {static_cast<QWidget*>(spin), static_cast<QWidget*>(date), static_cast<QWidget*>(list)}) {
        // Qt makes these inner editors frameless, like the edExibe of the previous test, yet they
        // must not become read-only with it.
        auto* inner = w->findChild<QLineEdit*>();
        ASSERT_TRUE(inner);
        EXPECT_FALSE(inner->isReadOnly()) << w->metaObject()->className();
    }
}

TEST_F(BaseForm, OwnSettingsFileNamedAfterTheSuffix)
{
    form.GravaString("EDULTIMO", "abc");
    EXPECT_TRUE(QFileInfo::exists(terminal.path("CONF/FRMEXEMPLO.XML")));
    EXPECT_EQ(form.LerString("EDULTIMO", {}), "abc");
    // The key differs only in case from the one written, so it is not found and the default comes
    // back.
    EXPECT_EQ(form.LerString("edUltimo", "d"), "d");  // keys as given

    form.setSufix("CONFIGURACAO");
    EXPECT_EQ(form.cdsCFG.fileName(), terminal.path("CONF/CONFIGURACAO.XML"));
    // The new suffix switches to another file, where EDULTIMO was never written, hence the
    // default.
    EXPECT_EQ(form.LerString("EDULTIMO", "d"), "d");
    EXPECT_TRUE(QFileInfo::exists(terminal.path("CONF/CONFIGURACAO.XML")));  // readers create the file
}

TEST(FrmModelo, ContentPanelAboveTheButtonStrip)
{
    TfrmModelo form;
    auto* principal = form.findChild<QFrame*>("pnPrincipal");
    auto* botoes = form.findChild<QFrame*>("pnBotoes");
    ASSERT_TRUE(principal && botoes);
    form.resize(400, 300);
    form.show();
    // Strictly less: the panel ends above the first pixel row of the button strip, without
    // overlap.
    EXPECT_LT(principal->geometry().bottom(), botoes->geometry().top());
    EXPECT_GT(principal->height(), botoes->height());
}

}  // namespace
}  // namespace qvx
