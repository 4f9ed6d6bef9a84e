#pragma once
// TfrmDetalhemesa ("CADASTRO DE MESAS"): creates a numbered range of the company's tables
// with a name prefix and an environment, and deletes all its free tables.

#include "registers/comum/campos_cadastro.h"
#include "shell/forms/frm_modelo.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qvx::cadastros {

class TfrmDetalhemesa : public TfrmModelo, public BotoesCadastro {
    Q_OBJECT
public:
    explicit TfrmDetalhemesa(QWidget* sender = nullptr);

    QLineEdit* edPrefixo;
    QSpinBox* edNumeroInicial;
    QSpinBox* edNumeroFinal;
    QComboBox* cbAmbiente;

    void Novo();
    void Salvar();
    void Cancelar();
    void Excluir();

private:
    // Empties and disables the fields and closes the environment list.
    void limpaCampos();
    void habilitaCampos(bool sim);
    bool recusa(const QString& mensagem, QWidget* foco);

    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
