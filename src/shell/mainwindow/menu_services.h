#pragma once
// What the main window's start-up and timers call that other parts of the system supply:
// the login, the cash session lookup, the automatic backup, the kitchen print queue and
// the restaurant forms kept hidden for the table screens. Each part sets its own entry
// at start-up (src/app); an entry nobody set does nothing, except the login: without one
// nobody gets in and the program ends.

#include <functional>

namespace qvx {

class TfrmMenu;

struct ServicosMenu {
    // Chama_Login: true when a user logged in; false ends the program.
    std::function<bool(TfrmMenu&)> chamaLogin;
    // carregaCaixaUsuario: the cash session open on this terminal into RecProj.
    std::function<void(TfrmMenu&)> carregaCaixaUsuario;
    // BackupAutomatico, right after the login.
    std::function<void(TfrmMenu&)> backupAutomatico;
    // TmImpMobileTimer's pass: the kitchen print queue and the mobile pre-bill requests.
    std::function<void(TfrmMenu&)> filaImpressao;
    // The restaurant forms created hidden once the main window is ready.
    std::function<void(TfrmMenu&)> criaFormsRestaurante;
};

ServicosMenu& servicosMenu();

}  // namespace qvx
