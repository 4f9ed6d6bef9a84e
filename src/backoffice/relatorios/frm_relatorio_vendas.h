#pragma once
// TfrmRelatorioVendas ("Relatórios"): the report hub. The user picks one of the 29 reports,
// the period and the filters the report takes, and "Imprimir" previews it; the product
// lists and the surcharges also print on the cash desk's roll ("Térmica (bobina)").

#include <functional>

#include "backoffice/relatorios/relatorios_vendas.h"
#include "shell/forms/frm_padrao.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvx::configuracao {
class GrupoOpcoes;
}

namespace qvx::backoffice {

class TfrmRelatorioVendas : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmRelatorioVendas(QWidget* sender, int i_relatorio);

    QComboBox* cbRelatorio = nullptr;
    QLabel* lbCategoria = nullptr;
    QComboBox* cbFiltroCategoria = nullptr;
    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    configuracao::GrupoOpcoes* rgFiltro = nullptr;
    configuracao::GrupoOpcoes* rgImpressora = nullptr;
    QGroupBox* gbFiltroNFe = nullptr;
    QLineEdit* edCodCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QLineEdit* edCFOP = nullptr;
    QLabel* lbCFOP = nullptr;
    QLineEdit* edCodigofornecedor = nullptr;
    QLabel* lblFornecedor = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btCancelar = nullptr;

    // The choices on screen as the report's query takes them.
    FiltroRelatorioVendas filtro() const;

    // ImprimeRelatorioVendas of the choices: returns at once, `aoTerminar` when it ended.
    void btImprimirClick(std::function<void(bool exibido)> aoTerminar = {});
    void btCancelarClick();
    void cbRelatorioChange();
    void edCodClienteExit();
    void edCFOPExit();
    void edCodigofornecedorExit();
    void PesquisaCliente();
    void PesquisaCFOP();
    void PesquisaFornecedor();

private:
    void montaTela();
    void carregaCategorias();
};

}  // namespace qvx::backoffice
