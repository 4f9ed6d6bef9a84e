#pragma once
// A report's statement in a transaction of its own, run without the server's JIT (compiling a
// plan that runs once costs more than the run: seconds over a year of sales) and with the
// memory its sorts and aggregates need so they stay off the disk; both settings hold for that
// transaction only and never reach the connection's other statements.

#include <QString>
#include <functional>

#include "shell/db/connection.h"

namespace qvx::backoffice {

// The sort memory the reports' transactions take.
inline constexpr const char* kMemoriaRelatorio = "64MB";

db::Result ConsultaRelatorio(db::Connection& conexao, const QString& sql, const db::Params& params);

// While set, each report statement is also run under EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON)
// in its own transaction and settings, and the plan the server reports is handed over: the
// plan tests and the benchmark read it. Empty to stop.
void setObservadorPlanoRelatorio(std::function<void(const QString& plano)> observador);

}  // namespace qvx::backoffice
