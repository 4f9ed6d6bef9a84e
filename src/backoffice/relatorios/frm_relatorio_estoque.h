#pragma once
// TfrmRelatorioEstoque ("Relatórios de estoque"): the nine stock reports with their
// category, movement and supplier choices, printed or written as a CSV file.

#include "backoffice/relatorios/relatorios_estoque.h"
#include "shell/forms/frm_padrao.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qvx::configuracao {
class GrupoOpcoes;
}

namespace qvx::backoffice {

class TfrmRelatorioEstoque : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmRelatorioEstoque(QWidget* sender, int indice_relatorio);

    QComboBox* cbRelatorio = nullptr;
    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QGroupBox* gbCategoria = nullptr;
    QRadioButton* ckTodasCategoria = nullptr;
    QRadioButton* ckCategoria = nullptr;
    QComboBox* cbCategoria = nullptr;
    QGroupBox* gbMovimento = nullptr;
    configuracao::GrupoOpcoes* rgTipoMovimento = nullptr;
    QLineEdit* edCodFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    configuracao::GrupoOpcoes* rgTipoGeracaoRelatorio = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

    // The supplier the edit holds, 0 when none or not a number.
    int cod_fornecedor_filtro = 0;

    FiltroRelatorioEstoque filtro() const;
    void btConfirmaClick();
    void btCancelarClick();
    void cbRelatorioChange();
    void edCodFornecedorExit();
    void PesquisaFornecedor();

private:
    void montaTela();
};

}  // namespace qvx::backoffice
