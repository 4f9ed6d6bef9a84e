/*
 * Thin bridges from the registers' windows to the shell: a stack-built record picker, the main
 * menu's product display and the permission check.
 */
#include "registers/servicos_shell.h"

#include "shell/forms/frm_busca_registro.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/users/permissoes.h"

namespace qvx::cadastros {

std::optional<QVariant> buscaRegistro(QWidget* owner, const BuscaRegistro& busca)
{
    QList<int> visiveis = busca.visiveis;
    for (int i = 0; visiveis.isEmpty() && i < busca.descricoes.size(); ++i)
        visiveis.append(i);
    TfrmBuscaRegistro picker(owner, busca.sql, visiveis, busca.descricoes, busca.indiceRetorno, busca.indiceFiltro,
                             busca.filtro, busca.largura, busca.altura);
    executarModal(picker);
    // Only Tag 1 counts as a choice; with any other value valor_retorno is never read.
    if (picker.Tag() != 1)
        return std::nullopt;
    return picker.valor_retorno;
}

void atualizaContagemProdutos()
{
    // With no main menu there is nothing to refresh, so the call does nothing.
    if (frmMenu)
        frmMenu->ExibirEstoqueProduto();
}

bool permiteCadastroProdutos()
{
    return VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_acesso_produtos")));
}

}  // namespace qvx::cadastros
