#pragma once
// A report that cannot be built or written: a bad barcode value, an unreadable label
// template, a PDF that cannot be saved, a printer that does not exist. The message is
// the Portuguese text shown to the user.

#include <QString>
#include <stdexcept>

namespace qvx::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The user stopped a report while it was being built: nothing of it is kept.
class ReportCancelled : public ReportError {
public:
    ReportCancelled() : ReportError(QStringLiteral("Geração do relatório cancelada.")) {}
};

}  // namespace qvx::report
