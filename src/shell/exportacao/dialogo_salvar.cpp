/*
 * Asks for the path of a file to save, through Qt's dialog or a replacement function. One shared
 * slot holds the replacement: the setter fills it, the reset empties it, and escolheArquivoSalvar
 * looks there first, in which case the owner window goes unused.
 */
#include "shell/exportacao/dialogo_salvar.h"

#include <QFileDialog>
#include <QFileInfo>

namespace qvx::exportacao {
namespace {

std::function<std::optional<QString>(const PedidoSalvar&)>& dialogoDeTeste()
{
    // Created on first use and kept for the rest of the run, hence shared by all three functions
    // below.
    static std::function<std::optional<QString>(const PedidoSalvar&)> dialogo;
    return dialogo;
}

}  // namespace

std::optional<QString> escolheArquivoSalvar(QWidget* owner, const PedidoSalvar& pedido)
{
    if (dialogoDeTeste())
        return dialogoDeTeste()(pedido);
    QFileDialog dialogo(owner, QString(), pedido.nomeProposto, pedido.filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(pedido.extensaoPadrao);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return std::nullopt;
    return dialogo.selectedFiles().constFirst();
}

void setDialogoSalvar(std::function<std::optional<QString>(const PedidoSalvar&)> dialogo)
{
    dialogoDeTeste() = std::move(dialogo);
}

void resetDialogoSalvar() { dialogoDeTeste() = nullptr; }

}  // namespace qvx::exportacao
