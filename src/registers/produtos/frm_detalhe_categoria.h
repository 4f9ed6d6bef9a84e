#pragma once
// TfrmDetalheCategoria ("Cadastro de Categoria"): one product category of the company,
// with the picture the touch screens show for it.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace qvx::cadastros {

class ImagensCategoria;

class TfrmDetalheCategoria : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheCategoria(QWidget* sender, int id_categoria);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QCheckBox* ckExibirIcone;
    QSpinBox* edDepartamento;
    QLineEdit* edArquivoImg;
    ImagensCategoria* imagens;

protected:
    void novoRegistro() override;

private:
    void mostraRegistro();
};

}  // namespace qvx::cadastros
