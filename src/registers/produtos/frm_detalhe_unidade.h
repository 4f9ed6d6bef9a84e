#pragma once
// TfrmDetalheUnidade ("Cadastro de Unidade"): one unit of measure of the company. The
// focus starts on "Unidade"; Enter moves on field by field, and from "Sigla" to "Salvar".

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheUnidade : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheUnidade(QWidget* sender, int id_unidade);

    QLineEdit* edCodigo;
    QLineEdit* edUnidade;
    QLineEdit* edSigla;

protected:
    void novoRegistro() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qvx::cadastros
