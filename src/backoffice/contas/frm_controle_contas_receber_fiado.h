#pragma once
// TfrmControleContasReceberFiado ("Contas a Receber - Fiado"): the customers with
// receivables by the filters and the instalments of the current one; ticked instalments
// are received, new ones entered, and the payments report printed.

#include <QDialog>
#include <optional>

#include "backoffice/contas/contas_receber.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx::backoffice {

class TfrmControleContasReceberFiado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmControleContasReceberFiado(QWidget* owner);

    FiltroContasReceber Filtro() const;
    void MostraFiltro(const FiltroContasReceber& filtro);  // the filter's fields set to `filtro`
    void Filtrar();
    void MostraParcelas();
    void Incluir();
    void Pagamento();
    void RelatorioPagamentos();
    std::optional<report::Document> DocumentoRelatorio();

    QComboBox* cbSituacaoConta = nullptr;
    QComboBox* cbTipoData = nullptr;
    QComboBox* cbSituacaoSaldo = nullptr;
    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QLineEdit* edNome = nullptr;
    QPushButton* btFiltrar = nullptr;
    QTableWidget* grClientes = nullptr;
    QTableWidget* grParcelas = nullptr;
    QLabel* lbTotalSelecionado = nullptr;
    QPushButton* btIncluir = nullptr;
    QPushButton* btPagamento = nullptr;
    QPushButton* btRelatorio = nullptr;
    QPushButton* btSair = nullptr;
    db::Result qrClientes;
    db::Result qrParcelas;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void atualizaTotalSelecionado();
};

}  // namespace qvx::backoffice
