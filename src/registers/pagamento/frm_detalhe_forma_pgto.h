#pragma once
// TfrmDetalheFormaPgto, "Cadastro de Forma de Pagamento": one payment form of the company.
// The account of a store-credit form is typed or picked only while "Tipo Fiado" is
// checked; unchecking it keeps the account chosen.

#include "registers/comum/frm_cadastro_codigo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvx::cadastros {

class TfrmDetalheFormaPgto : public TfrmCadastroCodigo {
    Q_OBJECT
public:
    TfrmDetalheFormaPgto(QWidget* sender, int id_formapgto);

    QLineEdit* edDescricao = nullptr;
    QComboBox* cbTipoSAT = nullptr;
    QCheckBox* ckFiado = nullptr;
    QLineEdit* edCodConta = nullptr;
    QPushButton* btBuscaConta = nullptr;
    QLabel* lbConta = nullptr;
    QCheckBox* ckDevolucao = nullptr;
    QComboBox* cbBandeira = nullptr;
    QLineEdit* edCodigoECF = nullptr;
    QCheckBox* ckTEF = nullptr;
    QLineEdit* edDataCadastro = nullptr;

    // The account picker: active accounts of the company.
    void BuscaConta();

protected:
    void novoRegistro() override;
    bool validaCadastro() override;

private:
    void registroMudou();
    void mostraDataCadastro();
    void habilitaConta();
    // Names the account in the edit (unless it was named already, or `semprePergunta`);
    // while editing, a number that is not an active account of the company is refused
    // (the edit is emptied).
    void confereConta(bool semprePergunta);

    QString contaConferida_;
};

}  // namespace qvx::cadastros
