/*
 * Turns a login and password into the user part of RecProj. Valida_Usuario authenticates, fills a
 * copy of the state and assigns it back in one step; recarregaUsuarioLogado later refreshes the
 * same user fields by id through the shared preencheUsuarioLogado.
 */
#include "shell/login/valida_usuario.h"

#include "shell/settings/chaves_configuracao.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx {

bool Valida_Usuario(const QString& login, const QString& senha)
{
    const auto usuario = autenticaUsuario(login.trimmed(), senha);
    if (!usuario)
        return false;
    // Everything is read before RecProj changes, so a failure leaves it whole.
    Projeto estado = RecProj;
    preencheUsuarioLogado(estado, *usuario, login.trimmed());
    preencheContaEmailEBanners(estado);
    RecProj = estado;
    return true;
}

void preencheUsuarioLogado(Projeto& estado, const UsuarioAutenticado& usuario, const QString& login)
{
    estado.sUsuario = usuario.nome;
    estado.iUsuario = usuario.id;
    estado.sLoginUsuario = login;
    // Judged by the login in the user's record, not by the typed one kept in sLoginUsuario.
    estado.isUsuarioMaster = isLoginSuporte(usuario.login);
    estado.isUsuarioAdmin = usuario.administrador;
}

void preencheContaEmailEBanners(Projeto& estado)
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    bool portaValida = false;
    // Blank or non-numeric text ends as 587, while " 465 " is trimmed and gives 465.
    const int porta = LerStringConfig(QStringLiteral("EDTSMTPPORT"), arquivo, {}).trimmed().toInt(&portaValida);
    estado.MailPort = portaValida ? porta : 587;
    estado.MailHost = LerStringConfig(QStringLiteral("EDTSMTPHOST"), arquivo, {});
    estado.MailUsername = LerStringConfig(QStringLiteral("EDTSMTPUSER"), arquivo, {});
    estado.MailPassword = LerStringConfig(QStringLiteral("EDTSMTPPASS"), arquivo, {});

    estado.sInfoDevSistema1 = kNomeSoftwareHouse;
    estado.sInfoDevSistema2 = bannerSistema(LerStringConfig(kChaveSiteFabricante, arquivo, {}));
    estado.sSoftwareHouse = kNomeSoftwareHouse;
}

void recarregaUsuarioLogado()
{
    // No active row leaves RecProj untouched. Otherwise the login in the row replaces the typed
    // one; mail account, banners and company stay.
    if (const auto usuario = usuarioAtivo(RecProj.iUsuario))
        preencheUsuarioLogado(RecProj, *usuario, usuario->login.trimmed());
}

}  // namespace qvx
