#pragma once
// TfrmDetalheComposicao ("Cadastro de Ingrediente/Item de Composição"): one ingredient of
// the company, with its balance in its stock sector. After a save, when the company keeps
// product costs in step with their recipes, the products that use it are recomputed.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qvx::cadastros {

class TfrmDetalheComposicao : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheComposicao(QWidget* sender, int id_composicao);

    QLineEdit *edCodigo, *edDescricao, *edValorCusto, *edEstoqueMinimo, *edRendimento, *edCodigoRef, *edEstoque;
    QComboBox *cbUnidade, *cbSetor;
    QPushButton* btMovEstoque;

    void btMovEstoqueClick();

protected:
    void novoRegistro() override;
    bool validaCadastro() override;

private:
    void mostraRegistro();
    void mostraEstoque();
    void aposSalvar();

    bool salvando_ = false;
};

}  // namespace qvx::cadastros
