#include "shell/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <cerrno>
#include <mutex>
#include <optional>
#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <netdb.h>
#include <poll.h>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/rounding.h"
#include "platform/scope_guard.h"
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
    const QString codigo = state ? QString::fromLatin1(state) : QString::fromLatin1(sqlstate::kConnectionFailure);
    // the server's own words kept as the detail, for whoever looks after it
    if (const QString recurso = mensagemRecursoDoServidor(codigo); !recurso.isEmpty())
        return DbError(codigo, recurso, message);
    return DbError(codigo, message, detail ? QString::fromUtf8(detail) : QString());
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

std::optional<ServidorOcupado::Motivo> servidorOcupadoPela(const QString& mensagemDoServidor)
{
    // the server's FATAL at the start of a session, in English or in the server's Portuguese
    const QString m = mensagemDoServidor.toLower();
    for (const char* cheio : {"too many clients", "too many connections", "remaining connection slots are reserved",
                              "muitos clientes", "muitas conexões", "slots de conexão restantes"})
        if (m.contains(QString::fromUtf8(cheio)))
            return ServidorOcupado::Motivo::Cheio;
    for (const char* desligando : {"shutting down", "starting up", "not yet accepting connections", "in recovery mode",
                                   "está desligando", "está iniciando", "em modo de recuperação"})
        if (m.contains(QString::fromUtf8(desligando)))
            return ServidorOcupado::Motivo::Desligando;
    return std::nullopt;
}

QString mensagemRecursoDoServidor(const QString& codigo)
{
    if (codigo == QLatin1String("53100"))
        return QStringLiteral("O disco do servidor do banco de dados está cheio; nada desta operação foi gravado. "
                              "Libere espaço no servidor e tente novamente.");
    if (codigo == QLatin1String("53200"))
        return QStringLiteral("O servidor do banco de dados está sem memória; nada desta operação foi gravado. "
                              "Tente em instantes.");
    if (codigo == QLatin1String("53300"))
        return ServidorOcupado::mensagem(ServidorOcupado::Motivo::Cheio);
    if (codigo.startsWith(QLatin1String("53")))
        return QStringLiteral("O servidor do banco de dados atingiu um limite de sua configuração; nada desta "
                              "operação foi gravado. Tente em instantes.");
    return {};
}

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

namespace {

// The keywords and values of a libpq connect call for `settings`, the password included,
// kept alive while this lives. `host` and `hostaddr`, when given, stand for the settings'
// host: the name (for the server's own checks) and the addresses it resolved to, so that
// libpq resolves nothing itself.
struct ChavesConexao {
    QList<QPair<QByteArray, QByteArray>> pares;
    QByteArray senha;
    std::vector<const char*> chaves;
    std::vector<const char*> valores;

    explicit ChavesConexao(const ConnectionSettings& settings, const QByteArray& host = {},
                           const QByteArray& hostaddr = {})
        : pares(connectionKeywords(settings)), senha(settings.password.toUtf8())
    {
        if (!hostaddr.isEmpty()) {
            for (auto& [chave, valor] : pares)
                if (chave == "host")
                    valor = host;
            pares.append({QByteArrayLiteral("hostaddr"), hostaddr});
        }
        for (const auto& [chave, valor] : pares) {
            chaves.push_back(chave.constData());
            valores.push_back(valor.constData());
        }
        if (!senha.isEmpty()) {
            chaves.push_back("password");
            valores.push_back(senha.constData());
        }
        chaves.push_back(nullptr);
        valores.push_back(nullptr);
    }
};

// The system's resolver: every address of `nome` for a stream socket, in its order.
int resolveNoSistema(const std::string& nome, std::vector<std::string>* enderecos)
{
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const int erro = ::getaddrinfo(nome.c_str(), nullptr, &dicas, &lista);
    if (erro != 0)
        return erro;
    for (const addrinfo* a = lista; a; a = a->ai_next) {
        char texto[INET6_ADDRSTRLEN + 1] = {};
        if (::getnameinfo(a->ai_addr, a->ai_addrlen, texto, sizeof texto, nullptr, 0, NI_NUMERICHOST) == 0 &&
            std::find(enderecos->begin(), enderecos->end(), texto) == enderecos->end())
            enderecos->push_back(texto);
    }
    ::freeaddrinfo(lista);
    return enderecos->empty() ? EAI_NONAME : 0;
}

std::mutex& resolvedorMutex()
{
    static std::mutex m;
    return m;
}

NameResolver& resolvedorAtual()
{
    static NameResolver r;
    return r;
}

// One resolution of a name under way, shared by every connection that asks meanwhile, so a
// resolver that stops answering holds one thread, not one per try.
struct Resolucao {
    std::mutex m;
    std::condition_variable pronta;
    bool fim = false;
    int erro = 0;
    std::vector<std::string> enderecos;
};

QHash<QString, std::shared_ptr<Resolucao>>& resolucoesEmCurso()
{
    static QHash<QString, std::shared_ptr<Resolucao>> emCurso;
    return emCurso;
}

// The last addresses each name resolved to in this program.
QHash<QString, QByteArray>& ultimosEnderecos()
{
    static QHash<QString, QByteArray> ultimos;
    return ultimos;
}

// What resolving a server's name gave within its bound.
struct NomeResolvido {
    QByteArray enderecos;  // comma-separated, libpq's hostaddr; empty when none
    bool semResposta = false;  // the resolver did not answer in time (else: the name is unknown)
};

// A name to be resolved: not a socket folder, not an address already.
bool precisaResolver(const QString& host)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.contains(QLatin1Char(',')))
        return false;
    const QByteArray h = host.toUtf8();
    in6_addr a6{};
    in_addr a4{};
    return ::inet_pton(AF_INET, h.constData(), &a4) != 1 && ::inet_pton(AF_INET6, h.constData(), &a6) != 1;
}

// Resolves `nome` beside the caller, waiting at most `prazo`: the addresses it has now, else
// (the resolver slow, stopped or failing) the last it had in this program; none otherwise.
NomeResolvido resolveComPrazo(const QString& nome, std::chrono::milliseconds prazo)
{
    std::shared_ptr<Resolucao> r;
    {
        const std::lock_guard guarda(resolvedorMutex());
        r = resolucoesEmCurso().value(nome);
        if (!r) {
            r = std::make_shared<Resolucao>();
            resolucoesEmCurso().insert(nome, r);
            NameResolver resolvedor = resolvedorAtual();
            std::thread([r, nome, resolvedor] {
                std::vector<std::string> enderecos;
                const int erro = resolvedor ? resolvedor(nome.toStdString(), &enderecos)
                                            : resolveNoSistema(nome.toStdString(), &enderecos);
                {
                    const std::lock_guard guarda(resolvedorMutex());
                    if (resolucoesEmCurso().value(nome) == r)
                        resolucoesEmCurso().remove(nome);
                    if (erro == 0 && !enderecos.empty()) {
                        QByteArrayList lista;
                        for (const std::string& e : enderecos)
                            lista << QByteArray::fromStdString(e);
                        ultimosEnderecos().insert(nome, lista.join(','));
                    }
                }
                const std::lock_guard guarda(r->m);
                r->erro = erro;
                r->enderecos = std::move(enderecos);
                r->fim = true;
                r->pronta.notify_all();
            }).detach();
        }
    }
    bool respondeu = false;
    {
        std::unique_lock espera(r->m);
        respondeu = r->pronta.wait_for(espera, prazo, [&] { return r->fim; });
    }
    const std::lock_guard guarda(resolvedorMutex());
    NomeResolvido n;
    n.enderecos = ultimosEnderecos().value(nome);  // now's, when it answered; else the last good
    n.semResposta = !respondeu || (r->erro != EAI_NONAME && r->erro != EAI_NODATA && r->erro != 0);
    return n;
}

// A new libpq connection with `settings`, or null with the reason in `error`; `nome` is set
// when it was the server's name that could not be resolved within the bound (nor was ever).
PGconn* connectWith(const ConnectionSettings& settings, QString* error, std::optional<bool>* nome = nullptr)
{
    QByteArray host, hostaddr;
    if (precisaResolver(settings.host)) {
        const NomeResolvido n =
            resolveComPrazo(settings.host, std::chrono::seconds(std::max(settings.connectTimeoutSeconds, 1)));
        if (n.enderecos.isEmpty()) {
            if (error)
                *error = n.semResposta ? QStringLiteral("could not translate host name \"%1\": no answer").arg(settings.host)
                                       : QStringLiteral("could not translate host name \"%1\"").arg(settings.host);
            if (nome)
                *nome = n.semResposta;
            return nullptr;
        }
        hostaddr = n.enderecos;
        const QByteArray umNome = settings.host.toUtf8();
        host = umNome;
        for (int i = 1; i < int(hostaddr.count(',')) + 1; ++i)
            host += ',' + umNome;
    }
    const ChavesConexao c(settings, host, hostaddr);
    PGconn* conn = PQconnectdbParams(c.chaves.data(), c.valores.data(), 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        if (error)
            *error = serverMessage(conn);
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
}

// Thrown inside a statement whose server went silent, after the connection was dropped;
// `send` turns it into what became of the statement.
struct ServidorCalado {};

using Relogio = std::chrono::steady_clock;

// "Quorvix (CAIXA01)": the server keeps 63 bytes of printable ASCII of it.
QByteArray nomeDaSessao()
{
    QByteArray terminal;
    for (const QChar c : environment::computerName())
        terminal += (c.unicode() >= 32 && c.unicode() < 127) ? char(c.unicode()) : '?';
    if (terminal.isEmpty())
        return QByteArrayLiteral("Quorvix");
    return (QByteArrayLiteral("Quorvix (") + terminal.left(50) + ')');
}

}  // namespace

void setNameResolver(NameResolver resolver)
{
    const std::lock_guard guarda(resolvedorMutex());
    resolvedorAtual() = std::move(resolver);
}

QList<QPair<QByteArray, QByteArray>> connectionKeywords(const ConnectionSettings& settings)
{
    const QByteArray options = QByteArrayLiteral("-c lock_timeout=") + QByteArray::number(settings.lockTimeoutMs) +
                               QByteArrayLiteral(" -c idle_in_transaction_session_timeout=") +
                               QByteArray::number(settings.idleInTransactionTimeoutMs) +
                               // the server watches its side too: a terminal whose machine is
                               // gone (power, cable) loses its session, and with it the locks
                               // it held, within seconds instead of the system's two hours
                               QByteArrayLiteral(" -c tcp_keepalives_idle=3 -c tcp_keepalives_interval=2"
                                                 " -c tcp_keepalives_count=3 -c tcp_user_timeout=9000");
    // Keepalives and tcp_user_timeout notice a server's machine that is gone (power, cable,
    // network) within about ten seconds, even while no statement waits. The session is named
    // after the terminal, so a refusal can say which terminal holds what was asked for.
    return {{"host", settings.host.toUtf8()},
            {"port", QByteArray::number(settings.port)},
            {"dbname", settings.database.toUtf8()},
            {"user", settings.user.toUtf8()},
            {"connect_timeout", QByteArray::number(settings.connectTimeoutSeconds)},
            {"keepalives", "1"},
            {"keepalives_idle", "3"},
            {"keepalives_interval", "2"},
            {"keepalives_count", "3"},
            {"tcp_user_timeout", "9000"},
            {"options", options},
            {"client_encoding", "UTF8"},
            {"application_name", nomeDaSessao()}};
}

QString connectionString(const ConnectionSettings& settings)
{
    QStringList partes;
    for (const auto& [key, value] : connectionKeywords(settings)) {
        QString v = QString::fromUtf8(value);
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        partes << QString::fromLatin1(key) + QStringLiteral("='") + v + QLatin1Char('\'');
    }
    return partes.join(QLatin1Char(' '));
}

namespace {

std::mutex& reopenHooksMutex()
{
    static std::mutex m;
    return m;
}

// The last server process of each connection, for the hooks of one that opens again: libpq
// names no process for a broken connection.
int lastProcess(const Connection* c, int process = -1)
{
    static std::mutex m;
    static QHash<const Connection*, int> last;
    const std::lock_guard guard(m);
    if (process > 0)
        last.insert(c, process);
    return last.value(c);
}

std::vector<Connection::ReopenHook>& reopenHooks()
{
    static std::vector<Connection::ReopenHook> hooks;
    return hooks;
}

std::vector<Connection::StatementGuard>& statementGuards()
{
    static std::vector<Connection::StatementGuard> guards;
    return guards;
}

std::vector<Connection::ReachHook>& reachHooks()
{
    static std::vector<Connection::ReachHook> hooks;
    return hooks;
}

void tellReach(Connection& connection, bool reachable)
{
    std::vector<Connection::ReachHook> hooks;
    {
        const std::lock_guard guard(reopenHooksMutex());
        hooks = reachHooks();
    }
    for (const Connection::ReachHook& hook : hooks) {
        try {
            hook(connection, reachable);
        } catch (const std::exception&) {
            // a listener's failure is its own; the statement goes on
        }
    }
}

// The connection itself failed (rather than the statement): class 08, or the server ended
// the session (57P01 administrator, 57P02 crash, 57P03 cannot connect now).
bool connectionFailed(const PGresult* res, const PGconn* conn)
{
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        return true;
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return !res;
    return qstrncmp(state, "08", 2) == 0 || qstrcmp(state, "57P01") == 0 || qstrcmp(state, "57P02") == 0 ||
           qstrcmp(state, "57P03") == 0;
}

bool succeeded(const PGresult* res)
{
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

void Connection::open(const ConnectionSettings& settings)
{
    close();
    settings_ = settings;
    QString message;
    std::optional<bool> nome;
    conn_ = connectWith(settings, &message, &nome);
    if (!conn_ && nome)
        throw NomeServidorNaoEncontrado(settings.host, *nome);
    if (!conn_)
        throw DbError(QString::fromLatin1(sqlstate::kConnectionFailure), message);
    reopenable_ = true;
    lastProcess(this, serverProcess());
}

void Connection::addReopenHook(ReopenHook hook)
{
    const std::lock_guard guard(reopenHooksMutex());
    reopenHooks().push_back(std::move(hook));
}

void Connection::addStatementGuard(StatementGuard guard)
{
    const std::lock_guard guard_(reopenHooksMutex());
    statementGuards().push_back(std::move(guard));
}

// Each guard may refuse the statement about to go out by throwing.
void Connection::checkGuards()
{
    std::vector<StatementGuard> guards;
    {
        const std::lock_guard guard(reopenHooksMutex());
        guards = statementGuards();
    }
    for (const StatementGuard& g : guards)
        g(*this);
}

void Connection::addReachHook(ReachHook hook)
{
    const std::lock_guard guard(reopenHooksMutex());
    reachHooks().push_back(std::move(hook));
}

namespace {

// A statement that changes nothing, so that a cut under it cannot have recorded anything:
// a select, show, values or table that takes no row lock, calls no sequence and none of the
// program's server functions (some of which write), and makes no table. What is not sure is
// taken as a write.
bool readsOnly(const QByteArray& inicio, const QByteArray& text)
{
    if (!inicio.startsWith("select") && !inicio.startsWith("show") && !inicio.startsWith("values") &&
        !inicio.startsWith("table"))
        return false;
    const QByteArray t = text.toLower();
    for (const char* escreve : {"nextval", "setval", "fn_", "into", " for update", " for no key update", " for share",
                                " for key share", "lo_", "pg_terminate", "pg_cancel"})
        if (t.contains(escreve))
            return false;
    return true;
}

}  // namespace

Connection::Kind Connection::kindOf(const QByteArray& text)
{
    const QByteArray t = text.trimmed().left(16).toLower();
    if (t.startsWith("begin") || t.startsWith("start") || t.startsWith("savepoint"))
        return Kind::Begin;
    if (t.startsWith("commit") || t.startsWith("release") || t.startsWith("end"))
        return Kind::Commit;
    if (t.startsWith("rollback") || t.startsWith("abort"))
        return Kind::Rollback;
    return readsOnly(t, text) ? Kind::Read : Kind::Plain;
}

// Seen without sending anything: the server's farewell (57P01) and the end of the socket
// have arrived while the connection was idle.
bool Connection::brokenBeforeSending()
{
    if (!conn_)
        return reopenable_;
    for (int i = 0; i < 4 && PQstatus(conn_) == CONNECTION_OK; ++i) {
        pollfd p{PQsocket(conn_), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(conn_))
            break;
        PQisBusy(conn_);  // parses what came: a notice, a notification, or the server's farewell
    }
    return PQstatus(conn_) == CONNECTION_BAD;
}

// Within the pause after a reopen that waited in vain: no other is tried yet.
bool Connection::reopenWaiting() const
{
    return outOfReach_ && std::chrono::steady_clock::now() < nextReopen_;
}

// A new server session with the stored settings and the short time-out; false while the
// server does not answer. A try that waited (the server's machine out of reach) starts the
// pause, during which this fails at once; a refusal that came back at once (the server
// restarting on a machine that answers) starts none, so the next action tries again.
bool Connection::reopen()
{
    const int previous = lastProcess(this);  // libpq names no process for a broken connection
    forgetSession();
    if (reopenWaiting())
        return false;
    ConnectionSettings quick = settings_;
    quick.connectTimeoutSeconds = settings_.reopenTimeoutSeconds;
    const auto inicio = std::chrono::steady_clock::now();
    QString recusa;
    nameLost_.reset();
    conn_ = connectWith(quick, &recusa, &nameLost_);
    if (!conn_) {
        // a server that answered full or stopping comes back at once and is tried again at
        // the next action, no pause and no word that it is out of reach
        busy_ = servidorOcupadoPela(recusa);
        if (!busy_)
            startReopenPause(std::chrono::steady_clock::now() - inicio >= kReopenWaited);
        return false;
    }
    busy_.reset();
    ++reopenings_;
    lastProcess(this, serverProcess());
    // The hooks take the session's locks again whatever became of the unit of work.
    const int depth = transactionDepth_;
    const bool lost = unitLost_;
    transactionDepth_ = 0;
    unitLost_ = false;
    std::vector<ReopenHook> hooks;
    {
        const std::lock_guard guard(reopenHooksMutex());
        hooks = reopenHooks();
    }
    for (const ReopenHook& hook : hooks) {
        try {
            hook(*this, previous);
        } catch (const std::exception&) {
            // what could not be taken again is missed by its owner, who asks again
        }
    }
    transactionDepth_ = depth;
    unitLost_ = lost;
    outOfReach_ = false;
    if (unreachable_) {
        unreachable_ = false;
        tellReach(*this, true);
    }
    return true;
}

// The answer to what was just sent, gathered as PQexec would (the first error, or the last
// result), but never waiting without a bound: after silentAfterMs with nothing from the
// server, serverStillWorking decides whether to wait again or to give up the connection.
PGresult* Connection::awaitResult()
{
    const auto limite = std::chrono::milliseconds(std::max(settings_.silentAfterMs, 100));
    auto calado = Relogio::now();
    // the silence since which every check was refused (none while `recusado` is false)
    bool recusado = false;
    Relogio::time_point recusadoDesde{};
    PGresult* ultimo = nullptr;
    for (;;) {
        while (PQisBusy(conn_)) {
            const auto esperou = Relogio::now() - calado;
            if (esperou >= limite) {
                if (!serverStillWorking()) {
                    PQclear(ultimo);
                    throw ServidorCalado{};
                }
                if (!lastCheckRefused_) {
                    recusado = false;
                } else {
                    if (!recusado)
                        recusadoDesde = calado;
                    recusado = true;
                    if (Relogio::now() - recusadoDesde >= std::chrono::milliseconds(settings_.refusedChecksGiveUpMs)) {
                        PQclear(ultimo);
                        dropSilent(false);
                        throw ServidorCalado{};
                    }
                }
                calado = Relogio::now();
                continue;
            }
            pollfd p{PQsocket(conn_), POLLIN, 0};
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - esperou);
            const int r = ::poll(&p, 1, int(resta.count()) + 1);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0 || (r > 0 && !PQconsumeInput(conn_)))
                break;  // the connection broke: PQgetResult gives its error
            if (r > 0) {
                calado = Relogio::now();
                recusado = false;
            }
        }
        PGresult* res = PQgetResult(conn_);
        if (!res)
            return ultimo;
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            PQclear(ultimo);
            return res;
        }
        if (ultimo && PQresultStatus(ultimo) == PGRES_FATAL_ERROR) {
            PQclear(res);
        } else {
            PQclear(ultimo);
            ultimo = res;
        }
        if (PQstatus(conn_) == CONNECTION_BAD)
            return ultimo;
    }
}

namespace {

// What ended a wait on a check's session and the statement's connection together.
enum class Vez { Resposta, Sonda, Prazo };

// Waits until the statement's own connection `conn` has something (its answer beginning to
// arrive ends the check: nothing more to learn), the check's session `sonda` is ready for
// `evento`, or `fim` passes. `ouviu` is set once the check's socket had anything to read.
Vez esperaSonda(PGconn* conn, PGconn* sonda, Relogio::time_point fim, short evento, bool* ouviu)
{
    for (;;) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now());
        if (resta.count() <= 0)
            return Vez::Prazo;
        pollfd p[2] = {{PQsocket(conn), POLLIN, 0}, {PQsocket(sonda), evento, 0}};
        const int r = ::poll(p, 2, int(resta.count()) + 1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (r > 0 && p[0].revents))
            return Vez::Resposta;  // or a failure of the poll itself: the statement's loop sees it
        if (r > 0) {
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR))
                *ouviu = true;
            return Vez::Sonda;
        }
    }
}

}  // namespace

// Asked when a statement has had nothing from the server for a while. Only evidence of
// silence ends it: a fresh session that, within the check's bound, got not one byte from
// the server (nor did the statement), or the fresh session's own word that this session's
// process sits idle (stopped before it read the statement, or its answer lost on the way) or
// is gone. A server that refuses the fresh session (at its connection limit, starting up),
// opens it late, or answers the question late has told nothing about ours: that, and a
// process working on it (active, or waiting on a lock), is waited for again. The statement's
// own answer arriving during the check ends the check.
void Connection::setSilenceBounds(int silentAfterMs, int silenceCheckMs)
{
    settings_.silentAfterMs = silentAfterMs;
    settings_.silenceCheckMs = silenceCheckMs;
}

bool Connection::serverStillWorking()
{
    ++silenceChecks_;
    lastCheckRefused_ = false;
    const int processo = PQbackendPID(conn_);
    // At this connection's own address: the check resolves no name (a resolver that stopped
    // answering would hold it on the caller's thread).
    const char* endereco = PQhostaddr(conn_);
    const QByteArray hostaddr = endereco ? QByteArray(endereco) : QByteArray();
    const ChavesConexao chaves = hostaddr.isEmpty() ? ChavesConexao(settings_)
                                                    : ChavesConexao(settings_, QByteArray(PQhost(conn_)), hostaddr);
    PGconn* sonda = PQconnectStartParams(chaves.chaves.data(), chaves.valores.data(), 0);
    const ScopeExit fecha([&] { PQfinish(sonda); });
    if (!sonda || PQstatus(sonda) == CONNECTION_BAD)
        return true;  // nothing was asked of the server: nothing learnt
    const auto fim = Relogio::now() + std::chrono::milliseconds(std::max(settings_.silenceCheckMs, 100));
    // A connect whose TCP handshake is not done within the reopen's bound is a machine (or a
    // way to it) gone: no need to wait the check's whole bound for it.
    const auto fimDoAperto =
        std::min(fim, Relogio::now() + std::chrono::seconds(std::max(settings_.reopenTimeoutSeconds, 1)));
    bool ouviu = false;

    // Opening, driven without blocking so the statement's own answer is seen meanwhile.
    for (PostgresPollingStatusType abertura = PGRES_POLLING_WRITING; abertura != PGRES_POLLING_OK;) {
        if (abertura == PGRES_POLLING_FAILED) {
            lastCheckRefused_ = true;
            return true;  // refused: the server (or the way to it) answered, about another session
        }
        const bool apertando = PQstatus(sonda) == CONNECTION_STARTED;  // the TCP handshake under way
        const Vez vez = esperaSonda(conn_, sonda, apertando ? fimDoAperto : fim,
                                    abertura == PGRES_POLLING_READING ? POLLIN : POLLOUT, &ouviu);
        if (vez == Vez::Resposta)
            return true;
        if (vez == Vez::Prazo) {
            if (ouviu)
                return true;  // the server is opening it, late: a busy server
            dropSilent(true);
            return false;
        }
        abertura = PQconnectPoll(sonda);
    }

    const QByteArray pid = QByteArray::number(processo);
    const char* valores[] = {pid.constData()};
    if (!PQsendQueryParams(sonda, "select state from pg_stat_activity where pid = $1::int", 1, nullptr, valores,
                           nullptr, nullptr, 0))
        return true;
    const auto fimPergunta = Relogio::now() + std::chrono::milliseconds(std::max(settings_.silenceCheckMs, 100));
    while (PQisBusy(sonda)) {
        // a server that opens sessions and is slow to answer them is a busy one
        if (esperaSonda(conn_, sonda, fimPergunta, POLLIN, &ouviu) != Vez::Sonda || !PQconsumeInput(sonda))
            return true;
    }
    PGresult* res = PQgetResult(sonda);
    const ScopeExit limpa([&] { PQclear(res); });
    while (PGresult* resto = PQgetResult(sonda))
        PQclear(resto);
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        return true;  // the server answers; whether it works on ours is not ours to see
    if (PQntuples(res) > 0) {
        if (PQgetisnull(res, 0, 0))
            return true;  // another role's process: its state is not shown
        if (!QByteArray(PQgetvalue(res, 0, 0)).startsWith("idle"))
            return true;
    }
    // Idle or gone: unless the answer is arriving just now, it is not coming.
    pollfd p{PQsocket(conn_), POLLIN, 0};
    if (::poll(&p, 1, 300) > 0)
        return true;
    dropSilent(false);
    return false;
}

// Gives up a connection whose server went silent under a statement: the next action opens a
// new one. A server that did not take even a fresh session starts the reopen pause.
void Connection::dropSilent(bool unreachable)
{
    forgetSession();
    if (unreachable)
        startReopenPause(true);
}

// The session given up: its prepared statements with it, and a unit of work under way lost.
void Connection::forgetSession()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
    preparedSession_ = 0;
    if (transactionDepth_ > 0)
        unitLost_ = true;
}

// No server found: the listeners are told once; a server that was waited for in vain
// (`esperou`) is not tried again until the reopen pause has passed.
void Connection::startReopenPause(bool esperou)
{
    outOfReach_ = esperou;
    nextReopen_ = Relogio::now() + std::chrono::milliseconds(settings_.reopenPauseMs);
    if (!unreachable_) {
        unreachable_ = true;
        tellReach(*this, false);
    }
}

// One statement through `sendOnce`, with the connection's breaks handled as the header says.
// Returns the server's answer on a working connection (success or the statement's error).
PGresult* Connection::send(Kind kind, const std::function<PGresult*()>& sendOnce)
{
    const bool inTransaction = transactionDepth_ > 0;
    if (unitLost_ && inTransaction) {
        if (kind == Kind::Rollback)
            return PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK);
        throw ConexaoPerdida(false);
    }
    if (brokenBeforeSending()) {
        const bool reopened = reopen();
        if (inTransaction) {
            if (kind == Kind::Rollback)
                return PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK);
            throw ConexaoPerdida(false);
        }
        if (!reopened) {
            if (nameLost_)
                throw NomeServidorNaoEncontrado(settings_.host, *nameLost_);  // the name, not the server
            if (outOfReach_)
                throw ServidorInacessivel();
            if (busy_)
                throw ServidorOcupado(*busy_);  // it answered: full or stopping, not gone
            throw ConexaoPerdida(false);
        }
    }
    if (kind != Kind::Rollback)
        checkGuards();
    if (!conn_)
        throw DbError(QString::fromLatin1(sqlstate::kConnectionFailure),
                      QStringLiteral("Sem conexão com o banco de dados."));
    try {
        PGresult* res = sendOnce();
        if (succeeded(res) || !connectionFailed(res, conn_))
            return res;
        PQclear(res);
        return resendAfterBreak(kind, inTransaction, sendOnce);
    } catch (const ServidorCalado&) {
        // Sent, and the server went silent: the connection is already given up.
        if (kind == Kind::Rollback)
            return PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK);
        if (inTransaction)
            throw ServidorInacessivel(kind == Kind::Commit && transactionDepth_ == 1);  // the COMMIT may have landed
        throw ServidorInacessivel(kind != Kind::Begin && kind != Kind::Read);  // a read recorded nothing
    }
}

// The statement was sent and its answer lost with the connection.
PGresult* Connection::resendAfterBreak(Kind kind, bool inTransaction, const std::function<PGresult*()>& sendOnce)
{
    const bool reopened = reopen();
    if (kind == Kind::Rollback)
        return PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK);
    if (inTransaction)
        throw ConexaoPerdida(kind == Kind::Commit && transactionDepth_ == 1);  // the COMMIT may have landed
    if (!reopened)
        throw ConexaoPerdida(kind != Kind::Begin);
    checkGuards();  // the new session may be one this process must not write on
    if (kind == Kind::Begin)
        return sendOnce();
    if (kind == Kind::Script)
        throw ConexaoPerdida(true);  // several statements: some may have been done
    // Again in a read-only transaction: a read gives its rows; a write is refused there
    // (25006) without effect, and reported since the first one may have been done.
    PGresult* begin = execSimple("begin transaction read only");
    const bool began = succeeded(begin);
    PQclear(begin);
    if (!began)
        throw ConexaoPerdida(true);
    PGresult* res = sendOnce();
    const bool ok = succeeded(res);
    PQclear(execSimple(ok ? "commit" : "rollback"));
    if (!ok) {
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        if (!state || qstrcmp(state, "25006") == 0 || connectionFailed(res, conn_)) {
            PQclear(res);
            if (!conn_ || PQstatus(conn_) == CONNECTION_BAD)
                reopen();
            throw ConexaoPerdida(true);
        }
    }
    return res;
}

// One statement of program text on the current session, with the bounded wait.
PGresult* Connection::execSimple(const char* text)
{
    if (!conn_ || !PQsendQuery(conn_, text))
        return nullptr;
    return awaitResult();
}

void Connection::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    reopenable_ = false;
    unreachable_ = false;
    outOfReach_ = false;
    transactionDepth_ = 0;
    unitLost_ = false;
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

void Connection::countRoundTrip(const QByteArray& text)
{
    ++roundTrips_;
    if (recorded_)
        recorded_->append(text);
}

Result Connection::exec(const QString& sql, const Params& params)
{
    const auto translated = translateCached(sql);
    return run(translated->text, translated->names, valuesInOrder(translated->names, params));
}

void Connection::execScript(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    countRoundTrip(text);
    const auto inicio = std::chrono::steady_clock::now();
    PGresult* res = send(Kind::Script, [&] { return execSimple(text.constData()); });
    waitTime_ += std::chrono::steady_clock::now() - inicio;
    if (!succeeded(res)) {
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
    const BoundValues bound(names, values);
    countRoundTrip(text);
    const auto inicio = std::chrono::steady_clock::now();
    PGresult* res = send(kindOf(text), [&]() -> PGresult* {
        if (!PQsendQueryParams(conn_, text.constData(), bound.count(), nullptr, bound.pointers.data(),
                               bound.lengths.data(), bound.formats.data(), 0))
            return nullptr;
        return awaitResult();
    });
    waitTime_ += std::chrono::steady_clock::now() - inicio;
    if (!succeeded(res)) {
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

// Prepares on the current session; the caller has seen the connection working.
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
    countRoundTrip("prepare: " + text);
    const auto inicio = std::chrono::steady_clock::now();
    // No parameter types: the server infers them as it does for PQexecParams.
    PGresult* res = PQsendPrepare(conn_, name.constData(), text.constData(), parameterCount, nullptr)
                        ? awaitResult()
                        : nullptr;
    waitTime_ += std::chrono::steady_clock::now() - inicio;
    if (!res || PQresultStatus(res) != PGRES_COMMAND_OK) {
        // a connection that broke here is the statement's break: `send` takes it
        if (connectionFailed(res, conn_)) {
            PQclear(res);
            return {};
        }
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
        const auto inicio = std::chrono::steady_clock::now();
        PGresult* res = send(kindOf(text), [&]() -> PGresult* {
            const QByteArray name = prepare(text, bound.count());
            if (name.isEmpty())
                return nullptr;  // the connection broke while preparing
            countRoundTrip(text);
            if (!PQsendQueryPrepared(conn_, name.constData(), bound.count(), bound.pointers.data(),
                                     bound.lengths.data(), bound.formats.data(), 0))
                return nullptr;
            return awaitResult();
        });
        waitTime_ += std::chrono::steady_clock::now() - inicio;
        if (succeeded(res))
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

QByteArray Connection::preparedName(const QString& sql)
{
    const auto translated = translateCached(sql);
    QByteArray name;
    PQclear(send(Kind::Plain, [&]() -> PGresult* {
        name = prepare(translated->text, int(translated->names.size()));
        return name.isEmpty() ? nullptr : PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK);
    }));
    return name;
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
    // The depth goes down whatever the answer, and a unit that died with its connection
    // is over once its outermost level is.
    const ScopeExit closes([this] {
        connection_.transactionDepth_ = level_ - 1;
        if (connection_.transactionDepth_ == 0)
            connection_.unitLost_ = false;
    });
    connection_.exec(level_ == 1 ? QStringLiteral("commit")
                                 : QStringLiteral("release savepoint qvx_sp_%1").arg(level_));
}

void Transaction::rollback()
{
    done_ = true;
    const ScopeExit closes([this] {
        connection_.transactionDepth_ = level_ - 1;
        if (connection_.transactionDepth_ == 0)
            connection_.unitLost_ = false;
    });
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
