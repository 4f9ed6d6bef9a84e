/*
 * The base picker does the searching and the choosing; this class only adds a button to its
 * finished layout. A click opens the supplier register as a modal dialog over the picker, and
 * nothing is passed back when it closes. The picker stays open throughout.
 */
#include "registers/fornecedores/frm_busca_fornecedores.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "registers/fornecedores/frm_detalhe_fornecedor.h"
#include "shell/forms/grade_consulta.h"
#include "shell/modal_dialog.h"

namespace qvx::cadastros {

TfrmBuscafornecedores::TfrmBuscafornecedores(QWidget* sender, const QString& sql_consulta,
                                             const QList<int>& campos_visiveis_grid,
                                             const QStringList& descricao_campos, int indice_campo_retorno,
                                             int indice_padrao_filtro, const QString& filtro_where,
                                             int largura_janela, int altura_janela, const db::Params& filtro_params)
    : TfrmBuscaRegistro(sender, sql_consulta, campos_visiveis_grid, descricao_campos, indice_campo_retorno,
                        indice_padrao_filtro, filtro_where, largura_janela, altura_janela, false, {}, filtro_params)
{
    setObjectName(QStringLiteral("frmBuscafornecedores"));
    setWindowTitle(QStringLiteral("Pesquisa fornecedor"));
    // Needs the base constructor to have built the layout and btConfirma already. The loop below
    // looks through the nested rows for the one holding btConfirma, and index 0 places the new
    // button first in it.
    btCadastraFornecedor = criaBotao(QStringLiteral("btCadastraFornecedor"), QStringLiteral("Cadastra Fornecedor"), this);
    // beside the picker's own buttons
    for (auto* botoes : layout()->findChildren<QHBoxLayout*>())
        if (botoes->indexOf(btConfirma) >= 0)
            botoes->insertWidget(0, btCadastraFornecedor);
    connect(btCadastraFornecedor, &QPushButton::clicked, this, &TfrmBuscafornecedores::CadastraFornecedor);
}

void TfrmBuscafornecedores::CadastraFornecedor()
{
    // Id 0 opens the register on a new supplier. The dialog is a local object, so it is destroyed
    // when this method returns.
    TfrmDetalheFornecedor cadastro(this, 0);
    executarModal(cadastro);
}

}  // namespace qvx::cadastros
