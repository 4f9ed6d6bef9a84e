#pragma once
// TfrmControleContasPagar ("Contas a Pagar"): lists and filters the payables of the login
// company and starts every action on the ticked rows: entry, payment, edit, cancel,
// reversal and the report.

#include <optional>

#include "backoffice/comum/lista_backoffice.h"
#include "backoffice/contas/contas_pagar.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qvx::backoffice {

class TfrmControleContasPagar : public TfrmListaBackoffice {
    Q_OBJECT
public:
    explicit TfrmControleContasPagar(QWidget* sender);

    FiltroContasPagar Filtro() const;
    void Filtrar();
    void Incluir();
    void Pagamento();
    void Alterar();
    void Cancelar();
    void Estorno();
    void Relatorio();
    // The report over the rows listed, or nothing ("Sem dados para exibir no relatório!").
    std::optional<report::Document> DocumentoRelatorio();

    QRadioButton* rbTodasDatas = nullptr;
    QRadioButton* rbIntervalo = nullptr;
    QComboBox* cbTipoData = nullptr;
    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QComboBox* cbTipoTexto = nullptr;
    QLineEdit* edTexto = nullptr;
    QComboBox* cbSituacao = nullptr;
    QLineEdit* edFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLineEdit* edConta = nullptr;
    QLabel* lbConta = nullptr;
    QPushButton* btFiltrar = nullptr;
    QTableWidget* grContas = nullptr;
    QLabel* lbPagamento = nullptr;
    QLabel* lbCancelamento = nullptr;
    QPushButton* btIncluir = nullptr;
    QPushButton* btPagamento = nullptr;
    QPushButton* btAlterar = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btEstorno = nullptr;
    QPushButton* btRelatorio = nullptr;
    QPushButton* btSair = nullptr;
    db::Result qrContas;
    int id_usuario = 0;

protected:

private:
    void criaControles();
    void mostraDetalhe();
    QList<int> situacoesMarcadas() const;
    int valor(int linha, const char* campo) const;
    int id_fornecedor_ = 0;
    int id_conta_ = 0;
};

}  // namespace qvx::backoffice
