#pragma once
// A terminal of the night in a process of its own: the test program started again (posix_spawn
// of /proc/self/exe, never a fork of this Qt program) with QVX_NOITE_FILHO naming what it must
// do, which runs one act on its own connection and, at a drawn statement, kills itself with
// SIGKILL, as a terminal switched off: the kernel ends its socket, the server whatever it held.
// The point is a statement count read from libpq's own trace of the protocol, so a seed kills
// at the same place on every machine.

#include <QString>

#include <string>

struct pg_conn;

namespace qvx::noite {

// This process is a terminal the night started (the test program's global set-up, such as its
// private cluster, is not for it).
bool EhTerminalFilho();
// What the parent asked, as written by it (QVX_NOITE_FILHO).
QString PedidoDoFilho();

// The child's end as the parent saw it: killed by SIGKILL, or its exit code, and what it
// printed (its lines of "filho: ...").
struct FimDoFilho {
    bool morto = false;
    int codigo = -1;
    std::string saida;
};
FimDoFilho RodaFilho(const QString& pedido);
// The same in steps, for children that run at once: started, their first line read (the
// server process of their session, "filho: processo N"), then waited for.
struct Filho {
    int pid = 0;
    int saida = -1;
    std::string lido;
    int entrada = -1;       // its standard input, when it runs step by step
    size_t consumido = 0;   // how much of `lido` the steps read
    bool fim = false;       // its output ended
};
// `passoAPasso`: the child stops before each statement of its act (PassoAPasso) until
// Prossegue lets it send it: the night's scheduler interleaves children at statement level.
Filho IniciaFilho(const QString& pedido, bool passoAPasso = false);
void Prossegue(Filho& filho);
// Where a step-by-step child is, read from what it wrote, waiting at most `ms` for more:
// stopped before its next statement, ended, or neither yet (running, or waiting on the server).
enum class Passo { Parado, Andando, Terminou };
Passo LePasso(Filho& filho, int ms);
int ProcessoDoFilho(Filho& filho);
FimDoFilho EsperaFilho(Filho& filho);

// Kills this process when the connection's `n`-th statement from now is about to go out
// (`depois` false: the server never gets it) or once its answer came in (`depois` true: done
// there, unknown here). 0: never.
void MorreNoComando(pg_conn* conexao, int n, bool depois);
// In the child: stops before each statement goes out, says so ("filho: pausa") and goes on
// when the parent writes a byte to its input (or closes it).
void PassoAPasso(pg_conn* conexao);
// Statements counted since MorreNoComando.
int ComandosContados();

}  // namespace qvx::noite
