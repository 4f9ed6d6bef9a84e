#pragma once
// A unit of work that the server broke off because of another session (a deadlock, 40P01,
// or a serialisation failure, 40001) left nothing written and may simply run again. The
// unit must be a whole transaction of its own: inside another one the locks of the outer
// part stay held, so the conflict is the caller's to repeat.

#include <functional>

namespace qvx::db {

class Connection;

// Runs `unidade` (which opens and commits its own db::Transaction) up to `tentativas` times
// while it fails with 40P01 or 40001; any other failure, or the last one, goes to the caller.
// Inside an open transaction of `c` it runs once.
void RepeteEmConflito(Connection& c, const std::function<void()>& unidade, int tentativas = 5);

// 40P01 or 40001.
bool ConflitoEntreSessoes(const std::exception& erro);

}  // namespace qvx::db
