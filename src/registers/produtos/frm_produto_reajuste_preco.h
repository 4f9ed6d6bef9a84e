#pragma once
// TfrmProdutoReajustePreco ("Reajuste de Preço"): lists the company's products with the
// new prices of one kind of adjustment, lets one row's values be edited, and writes the
// ticked rows.

#include <vector>

#include "registers/comum/campos_cadastro.h"
#include "registers/produtos/reajuste_preco.h"
#include "shell/forms/frm_modelo.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx {
class CampoNumero;
}

namespace qvx::cadastros {

class TfrmProdutoReajustePreco : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmProdutoReajustePreco(QWidget* sender = nullptr);

    QLineEdit* edCodigo;
    QPushButton* btBuscaProduto;
    QLineEdit* edDescricao;
    QComboBox* cbCategoria;
    QCheckBox* ckSomenteAtivos;
    CampoNumero* edAjuste;
    QComboBox* cbTipoAjuste;
    QPushButton* btFiltrar;
    QTableWidget* gdProdutos;
    CampoNumero* edMargem;
    CampoNumero* edValorCusto;
    CampoNumero* edValorVenda;
    CampoNumero* edValorPrazo;
    QPushButton* btEditar;
    QPushButton* btSalvar;
    QPushButton* btCancelar;
    QPushButton* btConfirma;
    QPushButton* btSair;

    void Filtrar();
    void Confirma();
    void EditarLinha();
    void SalvarLinha();
    void CancelarLinha();

private:
    void mostraLinhas();
    void mostraColunas();
    void mostraEdicao();
    void limpaFiltro();

    std::optional<std::vector<LinhaReajuste>> linhas_;  // nothing before a filter
    TipoReajuste tipo_ = TipoReajuste::PrecoVenda;
    int linhaEmEdicao_ = -1;
    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
