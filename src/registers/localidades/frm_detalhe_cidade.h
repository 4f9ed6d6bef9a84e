#pragma once
// TfrmDetalheCidade, "Cadastro de Cidade": one city of the table all companies share. A
// new city starts in the state of the company's own city. Cities have no state of their
// own: a city in use cannot be deleted, and that is all the user is told.

#include "registers/comum/frm_cadastro_codigo.h"

class QComboBox;
class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheCidade : public TfrmCadastroCodigo {
    Q_OBJECT
public:
    TfrmDetalheCidade(QWidget* sender, int id_cidade);

    QLineEdit* edCidade = nullptr;
    QLineEdit* edCodigoIBGE = nullptr;
    QComboBox* cbUF = nullptr;

    // Replaces the register window's delete, which would offer to inactivate.
    void Excluir();
};

}  // namespace qvx::cadastros
