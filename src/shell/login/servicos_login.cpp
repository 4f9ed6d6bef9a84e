/*
 * Fills the service slots through which the main window and the user register reach the login
 * code; until it runs, TfrmMenu::Chama_Login returns false and its cash-session lookup is skipped.
 */
#include "shell/login/servicos_login.h"

#include "shell/login/carrega_caixa_usuario.h"
#include "shell/login/frm_login.h"
#include "shell/login/valida_usuario.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/users/servicos_usuarios.h"

namespace qvx {

void registrarServicosLogin()
{
    servicosMenu().chamaLogin = [](TfrmMenu& menu) { return Chama_Login(&menu); };
    servicosMenu().carregaCaixaUsuario = [](TfrmMenu&) { carregaCaixaUsuario(); };
    servicosUsuarios().recarregaUsuarioLogado = recarregaUsuarioLogado;
}

}  // namespace qvx
