#pragma once
// The timer's pass of a print station run to its end: the pass starts beside the window and
// its end comes back as an event, which this serves with whatever the pass posted before it
// (its messages). A pass that does not end within `limiteMs` fails the test instead of
// hanging it.
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "restaurant/cozinha/fila_cozinha.h"

namespace qvx::teste {

inline ::testing::AssertionResult esperaFimDoPasse(restaurante::FilaCozinha& fila, int limiteMs = 20000)
{
    QTimer limite;
    limite.setSingleShot(true);
    limite.start(limiteMs);
    while (fila.passeEmCurso() && limite.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (fila.passeEmCurso())
        return ::testing::AssertionFailure() << "the print station's pass did not end within " << limiteMs << " ms";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult passeAteOFim(restaurante::FilaCozinha& fila, QTimer* timer = nullptr,
                                               int limiteMs = 20000)
{
    fila.TmImpMobileTimer(timer);
    return esperaFimDoPasse(fila, limiteMs);
}

}  // namespace qvx::teste
