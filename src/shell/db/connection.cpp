#include "shell/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <vector>

#include "platform/rounding.h"
#include "shell/db/db_error.h"
#include "shell/db/named_params.h"

namespace qvx::db {
namespace {

Connection* g_main = nullptr;

QString serverMessage(const PGconn* conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

DbError errorFrom(const PGresult* res, const PGconn* conn)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* detail = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    QString message = primary ? QString::fromUtf8(primary) : serverMessage(conn);
    return DbError(state ? QString::fromLatin1(state) : QString::fromLatin1(sqlstate::kConnectionFailure),
                   message, detail ? QString::fromUtf8(detail) : QString());
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The server's text holds neither a NUL (libpq would end the value there) nor half of a
// surrogate pair (it would not survive the trip to UTF-8): refused rather than changed,
// with SQLSTATE 22021 (character not in repertoire).
void checkText(const QString& name, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isNull())
            throw DbError(QStringLiteral("22021"),
                          QStringLiteral("O valor do parâmetro \"%1\" contém um caractere nulo, que o banco de "
                                         "dados não aceita.")
                              .arg(name));
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            throw DbError(QStringLiteral("22021"),
                          QStringLiteral("O valor do parâmetro \"%1\" contém um caractere inválido (metade de um "
                                         "par UTF-16).")
                              .arg(name));
    }
}

}  // namespace

QByteArray parameterText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toString().toLatin1();
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::fromStdString(shortestDecimal(value.toDouble()));
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray: return value.toByteArray();
    default: return value.toString().toUtf8();
    }
}

Connection::~Connection() { close(); }

void Connection::open(const ConnectionSettings& settings)
{
    close();
    settings_ = settings;
    const QByteArray host = settings.host.toUtf8();
    const QByteArray port = QByteArray::number(settings.port);
    const QByteArray db = settings.database.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray timeout = QByteArray::number(settings.connectTimeoutSeconds);
    const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout",
                          "client_encoding", "application_name", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(), user.constData(),
                            password.isEmpty() ? nullptr : password.constData(), timeout.constData(),
                            "UTF8", "Quorvix", nullptr};
    conn_ = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString message = serverMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(QString::fromLatin1(sqlstate::kConnectionFailure), message);
    }
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

void Connection::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    transactionDepth_ = 0;
    tables_.clear();
    columns_.clear();
    prepared_.clear();
    preparedSession_ = 0;
}

bool Connection::isOpen() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

namespace {

// The statement's values in the order its placeholders were numbered; a name without a
// value is refused before anything reaches the server.
QVariantList valuesInOrder(const QStringList& names, const Params& params)
{
    QVariantList values;
    values.reserve(names.size());
    for (const QString& name : names) {
        if (!params.contains(name))
            throw DbError(QString::fromLatin1(sqlstate::kUndefinedParameter),
                          QStringLiteral("Parâmetro \"%1\" sem valor.").arg(name));
        values.append(params.value(name));
    }
    return values;
}

}  // namespace

Result Connection::exec(const QString& sql, const Params& params)
{
    const auto translated = translateCached(sql);
    return run(translated->text, translated->names, valuesInOrder(translated->names, params));
}

void Connection::execScript(const QString& sql)
{
    if (!conn_)
        throw DbError(QString::fromLatin1(sqlstate::kConnectionFailure),
                      QStringLiteral("Sem conexão com o banco de dados."));
    ++roundTrips_;
    const auto inicio = std::chrono::steady_clock::now();
    PGresult* res = PQexec(conn_, sql.toUtf8().constData());
    waitTime_ += std::chrono::steady_clock::now() - inicio;
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        DbError error = errorFrom(res, conn_);
        PQclear(res);
        throw error;
    }
    PQclear(res);
}

Result Connection::execPositional(const QString& sql, const QVariantList& values)
{
    const auto translated = translateCached(sql);
    if (values.size() < translated->names.size())
        throw DbError(QString::fromLatin1(sqlstate::kUndefinedParameter),
                      QStringLiteral("Parâmetro \"%1\" sem valor.").arg(translated->names.value(values.size())));
    return run(translated->text, translated->names, values.mid(0, translated->names.size()));
}

namespace {

// The values of one statement in the text form libpq sends; a null stays a null pointer.
struct BoundValues {
    std::vector<QByteArray> storage;
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;

    BoundValues(const QStringList& names, const QVariantList& values)
        : storage(names.size()), pointers(names.size(), nullptr), lengths(names.size(), 0),
          formats(names.size(), 0)
    {
        for (int i = 0; i < int(names.size()); ++i) {
            const QVariant& v = values[i];
            if (v.isNull())
                continue;
            if (v.typeId() != QMetaType::QByteArray)
                checkText(names[i], v.toString());
            storage[i] = parameterText(v);
            pointers[i] = storage[i].constData();
            lengths[i] = int(storage[i].size());
            formats[i] = v.typeId() == QMetaType::QByteArray ? 1 : 0;
        }
    }
    int count() const { return int(storage.size()); }
};

// The server forgot the statement (26000), or its result columns changed under it since it
// was planned (0A000, "cached plan must not change result type"): prepare it afresh.
bool preparedStatementStale(const PGresult* res)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return state && (qstrcmp(state, "26000") == 0 || qstrcmp(state, "0A000") == 0);
}

}  // namespace

Result Connection::run(const QByteArray& text, const QStringList& names, const QVariantList& values)
{
    if (!conn_)
        throw DbError(QString::fromLatin1(sqlstate::kConnectionFailure),
                      QStringLiteral("Sem conexão com o banco de dados."));
    const BoundValues bound(names, values);
    ++roundTrips_;
    const auto inicio = std::chrono::steady_clock::now();
    PGresult* res = PQexecParams(conn_, text.constData(), bound.count(), nullptr, bound.pointers.data(),
                                 bound.lengths.data(), bound.formats.data(), 0);
    waitTime_ += std::chrono::steady_clock::now() - inicio;
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        DbError error = errorFrom(res, conn_);
        PQclear(res);
        throw error;
    }
    return Result(res);
}

Result Connection::execPrepared(const QString& sql, const Params& params)
{
    const auto translated = translateCached(sql);
    return runPrepared(translated->text, translated->names, valuesInOrder(translated->names, params));
}

QByteArray Connection::preparedName(const QString& sql)
{
    const auto translated = translateCached(sql);
    return prepare(translated->text, int(translated->names.size()));
}

QByteArray Connection::prepare(const QByteArray& text, int parameterCount)
{
    if (!conn_)
        throw DbError(QString::fromLatin1(sqlstate::kConnectionFailure),
                      QStringLiteral("Sem conexão com o banco de dados."));
    // Prepared statements live in one server process: after a reset the names mean nothing.
    const int session = PQbackendPID(conn_);
    if (session != preparedSession_) {
        prepared_.clear();
        preparedSession_ = session;
    }
    const auto found = prepared_.constFind(text);
    if (found != prepared_.constEnd())
        return found.value();
    const QByteArray name = QByteArrayLiteral("qvx_p") + QByteArray::number(++preparedCounter_);
    ++roundTrips_;
    const auto inicio = std::chrono::steady_clock::now();
    // No parameter types: the server infers them as it does for PQexecParams.
    PGresult* res = PQprepare(conn_, name.constData(), text.constData(), parameterCount, nullptr);
    waitTime_ += std::chrono::steady_clock::now() - inicio;
    if (!res || PQresultStatus(res) != PGRES_COMMAND_OK) {
        DbError error = errorFrom(res, conn_);
        PQclear(res);
        throw error;
    }
    PQclear(res);
    ++preparations_;
    prepared_.insert(text, name);
    return name;
}

Result Connection::runPrepared(const QByteArray& text, const QStringList& names, const QVariantList& values)
{
    const BoundValues bound(names, values);
    for (int attempt = 0;; ++attempt) {
        const QByteArray name = prepare(text, bound.count());
        ++roundTrips_;
        const auto inicio = std::chrono::steady_clock::now();
        PGresult* res = PQexecPrepared(conn_, name.constData(), bound.count(), bound.pointers.data(),
                                       bound.lengths.data(), bound.formats.data(), 0);
        waitTime_ += std::chrono::steady_clock::now() - inicio;
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return Result(res);
        const bool stale = preparedStatementStale(res);
        if (stale) {
            prepared_.remove(text);
            // Inside a transaction the failure already broke it off: the caller's to repeat.
            if (attempt == 0 && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
                PQclear(res);
                continue;
            }
        }
        DbError error = errorFrom(res, conn_);
        PQclear(res);
        throw error;
    }
}

void Connection::loadCatalog()
{
    tables_.clear();
    columns_.clear();
    const Result r = exec(QStringLiteral(
        "select c.relname, a.attname from pg_class c "
        " join pg_namespace n on n.oid = c.relnamespace "
        " join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
        "where c.relkind in ('r', 'v', 'p') and n.nspname = any (current_schemas(false))"));
    for (int i = 0; i < r.rowCount(); ++i) {
        tables_.insert(r.text(i, 0));
        columns_.insert(r.text(i, 0) + QLatin1Char('.') + r.text(i, 1));
    }
}

void Connection::requireTable(const QString& table)
{
    const QString key = table.toLower();
    if (isIdentifier(table)) {
        if (tables_.contains(key))
            return;
        loadCatalog();  // a table created since the list was read
        if (tables_.contains(key))
            return;
    }
    throw DbError(QString::fromLatin1(sqlstate::kInvalidName), QStringLiteral("Tabela não permitida: \"%1\".").arg(table));
}

void Connection::requireColumn(const QString& table, const QString& column)
{
    requireTable(table);
    const QString key = table.toLower() + QLatin1Char('.') + column.toLower();
    if (isIdentifier(column)) {
        if (columns_.contains(key))
            return;
        loadCatalog();
        if (columns_.contains(key))
            return;
    }
    throw DbError(QString::fromLatin1(sqlstate::kInvalidName),
                  QStringLiteral("Coluna não permitida: \"%1\" da tabela \"%2\".").arg(column, table));
}

int Connection::serverProcess() const { return conn_ ? PQbackendPID(conn_) : 0; }

Transaction::Transaction(Connection& connection) : connection_(connection), level_(connection.transactionDepth_ + 1)
{
    connection_.exec(level_ == 1 ? QStringLiteral("begin")
                                 : QStringLiteral("savepoint qvx_sp_%1").arg(level_));
    connection_.transactionDepth_ = level_;
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            rollback();
        } catch (...) {
            // The connection is gone; the server rolls the work back itself.
        }
    }
}

void Transaction::commit()
{
    done_ = true;
    connection_.transactionDepth_ = level_ - 1;
    connection_.exec(level_ == 1 ? QStringLiteral("commit")
                                 : QStringLiteral("release savepoint qvx_sp_%1").arg(level_));
}

void Transaction::rollback()
{
    done_ = true;
    connection_.transactionDepth_ = level_ - 1;
    if (!connection_.isOpen())
        return;
    connection_.exec(level_ == 1 ? QStringLiteral("rollback")
                                 : QStringLiteral("rollback to savepoint qvx_sp_%1").arg(level_));
}

Connection& mainConnection()
{
    if (!g_main)
        throw DbError(QString::fromLatin1(sqlstate::kConnectionFailure),
                      QStringLiteral("Sem conexão com o banco de dados."));
    return *g_main;
}

void setMainConnection(Connection* connection) { g_main = connection; }

}  // namespace qvx::db
