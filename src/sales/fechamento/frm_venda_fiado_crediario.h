#pragma once
// TfrmVendaFiadoCrediario ("Controle de Fiado / Crediário"): the instalment plan of a
// store-credit sale. The row paid from the customer's balance, the instalments of a payment
// condition, manual editing and the plan's checks; it writes nothing, the closing reads
// cdsParcelasFiado and id_cliente after a confirmation (Tag 1).

#include <QDate>
#include <QList>
#include <optional>

#include "sales/fechamento/parcelas_fiado.h"
#include "shell/forms/frm_padrao.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qvx::fechamento {

class TfrmVendaFiadoCrediario : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmVendaFiadoCrediario(QWidget* sender, int id_venda, int id_cliente, double valor_fiado,
                            const QDate& hoje = {});

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    int id_cliente() const { return idCliente_; }
    const QList<ParcelaFiado>& cdsParcelasFiado() const { return plano_; }
    double valor_parcela_saldo() const { return plano_.isEmpty() ? 0.0 : plano_.first().valor; }
    double totalParcelas() const;

    // Rebuilds the balance row; returns what the instalments must cover.
    double geraParcelaSaldo();
    void btGeraParcelasClick();
    void btConfirmaClick();
    void ckLancamentoAvulsoClick();
    void btIncluirClick();
    void btExcluirClick();
    // Takes the grid's cells into the plan; false (with the refusal shown) when an amount is no number.
    bool btSalvarClick();
    void btBuscaClienteClick();
    void edClienteExit();

    QLineEdit* edCliente = nullptr;
    QPushButton* btBuscaCliente = nullptr;
    QLabel* lbNomeCliente = nullptr;
    QLineEdit* edLancamento = nullptr;
    QLineEdit* edVenda = nullptr;
    QLineEdit* edDocumento = nullptr;
    QLineEdit* edValorCrediario = nullptr;
    QComboBox* cbCondicao = nullptr;
    QSpinBox* edDiaVencimento = nullptr;
    QLabel* lbValorParcelas = nullptr;
    QPushButton* btGeraParcelas = nullptr;
    QCheckBox* ckLancamentoAvulso = nullptr;
    QTableWidget* grParcelas = nullptr;
    QPushButton* btIncluir = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btConfirmar = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    void mostraCliente(int id);
    void mostraPlano();
    // The grid's cells into the plan; the first refused amount's reason, naming its instalment.
    QString leGrade();
    void selecionaCondicao();

    int idVenda_;
    int idCliente_ = 0;
    // The customer's own due day, when the company keeps one per customer: it stands over
    // every condition chosen in the dialog.
    std::optional<int> diaCliente_;
    double valorFiado_;
    QDate hoje_;
    QList<ParcelaFiado> plano_;
    bool mostrando_ = false;
};

}  // namespace qvx::fechamento
