#pragma once
// TfrmGraficoVendas ("Gráfico de Vendas"): the sales pie chart of the period, on Qt Charts.
// Shown, it sets the period, applies the chart's choice rules and opens the chart at once.

#include <functional>

#include "backoffice/relatorios/relatorios_clientes.h"
#include "shell/forms/frm_padrao.h"

class QCheckBox;
class QChartView;
class QComboBox;
class QDateEdit;
class QPieSeries;
class QPushButton;
class QSpinBox;

namespace qvx::configuracao {
class GrupoOpcoes;
}

namespace qvx::backoffice {

class TfrmGraficoVendas : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmGraficoVendas(QWidget* sender, int i_grafico);

    QComboBox* cbRelatorio = nullptr;
    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    configuracao::GrupoOpcoes* rgFiltro = nullptr;
    configuracao::GrupoOpcoes* rgFiltroTipo = nullptr;
    QSpinBox* edNroRec = nullptr;
    configuracao::GrupoOpcoes* rgFiltroGraficoTipoValor = nullptr;
    QCheckBox* ckMostraLegenda = nullptr;
    QPushButton* btAbrir = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;
    QChartView* chGrafico = nullptr;

    FiltroGraficoVendas filtro() const;
    // "Lucro de produtos vendidos" analyses by value and locks the choice; the others unlock it.
    void cbRelatorioChange();
    // Reads beside the window and returns at once; the pie is drawn when read. `aoTerminar`
    // then: false when cancelled, failed or without rows (and the message).
    void btAbrirClick(std::function<void(bool desenhou)> aoTerminar = {});
    void btImprimirClick();
    // The series on the chart now, null before the first "Abrir" with rows.
    QPieSeries* serie() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    // The pie of the rows read; false (and the message) when there are none.
    bool desenha(const FiltroGraficoVendas& f, const QString& titulo, bool porcentagem, const db::Result& linhas);
    int linhasGrafico_ = 0;
};

}  // namespace qvx::backoffice
