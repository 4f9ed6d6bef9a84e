#pragma once
// TfrmVendaSelecaoTamanho: the size of a product sold by size, one row for each of the
// five sizes P, M, G, GG and E with the company's caption and the product's price, whatever
// the price. The grid opens on the product's default size.

#include "sales/seletores/frm_selecao_grade.h"

class QLabel;

namespace qvx {

class TfrmVendaSelecaoTamanho : public TfrmSelecaoGrade {
    Q_OBJECT
public:
    // Null, after "Produto não encontrado!", when the query has no row.
    static TfrmVendaSelecaoTamanho* Create(QWidget* sender, int id_material);

    QString tamanho;  // the chosen code: "P", "M", "G", "GG" or "E"
    QLabel* lbDescricao = nullptr;

    void Confirma() override;

private:
    TfrmVendaSelecaoTamanho(QWidget* sender, const QString& descricao);
};

}  // namespace qvx
