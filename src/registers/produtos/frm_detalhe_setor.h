#pragma once
// TfrmDetalheSetor ("Setor"): one stock sector of the company. Sector 1 is the system's
// own: "Excluir" refuses it.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheSetor : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheSetor(QWidget* sender, int id_setor);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;

    // The reserved-sector check, then the register's delete.
    void ExcluirSetor();

protected:
    void novoRegistro() override;
};

}  // namespace qvx::cadastros
