#pragma once
// The window thread's events served until a condition holds. A condition that a worker thread
// changes posts no event of its own (a side job's count drops just after the event that tells
// its end), so a wait for events alone can sleep past it for good on a busy machine: a timer
// wakes the wait every few milliseconds to look again.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

namespace qvx::test {

// Whether `pronto` held within `limite` (QDeadlineTimer::Forever: until it holds).
inline bool processaEventosAte(const std::function<bool()>& pronto, QDeadlineTimer limite)
{
    QTimer vigia;
    vigia.start(5);
    while (!pronto() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return pronto();
}

}  // namespace qvx::test
