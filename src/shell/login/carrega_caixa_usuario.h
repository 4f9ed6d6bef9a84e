#pragma once
// The cash session open for this terminal, or for the whole company when the company
// shares one session among its terminals (empresas.b_pdv_coletivo).

namespace qvx {

// Sets RecProj.iIDCaixa, the opening date and time and sUsuarioCaixa from the newest open
// session of the login company; with none, iIDCaixa 0 and sUsuarioCaixa empty while the
// two dates keep their values.
void carregaCaixaUsuario();

}  // namespace qvx
