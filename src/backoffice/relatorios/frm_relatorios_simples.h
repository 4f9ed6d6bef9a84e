#pragma once
// The small report forms of the customers and the curves, each a period (or a month) and
// its choices, "Imprimir" and "Sair":
//   TfrmRelatorioMovimentoContaCliente  the manual movements of the customers' accounts
//   TfrmRelatorioAniversariantes        the customers born in a month
//   TfrmRelatorioABC                    the ABC curve of products or categories
//   TfrmRelatorioABCPagamentos          the ABC curve of payment forms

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

class TfrmRelatorioMovimentoContaCliente : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmRelatorioMovimentoContaCliente(QWidget* sender);

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QLineEdit* edCodCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    bool btImprimirClick();
};

class TfrmRelatorioAniversariantes : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmRelatorioAniversariantes(QWidget* sender);

    QComboBox* cbMes = nullptr;  // "Janeiro" ... "Dezembro", opened on this month
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    bool btImprimirClick();
};

class TfrmRelatorioABC : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmRelatorioABC(QWidget* sender);

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    configuracao::GrupoOpcoes* rgAnalise = nullptr;  // "Análise por"
    configuracao::GrupoOpcoes* rgAgrupar = nullptr;  // "Agrupar"
    GradeModel* dsRelatorioProdutos = nullptr;
    QTableView* grRelatorio = nullptr;
    QPushButton* btFiltrar = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    // The rows shown, read beside the window; nothing when the user cancelled.
    std::optional<db::Result> btFiltrarClick();
    bool btImprimirClick();
};

class TfrmRelatorioABCPagamentos : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmRelatorioABCPagamentos(QWidget* sender);

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    GradeModel* dsRelatorio = nullptr;
    QTableView* grRelatorio = nullptr;
    QPushButton* btFiltrar = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    // The rows shown, read beside the window; nothing when the user cancelled.
    std::optional<db::Result> btFiltrarClick();
    bool btImprimirClick();
};

}  // namespace qvx::backoffice
