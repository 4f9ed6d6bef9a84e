#pragma once
// TfrmControleDevolucaoDevolucaoItens ("Seleção de itens - Devolução"): the items of the
// chosen sale, the list of what is being returned with its quantities, and the return.

#include <QMap>
#include <memory>

#include "sales/devolucoes/devolucao.h"
#include "shell/forms/frm_padrao.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace qvx {
class GradeModel;
}

namespace qvx::devolucoes {

class TfrmControleDevolucaoDevolucaoItens : public TfrmPadrao {
    Q_OBJECT
public:
    // Null, after its message, without an open cash session, a refund payment form or any
    // item in the sale.
    static std::unique_ptr<TfrmControleDevolucaoDevolucaoItens> Cria(QWidget* sender, int id_usuario_dev, int id_venda);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    bool credito = false;
    double valor = 0;
    int id_cliente = 0;

    void Selecionar();
    void Remover();
    void Confirma();
    void Cancelar();
    // Sets the quantity to return of a row of the return list, as typed in it.
    void EditaQuantidade(int linha, double quantidade);

    QTableView* grItens = nullptr;
    QTableWidget* grDevolucao = nullptr;
    QLabel* lbTotal = nullptr;
    QPushButton* btSelecionar = nullptr;
    QPushButton* btRemover = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    GradeModel* dsItens = nullptr;
    // The current row of the return list: "Item", "Qtde. Venda", "Valor Unit. ",
    // "Valor Dev. ", "Qtde. Dev.".
    QLineEdit* edItemAtual = nullptr;
    QLineEdit* edQtdeVendaAtual = nullptr;
    QLineEdit* edValorUnitAtual = nullptr;
    QLineEdit* edValorDevAtual = nullptr;
    QLineEdit* edQtdeDevAtual = nullptr;

    const ListaDevolucao& lista() const { return lista_; }

private:
    TfrmControleDevolucaoDevolucaoItens(QWidget* sender, int id_usuario_dev, int id_venda, int id_formapgto,
                                        const db::Result& itens);
    void mostraLista();
    void mostraLinhaAtual();
    // The sale's items read again after a refusal (another terminal returned some meanwhile):
    // each line of the list keeps its quantity, up to what is left of its item, and goes
    // when nothing is left.
    void recarregaItens();

    int idUsuario_;
    int idVenda_;
    int idFormapgto_;
    db::Result itens_;
    ListaDevolucao lista_;
    bool mostrando_ = false;
    QMap<int, QString> recusas_;  // row to the refusal of the quantity typed in it
};

}  // namespace qvx::devolucoes
