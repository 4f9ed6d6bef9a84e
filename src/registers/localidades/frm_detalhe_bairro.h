#pragma once
// TfrmDetalheBairro, "Cadastro de Bairros": one district of the company with its delivery
// fee, on the plain form with buttons of its own. Opened with 0 it starts a new district;
// the customer register may open it on a district and call Editar at once.

#include <optional>

#include "registers/localidades/bairro.h"
#include "registers/comum/campos_cadastro.h"
#include "shell/forms/frm_modelo.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheBairro : public TfrmModelo, public BotoesCadastro {
    Q_OBJECT
public:
    enum class Estado { Fechado, Navegando, Editando, Inserindo };

    TfrmDetalheBairro(QWidget* sender, int id_bairro);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edBairro = nullptr;
    QLineEdit* edTaxa = nullptr;

    void Novo();
    void Editar();
    void Excluir();
    void Salvar();
    void Cancelar();

    Estado estado() const { return estado_; }
    // The district shown; nothing when the form holds none.
    const std::optional<Bairro>& bairro() const { return bairro_; }

private:
    // Shows the company's district `id` (none when it does not exist) in browse state.
    void abre(int id);
    void setEstado(Estado estado);
    void mostraBairro();

    Estado estado_ = Estado::Fechado;
    std::optional<Bairro> bairro_;
    int idAberto_ = 0;
};

}  // namespace qvx::cadastros
