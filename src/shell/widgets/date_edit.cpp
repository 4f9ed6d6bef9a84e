/*
 * Keeps "no date" as the editor's minimum value: clearing moves there, and the test for empty
 * compares with it.
 */
#include "shell/widgets/date_edit.h"

namespace qvx {

DateEdit::DateEdit(QWidget* parent, const QString& format) : QDateTimeEdit(parent)
{
    setDisplayFormat(format);
    setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // A space, because an empty text would turn the special value off.
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    clear();
}

bool DateEdit::isEmpty() const { return holdsNoDate(*this); }

void DateEdit::clear() { setDateTime(minimumDateTime()); }

bool DateEdit::holdsNoDate(const QDateTimeEdit& editor)
{
    return !editor.specialValueText().isEmpty() && editor.dateTime() == editor.minimumDateTime();
}

}  // namespace qvx
