#pragma once
// The server's sessions as a test sees them: one a client left, which the server ends a
// moment later, and a session's wait on another's lock made long enough to be plain.

#include <QString>
#include <unistd.h>

#include "shell/db/connection.h"
#include "support/test_database.h"

namespace qvx::test {

// Waits until the server has ended the session of backend `processo` (a client that closed or
// was killed: the server ends its session a moment later, not at once); false when it still
// lives after a minute, which is only the give-up point.
inline bool semSessao(int processo)
{
    for (int i = 0; i < 6000; ++i) {
        if (testConnection()
                .exec(QStringLiteral("select count(*) from pg_stat_activity where pid = :p"), {{QStringLiteral("p"), processo}})
                .value(0, 0)
                .toInt() == 0)
            return true;
        ::usleep(10000);
    }
    return false;
}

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
