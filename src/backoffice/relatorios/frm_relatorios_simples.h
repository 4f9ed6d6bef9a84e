#pragma once
// The small report forms of the customers and the curves, each a period (or a month) and
// its choices, "Imprimir" and "Sair":
//   TfrmRelatorioMovimentoContaCliente  the manual movements of the customers' accounts
//   TfrmRelatorioAniversariantes        the customers born in a month
//   TfrmRelatorioABC                    the ABC curve of products or categories
//   TfrmRelatorioABCPagamentos          the ABC curve of payment forms
// Their actions read and lay out beside the window and return at once; what the user sees next
// (the preview, the grid, a message) comes as the work ends. The tests are told then too.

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

    // `aoTerminar(true)` once the preview was shown; false when cancelled, failed or empty.
    void btImprimirClick(std::function<void(bool exibido)> aoTerminar = {});
};

class TfrmRelatorioAniversariantes : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmRelatorioAniversariantes(QWidget* sender);

    QComboBox* cbMes = nullptr;  // "Janeiro" ... "Dezembro", opened on this month
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    // `aoTerminar(true)` once the preview was shown; false when cancelled, failed or empty.
    void btImprimirClick(std::function<void(bool exibido)> aoTerminar = {});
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

    // Shows the rows once read; `aoFiltrar` is given them then, or null when the user cancelled
    // (the grid keeps what it showed) or the read failed.
    void btFiltrarClick(std::function<void(const db::Result* linhas)> aoFiltrar = {});
    // `aoTerminar(true)` once the preview was shown; false when cancelled, failed or empty.
    void btImprimirClick(std::function<void(bool exibido)> aoTerminar = {});

private:
    void mostraLinhas(const db::Result& linhas, const DesenhoLista& desenho);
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

    // Shows the rows once read; `aoFiltrar` is given them then, or null when the user cancelled
    // (the grid keeps what it showed) or the read failed.
    void btFiltrarClick(std::function<void(const db::Result* linhas)> aoFiltrar = {});
    // `aoTerminar(true)` once the preview was shown; false when cancelled, failed or empty.
    void btImprimirClick(std::function<void(bool exibido)> aoTerminar = {});
};

}  // namespace qvx::backoffice
