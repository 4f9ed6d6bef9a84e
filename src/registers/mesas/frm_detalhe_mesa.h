#pragma once
// TfrmDetalhemesa ("CADASTRO DE MESAS"): creates a numbered range of the company's tables
// with a name prefix and an environment, and deletes all its free tables. The range being
// typed is a record of the record engine: inserting while typed, browsed (without values)
// once stored, closed after Cancelar; its state sets the fields and the buttons.

#include "registers/comum/campos_cadastro.h"
#include "shell/forms/frm_modelo.h"
#include "shell/forms/registro.h"
#include "shell/forms/vinculo_registro.h"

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
    // Empties the fields and closes the environment list.
    void limpaCampos();
    // Novo outside typing, Salvar and Cancelar while typing, Excluir once a range was
    // stored; Editar, which edits nothing, only until the first Novo.
    void habilitaBotoes();
    bool recusa(const QString& mensagem, QWidget* foco);

    Registro faixa_;
    VinculoRegistro vinculo_;
    bool iniciado_ = false;

    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
