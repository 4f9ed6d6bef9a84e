#pragma once
// TfrmDetalheOpcional ("Cadastro de Opcional"): one optional item of the company (an add-on
// sold with an item) and the products it may be added to. Links are written at once,
// apart from saving the optional's own fields.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace qvx::cadastros {

class TfrmDetalheOpcional : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheOpcional(QWidget* sender, int id_opcional);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edValor;
    QLineEdit* edLocalizarProduto;
    QListWidget* lbProdutos;
    QCheckBox* ckRodizio;
    QCheckBox* ckSabores;
    QPushButton* btAssociar;
    QTableWidget* gdAssociados;
    QPushButton* btDesassociar;

    void Associar();
    void Desassociar();

protected:
    void novoRegistro() override;
    void excluiDependentes() override;

private:
    int idOpcional() const;
    void mostraRegistro();
    void leProdutos();
    void leAssociados();
};

}  // namespace qvx::cadastros
