#pragma once
// TfrmDetalheCidade, "Cadastro de Cidade": one city of the table all companies share. A
// new city starts in the state of the company's own city. Cities have no state of their
// own: a city in use cannot be deleted, and that is all the user is told.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QComboBox;
class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheCidade : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheCidade(QWidget* sender, int id_cidade);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edCidade = nullptr;
    QLineEdit* edCodigoIBGE = nullptr;
    QComboBox* cbUF = nullptr;

    // Replaces the register window's delete, which would offer to inactivate.
    void Excluir();

protected:
    void novoRegistro() override;
};

}  // namespace qvx::cadastros
