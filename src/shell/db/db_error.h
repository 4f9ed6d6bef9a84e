#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace qvx::db {

// A failure of the database or of a statement, carrying the server's SQLSTATE
// ("23503" for a foreign-key refusal, "23505" for a duplicate key, "08006" for a lost
// connection). The message is the server's own text.
class DbError : public std::runtime_error {
public:
    DbError(QString sqlstate, const QString& message, QString detail = {})
        : std::runtime_error(message.toStdString()), sqlstate_(std::move(sqlstate)),
          message_(message), detail_(std::move(detail))
    {
    }
    const QString& sqlstate() const { return sqlstate_; }
    const QString& message() const { return message_; }
    const QString& detail() const { return detail_; }

    bool isForeignKeyViolation() const { return sqlstate_ == QLatin1String("23503"); }
    bool isUniqueViolation() const { return sqlstate_ == QLatin1String("23505"); }
    // A row lock asked with NOWAIT that another session holds.
    bool isLockNotAvailable() const { return sqlstate_ == QLatin1String("55P03"); }

private:
    QString sqlstate_;
    QString message_;
    QString detail_;
};

// The connection broke under a unit of work and was opened again (or the server does not
// answer). `talvezGravada` is true when a write reached the server and its answer was lost:
// it may have been done, so it is never run again and the user is asked to check it.
class ConexaoPerdida : public DbError {
public:
    explicit ConexaoPerdida(bool talvezGravada)
        : ConexaoPerdida(talvezGravada,
                         talvezGravada
                             ? QStringLiteral("A conexão com o banco de dados foi perdida antes da resposta do servidor; "
                                              "a operação pode ter sido gravada. Confira se ela foi gravada antes de "
                                              "repeti-la.")
                             : QStringLiteral("A conexão com o banco de dados foi perdida; nada desta operação foi "
                                              "gravado. Tente novamente."))
    {
    }
    bool talvezGravada() const { return talvezGravada_; }

protected:
    ConexaoPerdida(bool talvezGravada, const QString& mensagem)
        : DbError(QStringLiteral("08006"), mensagem), talvezGravada_(talvezGravada)
    {
    }

private:
    bool talvezGravada_;
};

// The server does not answer: the connection could not be opened again, and nothing of the
// operation reached it; or it went silent under a statement, which (`talvezGravada`) may have
// been done.
class ServidorInacessivel : public ConexaoPerdida {
public:
    explicit ServidorInacessivel(bool talvezGravada = false)
        : ConexaoPerdida(talvezGravada,
                         talvezGravada
                             ? QStringLiteral("O servidor do banco de dados não está respondendo; a operação pode ter "
                                              "sido gravada. Confira se ela foi gravada antes de repeti-la.")
                             : QStringLiteral("O servidor do banco de dados não está respondendo; nada desta operação "
                                              "foi gravado. Aguarde alguns segundos e tente novamente."))
    {
    }
};

// The server's name could not be resolved when the connection opened again, and no address
// was known for it: the resolver does not know the name (`semResposta` false) or did not
// answer within the reopen's bound. Nothing of the operation reached the server.
class NomeServidorNaoEncontrado : public ConexaoPerdida {
public:
    NomeServidorNaoEncontrado(const QString& nome, bool semResposta)
        : ConexaoPerdida(false, mensagem(nome, semResposta)), semResposta_(semResposta)
    {
    }
    bool semResposta() const { return semResposta_; }
    static QString mensagem(const QString& nome, bool semResposta)
    {
        return semResposta
                   ? QStringLiteral("O serviço de nomes da rede não respondeu ao procurar o servidor \"%1\"; nada "
                                    "desta operação foi gravado. Tente novamente ou use o endereço IP do servidor.")
                         .arg(nome)
                   : QStringLiteral("O nome do servidor \"%1\" não foi encontrado na rede; nada desta operação foi "
                                    "gravado. Confira o nome do servidor ou use o seu endereço IP.")
                         .arg(nome);
    }

private:
    bool semResposta_;
};

// The server answered and refused a new session for now: at its connection limit (its own,
// or the role's), or shutting down or starting up. Nothing of the operation reached it; the
// terminal's server is right and it is tried again at the next action.
class ServidorOcupado : public ConexaoPerdida {
public:
    enum class Motivo { Cheio, Desligando };
    explicit ServidorOcupado(Motivo motivo)
        : ConexaoPerdida(false, mensagem(motivo)), motivo_(motivo)
    {
    }
    Motivo motivo() const { return motivo_; }
    static QString mensagem(Motivo motivo)
    {
        return motivo == Motivo::Cheio
                   ? QStringLiteral("O servidor do banco de dados está cheio (limite de conexões atingido); nada desta "
                                    "operação foi gravado. Tente em instantes.")
                   : QStringLiteral("O servidor do banco de dados está sendo desligado ou reiniciado; nada desta "
                                    "operação foi gravado. Tente em instantes.");
    }

private:
    Motivo motivo_;
};

// What a refused connection's message says of the server, when it answered: at its limit or
// shutting down (or starting up); empty when it did not answer or refused for another reason.
std::optional<ServidorOcupado::Motivo> servidorOcupadoPela(const QString& mensagemDoServidor);

// The Portuguese text of a statement's failure whose class the clerk must understand (53: the
// server's disk full, out of memory, at a limit), with nothing recorded; empty for the others.
QString mensagemRecursoDoServidor(const QString& sqlstate);

namespace sqlstate {
inline constexpr const char* kConnectionFailure = "08006";
inline constexpr const char* kInvalidName = "42602";
inline constexpr const char* kUndefinedParameter = "42P02";
}  // namespace sqlstate

}  // namespace qvx::db
