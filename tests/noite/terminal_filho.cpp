/*
 * Runs the test program again as a child process and, inside that child, counts the statements of
 * one connection from libpq's trace, in order to stop or kill the process at a chosen one. Parent
 * and child share no memory: the request travels in an environment variable, the child's reports
 * come through its standard output, and single bytes on its standard input release it. The parent
 * starts a child with IniciaFilho, may follow it with ProcessoDoFilho, LePasso and Prossegue, and
 * must finish with EsperaFilho, which closes the pipes and reaps the process. In the child, the
 * gtest case at the end runs the requested act.
 */
#include "noite/terminal_filho.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "noite/noite.h"
#include "support/temp_terminal.h"

extern char** environ;

namespace qvx::noite {
namespace {

constexpr const char* kVariavel = "QVX_NOITE_FILHO";

// libpq writes one line per protocol message to the trace ("F" what the terminal sends, "B"
// what the server answers, timestamps suppressed). A statement is one Sync (or simple Query)
// sent and one ReadyForQuery received.
struct Contagem {
    // Counted from 1; the counters are raised before the comparison, so 0 matches no statement.
    int alvo = 0;
    bool depois = false;
    int enviados = 0;
    int respondidos = 0;
    bool passoAPasso = false;
    // The trace line received so far, since one line may arrive in several writes.
    std::string linha;
};
// One count for the whole process: tracing a second connection would restart it and mix both in
// the same numbers.
Contagem g_contagem;

// Takes one whole trace line, whose fields are separated by tabs, as in F, length, Sync. With
// `alvo` 3 and `depois` true the process dies when the third ReadyForQuery is traced; with
// `depois` false, when the third Sync or Query is.
void leLinha(const std::string& linha)
{
    if (linha.rfind("F\t", 0) == 0 && (linha.find("\tSync") != std::string::npos || linha.find("\tQuery\t") != std::string::npos)) {
        ++g_contagem.enviados;
        if (!g_contagem.depois && g_contagem.enviados == g_contagem.alvo)
            ::kill(::getpid(), SIGKILL);  // still in libpq's buffer: the server never reads it
        if (g_contagem.passoAPasso) {
            // still in libpq's buffer: the statement goes out when the night's scheduler says
            std::printf("filho: pausa\n");
            // Standard output is a pipe here and therefore buffered; without the flush the parent
            // would not see the pause and both sides would wait for each other.
            std::fflush(stdout);
            char c = 0;
            // One byte releases one statement. A closed input makes read return 0, which also ends
            // the loop, so the child then runs on without stopping.
            while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
            }
        }
    } else if (linha.rfind("B\t", 0) == 0 && linha.find("\tReadyForQuery") != std::string::npos) {
        ++g_contagem.respondidos;
        if (g_contagem.depois && g_contagem.respondidos == g_contagem.alvo)
            ::kill(::getpid(), SIGKILL);  // the server did it; the terminal never learns
    }
}

// Write function of the trace stream: cuts the incoming pieces into lines and hands each finished
// one to leLinha. It reports all `n` bytes as taken, since a smaller count would look like a write
// error to stdio.
ssize_t escreveTraco(void*, const char* dados, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (dados[i] == '\n') {
            leLinha(g_contagem.linha);
            g_contagem.linha.clear();
        } else {
            g_contagem.linha += dados[i];
        }
    }
    return static_cast<ssize_t>(n);
}

}  // namespace

bool EhTerminalFilho()
{
    const char* v = std::getenv(kVariavel);
    return v && *v;
}

QString PedidoDoFilho() { return QString::fromUtf8(std::getenv(kVariavel)); }

void MorreNoComando(pg_conn* conexao, int n, bool depois)
{
    // Clears both counters and the step-by-step flag, so `n` counts from this call.
    g_contagem = {};
    g_contagem.alvo = n;
    g_contagem.depois = depois;
    // Created once per process and reused by later calls. It is unbuffered so that a trace line
    // reaches leLinha while its statement is being prepared, not some statements later.
    static FILE* traco = [] {
        cookie_io_functions_t funcoes{};
        funcoes.write = escreveTraco;
        FILE* f = ::fopencookie(nullptr, "w", funcoes);
        ::setvbuf(f, nullptr, _IONBF, 0);
        return f;
    }();
    // The flags can be set only after PQtrace has given the connection its stream. Without the
    // timestamps each line begins with F or B, which the prefix tests in leLinha depend on.
    PQtrace(conexao, traco);
    PQsetTraceFlags(conexao, PQTRACE_SUPPRESS_TIMESTAMPS);
}

int ComandosContados() { return g_contagem.respondidos; }

void PassoAPasso(pg_conn* conexao)
{
    // Target 0 installs the trace with no kill. The flag has to be set afterwards, because this
    // call clears it.
    MorreNoComando(conexao, 0, false);
    g_contagem.passoAPasso = true;
}

// The returned Filho owns the pipe ends and the process until EsperaFilho takes them back. Throws
// when a pipe or the process cannot be created.
Filho IniciaFilho(const QString& pedido, bool passoAPasso)
{
    int tubo[2];
    // Close-on-exec keeps these ends out of other children started meanwhile; a sibling holding
    // the write end would delay this child's end of output. The copies made by dup2 below do not
    // carry the flag and survive the exec.
    if (::pipe2(tubo, O_CLOEXEC) != 0)
        throw std::runtime_error("terminal filho: sem pipe");
    int entrada[2] = {-1, -1};
    if (passoAPasso && ::pipe2(entrada, O_CLOEXEC) != 0)
        throw std::runtime_error("terminal filho: sem pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, tubo[0]);
    posix_spawn_file_actions_addclose(&acoes, tubo[1]);
    if (passoAPasso) {
        posix_spawn_file_actions_adddup2(&acoes, entrada[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&acoes, entrada[0]);
        posix_spawn_file_actions_addclose(&acoes, entrada[1]);
    }

    // The environment array points into this string, so it must live until posix_spawn returns.
    const std::string variavel = std::string(kVariavel) + "=" + pedido.toStdString();
    std::vector<char*> ambiente;
    // The inherited entry is left out so that the child finds a single definition, the one
    // appended below.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kVariavel, std::strlen(kVariavel)) != 0)
            ambiente.push_back(*e);
    ambiente.push_back(const_cast<char*>(variavel.c_str()));
    ambiente.push_back(nullptr);
    std::string programa = "/proc/self/exe";
    std::string filtro = "--gtest_filter=NoiteTerminalFilho.*";
    std::string breve = "--gtest_brief=1";
    char* argumentos[] = {programa.data(), filtro.data(), breve.data(), nullptr};

    pid_t pid = 0;
    const int erro = ::posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argumentos, ambiente.data());
    // The parent now gives up its copies of the child's ends. While it held the write end open,
    // reading the child's output would never reach its end.
    posix_spawn_file_actions_destroy(&acoes);
    ::close(tubo[1]);
    if (passoAPasso)
        ::close(entrada[0]);
    if (erro != 0) {
        ::close(tubo[0]);
        if (passoAPasso)
            ::close(entrada[1]);
        throw std::runtime_error("terminal filho: o programa não iniciou");
    }
    Filho f;
    f.pid = pid;
    f.saida = tubo[0];
    f.entrada = passoAPasso ? entrada[1] : -1;
    return f;
}

void Prossegue(Filho& filho)
{
    const char c = 1;
    while (::write(filho.entrada, &c, 1) < 0 && errno == EINTR) {
    }
}

// Looks for the next pause in the text already received and reads more only when there is none.
// `consumido` marks where the search resumes, so each pause is reported once.
Passo LePasso(Filho& filho, int ms)
{
    static const std::string pausa = "filho: pausa\n";
    for (;;) {
        const size_t em = filho.lido.find(pausa, filho.consumido);
        if (em != std::string::npos) {
            // After a first line of 21 characters, a 13-character pause mark found at 21 moves
            // this to 34.
            filho.consumido = em + pausa.size();
            return Passo::Parado;
        }
        // Tested after the search, so a pause that arrived together with the end of output is
        // still reported first.
        if (filho.fim)
            return Passo::Terminou;
        pollfd p{filho.saida, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return Passo::Andando;
        char buf[4096];
        const ssize_t n = ::read(filho.saida, buf, sizeof buf);
        if (n > 0)
            filho.lido.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            filho.fim = true;
        // Only the first poll waits; later rounds take what has already arrived, which keeps the
        // total wait within `ms`.
        ms = 0;
    }
}

namespace {

// More of the child's output; false at its end.
bool leMais(Filho& filho)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(filho.saida, buf, sizeof buf);
        if (n > 0) {
            filho.lido.append(buf, static_cast<size_t>(n));
            return true;
        }
        if (n == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

// Waits for the newline as well as the mark, since a read may stop in the middle of the number.
// Returns 0 if the output ends first. `consumido` is left alone, so LePasso still finds every
// pause.
int ProcessoDoFilho(Filho& filho)
{
    const std::string marca = "filho: processo ";
    for (;;) {
        const size_t em = filho.lido.find(marca);
        if (em != std::string::npos && filho.lido.find('\n', em) != std::string::npos)
            return std::atoi(filho.lido.c_str() + em + marca.size());
        if (!leMais(filho))
            return 0;
    }
}

FimDoFilho EsperaFilho(Filho& filho)
{
    // a child stopped before a statement goes on by itself once its input is closed
    if (filho.entrada >= 0) {
        ::close(filho.entrada);
        filho.entrada = -1;
    }
    // The output is drained before waitpid: a child blocked on a full pipe could not exit, and the
    // wait would not end.
    while (!filho.fim && leMais(filho)) {
    }
    ::close(filho.saida);
    int status = 0;
    while (::waitpid(filho.pid, &status, 0) < 0 && errno == EINTR) {
    }
    FimDoFilho fim;
    // Death by another signal leaves `morto` false and `codigo` at -1, so it is told apart from
    // both a planned kill and a normal exit.
    fim.morto = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    fim.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fim.saida = filho.lido;
    return fim;
}

FimDoFilho RodaFilho(const QString& pedido)
{
    Filho filho = IniciaFilho(pedido);
    return EsperaFilho(filho);
}

namespace {

// The child's only test: skipped in every run but the one the night starts. It leaves by
// _Exit with the act's code, so nothing of the test program's end runs in it.
TEST(NoiteTerminalFilho, ActOfTheParent)
{
    if (!EhTerminalFilho())
        GTEST_SKIP() << "a terminal the night starts in a process of its own";
    test::TempTerminal terminal;
    const int codigo = RodaAtoDoFilho(PedidoDoFilho());
    // _Exit does not flush stdio, so lines still buffered would be lost to the parent.
    std::fflush(stdout);
    std::_Exit(codigo);
}

}  // namespace
}  // namespace qvx::noite
