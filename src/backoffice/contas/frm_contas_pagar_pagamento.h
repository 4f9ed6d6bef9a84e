#pragma once
// TfrmContasPagarPagamento ("Contas a Pagar - Pagamento"): pays the chosen payables from a
// bank account or the open cash register; per row the account, history, payment date,
// discount, surcharge or amount paid may change. Tag 1 after a payment.

#include <QDialog>
#include <QList>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/regras_contas.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

namespace qvx::backoffice {

class TfrmContasPagarPagamento : public QDialog {
    Q_OBJECT
public:
    TfrmContasPagarPagamento(QWidget* sender, int id_usuario_pagamento, const QList<int>& ItensSelecionados);

    enum Coluna {
        kColId = 0, kColVencimento, kColPagamento, kColNota, kColFornecedor, kColDocumento, kColValor,
        kColDesconto, kColAcrescimo, kColValorPago, kColConta, kColNomeConta, kColHistorico
    };

    void Confirma();
    void EscolheRota(RotaPagamento rota);
    // Applies an edit of the grid by the row rules; false (told) when refused.
    bool AlteraCelula(int linha, int coluna, const QVariant& valor);
    double TotalPago() const;

    QTableWidget* grContas = nullptr;
    QRadioButton* rbContaBancaria = nullptr;
    QRadioButton* rbCaixa = nullptr;
    QLineEdit* edContaCorrente = nullptr;
    QLabel* lbContaCorrente = nullptr;
    CampoNumero* edValorBanco = nullptr;
    QComboBox* cbFormaPagamento = nullptr;
    CampoNumero* edValorCaixa = nullptr;
    QLineEdit* edObservacao = nullptr;
    QLabel* lbTotais = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    int Tag = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void confirma();
    void carrega(const QList<int>& ids);
    void mostraLinha(int linha);
    void mostraTotais();
    struct Linha {
        PagamentoContaPagar pagamento;
        LinhaPagamento regras;
    };
    QList<Linha> linhas_;
    int id_usuario_ = 0;
    int id_contacorrente_ = 0;
    bool preenchendo_ = false;
};

}  // namespace qvx::backoffice
