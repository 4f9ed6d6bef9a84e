#pragma once
// The two dialogs of the delivery board that move an order out of the kitchen and to its end:
// TfrmControleDeliverySelecaoEntregador ("Delivery - Seleção de Entregador") puts it on the
// road with a driver, and TfrmControleDeliveryFinaliza ("Controle Delivery - Finalizar")
// finishes it through the delivery closing in finish mode, then writes when it was delivered.

#include <QDialog>
#include <memory>

#include "restaurant/entrega/entrega_fechamento.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx::restaurante {

class TfrmControleDeliveryFechamento;

class TfrmControleDeliverySelecaoEntregador : public QDialog {
    Q_OBJECT
public:
    TfrmControleDeliverySelecaoEntregador(QWidget* owner, int id_venda);

    int Tag() const { return tag_; }
    void Confirma();

    QTableWidget* grEntregadores;
    QCheckBox* ckImprimirRecibo;
    QPushButton* btConfirma;
    QPushButton* btCancelar;
    // The ticket's page route, for tests.
    ImprimeRelatorioPagina imprimeRelatorio;

private:
    int idVenda_;
    QList<Entregador> entregadores_;
    int tag_ = 0;
};

class TfrmControleDeliveryFinaliza : public QDialog {
    Q_OBJECT
public:
    TfrmControleDeliveryFinaliza(QWidget* owner, int id_venda);
    ~TfrmControleDeliveryFinaliza() override;

    // False when an opening check refused (its message shown): the caller does not show it.
    bool podeAbrir() const { return podeAbrir_; }
    int Tag() const { return tag_; }

    void AlterarFormaPagamento();
    void Confirma();
    // The closing form the dialog keeps, in announce mode until "Confirma".
    TfrmControleDeliveryFechamento& fechamento() { return *fechamento_; }

    QComboBox* cbEntregador;
    QLabel* lbEntregador;
    QLabel* lbDataSaida;
    QLabel* lbHoraSaida;
    QLabel* lbSubtotal;
    QLabel* lbDesconto;
    QLabel* lbTroco;
    QLabel* lbTotalReceber;
    QLineEdit* edObservacao;
    QPushButton* btConfirma;
    QPushButton* btCancelar;
    QPushButton* btAlterarPagamento;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void carregaVenda();
    void mostraPagamento();
    int entregadorEscolhido() const;

    int idVenda_;
    bool podeAbrir_ = false;
    bool b_taxa_entrega_ = false;
    int tag_ = 0;
    std::unique_ptr<TfrmControleDeliveryFechamento> fechamento_;
};

}  // namespace qvx::restaurante
