#include "platform/ao_lado.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <thread>

namespace qvx {
namespace {

std::atomic<int> emCurso{0};

}  // namespace

void ExecutaAoLado(QObject* dono, std::function<void()> trabalho,
                   std::function<void(std::exception_ptr erro)> aoTerminar)
{
    ++emCurso;
    std::thread([dono = QPointer<QObject>(dono), trabalho = std::move(trabalho),
                 aoTerminar = std::move(aoTerminar)]() mutable {
        std::exception_ptr erro;
        try {
            trabalho();
        } catch (...) {
            erro = std::current_exception();
        }
        // What the worker holds goes with it, off the window's thread.
        trabalho = nullptr;
        // Posted to the application, which outlives every window; the owner is looked at only
        // on the window's thread, where it is destroyed.
        if (QCoreApplication* aplicacao = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                aplicacao,
                [dono, aoTerminar = std::move(aoTerminar), erro] {
                    if (dono && aoTerminar)
                        aoTerminar(erro);
                },
                Qt::QueuedConnection);
        --emCurso;
    }).detach();
}

int TrabalhosAoLadoEmCurso() { return emCurso.load(); }

bool AguardaFimDosTrabalhosAoLado(std::chrono::milliseconds limite)
{
    const auto prazo = std::chrono::steady_clock::now() + limite;
    while (emCurso.load() > 0 && std::chrono::steady_clock::now() < prazo)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return emCurso.load() == 0;
}

}  // namespace qvx
