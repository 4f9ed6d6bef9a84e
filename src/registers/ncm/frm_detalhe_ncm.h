#pragma once
// TfrmDetalhencm, "CADASTRO DE NCM": adds NCM codes, one at a time, on the plain form with
// buttons of its own. It never edits a stored code; "Excluir" deletes the code saved last
// in this window.

#include "registers/comum/campos_cadastro.h"
#include "shell/forms/frm_modelo.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalhencm : public TfrmModelo, public BotoesCadastro {
    Q_OBJECT
public:
    explicit TfrmDetalhencm(QWidget* sender = nullptr);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edDescricao = nullptr;

    void Novo();
    void Salvar();
    void Cancelar();
    void Excluir();

private:
    void habilita(bool novo, bool editar, bool excluir, bool salvar, bool cancelar, bool campos);

    QString ncmGravado_;
};

}  // namespace qvx::cadastros
