/*
 * Lets the cashier choose a user with the seller role and keeps the code and name for the caller.
 * Create returns null when there is nobody to choose, otherwise a filled dialog ready to be shown.
 * The result fields are written only by Confirma, so a cancelled dialog leaves the code at 0 and
 * the name empty.
 */
#include "sales/seletores/frm_venda_selecao_vendedor.h"

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

// Code and name are read by position, 0 and 1, in Create and Confirma, so their order matters.
const QString kSqlVendedores =
    QStringLiteral("select usu_001 as id_usuario, usu_002 as nome from usuarios where sit_001=4 and b_funcao_vendedor");

}  // namespace

TfrmVendaSelecaoVendedor* TfrmVendaSelecaoVendedor::Create(QWidget* owner)
{
    const db::Result vendedores = db::mainConnection().exec(kSqlVendedores);
    if (vendedores.rowCount() == 0) {
        informar(QStringLiteral("Não foi encontrado nenhum usuário com a função de vendedor!"));
        return nullptr;
    }
    auto* dialogo = new TfrmVendaSelecaoVendedor(owner);
    dialogo->dsGrade->mostra(vendedores);
    configuraGrade(*dialogo->cxGrid1, *dialogo->dsGrade, {0, 1}, {QStringLiteral("Código"), QStringLiteral("Nome")});
    // Row 0 stands unless the logged user is listed: if he is in row 2, the grid opens there.
    int linha = 0;
    for (int r = 0; r < vendedores.rowCount(); ++r)
        if (vendedores.value(r, 0).toInt() == RecProj.iUsuario)
            linha = r;
    dialogo->posicionaLinha(linha);
    return dialogo;
}

TfrmVendaSelecaoVendedor::TfrmVendaSelecaoVendedor(QWidget* owner)
    : TfrmSelecaoGrade(owner, QStringLiteral("Confirma"), QStringLiteral("Cancelar"))
{
    setObjectName(QStringLiteral("frmVendaSelecaoVendedor"));
    setWindowTitle(QStringLiteral("Seleção de Vendedor"));
    confirmaComEnter();
    resize(420, 320);
}

void TfrmVendaSelecaoVendedor::Confirma()
{
    const int linha = linhaAtual();
    if (linha < 0)
        return;
    id_usuario = dsGrade->valor(linha, 0).toInt();
    nome_usuario = dsGrade->valor(linha, 1).toString();
    accept();
}

}  // namespace qvx
