#pragma once
// TfrmBuscafornecedores, "Pesquisa fornecedor": the record picker with one more button,
// "Cadastra Fornecedor", which opens the supplier register empty and comes back to the
// picker as it was (the rows are not read again). `filtro_params` holds the values of the
// named parameters of `filtro_where`.

#include "shell/forms/frm_busca_registro.h"

namespace qvx::cadastros {

class TfrmBuscafornecedores : public TfrmBuscaRegistro {
    Q_OBJECT
public:
    TfrmBuscafornecedores(QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
                          const QStringList& descricao_campos, int indice_campo_retorno, int indice_padrao_filtro,
                          const QString& filtro_where, int largura_janela = 0, int altura_janela = 0,
                          const db::Params& filtro_params = {});

    QPushButton* btCadastraFornecedor = nullptr;

    void CadastraFornecedor();
};

}  // namespace qvx::cadastros
