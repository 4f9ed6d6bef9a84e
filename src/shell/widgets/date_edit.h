#pragma once
// The date editor of the forms: a date (or date-time) editor that may also hold no date.
// Empty is its minimum, 30/12/1899 00:00 (the origin of the Windows dates), shown blank.
// Any QDateTimeEdit set up the same way (a special-value text shown at its minimum) is
// treated as empty there by the base form's date keys.

#include <QDateTimeEdit>

namespace qvx {

class DateEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    // `format` as QDateTimeEdit::setDisplayFormat: "dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", ...
    explicit DateEdit(QWidget* parent = nullptr, const QString& format = QStringLiteral("dd/MM/yyyy"));

    bool isEmpty() const;
    // Leaves the editor without a date.
    void clear() override;

    // Whether `editor` holds no date: it shows a special-value text and stands at its minimum.
    static bool holdsNoDate(const QDateTimeEdit& editor);
};

}  // namespace qvx
