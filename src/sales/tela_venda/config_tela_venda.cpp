/*
 * Gathers a selling screen's switches from the terminal's settings file and checks whether the
 * screen may open. The settings are copied into a plain struct, so a later change to the file
 * reaches a screen only through a new read.
 */
#include "sales/tela_venda/config_tela_venda.h"

#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"

namespace qvx::tela_venda {

bool ConfigTelaVenda::flag(const QString& chave)
{
    return LerBooleanConfig(chave, settings::caminhoConfiguracaoTerminal(), false);
}

ConfigTelaVenda ConfigTelaVenda::doTerminal(const QString& sufixo)
{
    // The suffix completes the key: "CKEXIGEVENDEDOR" with "PDV" reads "CKEXIGEVENDEDORPDV".
    auto daTela = [&](const char* chave) { return flag(QString::fromLatin1(chave) + sufixo); };
    ConfigTelaVenda c;
    c.exigeSenhaCancelamentoItens = daTela("CKEXIGIRSENHACANCELAMENTOITENS");
    c.exigeSenhaCancelamentoVenda = daTela("CKEXIGIRSENHACANCELAMENTOVENDA");
    c.alteraValorUnitario = daTela("CKALTERARVALORUNITARIO");
    c.permiteDescontoItem = daTela("CKPERMITEDESCONTOITEM");
    c.solicitaClienteVenda = daTela("CKSOLICITARCLIENTEVENDA");
    c.utilizaPrecoPrazo = daTela("CKUTILIZAPRECOAPRAZO");
    c.exigeVendedor = daTela("CKEXIGEVENDEDOR");
    c.utilizaGaveta = flag(QStringLiteral("CKUTILIZAGAVETA"));
    c.utilizaBalanca = flag(QStringLiteral("CKUTILIZABALANCA"));
    return c;
}

bool PodeAbrirTelaVenda(const QString& permissaoAcesso)
{
    // The right comes first; when it is refused the cash session is not checked at all.
    return VerificaPermissaoAcesso(PermissaoUsuarioLogado(permissaoAcesso)) && VerificaCaixaAberto();
}

}  // namespace qvx::tela_venda
