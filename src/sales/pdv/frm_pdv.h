#pragma once
// TfrmPDV ("SISTEMA DE GERENCIAMENTO "): the cashier's keyboard-driven sale screen. One
// point-of-sale sale at a time, belonging to this terminal: the sale it left open is taken
// up again when the screen opens. Items come in by code, "quantity*code" or weighed-item
// label; the closing, the reprint, the fiscal screens and the receivables are other
// screens, opened by name.

#include <QDialog>
#include <memory>
#include <optional>

#include "sales/pdv/codigo_pdv.h"
#include "sales/pdv/produto_pdv.h"

class QAction;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qvx {
class GradeModel;
}

namespace qvx::pdv {

class BalancaPdv;

// The terminal settings the screen reads when it is created.
struct ConfigPdv {
    bool exigeSenhaCancelamentoItens = false;
    bool exigeSenhaCancelamentoVenda = false;
    bool alteraValorUnitario = false;
    bool permiteDescontoItem = false;
    bool solicitaClienteVenda = false;
    bool utilizaPrecoPrazo = false;
    bool utilizaGaveta = false;
    bool utilizaBalanca = false;
    bool exigeVendedor = false;
    bool tresDecimaisBalanca = false;
    ConfigEtiqueta etiqueta;

    static ConfigPdv doTerminal();
};

class TfrmPDV : public QDialog {
    Q_OBJECT
public:
    // Null, after the permission's or the cash session's message, when refused.
    static TfrmPDV* Create(QWidget* owner);
    ~TfrmPDV() override;

    // The open sale's ven_001; 0 when the cashier is free.
    int id_venda() const { return id_venda_; }

    // Returns credited from this screen for the sale being typed.
    bool possui_devolucao_pdv = false;
    double valor_ultima_devolucao = 0;
    int id_cliente_devolucao = 0;
    bool b_flag_venda_cancelada = false;

    // The keyboard's actions; tests call them directly.
    void NovaVenda();              // F1
    bool NovoRegistro(int id_cliente, int id_orcamento, int id_vendedor);
    void PesquisaProduto();        // F2
    void CancelaItem();            // F3
    void Cliente();                // F4
    void ImportaOrcamento();       // F5
    void Fechamento();             // F6
    void ConsultaProduto();        // F7
    void CancelaVendaAtual();      // F8
    void Devolucao();              // F9
    void RecebimentoClientes();    // F10
    void QuantidadePrimeiro();     // F12
    void DescontoItem();           // Ctrl+D
    void AbreGaveta();             // Ctrl+G
    void MenuFiscal();             // Ctrl+F
    void CancelaCupomFiscal();     // Ctrl+W
    void CancelaCupomNaoFiscal();  // Ctrl+Q
    void ImportaIfood();           // Ctrl+I
    void JuntaComandas();          // Ctrl+C
    // Enter in the code field and in the price field.
    void EntraCodigo();
    void EntraValorUnitario();
    // Leaving the open sale (closing the screen, F5, Ctrl+I): false when it stays open.
    bool SaiDaVendaAberta();

    void done(int result) override;

    QLabel* lbStatus = nullptr;
    QLabel* lbDescricao = nullptr;
    QLabel* lbTotalVenda = nullptr;
    QLabel* lbCliente = nullptr;
    QLabel* lbVendedor = nullptr;
    QLabel* lbValorTotal = nullptr;
    QLineEdit* edCodigo = nullptr;
    QDoubleSpinBox* edQuantidade = nullptr;
    QDoubleSpinBox* edValorUnitario = nullptr;
    QTableView* grItens = nullptr;
    GradeModel* qrVendaItem = nullptr;

    QAction* acNovaVenda = nullptr;
    QAction* acPesquisaProduto = nullptr;
    QAction* acCancelaItem = nullptr;
    QAction* acCliente = nullptr;
    QAction* acImportaOrcamento = nullptr;
    QAction* acFechamento = nullptr;
    QAction* acConsultaProduto = nullptr;
    QAction* acCancelaVenda = nullptr;
    QAction* acDevolucao = nullptr;
    QAction* acRecebimento = nullptr;
    QAction* acQuantidade = nullptr;
    QAction* acDescontoItem = nullptr;
    QAction* acGaveta = nullptr;
    QAction* acMenuFiscal = nullptr;
    QAction* acCancelaCupomFiscal = nullptr;
    QAction* acCancelaCupomNaoFiscal = nullptr;
    QAction* acImportaIfood = nullptr;
    QAction* acJuncaoComanda = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TfrmPDV(QWidget* owner, const ConfigPdv& config, bool alteraPrecoUsuario);
    void montaTela();
    QAction* acao(const char* nome, const QString& texto, const QKeySequence& tecla, void (TfrmPDV::*metodo)());

    void abreVenda(int id);
    void fechaVenda();
    void atualizaItens();
    void mostraTotal(double total);
    void atualizaEstado();
    void limpaEntrada();
    bool cancelaVendaConfirmada();
    void importa(bool plataforma);
    void buscaProduto(bool entraCodigo);
    void abreTela(const QString& nome, const QString& caption, const QVariantMap& args = {});

    // The item under entry: found, checked and priced; inserted at once or after the price.
    void lancaCodigo(const CodigoDigitado& codigo);
    bool insereEmEntrada(bool repreficaAtacado);
    int itemSelecionado() const;

    ConfigPdv config_;
    bool alteraPreco_ = false;
    std::unique_ptr<BalancaPdv> balanca_;
    int id_venda_ = 0;
    int cli_001_ = 0;
    double desconto_venda_ = 0;
    int quantidadeF12_ = 0;
    std::optional<ProdutoPdv> produto_;  // qrBuscaItem
    bool b_venda_atacado_ultimo_ = false;
    double quantidadeEntrada_ = 0;
    double precoEntrada_ = 0;
    bool aguardaPreco_ = false;
};

}  // namespace qvx::pdv
