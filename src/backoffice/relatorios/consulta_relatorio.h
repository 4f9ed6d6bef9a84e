#pragma once
// A report's statement in a transaction of its own, run without the server's JIT (compiling a
// plan that runs once costs more than the run: seconds over a year of sales) and with the
// memory its sorts and aggregates need so they stay off the disk; both settings hold for that
// transaction only and never reach the connection's other statements.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "shell/db/connection.h"

class QWidget;

namespace qvx::backoffice {

// The sort memory the reports' transactions take.
inline constexpr const char* kMemoriaRelatorio = "64MB";

// A report's statement with its values.
struct ConsultaSql {
    QString sql;
    db::Params params;
};

db::Result ConsultaRelatorio(db::Connection& conexao, const ConsultaSql& consulta);
// A report of several datasets: their statements in one transaction, the results in order.
std::vector<db::Result> ConsultaRelatorio(db::Connection& conexao, const std::vector<ConsultaSql>& consultas);

// The statements read beside the window, on a connection of its own (a libpq connection is
// never shared between threads), under the progress dialog once they take longer than
// EsperaSemDialogoRelatorio; the dialog's cancel stops the statement on the server and its
// transaction is rolled back with it. Returns at once; `aoLer` comes later on the window's
// thread, as an event, with the rows; with nothing when the user cancelled or the statements
// failed (their error then shown, as ExecutaProtegido shows it). What `aoLer` throws is shown
// the same way.
using AoLerRelatorio = std::function<void(std::optional<std::vector<db::Result>> lidos)>;
// False, nothing started, while work of the owner's window is still running (IniciaComProgresso).
bool ConsultaRelatorioAoLado(const std::vector<ConsultaSql>& consultas, QWidget& owner, AoLerRelatorio aoLer);
bool ConsultaRelatorioAoLado(const ConsultaSql& consulta, QWidget& owner,
                             std::function<void(std::optional<db::Result> lidas)> aoLer);

// While set, each report statement is also run under EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON)
// in its own transaction and settings, and the plan the server reports is handed over: the
// plan tests and the benchmark read it. Empty to stop.
void setObservadorPlanoRelatorio(std::function<void(const QString& plano)> observador);

}  // namespace qvx::backoffice
