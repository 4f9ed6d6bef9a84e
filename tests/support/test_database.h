#pragma once
// Each test binary works on a fresh copy of the template database that the test script
// loaded from db/. The copy is made on first use, becomes the main connection, and is
// dropped when the binary ends.

#include "shell/db/connection.h"

namespace qvx::test {

// Settings of the binary's own database (creating it on first call).
db::ConnectionSettings testDatabaseSettings();
// The main connection, open on the binary's database.
db::Connection& testConnection();
// Runs SQL on the binary's database, for fixtures.
void execSql(const QString& sql);
// Waits until the server has ended the session of backend `processo` (a client that closed
// or was killed: the server ends its session a moment later, not at once); false when it still
// lives after a minute.
bool semSessao(int processo);

// While it lives, a wait of `conexao` on another session's lock lasts up to ten minutes instead
// of the program's seconds: a screen that waited on a lock held meanwhile would then overrun
// kSemEsperaMs many times over, where its usual time-out would end the wait within seconds and
// hide it. kSemEsperaMs is itself far above what a refusal without waiting takes on a quiet
// machine (some milliseconds), so no busy machine reaches it.
class EsperaDeTravaLonga {
public:
    explicit EsperaDeTravaLonga(db::Connection& conexao) : conexao_(conexao)
    {
        conexao_.exec(QStringLiteral("set lock_timeout = '10min'"));
    }
    ~EsperaDeTravaLonga() { conexao_.exec(QStringLiteral("reset lock_timeout")); }
    EsperaDeTravaLonga(const EsperaDeTravaLonga&) = delete;
    EsperaDeTravaLonga& operator=(const EsperaDeTravaLonga&) = delete;

private:
    db::Connection& conexao_;
};
inline constexpr qint64 kSemEsperaMs = 60000;

}  // namespace qvx::test
