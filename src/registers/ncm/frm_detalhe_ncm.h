#pragma once
// TfrmDetalhencm, "CADASTRO DE NCM": adds NCM codes, one at a time. It never edits a stored
// code: "Editar" starts a new one as "Novo" does, and "Excluir" deletes the code saved last
// in this window. Its buttons follow the record: on the code shown (none at first, or the
// one just saved) Novo and Cancelar; while typing Salvar and Cancelar; Cancelar closes the
// record, and closed it offers Novo, Editar and Excluir.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalhencm : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    explicit TfrmDetalhencm(QWidget* sender = nullptr);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edDescricao = nullptr;

    void Editar();
    void Salvar();
    void Cancelar();
    void Excluir();

protected:
    bool validaCadastro() override;
    void habilitaBotoes() override;

private:
    QString ncmGravado_;
};

}  // namespace qvx::cadastros
