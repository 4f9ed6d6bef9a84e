#pragma once
// TfrmPesquisavendabalcao1 ("Pesquisa Vendas Balcão"): the company's sales on hold (state
// 21, of any type, restaurant sales pre-closed included), the newest current when shown.
// "Finalizar Venda" asks and hands the current sale back to the counter sale in state 0;
// the caller then reads ven_001 and emp_001.

#include "sales/seletores/frm_selecao_grade.h"

namespace qvx {

class TfrmPesquisavendabalcao1 : public TfrmSelecaoGrade {
    Q_OBJECT
public:
    explicit TfrmPesquisavendabalcao1(QWidget* owner);

    // The current row's sale and company; 0 without rows.
    int ven_001() const;
    int emp_001() const;

    void Confirma() override { btConfirmaClick(); }
    void btConfirmaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void abreLista();
    int valorAtual(const QString& coluna) const;
};

}  // namespace qvx
