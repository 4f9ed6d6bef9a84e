#pragma once
// A terminal of the test's own: the base folder (CONF/ and the rest) and the folder of the
// machine key for secret settings, each a fresh temporary folder, both restored when the
// object goes. Keeps the clock as the test sets it.

#include <QString>
#include <QTemporaryDir>

namespace qvx::test {

class TempTerminal {
public:
    TempTerminal();
    ~TempTerminal();
    TempTerminal(const TempTerminal&) = delete;
    TempTerminal& operator=(const TempTerminal&) = delete;

    QString base() const { return base_.path(); }
    QString keyFolder() const;
    // A path under the base folder, such as "CONF/CONFIGURACAO.XML".
    QString path(const QString& relative) const;

private:
    QTemporaryDir base_;
    QTemporaryDir keys_;
    QString previousBase_;
};

// Whole-file helpers for fixtures.
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace qvx::test
