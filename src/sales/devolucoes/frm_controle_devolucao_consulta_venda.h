#pragma once
// TfrmControleDevolucaoConsultaVenda ("Seleção de venda - Devolução"): finds the closed sale
// to return goods of, after a user holding the return right identified himself. In
// return-at-sale mode it closes after one return and hands its credit to the point of sale.

#include <memory>

#include "sales/devolucoes/devolucao.h"
#include "shell/forms/frm_padrao.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qvx {
class GradeModel;
}

namespace qvx::devolucoes {

class TfrmControleDevolucaoConsultaVenda : public TfrmPadrao {
    Q_OBJECT
public:
    // Null when no user with the return right identified himself.
    static std::unique_ptr<TfrmControleDevolucaoConsultaVenda> Cria(QWidget* sender, bool modo_devolucao_pdv);

    int Tag() const { return tag_; }
    // The credit of the last return and the customer credited (0 and 0 for a cash refund).
    double valor_devolucao_cliente = 0;
    int id_cliente_devolucao = 0;

    void Filtrar();
    void Confirma();
    void Cancelar();

    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QLineEdit* edTermo = nullptr;
    QComboBox* cbBuscandoPor = nullptr;
    QPushButton* btFiltrar = nullptr;
    QTableView* grVendas = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    GradeModel* qrVendasCliente = nullptr;

private:
    TfrmControleDevolucaoConsultaVenda(QWidget* sender, bool modo_devolucao_pdv, int id_usuario);

    bool modoPdv_;
    int idUsuario_;
    int tag_ = 0;
    db::Result vendas_;
};

}  // namespace qvx::devolucoes
