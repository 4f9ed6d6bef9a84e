#pragma once
// Work beside the window: a thread of its own whose end comes back to the window's thread as an
// event. Nothing here waits for the worker, in a nested event loop or otherwise: a screen opened
// meanwhile holds nothing up, and work that is no longer wanted ends on its own.

#include <QObject>
#include <chrono>
#include <exception>
#include <functional>

namespace qvx {

// Runs `trabalho` on a thread of its own and returns at once. `aoTerminar` runs afterwards on
// the window's thread (where `dono` lives), as an event, with what the worker threw (null when it ended well); it
// is dropped when `dono` is gone by then. `trabalho` must own (or share) all it reads.
void ExecutaAoLado(QObject* dono, std::function<void()> trabalho,
                   std::function<void(std::exception_ptr erro)> aoTerminar);

// The workers ExecutaAoLado started that are still running.
int TrabalhosAoLadoEmCurso();
// At the program's end (no window left to wait in): lets the workers still running end before
// the process does, for at most `limite`. False when some were still running then.
bool AguardaFimDosTrabalhosAoLado(std::chrono::milliseconds limite);

}  // namespace qvx
