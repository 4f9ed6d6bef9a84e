#pragma once
// TfrmVendaBalcao ("Venda Balcão"): the counter sale. Items of a sale of type 'B' come in
// by code, "quantity*code" or weighed-item label, or as a fractional product; the sale is
// paid through the sale closing, and only then are its items queued for the production
// printers. Each sale carries the company's next counter number, shown under "Painel de
// senha". A sale can be put on hold and resumed later, here or at another terminal.

#include <QDialog>
#include <memory>
#include <optional>

#include "sales/balcao/produto_balcao.h"
#include "sales/pdv/codigo_pdv.h"

class QAction;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qvx {
class GradeModel;
namespace pdv {
class BalancaPdv;
}
}  // namespace qvx

namespace qvx::balcao {

// The terminal settings the screen reads when it is created.
struct ConfigBalcao {
    bool exigeSenhaCancelamentoItens = false;
    bool alteraValorUnitario = false;
    bool permiteDescontoItem = false;
    bool solicitaClienteVenda = false;
    bool utilizaPrecoPrazo = false;
    bool fracionadoMaiorValor = false;
    bool exigeSenhaCancelamentoVenda = false;
    bool utilizaGaveta = false;
    bool utilizaBalanca = false;
    bool exigeVendedor = false;
    bool naoImprimeCozinha = false;
    pdv::ConfigEtiqueta etiqueta;

    static ConfigBalcao doTerminal();
};

class TfrmVendaBalcao : public QDialog {
    Q_OBJECT
public:
    // Null, after the permission's or the cash session's message, when refused.
    static TfrmVendaBalcao* Create(QWidget* owner);
    ~TfrmVendaBalcao() override;

    // The sale being edited; 0 when none.
    int id_venda() const { return id_venda_; }

    // The actions; tests call them directly.
    void AberturaVenda();            // "Abertura"
    bool NovoRegistro();
    void PesquisarItem();            // F2
    void CancelaItem();              // F3
    void AbreBuscaCliente();         // F4
    void FecharVenda();              // F6
    void ConsultarProduto();         // F7
    void CancelarVenda();            // F8
    void InsereProdutoFracionado();  // F11
    void DescontoItem();             // Ctrl+D
    void ObservacaoItem();           // Ctrl+S
    void OpcionaisItem();            // Ctrl+O
    void AbreGaveta();               // Ctrl+G
    void BuscarVenda();              // "Buscar Venda"
    void SalvarVenda();              // "Salvar Venda"
    void Delivery();
    // Leaving the code field, and Enter in the observation field.
    void SaiCodigo();
    void InsereVendaItem();

    void done(int result) override;

    QLabel* lbDescricao = nullptr;
    QLabel* lbValorTotal = nullptr;
    QLabel* lbTotalItens = nullptr;
    QLabel* lbCliente = nullptr;
    QLabel* lbCpf = nullptr;
    QLabel* lbVendedor = nullptr;
    QLabel* lbSenha = nullptr;
    QLineEdit* edCodigo = nullptr;
    QDoubleSpinBox* edQuantidade = nullptr;
    QDoubleSpinBox* edValorUnitario = nullptr;
    QLineEdit* edObservacaoItem = nullptr;
    QTableView* grItens = nullptr;
    GradeModel* qrVendaItem = nullptr;

    QAction* acAberturaVenda = nullptr;
    QAction* acPesquisarItem = nullptr;
    QAction* acCancelaItem = nullptr;
    QAction* acAbreBuscaCliente = nullptr;
    QAction* acFecharVenda = nullptr;
    QAction* acConsultarProduto = nullptr;
    QAction* acCancelarVenda = nullptr;
    QAction* acInsereProdutoFracionado = nullptr;
    QAction* acDescontoItem = nullptr;
    QAction* acObservacaoItem = nullptr;
    QAction* acOpcionaisItem = nullptr;
    QAction* acAbreGaveta = nullptr;
    QAction* acPdv = nullptr;
    QAction* acMenu = nullptr;
    QAction* acDelivery = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TfrmVendaBalcao(QWidget* owner, const ConfigBalcao& config, bool alteraPrecoUsuario);
    QAction* acao(const char* nome, const QString& texto, const QKeySequence& tecla, void (TfrmVendaBalcao::*metodo)());
    void montaTela();

    void abreVenda(int id);
    void fechaVenda();
    void atualizaItens();
    void AtualizaTotalVenda();
    void ValidaAcoesVenda();
    void limpaEntrada();
    bool possuiLinhasItem() const;
    // Step 13: true when the sale was cancelled (or deleted, having no item row).
    bool cancelaVendaAtual();

    // The lookup: found, priced, sized and weighed; false when it ended without a product.
    bool buscaItem(const pdv::CodigoDigitado& codigo);
    void buscaProduto(bool entraCodigo);
    void acaoItens(int modo, int usuario, bool atualizaTotal);
    double quantidadeEntrada() const;

    ConfigBalcao config_;
    bool alteraPreco_ = false;
    std::unique_ptr<pdv::BalancaPdv> balanca_;
    int id_venda_ = 0;
    bool clienteDevido_ = false;
    std::optional<ProdutoBalcao> produto_;  // qrBuscaItem
    bool produtoValido_ = false;
    QString tamanho_;
    double quantidade_ = 0;
};

}  // namespace qvx::balcao
