/*
 * Runs a unit of work again when the server ended it over a conflict with another session, so the
 * unit must be repeatable from its start.
 */
#include "shell/db/repeticao_transacao.h"

#include <chrono>
#include <random>
#include <thread>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"

namespace qvx::db {

bool ConflitoEntreSessoes(const std::exception& erro)
{
    const auto* e = dynamic_cast<const DbError*>(&erro);
    // PostgreSQL's codes for a deadlock and for a serialization failure.
    return e && (e->sqlstate() == QLatin1String("40P01") || e->sqlstate() == QLatin1String("40001"));
}

void RepeteEmConflito(Connection& c, const std::function<void()>& unidade, int tentativas)
{
    // Inside an outer transaction a repeat could not restore the work done before this unit, so
    // the error goes up to the caller.
    const bool aninhada = c.transactionDepth() > 0;
    std::minstd_rand sorteio(std::random_device{}());
    for (int tentativa = 1;; ++tentativa) {
        try {
            unidade();
            return;
        } catch (const DbError& e) {
            // tentativas counts the first run too: 3 allows at most two repeats.
            if (aninhada || tentativa >= tentativas || !ConflitoEntreSessoes(e))
                throw;
        }
        // a short, uneven pause, so that the sessions that met do not meet again at once
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * tentativa + sorteio() % 30));
    }
}

}  // namespace qvx::db
