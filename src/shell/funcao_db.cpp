/*
 * Shared database helpers: one-value lookups, commands, key numbering, and stock and configuration
 * queries. The BuscaCampo overloads all go through lookup and differ in the conversion and in what
 * `out` holds when no row is found. InsereComNovoId ties the numbering together: it locks, obtains
 * a number and runs the caller's insert in one transaction, and starts over when the key is taken.
 * Table and column names passed by callers cannot be bound as parameters, so they are checked with
 * requireTable or requireColumn before the SQL built from them runs.
 */
#include "shell/funcao_db.h"

#include <QRegularExpression>

#include "platform/prompt.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

// Runs a one-value lookup; on no row warns when asked and returns nothing.
std::optional<QVariant> lookup(const QString& sql, const Params& params, const QString& registro, bool warn)
{
    Query query;
    query.setSql(sql);
    query.params() = params;
    query.open();
    if (query.isEmpty() || query.fieldCount() == 0) {
        if (warn)
            avisar(registro + QStringLiteral(" não encontrada(o)!"));
        return std::nullopt;
    }
    // A row whose column is NULL still counts as found; only a missing row gives nothing.
    return query.field(0).value();
}

// Tells a literal company number from a column name; an empty string is not a number.
bool isDigits(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(s).hasMatch();
}

}  // namespace

std::unique_ptr<Query> CriaUniQuery(Connection& connection) { return std::make_unique<Query>(connection); }

void PreparaQuerySQL(Query& query, const QString& sql)
{
    query.close();
    query.setSql(sql);
}

// True when the select returned a row; the query is left open for the caller to read.
bool ExecutaConsultaSQL(Query& query, const QString& sql, const Params& params)
{
    PreparaQuerySQL(query, sql);
    query.params() = params;
    query.open();
    return !query.isEmpty();
}

int ExecutaComandoSQL(const QString& sql) { return db::mainConnection().exec(sql).rowsAffected(); }

int ExecutaComandoSQL(const QString& sql, const QVariant& values)
{
    // A list supplies one value per positional parameter; anything else is wrapped as the only
    // one.
    const QVariantList list = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    return db::mainConnection().execPositional(sql, list).rowsAffected();
}

int ExecutaComandoSQL(const QString& sql, const Params& params)
{
    return db::mainConnection().exec(sql, params).rowsAffected();
}

// The parameter `avisar` hides the function of that name in here, so the warning is given inside
// lookup. `out` is emptied first and stays empty when no row is found.
bool BuscaCampo(QString& out, const QString& sql, const QString& registro, bool avisar, const Params& params)
{
    out.clear();
    const auto v = lookup(sql, params, registro, avisar);
    if (v)
        out = v->toString();
    return v.has_value();
}

// Without a row `out` keeps what the caller put in it, so a default can be set beforehand; the
// int, date and bool versions do the same. A NULL found in the row reads as 0.
bool BuscaCampo(double& out, const QString& sql, const QString& registro, bool avisar, const Params& params)
{
    const auto v = lookup(sql, params, registro, avisar);
    if (v)
        out = v->toDouble();
    return v.has_value();
}

bool BuscaCampo(int& out, const QString& sql, const QString& registro, bool avisar, const Params& params)
{
    const auto v = lookup(sql, params, registro, avisar);
    if (v)
        out = v->toInt();
    return v.has_value();
}

bool BuscaCampo(QVariant& out, const QString& sql, const QString& registro, bool avisar, const Params& params)
{
    out.clear();
    const auto v = lookup(sql, params, registro, avisar);
    if (v)
        out = *v;
    return v.has_value();
}

bool BuscaCampo(QDateTime& out, const QString& sql, const QString& registro, bool avisar, const Params& params)
{
    const auto v = lookup(sql, params, registro, avisar);
    // A plain date becomes that day at 00:00.
    if (v)
        out = v->typeId() == QMetaType::QDate ? QDateTime(v->toDate(), QTime(0, 0)) : v->toDateTime();
    return v.has_value();
}

bool BuscaCampo(bool& out, const QString& sql, const QString& registro, bool avisar, const Params& params)
{
    const auto v = lookup(sql, params, registro, avisar);
    if (v)
        out = v->toBool();
    return v.has_value();
}

// Reads the highest number without taking a lock, so two terminals asking together can get the
// same one; InsereComNovoId calls it with the lock already held.
int NovoId(const QString& tabela, const QString& campoChave, int idEmpresa, const QString& campoEmpresa,
           const QString& filtro, const Params& filtroParams, Connection& connection)
{
    connection.requireColumn(tabela, campoChave);
    // `campoEmpresa` may also be a number in place of a column. The condition then compares two
    // constants, so with the same number as `idEmpresa` the maximum is taken over the rows of
    // every company.
    if (!isDigits(campoEmpresa))
        connection.requireColumn(tabela, campoEmpresa);
    const QString where = filtro.trimmed().isEmpty() ? QStringLiteral(" true ") : filtro;
    Params params = filtroParams;
    params.set(QStringLiteral("qvx_id_empresa"), idEmpresa);
    // With 41 as the highest number the result is 42; with no rows max is NULL, coalesce makes it
    // 0 and the result is 1. The parentheses keep an "or" inside the filter from reaching past the
    // company condition.
    const QString sql = QStringLiteral("select coalesce(max(%1) ,0)+1 from %2 where %3=:qvx_id_empresa and (%4)")
                            .arg(campoChave, tabela, campoEmpresa, where);
    const db::Result r = connection.exec(sql, params);
    return r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
}

int InsereComNovoId(const QString& tabela, const QString& campoChave, int idEmpresa, const QString& campoEmpresa,
                    const std::function<void(int)>& inserir, const QString& filtro, const Params& filtroParams,
                    Connection& connection)
{
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
        // Each attempt has its own scope, because after an error PostgreSQL refuses further
        // commands until the failed part is rolled back.
        db::Transaction attemptScope(connection);
        // Terminals taking a key of the same table and company queue here until the
        // holder's insert commits, so the next one sees the new maximum. Without a filter
        // the server takes the lock and reads the maximum in one call.
        int id = 0;
        if (filtro.trimmed().isEmpty() && !isDigits(campoEmpresa)) {
            connection.requireColumn(tabela, campoChave);
            connection.requireColumn(tabela, campoEmpresa);
            id = connection
                     .execPrepared(QStringLiteral("select fn_novo_id_travado(:tabela, :chave, :coluna_empresa, :empresa)"),
                                   {{QStringLiteral("tabela"), tabela.toLower()},
                                    {QStringLiteral("chave"), campoChave},
                                    {QStringLiteral("coluna_empresa"), campoEmpresa},
                                    {QStringLiteral("empresa"), idEmpresa}})
                     .value(0, 0)
                     .toInt();
        } else {
            // The name is put in lower case so that different spellings take the same lock. The
            // server frees the lock when the transaction ends, so there is no unlock call.
            connection.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(:tabela), :empresa)"),
                            {{QStringLiteral("tabela"), tabela.toLower()}, {QStringLiteral("empresa"), idEmpresa}});
            id = NovoId(tabela, campoChave, idEmpresa, campoEmpresa, filtro, filtroParams, connection);
        }
        try {
            // The callback has to insert through `connection`; on another one the row would fall
            // outside this transaction and could be stored after the lock is gone.
            inserir(id);
            attemptScope.commit();
            return id;
        } catch (const db::DbError& e) {
            // Any other error, or a taken key on the eighth attempt, goes to the caller.
            if (!e.isUniqueViolation() || attempt == kAttempts)
                throw;
            // a row stored by a path that does not queue took this key: take the next one
        }
    }
}

// For a command that works out the key itself and returns it as the first column of its row;
// running it again works out a new key.
int InsereComChaveNoComando(const QString& sql, const Params& params, Connection& connection)
{
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
        try {
            return connection.execPrepared(sql, params).value(0, 0).toInt();
        } catch (const db::DbError& e) {
            // Inside a transaction opened by the caller the violation has already spoiled that
            // transaction, so repeating the command would fail too; the error goes to whoever can
            // roll it back.
            if (!e.isUniqueViolation() || connection.transactionDepth() > 0 || attempt == kAttempts)
                throw;
        }
    }
}

QDateTime DataServer(Connection& connection)
{
    // The server's clock gives all terminals the same time; TIMESTAMP(0) rounds it to whole
    // seconds.
    const db::Result r = connection.exec(QStringLiteral(" SELECT NOW()::TIMESTAMP(0) AS DATA"));
    return r.value(0, r.columnIndex(QStringLiteral("DATA"))).toDateTime();
}

bool Exists_Record(Connection& connection, const QString& tabela, const QStringList& campos,
                   const QVariantList& valores, const QString& sqlExtra)
{
    QStringList lines{QStringLiteral(" SELECT COUNT(1) AS CONTADOR "), QStringLiteral(" FROM ") + tabela};
    Params params;
    for (int i = 0; i < campos.size(); ++i) {
        connection.requireColumn(tabela, campos[i]);
        // The column's name serves as its parameter's name too, so each column should be listed
        // once. A NULL value, or one missing from `valores`, makes the comparison true for no row.
        lines << (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + campos[i] +
                     QStringLiteral(" = :") + campos[i];
        params.set(campos[i], valores.value(i));
    }
    connection.requireTable(tabela);
    // Appended as it stands after the conditions, so it has to bring its own "and", or "where"
    // when `campos` is empty.
    if (!sqlExtra.isEmpty())
        lines << sqlExtra;
    const db::Result r = connection.exec(lines.join(QLatin1Char('\n')), params);
    return r.value(0, 0).toLongLong() > 0;
}

double LocalizaEstoque(Connection& connection, int idMaterial)
{
    // The company is the one in RecProj.iEmp, not a parameter; a material without a row there
    // counts as zero stock.
    const db::Result r = connection.exec(
        QStringLiteral("select * from setor_estoque_material where id_material = :id and id_empresa = :emp"),
        {{QStringLiteral("id"), idMaterial}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return 0.0;
    return r.value(0, r.columnIndex(QStringLiteral("Quantidade"))).toDouble();
}

bool ConfigEstoqueMenorZero(Connection& connection, int idEmpresa)
{
    const db::Result r = connection.exec(QStringLiteral("select * from empresas where emp_001 = :id"),
                                         {{QStringLiteral("id"), idEmpresa}});
    // An unknown company counts as not allowing it.
    if (r.rowCount() == 0)
        return false;
    return r.value(0, r.columnIndex(QStringLiteral("config_vende_estoque_negativo"))).toBool();
}

bool insereClientDataSet(const MemTable& dados, const QString& tabela, Connection& connection)
{
    connection.requireTable(tabela);
    QStringList names;
    for (int i = 0; i < dados.fields.size(); ++i) {
        connection.requireColumn(tabela, dados.fields[i]);
        // Values are bound by position, so each row must hold them in the order of `fields`.
        names << QStringLiteral(":par%1").arg(i);
    }
    const QString sql = QStringLiteral(" insert into ") + tabela + QStringLiteral(" ( ") + dados.fields.join(QLatin1Char(',')) +
                        QStringLiteral(") values (") + names.join(QLatin1Char(',')) + QStringLiteral(")");
    // The result speaks for the last row and is false when there are none. No transaction is
    // opened here, so a caller that needs all rows or none has to open one on `connection`.
    bool stored = false;
    for (const QVariantList& row : dados.rows)
        stored = connection.execPositional(sql, row).rowsAffected() > 0;
    return stored;
}

}  // namespace qvx
