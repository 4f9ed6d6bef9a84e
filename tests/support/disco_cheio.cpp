/*
 * Forks a child that lowers its own file-size limit and runs the writing there, then carries the
 * exception's text back through a pipe, so the test process keeps its normal limit.
 */
#include "support/disco_cheio.h"

#include <exception>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvx::test {

std::string mensagemComDiscoCheio(const std::function<void()>& gravar)
{
    int canal[2];
    if (::pipe(canal) != 0)
        return "(pipe falhou)";
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the child
        const rlimit limite{static_cast<rlim_t>(kLimiteDiscoCheio), static_cast<rlim_t>(kLimiteDiscoCheio)};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        std::string mensagem = "(sem erro)";
        try {
            gravar();
        } catch (const std::exception& e) {
            mensagem = e.what();
        }
        (void)!::write(canal[1], mensagem.data(), mensagem.size());
        ::_exit(0);
    }
    ::close(canal[1]);
    std::string mensagem;
    char bloco[512];
    // read returns 0 only when no write end is left open, hence the parent's close above. Draining
    // before waitpid keeps a long message from blocking the child on a full pipe.
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        mensagem.append(bloco, static_cast<size_t>(n));
    ::close(canal[0]);
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    return mensagem;
}

}  // namespace qvx::test
