#pragma once
// TfrmControleDeliveryFechamento ("Delivery - Fechamento") on one delivery order, in two
// modes. Announce: the customer says how he will pay; the plan, the discount, total and CPF
// and the kitchen queue are written, and the ticket printed when asked; nothing is charged.
// Finish: the plan comes back as the payments; "Confirma" asks the fiscal route and finishes
// the order on the closing recorder (entrega_fechamento.h). The ticket prints without the
// form being shown (ImprimirRelatorio).

#include <QDialog>
#include <QList>
#include <QString>

#include "restaurant/entrega/entrega_cupom.h"
#include "restaurant/entrega/entrega_fechamento.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace qvx {
class CampoNumero;
}

namespace qvx::restaurante {

// A payment form the buttons offer.
struct FormaEntrega {
    int id_formapgto = 0;
    QString descricao;  // for_002
    int sfi_codigo = 0;
    bool fiado = false;
    QChar bandeira;     // 'M', 'V', 'A', 'O'
    int id_conta = 0;
};
// The company's active payment forms that are not for returns, store credit only with its
// account, in code order.
QList<FormaEntrega> FormasPagamentoEntrega();

// How "Confirma" ended.
enum class DesfechoConfirmaEntrega {
    Parou,     // a check stopped it (its message shown); nothing written
    Anunciada, // announce mode: the plan recorded
    SemRota,   // finish mode: the route chooser closed without a choice (the form stays, Tag 0)
    Falhou,    // finish mode: the document failed (or may exist and was kept)
    Encerrada, // finish mode: the order closed
};

class TfrmControleDeliveryFechamento : public QDialog {
    Q_OBJECT
public:
    TfrmControleDeliveryFechamento(QWidget* owner, int id_venda, bool concluir_venda);

    // Whether the order's summary was found (a sale of this company).
    bool carregada() const { return resumo_.id_venda > 0; }
    int Tag() const { return tag_; }
    DesfechoConfirmaEntrega desfecho() const { return desfecho_; }

    // Set by the finishing dialog before it triggers "Confirma".
    bool venda_concluida = false;
    int id_entregador = 0;
    QString nome_entregador;

    // The order's summary and its stored payment plan read again, dropping what was typed
    // and not recorded (a cancelled change of payment).
    void RecarregaPlano();
    // The ticket, `numero_vias` copies, with the driver when `com_entregador`. True when sent.
    bool ImprimirRelatorio(bool com_entregador, int numero_vias);
    // Adds the value typed to the list as a payment of `forma` (the button's caption given).
    void insereParcela(const FormaEntrega& forma, const QString& descricao);
    // A button of the given kind: "Dinheiro", "Cheque", "Fiado"; a card menu item by its
    // flag letter; "Outra" by form id.
    void pagaDinheiro();
    void pagaCheque();
    void pagaFiado();
    void pagaCartao(bool credito, QChar bandeira);
    void pagaOutra(int id_formapgto);
    // Deletes line `linha` after "Deseja excluir o registro?".
    void excluiParcela(int linha);
    void verificaCpf();
    // "Confirma".
    void Confirma();

    const ResumoEntrega& resumo() const { return resumo_; }
    const ValoresFechamentoMesa& valores() const { return valores_; }
    const QList<fechamento::ParcelaPagamento>& parcelas() const { return parcelas_.linhas(); }

    // The page route's last step; tests write the job to a PDF.
    ImprimeRelatorioPagina imprimeRelatorio;

    QLabel* lbTotalItens;
    QLabel* lbTaxa;
    QLabel* lbTotalPagar;
    QLabel* lbTotalPago;
    QLabel* lbRestante;
    QLabel* lbTroco;
    QLabel* lbCliente;
    CampoNumero* edDescontoPercent;
    CampoNumero* edDesconto;
    CampoNumero* edValor;
    QLineEdit* edAutorizacao;
    QLineEdit* edCpf;
    QToolButton* btDinheiro;
    QToolButton* btCredito;
    QToolButton* btDebito;
    QToolButton* btCheque;
    QToolButton* btFiado;
    QToolButton* btOutra;
    QTableWidget* grParcelas;
    QCheckBox* ckImprimirCupom;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void montaBotoes();
    void atualizaTotais();
    void mostraParcelas();
    const FormaEntrega* primeira(int sfi_codigo) const;
    DesfechoConfirmaEntrega confirma();
    DesfechoConfirmaEntrega finaliza(int id_cliente, const QList<fechamento::ParcelaFiado>& fiado, double valor_fiado);

    int idVenda_ = 0;
    int tag_ = 0;
    DesfechoConfirmaEntrega desfecho_ = DesfechoConfirmaEntrega::Parou;
    ResumoEntrega resumo_;
    ValoresFechamentoMesa valores_;
    fechamento::ParcelasPagamentos parcelas_{fechamento::RegraParcelas::PlanoEntrega};
    QList<FormaEntrega> formas_;
    ConfigCupomEntrega cupom_;
    bool imprimirAposFinalizar_ = false;
    bool utilizaGaveta_ = false;
    bool cedeTroco_ = false;
    bool semCozinha_ = false;
    bool nfceContingencia_ = false;
    bool sugerirContingencia_ = false;
};

}  // namespace qvx::restaurante
