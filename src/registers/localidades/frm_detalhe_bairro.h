#pragma once
// TfrmDetalheBairro, "Cadastro de Bairros": one district of the company with its delivery
// fee. Opened with 0 it starts a new district, whose number is taken again as it is stored;
// the customer register may open it on a district and call Editar at once. The form holds
// no district after Excluir, whatever the answers.

#include "registers/comum/frm_cadastro_codigo.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheBairro : public TfrmCadastroCodigo {
    Q_OBJECT
public:
    using Estado = EstadoRegistro;

    TfrmDetalheBairro(QWidget* sender, int id_bairro);

    QLineEdit* edBairro = nullptr;
    CampoNumero* edTaxa = nullptr;

    Estado estado() const { return qrCadastro.estado(); }
    void Excluir();

protected:
    bool validaCadastro() override;
};

}  // namespace qvx::cadastros
