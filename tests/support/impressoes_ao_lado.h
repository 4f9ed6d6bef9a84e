#pragma once
// A test waits for the printing beside the window as a person does: the window's events are
// served until every job handed so far was sent or failed and its message shown.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "shell/printing/impressao_ao_lado.h"

namespace qvx {

// True when every job ended within `ms`.
inline bool AguardaImpressoesAoLado(int ms = 30000)
{
    QElapsedTimer relogio;
    relogio.start();
    while (ImpressoesAoLadoPendentes() > 0) {
        if (relogio.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace qvx
