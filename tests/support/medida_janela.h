#pragma once
// What a user feels of work beside the window, measured the same way by the tests and the
// benchmarks: the window thread's longest pause (the largest gap between the ticks of a 1 ms
// timer on it) and the process's peak memory.

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>

namespace qvx::test {

class MedidorDePausas {
public:
    MedidorDePausas()
    {
        relogio_.start();
        tique_.setInterval(1);
        tique_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tique_, &QTimer::timeout, [this] { marca(); });
        tique_.start();
    }
    // The longest gap so far, in ms, up to now.
    double maiorPausaMs()
    {
        marca();
        return maior_;
    }

private:
    void marca()
    {
        const qint64 agora = relogio_.nsecsElapsed();
        maior_ = std::max(maior_, (agora - ultimo_) / 1e6);
        ultimo_ = agora;
    }

    QElapsedTimer relogio_;
    QTimer tique_;
    qint64 ultimo_ = 0;
    double maior_ = 0;
};

// The peak of the process's resident memory (VmHWM), in MB; 0 where the system does not say.
inline double picoMemoriaMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// Starts the peak anew from the memory held now (Linux's clear_refs); false where it cannot.
inline bool zeraPicoMemoria()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace qvx::test
