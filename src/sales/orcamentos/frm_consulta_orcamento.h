#pragma once
// TfrmConsultaorcamento: the list of pending quotes, quotes closed as sale (for the point of
// sale or for an invoice) or the delivery platform's orders, with the items of the current
// row; returns the chosen id and cancels platform orders.

#include "sales/orcamentos/consulta_orcamento.h"
#include "shell/forms/frm_padrao.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qvx {
class GradeModel;
}

namespace qvx::orcamentos {

class TfrmConsultaorcamento : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmConsultaorcamento(QWidget* sender, int situacao, const QString& tipo_finalizacao, int vendedorIfood);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    int id_orcamentoretorno = 0;

    void Pesquisar();
    void acAlterarExecute();
    void acCancelarPedidoExecute();
    void acSairExecute();
    // The current row of the list (-1 without rows) and the items it shows.
    int linhaAtual() const;
    void SetLinhaAtual(int linha);

    QLabel* lbCabecalho = nullptr;
    QLabel* lbF2 = nullptr;
    QLabel* lbF9 = nullptr;
    QLineEdit* edBusca = nullptr;
    QComboBox* cbCampo = nullptr;
    QPushButton* btPesquisar = nullptr;
    QTableView* grOrcamentos = nullptr;
    QTableView* grItens = nullptr;
    QPushButton* btAlterar = nullptr;
    QPushButton* btCancelarPedido = nullptr;
    QPushButton* btSair = nullptr;
    GradeModel* dsOrcamentos = nullptr;
    GradeModel* dsItens = nullptr;

private:
    void abreLista(CampoBuscaOrcamento campo, const QString& texto);
    void mostraItens();

    ModoConsultaOrcamento modo_;
    db::Result linhas_;
};

}  // namespace qvx::orcamentos
