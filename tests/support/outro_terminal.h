#pragma once
// Another terminal in the same test process: its own connection becomes the main one, with
// its own open cash session, for the length of one call.

#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::test {

// Runs `f` with `conexao` as the main connection and `caixa` as the terminal's session (0:
// this terminal's, unchanged); both are given back afterwards, whatever `f` throws.
template <typename F>
auto NoOutroTerminal(db::Connection& conexao, int caixa, F&& f)
{
    struct Volta {
        db::Connection& principal;
        int sessao;
        ~Volta()
        {
            db::setMainConnection(&principal);
            RecProj.iIDCaixa = sessao;
        }
    } volta{db::mainConnection(), RecProj.iIDCaixa};
    db::setMainConnection(&conexao);
    if (caixa > 0)
        RecProj.iIDCaixa = caixa;
    return f();
}

}  // namespace qvx::test
