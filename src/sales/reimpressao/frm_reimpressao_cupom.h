#pragma once
// TfrmReimpressaoCupom: the closed sales of a date range, of every terminal, to reprint a
// sale's non-fiscal receipt (any mode but "C"), to cancel a sale (mode "C") or, where the
// company issues both documents, to issue an NFC-e for a sale closed without one. The
// receipt and the NFC-e are the sale closing's; the cancel is CancelaVenda's.

#include <QString>
#include <optional>

#include "sales/reimpressao/cancelamento_cupom.h"
#include "shell/forms/frm_padrao.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace qvx {
class GradeModel;
}

namespace qvx::reimpressao {

class TfrmReimpressaoCupom : public TfrmPadrao {
    Q_OBJECT
public:
    // Both dates today, the list loaded for today with every state and type.
    TfrmReimpressaoCupom(QWidget* sender, const QString& Modo);

    void Pesquisar();
    void Imprimir();
    void ConverterNFE();
    void CancelarVenda();

    QComboBox* cbSituacao = nullptr;
    QComboBox* cbTipoVenda = nullptr;
    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QPushButton* btPesquisar = nullptr;
    QTableView* grVendas = nullptr;
    QLabel* lbLegenda = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btCancelarVenda = nullptr;
    QPushButton* btConverterNFE = nullptr;
    QPushButton* btSair = nullptr;
    GradeModel* qrVendas = nullptr;

private:
    void criaControles();
    // The row under the cursor; nothing when the list is empty or no row is current.
    std::optional<VendaListada> vendaAtual() const;
    // Reprint and conversion refuse a cancelled sale alike.
    std::optional<VendaListada> vendaNaoCancelada() const;
    void cancela(const VendaListada& venda);
};

}  // namespace qvx::reimpressao
