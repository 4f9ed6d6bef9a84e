#pragma once
// TfrmControleContasPagarEditar ("Editar Conta a Pagar"): one open payable on the simple
// record editor, opened already in edit mode; "Salvar" checks and closes, "Cancelar" drops
// the changes and closes.

#include "shell/forms/frm_modelo_cadastro_simples.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace qvx::backoffice {

class TfrmControleContasPagarEditar : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmControleContasPagarEditar(QWidget* sender, int id_cpagar);

    // Puts the record in edit mode (the control form does it before showing it).
    void Editar() { qrCadastro.editar(); }

    QDateEdit* edData = nullptr;
    QLineEdit* edNota = nullptr;
    QLineEdit* edHistorico = nullptr;
    QDateEdit* edVencimento = nullptr;
    QLineEdit* edDocumento = nullptr;
    CampoNumero* edValor = nullptr;
    QLineEdit* edFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLineEdit* edConta = nullptr;
    QLabel* lbConta = nullptr;
    QComboBox* cbEspecie = nullptr;

protected:
    QString textoRecusaGravacao(const db::DbError& erro) override;
    bool validaCadastro() override;

private:
    void buscaFornecedor();
    void buscaConta();
};

}  // namespace qvx::backoffice
