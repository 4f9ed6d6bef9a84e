#pragma once
// TfrmRelatorioHistoricoVendasCliente ("Histórico  de Vendas"): a customer's sales (or
// every customer's) in a period, by type and state, with their items and totals, listed
// and printed "Resumido", "Detalhado" or as the "Somatória de vendas" per customer.

#include <functional>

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
    // Reads beside the window and returns at once; the grids show the sales when read.
    // `aoFiltrar(false)` when the user cancelled the reading or it failed (the grids keep what
    // they showed).
    void btFiltrarClick(std::function<void(bool mostrou)> aoFiltrar = {});
    // Then lays the printout out beside the window; `aoTerminar(true)` once it was shown, false
    // when cancelled, failed or there was nothing to print (and the message).
    void btImprimirClick(std::function<void(bool exibido)> aoTerminar = {});
    void aplicaPeriodo(const PeriodoDatas& periodo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    void mostraHistorico(const FiltroHistoricoVendas& f, HistoricoVendas lido);
    void mostraItensDaVenda();
    db::Result vendas_;
    db::Result itens_;
};

}  // namespace qvx::backoffice
