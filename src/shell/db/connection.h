#pragma once
// The program's connection to its PostgreSQL database, on libpq. Every statement is one
// PQexecParams round trip with its values bound; the connection works in autocommit,
// and Transaction groups statements that must land together. The statements the cashier
// waits on go through execPrepared: planned once per server session (PQprepare), then
// run by name (PQexecPrepared), still one round trip with the same values and errors.
//
// A connection that breaks (libpq finds it bad, or the server answers with class 08 or
// 57P01-57P03) opens again with its stored settings. A statement that had not reached the
// server yet (the break was seen before sending) runs on the new one; a statement outside a
// transaction whose answer was lost runs again inside a read-only transaction, so a read
// gives its rows and a write (which may have been done) is refused there and reported as
// ConexaoPerdida(true). Inside a transaction the unit is lost: ConexaoPerdida(false), and every
// further statement of it is refused until its Transaction objects are gone (a lost answer to
// the COMMIT itself is ConexaoPerdida(true)). A server that does not answer gives
// ConexaoPerdida(false) on every statement; one out of reach (a reopen that waited out its
// short time-out) gives ServidorInacessivel, and for a pause the statements fail at once.
// A server that goes silent under a statement (nothing for silentAfterMs, and a fresh session
// gets nothing from it either, or finds it not working on it) ends it the same way, within
// seconds: ServidorInacessivel, which for a write that went out says it may have been done
// (a plain read says nothing was recorded); it is never sent again. A server that is only
// busy (at its connection limit, slow to open sessions, working on a long statement or
// waiting on a lock) is waited for; at its connection limit no more than
// refusedChecksGiveUpMs, as no check can then tell a working session from a stopped one. A
// reopen the server refuses for now (full, or shutting down) gives ServidorOcupado.

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <optional>

#include "shell/db/db_error.h"
#include "shell/db/params.h"
#include "shell/db/result.h"

struct pg_conn;

namespace qvx::db {

struct ConnectionSettings {
    QString host = QStringLiteral("localhost");  // name, address or socket folder
    int port = 5432;
    QString database = QStringLiteral("BRAVENTIX");
    QString user = QStringLiteral("postgres");
    QString password;  // never logged
    int connectTimeoutSeconds = 10;  // the opening at start-up
    // A connection that broke opens again inside the next statement, on the window's thread:
    // with this shorter time-out, and after a try that waited in vain not again before the
    // pause is over, so that a server out of reach fails the next actions at once instead of
    // holding each for the time-out (libpq waits at least 2 s). A refusal that comes back at
    // once (the server restarting) is tried again at the next action.
    int reopenTimeoutSeconds = 2;
    int reopenPauseMs = 5000;
    // A statement with nothing from the server for this long asks a fresh session (opened
    // with reopenTimeoutSeconds) whether the server still works on it: a server that is
    // busy (a long report, a lock wait) is waited for again, one that does not answer (its
    // processes stopped, a proxy or a network that stopped forwarding, a machine gone) ends
    // the statement as a lost connection. Keepalives and tcp_user_timeout see a machine that
    // is gone even between statements.
    int silentAfterMs = 3000;
    // The check's own bound: a fresh session that in this time had not one byte from the
    // server (nor the statement) is silence; one refused, or opened late, or answered late,
    // says nothing about ours, and the statement is waited for again.
    int silenceCheckMs = 5000;
    // A statement whose every check was refused (the server at its connection limit, so no
    // session can ask about ours) is waited for this long and no more: a session whose own
    // process is stopped on a full server would otherwise be waited for without end.
    int refusedChecksGiveUpMs = 60000;
    // Set on every session: a wait on another terminal's lock ends with 55P03, and a session
    // left idle inside a transaction is ended by the server (its work rolled back).
    int lockTimeoutMs = 4000;
    int idleInTransactionTimeoutMs = 15000;
};

// Resolves a server's name to its addresses (numeric, in order); 0 or a getaddrinfo error
// (EAI_NONAME: no such name). Every connection resolves its server's name through it, beside
// the caller and within the open's (or reopen's) bound, keeping the last addresses found.
using NameResolver = std::function<int(const std::string& name, std::vector<std::string>* addresses)>;
// The system's resolver when empty; tests put a resolver of their own (one that is slow or
// stops), as the system's reads the machine's own resolver configuration.
void setNameResolver(NameResolver resolver);

// The libpq keywords and values every connection of the program opens with (host, port,
// database, user, time-outs, keepalives, the session's lock and idle limits), without the
// password; and the same as one connection string, for an outside client such as pg_dump.
QList<QPair<QByteArray, QByteArray>> connectionKeywords(const ConnectionSettings& settings);
QString connectionString(const ConnectionSettings& settings);

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws DbError (SQLSTATE 08006) when the server cannot be reached or refuses.
    void open(const ConnectionSettings& settings);
    void close();
    bool isOpen() const;
    const ConnectionSettings& settings() const { return settings_; }
    // The bounds of a silent server (ConnectionSettings::silentAfterMs, silenceCheckMs) for
    // the statements to come, the session kept as it is.
    void setSilenceBounds(int silentAfterMs, int silenceCheckMs);

    // Runs one statement with named parameters (":name").
    Result exec(const QString& sql, const Params& params = {});
    // Runs several statements of program text with no parameters (schema scripts, fixtures).
    void execScript(const QString& sql);
    // Runs one statement binding values by position, in the order the names first appear.
    Result execPositional(const QString& sql, const QVariantList& values);
    // As exec, for a statement of a hot path: the first call on this server session prepares
    // it (one more round trip), the others run the prepared one. A new session (the
    // connection opened again, or reset underneath) prepares it again; a session that lost
    // its prepared statements (DEALLOCATE / DISCARD) gets them again outside a transaction.
    Result execPrepared(const QString& sql, const Params& params = {});
    // The server-side name of the prepared statement for `sql`, preparing it when needed
    // (for EXPLAIN EXECUTE); and how many statements this connection has prepared so far.
    QByteArray preparedName(const QString& sql);
    quint64 preparations() const { return preparations_; }

    // Table and column names that reach SQL text are checked against the schema's own
    // list; anything else is refused with DbError 42602 before any statement runs.
    void requireTable(const QString& table);
    void requireColumn(const QString& table, const QString& column);

    int transactionDepth() const { return transactionDepth_; }
    // Statements sent to the server so far (each one round trip), and the time spent waiting
    // for their replies, for the benchmarks.
    quint64 roundTrips() const { return roundTrips_; }
    std::chrono::nanoseconds waitTime() const { return waitTime_; }
    // While a list is given, each round trip's statement text as sent is appended to it (a
    // preparation as "prepare: <text>"), so a benchmark can show what it counted; nullptr stops.
    void recordStatements(QList<QByteArray>* list) { recorded_ = list; }
    pg_conn* raw() const { return conn_; }
    // The server process of this session (0 when closed): a reset connection gets another,
    // and with it loses its session locks and prepared statements.
    int serverProcess() const;
    // How many times a statement's silence made this connection ask a fresh session.
    quint64 silenceChecks() const { return silenceChecks_; }
    // How many times this connection was opened again after breaking.
    quint64 reopenings() const { return reopenings_; }

    // What a server session held (session locks) is taken again by these, called on every
    // connection that opened again, with the server process it had before. Prepared
    // statements need none: they are prepared again on first use.
    using ReopenHook = std::function<void(Connection&, int previousProcess)>;
    static void addReopenHook(ReopenHook hook);

    // Asked before every statement is sent, on a new session too: a guard that throws refuses
    // the statement with its error (a closing whose session another terminal ended writes
    // nothing more, whatever its code goes on to do, until it lets the sale go).
    using StatementGuard = std::function<void(Connection&)>;
    static void addStatementGuard(StatementGuard guard);

    // Told when a connection's server stops answering (a reopen failed) and when it answers
    // again, each once per change, on the thread that ran the statement.
    using ReachHook = std::function<void(Connection&, bool reachable)>;
    static void addReachHook(ReachHook hook);
    // The server did not answer the last reopen (cleared by a reopen that succeeds).
    bool serverUnreachable() const { return unreachable_; }

private:
    friend class Transaction;
    enum class Kind { Plain, Read, Script, Begin, Commit, Rollback };
    static Kind kindOf(const QByteArray& text);
    bool brokenBeforeSending();
    bool reopen();
    bool reopenWaiting() const;
    pg_result* awaitResult();
    bool serverStillWorking();
    void dropSilent(bool unreachable);
    void forgetSession();
    void startReopenPause(bool esperou);
    void checkGuards();
    pg_result* send(Kind kind, const std::function<pg_result*()>& sendOnce);
    pg_result* resendAfterBreak(Kind kind, bool inTransaction, const std::function<pg_result*()>& sendOnce);
    pg_result* execSimple(const char* text);
    Result run(const QByteArray& text, const QStringList& names, const QVariantList& values);
    Result runPrepared(const QByteArray& text, const QStringList& names, const QVariantList& values);
    QByteArray prepare(const QByteArray& text, int parameterCount);
    void loadCatalog();
    void countRoundTrip(const QByteArray& text);

    pg_conn* conn_ = nullptr;
    ConnectionSettings settings_;
    bool reopenable_ = false;  // opened and not closed: a break opens it again
    int transactionDepth_ = 0;
    bool unitLost_ = false;    // the open transaction died with the old connection
    quint64 reopenings_ = 0;
    quint64 silenceChecks_ = 0;
    bool unreachable_ = false;                            // the last reopen found no server
    bool outOfReach_ = false;                             // ... and waited for it in vain
    bool lastCheckRefused_ = false;                       // the last silence check got no session
    std::optional<ServidorOcupado::Motivo> busy_;         // the last reopen refused: full or stopping
    std::optional<bool> nameLost_;                        // the last reopen found no address (true: no answer)
    std::chrono::steady_clock::time_point nextReopen_{};  // then no reopen is tried before this
    // A refused connection comes back at once; one that took this long waited for a server
    // that does not answer.
    static constexpr std::chrono::milliseconds kReopenWaited{250};
    quint64 roundTrips_ = 0;
    std::chrono::nanoseconds waitTime_{0};
    QList<QByteArray>* recorded_ = nullptr;
    QSet<QString> tables_;
    QSet<QString> columns_;  // "table.column"
    QHash<QByteArray, QByteArray> prepared_;  // translated text -> statement name
    int preparedSession_ = 0;                 // the server process the names belong to
    quint64 preparedCounter_ = 0;
    quint64 preparations_ = 0;
};

// A unit of work: BEGIN on the outermost level, a SAVEPOINT inside another transaction.
// Rolled back unless commit() was called, so an exception leaves nothing half written.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Connection& connection_;
    int level_;
    bool done_ = false;
};

// The connection of the main window, shared by every screen of the program.
Connection& mainConnection();
void setMainConnection(Connection* connection);

// Converts one value to the text form the server reads for a parameter.
QByteArray parameterText(const QVariant& value);

}  // namespace qvx::db
