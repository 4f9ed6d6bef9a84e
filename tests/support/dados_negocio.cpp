/*
 * Prepares the company, user and clock that business tests rely on, and reads single values back
 * from the test database. Database rows and the global RecProj are changed together, so code that
 * looks at either sees the same logged user. Call empresasLimpas before papelUsuarioLogado: the
 * first resets RecProj, and the second takes the user from it and sets its role flags. The readers
 * share one query helper that marks the test as failed when no row comes back, then return a
 * neutral value so the test can go on.
 */
#include "support/dados_negocio.h"

#include <gtest/gtest.h>

#include "shell/rec_proj.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

db::Result umValor(const QString& sql, const db::Params& params)
{
    const db::Result r = testConnection().exec(sql, params);
    // EXPECT does not stop the test, so an empty result still reaches the callers and each must
    // check rowCount before reading a cell.
    EXPECT_GT(r.rowCount(), 0) << "no row: " << sql.toStdString();
    return r;
}

}  // namespace

void empresasLimpas()
{
    // Cascade also empties the tables that reference empresas, so rows a test needs there must be
    // inserted after this call.
    execSql(QStringLiteral("truncate empresas restart identity cascade;"
                           "insert into empresas (emp_001, emp_002) values (1, 'Empresa Um'), (2, 'Empresa Dois');"));
    RecProj = Projeto{};
    RecProj.iEmp = 1;
    RecProj.iUsuario = 7;
    RecProj.sUsuario = QStringLiteral("CAIXA");
}

void papelUsuarioLogado(bool suporte, bool administrador)
{
    // the support login names one user: taken from anyone else first
    testConnection().exec(QStringLiteral("update usuarios set usu_003 = 'suporte-antigo-' || usu_001 "
                                         "where upper(trim(usu_003)) = 'QRVX' and usu_001 <> :id and :suporte"),
                          {{QStringLiteral("id"), RecProj.iUsuario}, {QStringLiteral("suporte"), suporte}});
    // With user 7 and no support role, a new row gets the login usuario7. An existing row keeps
    // its login unless that was QRVX, which is then replaced by usuario7.
    testConnection().exec(
        QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_perfil_administrador) "
                       "values (:id, :nome, case when :suporte then 'QRVX' else :login end, 4, :admin) "
                       "on conflict (usu_001) do update set sit_001 = 4, dat_001_3 = null, "
                       "  b_perfil_administrador = excluded.b_perfil_administrador, "
                       "  usu_003 = case when :suporte then 'QRVX' "
                       "                 when upper(trim(usuarios.usu_003)) = 'QRVX' then excluded.usu_003 "
                       "                 else usuarios.usu_003 end"),
        {{QStringLiteral("id"), RecProj.iUsuario},
         {QStringLiteral("nome"), RecProj.sUsuario.isEmpty() ? QStringLiteral("USUARIO") : RecProj.sUsuario},
         {QStringLiteral("suporte"), suporte},
         {QStringLiteral("login"), QStringLiteral("usuario%1").arg(RecProj.iUsuario)},
         {QStringLiteral("admin"), administrador}});
    RecProj.isUsuarioMaster = suporte;
    RecProj.isUsuarioAdmin = administrador;
}

double numero(const QString& sql, const db::Params& params)
{
    const db::Result r = umValor(sql, params);
    return r.rowCount() ? r.value(0, 0).toDouble() : 0.0;
}

int inteiro(const QString& sql, const db::Params& params)
{
    const db::Result r = umValor(sql, params);
    return r.rowCount() ? r.value(0, 0).toInt() : 0;
}

QString texto(const QString& sql, const db::Params& params)
{
    const db::Result r = umValor(sql, params);
    return r.rowCount() ? r.text(0, 0) : QString();
}

QDateTime momento(const QString& sql, const db::Params& params)
{
    const db::Result r = umValor(sql, params);
    return r.rowCount() ? r.value(0, 0).toDateTime() : QDateTime();
}

// True also when there is no row, though umValor has already failed the test by then.
bool nulo(const QString& sql, const db::Params& params)
{
    const db::Result r = umValor(sql, params);
    return r.rowCount() == 0 || r.isNull(0, 0);
}

RelogioServidor::RelogioServidor(const QDateTime& instante)
{
    execSql(QStringLiteral("create schema if not exists relogio_teste"));
    // The false argument keeps the setting for the session instead of the current transaction.
    // Fractions of a second are dropped by the format.
    testConnection().exec(
        QStringLiteral("select set_config('qvx.relogio_teste', :instante, false)"),
        {{QStringLiteral("instante"), instante.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    // Naming pg_catalog after relogio_teste matters: left out, it would be searched first and the
    // built-in now() would win. Only unqualified calls to now() see the fixed time.
    execSql(QStringLiteral(
        "create or replace function relogio_teste.now() returns timestamptz language sql stable as "
        "$$ select current_setting('qvx.relogio_teste')::timestamp::timestamptz $$;"
        "set search_path = relogio_teste, pg_catalog, public"));
}

RelogioServidor::~RelogioServidor()
{
    // An exception leaving a destructor would end the program, so a failed reset is swallowed.
    try {
        execSql(QStringLiteral("reset search_path"));
    } catch (...) {
        // the connection is gone with the test binary
    }
}

}  // namespace qvx::test
