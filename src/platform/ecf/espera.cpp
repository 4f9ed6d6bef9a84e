/*
 * Runs a pause through an installed function or, without one, through a loop that handles events
 * and sleeps in 10 ms steps until the deadline.
 */
#include "platform/ecf/espera.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace qvx::ecf {
namespace {

std::function<void(int)>& esperaInstalada()
{
    static std::function<void(int)> espera;
    return espera;
}

void esperaReal(int ms)
{
    QDeadlineTimer prazo(ms);
    while (!prazo.hasExpired()) {
        // Slots may run here, so callers can be re-entered during a pause.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

}  // namespace

void Espera(int ms)
{
    if (esperaInstalada())
        esperaInstalada()(ms);
    else
        esperaReal(ms);
}

void SetEspera(std::function<void(int)> espera) { esperaInstalada() = std::move(espera); }

}  // namespace qvx::ecf
