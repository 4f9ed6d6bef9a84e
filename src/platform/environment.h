#pragma once
// What the program takes from the machine it runs on: the base folder under which every
// relative path lives (CONF/, Log/, the fiscal folders), the computer name that identifies
// the terminal, and the terminal's clock. Each can be replaced, so tests run in a folder
// of their own, as a terminal of their choosing, at a moment of their choosing.

#include <QDateTime>
#include <QString>
#include <functional>

namespace qvx::environment {

// Folder of the executable unless another was set.
QString baseFolder();
void setBaseFolder(const QString& folder);
// baseFolder() joined with a relative path such as "CONF/CONFIGURACAO.XML".
QString pathUnderBase(const QString& relative);

// gethostname() unless another was set; empty when it cannot be read.
QString computerName();
void setComputerName(const QString& name);
void resetComputerName();

// The terminal's clock. Rows never take it: "now" for the database is the server's time.
QDateTime now();
void setClock(std::function<QDateTime()> clock);
void resetClock();

}  // namespace qvx::environment
