/*
 * Keeps one process-wide display function behind a mutex, which definir replaces, restaurar
 * empties and exibir calls.
 */
#include "fiscal/core/component/mensagem_dfe.h"

#include <mutex>

namespace qvx {
namespace {

struct Exibidor {
    std::mutex mutex;
    std::function<void(const std::string&)> funcao;
};

Exibidor& exibidor()
{
    static Exibidor e;
    return e;
}

}  // namespace

void ExibirMensagemDFe::exibir(const std::string& mensagem)
{
    // The function is copied under the lock and called after its release, so a display that itself
    // calls definir does not deadlock.
    std::function<void(const std::string&)> funcao;
    {
        std::lock_guard lock(exibidor().mutex);
        funcao = exibidor().funcao;
    }
    if (funcao)
        funcao(mensagem);
}

void ExibirMensagemDFe::definir(std::function<void(const std::string&)> funcao)
{
    std::lock_guard lock(exibidor().mutex);
    exibidor().funcao = std::move(funcao);
}

void ExibirMensagemDFe::restaurar() { definir(nullptr); }

}  // namespace qvx
