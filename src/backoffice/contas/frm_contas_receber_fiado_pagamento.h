#pragma once
// TfrmContasReceberFiadoPagamento ("Contas a Receber - Fiado - Pagamento"): receives the
// chosen instalments into the open cash session with interest by the company's rule and
// prints the receipt. Tag 1 when a receipt was recorded.

#include <QDialog>
#include <memory>

#include "backoffice/contas/contas_receber.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace qvx::backoffice {

class TfrmContasReceberFiadoPagamento : public QDialog {
    Q_OBJECT
public:
    // Nothing, after "Nenhum item selecionado!", for an empty list.
    static std::unique_ptr<TfrmContasReceberFiadoPagamento> Cria(QWidget* owner, const QList<int>& ids);

    enum Coluna {
        kColDocumento = 0, kColVencimento, kColValor, kColJaPago, kColDias, kColDesconto, kColAcrescimo, kColTaxa,
        kColJuros, kColRestante, kColPagamento, kColObservacao
    };

    void Confirma();
    // Applies an edit of the grid and recomputes the row.
    void AlteraCelula(int linha, int coluna, const QVariant& valor);
    double SomaPagamentos() const;
    // Prints the receipt of the grid's instalments, each with what it received now: tag text
    // on the "CAIXA" profile in ESC/POS mode, else the page report in a preview. A printer
    // that fails is reported ("Erro ao imprimir!") and nothing else changes.
    void ImprimeRecibo(const QList<ParcelaRecebimento>& parcelas);

    const QList<ParcelaRecebimento>& Parcelas() const { return dados_.parcelas; }

    QTableWidget* grParcelas = nullptr;
    CampoNumero* edValorPagamento = nullptr;
    QComboBox* cbFormaPagamento = nullptr;
    QLabel* lbCliente = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    int Tag = 0;
    bool modo_escpos = false;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void confirma();
    TfrmContasReceberFiadoPagamento(QWidget* owner, DadosRecebimento dados);
    void mostraLinha(int linha);
    DadosRecebimento dados_;
    bool preenchendo_ = false;
};

}  // namespace qvx::backoffice
