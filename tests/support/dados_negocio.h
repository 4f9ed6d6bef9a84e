#pragma once
// Business-data fixtures for database tests: a clean pair of companies with the login
// state on the first, one-value lookups, and a pinned server clock.

#include <QDateTime>
#include <QString>

#include "shell/db/params.h"
#include "support/qt_print.h"

namespace qvx::test {

// Empties every business table (everything that hangs on empresas), creates companies 1
// and 2, and logs user 7 into company 1 with no cash session.
void empresasLimpas();

// The logged user's roles as the screens read them, from his row: makes (or updates) the row
// of RecProj.iUsuario active with the support login or the administrator's flag, as asked,
// and sets the login state's copies to match.
void papelUsuarioLogado(bool suporte, bool administrador);

// First column of the first row; fails the test when there is no row.
double numero(const QString& sql, const db::Params& params = {});
int inteiro(const QString& sql, const db::Params& params = {});
QString texto(const QString& sql, const db::Params& params = {});
QDateTime momento(const QString& sql, const db::Params& params = {});
bool nulo(const QString& sql, const db::Params& params = {});

// While alive, now() on the test connection answers `instante`, as if the server's clock
// stood there (the functions of this schema come before pg_catalog's in the search path).
class RelogioServidor {
public:
    explicit RelogioServidor(const QDateTime& instante);
    ~RelogioServidor();
    RelogioServidor(const RelogioServidor&) = delete;
    RelogioServidor& operator=(const RelogioServidor&) = delete;
};

}  // namespace qvx::test
