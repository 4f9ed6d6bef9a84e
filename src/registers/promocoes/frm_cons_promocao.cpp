/*
 * Lists the company's promotions and opens one for editing or creation. Both buttons end in abre,
 * which gets the detail window from its factory, runs it modally and reloads the list. The inner
 * join leaves out promotions whose category does not exist in the same company.
 */
#include "registers/promocoes/frm_cons_promocao.h"

#include <memory>

#include "registers/produtos/lista_cadastro.h"
#include "registers/promocoes/frm_detalhe_promocao.h"
#include "shell/forms/grade_model.h"
#include "shell/modal_dialog.h"

namespace qvx::cadastros {

TfrmConsPromocao::TfrmConsPromocao(QWidget* sender)
    : TfrmModeloConsultaTabelaUnica(
          sender,
          QStringLiteral("select p.id_promocao, p.descricao, p.desconto,  fn_situacoes(p.id_situacao) as desc_situacao, "
                         "c.cat_002  from promocao p  join categoria c on c.cat_001=p.id_categoria and "
                         "c.emp_001=p.id_empresa"),
          {0, 1, 2, 3, 4}, {0, 1, 4},
          {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Desconto"), QStringLiteral("Status"),
           QStringLiteral("Categoria")},
          1, filtroEmpresa("p.id_empresa"))
{
    setObjectName(QStringLiteral("frmConsPromocao"));
    setWindowTitle(QStringLiteral("Promoções"));
}

void TfrmConsPromocao::btNovoClick() { abre(0); }

void TfrmConsPromocao::btAbrirRegistroClick()
{
    // Column 0 of the query is id_promocao; without a current row nothing opens.
    if (linhaAtual() >= 0)
        abre(valorLinhaAtual(dsConsulta->columnName(0)).toInt());
}

void TfrmConsPromocao::abre(int id)
{
    // Null means the authorisation was refused, so there is nothing to reload.
    std::unique_ptr<TfrmDetalhePromocao> registro(TfrmDetalhePromocao::Create(this, id));
    if (!registro)
        return;
    executarModal(*registro);
    // The detail window is destroyed before the list is queried again.
    registro.reset();
    Pesquisar();
}

}  // namespace qvx::cadastros
