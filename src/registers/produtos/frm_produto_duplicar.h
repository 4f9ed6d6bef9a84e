#pragma once
// TfrmProdutoDuplicar ("Duplicar Produto"): copies the product chosen in the product list
// under a new code, description and prices, with its recipe and a starting stock.

#include <optional>

#include "registers/comum/campos_cadastro.h"
#include "shell/forms/frm_modelo.h"
#include "shell/widgets/campo_numero.h"

class QLineEdit;
class QPushButton;

namespace qvx::cadastros {

class TfrmProdutoDuplicar : public TfrmModelo {
    Q_OBJECT
public:
    // Null, after its message, when the user may not use the product register.
    static TfrmProdutoDuplicar* Create(QWidget* sender, int id_material);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edQtdeEstoque;
    QLineEdit* edValorCusto;
    QLineEdit* edValorVenda;
    QLineEdit* edLucro;
    QLineEdit* edValorPrazo;
    QLineEdit* edValorAtacado;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    void Confirma();

private:
    TfrmProdutoDuplicar(QWidget* sender, int id_material);
    void custoOuMargemMudou();
    void precoMudou();
    bool recusa(const QString& mensagem, QLineEdit* foco);
    // The rule of a figure's field, and its number (nothing while the text is refused).
    RegraNumero regra(const QLineEdit* edit) const;
    std::optional<double> numero(const QLineEdit* edit) const;

    int idOrigem_;
    bool recalculando_ = false;
    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
