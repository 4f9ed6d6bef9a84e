#pragma once
// TfrmRelatorioHistoricoVendasCliente ("Histórico  de Vendas"): a customer's sales (or
// every customer's) in a period, by type and state, with their items and totals, listed
// and printed "Resumido", "Detalhado" or as the "Somatória de vendas" per customer.

#include "backoffice/relatorios/relatorios_clientes.h"
#include "shell/forms/frm_padrao.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qvx {
class GradeModel;
}
namespace qvx::configuracao {
class GrupoOpcoes;
}

namespace qvx::backoffice {

class TfrmRelatorioHistoricoVendasCliente : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmRelatorioHistoricoVendasCliente(QWidget* sender);

    configuracao::GrupoOpcoes* rgTipoVenda = nullptr;
    configuracao::GrupoOpcoes* rgSituacao = nullptr;
    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QLineEdit* edCodCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QComboBox* cbRelatorio = nullptr;
    GradeModel* dsVendas = nullptr;
    QTableView* grVendas = nullptr;
    GradeModel* dsItens = nullptr;
    QTableView* grItens = nullptr;
    QLabel* lbValorTotal = nullptr;
    QLabel* lbTotalAcrescimo = nullptr;
    QLabel* lbTotalDesconto = nullptr;
    QLabel* lbNroVendas = nullptr;
    QPushButton* btFiltrar = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    FiltroHistoricoVendas filtro() const;
    // False when the user cancelled the reading (the grids keep what they showed).
    bool btFiltrarClick();
    // False (and the message) when there is nothing to print.
    bool btImprimirClick();
    void aplicaPeriodo(const PeriodoDatas& periodo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    void mostraItensDaVenda();
    db::Result vendas_;
    db::Result itens_;
};

}  // namespace qvx::backoffice
