#pragma once
// TfrmVendaSelecaoPreco ("Seleção de preço de venda"): the cashier sells a product at its
// cash price ("A vista", mat_008) or its term price ("A prazo", valor_tabela2). A price of
// 0 or less cannot be chosen.

#include "sales/seletores/frm_selecao_grade.h"

class QLabel;

namespace qvx {

class TfrmVendaSelecaoPreco : public TfrmSelecaoGrade {
    Q_OBJECT
public:
    // Null, after "Produto não encontrado!", when the company has no such product.
    static TfrmVendaSelecaoPreco* Create(QWidget* owner, int id_material);

    double valor = 0.0;  // the chosen unit price
    QLabel* lbProduto = nullptr;

    void Confirma() override;

private:
    TfrmVendaSelecaoPreco(QWidget* owner, const QString& produto);
};

}  // namespace qvx
