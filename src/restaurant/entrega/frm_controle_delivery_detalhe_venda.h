#pragma once
// TfrmControleDeliveryDetalheVenda ("Venda"): a delivery order typed, changed or looked at.
// Every write is the order entry's (pedido_entrega.h): the new order with its number and fee,
// each item under the sale's lock, the pick-up box, the schedule; "Confirmar" hands over to the
// delivery closing's announce mode and only then puts the order in 8 or 19.

#include <QDialog>
#include <memory>
#include <optional>

#include "restaurant/entrega/pedido_entrega.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

namespace qvx {
class CampoNumero;
}
namespace qvx::pdv {
class BalancaPdv;
}
namespace qvx::tela_venda {
class GradeItens;
}

namespace qvx::restaurante {

class TfrmControleDeliveryDetalheVenda : public QDialog {
    Q_OBJECT
public:
    // Null, after its message, without an open cash register. `id_venda` 0 opens a new order
    // for `id_cliente` (0: typed in the window); `editar` starts an existing one in edit mode.
    static TfrmControleDeliveryDetalheVenda* Create(QWidget* owner, int id_venda, int id_cliente, bool visualizar,
                                                    bool editar);
    TfrmControleDeliveryDetalheVenda(QWidget* owner, int id_venda, int id_cliente, bool visualizar, bool editar);
    ~TfrmControleDeliveryDetalheVenda() override;

    int id_venda() const { return idVenda_; }
    bool editando() const { return editando_; }
    // False once the order was deleted here: only "Novo" is left.
    bool vendaCarregada() const { return vendaCarregada_; }

    // The product line: the code typed ("qty*code", a weighed label or a code), then the item.
    void InsereCodigo(const QString& texto);
    // The customer typed: his fee and CPF; "Cliente não encontrado!" and no customer otherwise;
    // 0 takes the customer off.
    void DefineCliente(int id_cliente);
    // The customer search: the company's active customers, the one picked typed in.
    void BuscaCliente();
    // The fee typed (CKPERMITEALTERARTAXADELIVERY): none or a negative one is 0.
    void TaxaDigitada();
    // "Novo": another order for the same customer, as the opening creates one.
    void Novo();
    // "Agendar": the scheduling page.
    void Agendar();
    void InsereItem();
    void ExcluiItem(int ite_001);
    void RetiradaAlterada(bool retirada);
    void Editar();
    // F2: the product search, its code then typed into the line.
    void PesquisarProduto();
    // The item actions on the order: Ctrl+D discount (2), F4 add-ons (4), F5 observation (1).
    void AcaoItem(int modo);
    // F11: a fractional item composed and written as one group.
    void InsereFracionado();
    // F8, "Vendas Anteriores": items of the customer's earlier orders copied in.
    void VendasAnteriores();
    // "Editar Cliente": the customer's register, then his fee and CPF again.
    void EditarCliente();
    // True when the order was confirmed (the payment step recorded) and the form closed.
    bool Confirmar();
    void Cancelar();
    void Excluir();

    QTabWidget* pcPrincipal;
    QWidget* tsDelivery;
    QWidget* tsAgendamento;
    QLabel* lbCliente;
    QLineEdit* edCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbTotais;
    QLabel* lbNroVendas;
    QLabel* lbPontos;
    QLabel* lbTotalItens;
    QLabel* lbDesconto;
    QLabel* lbDescontoPercent;
    QCheckBox* ckRetirada;
    CampoNumero* edTaxa;
    QLineEdit* edVendaOrcamento;  // "Venda" or "Orçamento", read-only
    QLineEdit* edCodigo;
    CampoNumero* edQuantidade;
    CampoNumero* edValor;
    QLineEdit* edObservacao;
    QPushButton* btInserir;
    QTableView* grItens;
    QDateEdit* edDiaAgendamento;
    QTimeEdit* edHorario;
    QLineEdit* edObsAgendamento;
    QCheckBox* ckAgendar;
    QPushButton* btPesquisa;
    QPushButton* btVendasAnteriores;
    QPushButton* btEditarCliente;
    QPushButton* btAgendar;
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void taxaDigitada();
    void insereItem();
    void carrega();
    void estadoBotoes();
    void quantidadeAlterada();
    void limpaLinha();
    void mostraSemVenda();
    void mostraCliente();
    void mostraItens();

    int idVenda_ = 0;
    int idCliente_ = 0;
    int situacao_ = 0;
    bool visualizar_ = false;
    bool editando_ = false;
    bool vendaCarregada_ = false;
    bool clienteCarregado_ = false;
    QString tipoVenda_ = QStringLiteral("D");
    bool permiteTaxa_ = false;  // CKPERMITEALTERARTAXADELIVERY
    bool numeroPorCaixa_ = false;
    bool regra70_ = false;
    bool alteraPrecoConfig_ = false;  // CKHABILITARALTERARVALORUNITARIODL
    bool precoExigido_ = false;       // the line's product demands its price typed
    // The setting and the user's right as his row is now.
    bool alteraPreco() const;
    bool fracionadoMaiorValor_ = false;
    bool fracionado70Categoria_ = false;
    bool utilizaBalanca_ = false;
    std::unique_ptr<pdv::BalancaPdv> balanca_;
    std::unique_ptr<tela_venda::GradeItens> grade_;
    double precoLista_ = 0;   // the line's price before the 70 % minimum
    bool exige70_ = false;    // the line's product takes the 70 % minimum
    bool ajustando_ = false;  // the line's fields being set, not typed
    bool focoPosto_ = false;  // the Enter just handled by a field that placed the focus itself
    int itens_ = 0;
    std::optional<ItemPedidoEntrega> linha_;
    CopiaItensPedido copia_;
};

}  // namespace qvx::restaurante
