#pragma once
// TfrmConsVendaSAT, "Consulta de vendas Fiscais": the login company's sales that received a
// fiscal document (SAT or MF-e CF-e, NFC-e, ECF coupon) in a range of emission dates, and on
// the selected one: reprint its document, mail it as a PDF, cancel it (with the sale type's
// cancellation permission, a justification and its cash session open), send the offline
// NFC-e of the list, and open the NFC-e number voiding; the NFC-e numbers left without a
// document are listed for voiding.

#include <QVector>
#include <memory>

#include "fiscal/issuing/consulta_vendas_fiscais.h"
#include "fiscal/issuing/operacoes_fiscais_console.h"
#include "shell/forms/frm_modelo.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx::issuing {

class TfrmConsVendaSAT : public TfrmModelo {
    Q_OBJECT
public:
    TfrmConsVendaSAT(QWidget* sender, std::unique_ptr<OperacoesFiscaisConsole> operacoes);

    QDateEdit* edDataInicial = nullptr;
    QDateEdit* edDataFinal = nullptr;
    QLineEdit* edCupom = nullptr;
    QLineEdit* edCliente = nullptr;
    QComboBox* cbSituacao = nullptr;
    QComboBox* cbTipoVenda = nullptr;
    QComboBox* cbTipoFiscal = nullptr;
    QTableWidget* gdVendas = nullptr;
    QLabel* lbChaveAcesso = nullptr;
    QLabel* lbChaveCancelamento = nullptr;
    // The NFC-e numbers of the company's series that hold no document: to be voided.
    QLabel* lbNumerosSemNFCe = nullptr;
    QPushButton* btPesquisar = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btCancelarCupom = nullptr;
    QPushButton* btInutilizacao = nullptr;
    QPushButton* btEnviarEmail = nullptr;
    QPushButton* btEnviarContingencia = nullptr;
    QPushButton* btSair = nullptr;

    // The rows of the last search, in the grid's order.
    const QVector<VendaFiscal>& vendas() const { return vendas_; }

    void FormShow();
    void btPesquisarClick();
    void btImprimirClick();
    void btEnviarEmailClick();
    void btCancelarCupomClick();
    void btEnviarContingenciaClick();
    void btInutilizacaoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    // The last search again, as the actions end.
    void atualizaLista();
    void mostraNumerosSemNFCe();
    void mostraVendas();
    void mostraChaves();
    // The selected row; null, after telling the user, without one.
    const VendaFiscal* vendaSelecionada();
    // The CF-e file of a SAT or MF-e sale; empty, after telling the user, when it is missing.
    QString arquivoCFe(const VendaFiscal& venda);
    // The document's cancellation by its kind, then the sale's with every reversal.
    void cancela(const VendaFiscal& venda, int id_usuario, const QString& justificativa);
    // Whether the authority holds the offline NFC-e authorised (asked by its key); raises,
    // with the reason, when it did not answer.
    bool contingenciaAutorizada(const VendaFiscal& venda);
    // CancelaVenda with the cash, stock and store-credit reversals; true when cancelled.
    bool cancelaVenda(const VendaFiscal& venda, int id_usuario, const QString& justificativa);
    // After the document's cancellation: the sale too, unless it was cancelled already.
    void concluiCancelamento(const VendaFiscal& venda, int id_usuario, const QString& justificativa);

    std::unique_ptr<OperacoesFiscaisConsole> operacoes_;
    FiltroVendasFiscais filtro_;
    QVector<VendaFiscal> vendas_;
    int linhaFiltro_ = -1;
    bool mostrado_ = false;
};

}  // namespace qvx::issuing
