#pragma once
// TfrmPDV ("SISTEMA DE GERENCIAMENTO "): the cashier's keyboard-driven sale screen. One
// point-of-sale sale at a time, belonging to this terminal: the sale it left open is taken
// up again when the screen opens. Items come in by code, "quantity*code" or weighed-item
// label; the closing, the reprint, the fiscal screens and the receivables are other
// screens, opened by name.

#include <memory>
#include <optional>

#include "sales/pdv/codigo_pdv.h"
#include "sales/pdv/produto_pdv.h"
#include "sales/tela_venda/tela_venda.h"

class QAction;
class QLabel;

namespace qvx {
struct NovaVenda;
}

namespace qvx::pdv {

class BalancaPdv;

// The terminal settings the screen reads when it is created: the selling screens' own under
// "PDV", and the point of sale's.
struct ConfigPdv : tela_venda::ConfigTelaVenda {
    bool tresDecimaisBalanca = false;  // CKPERMITEALTERARQUANTIDADEBALANCAPDV
    ConfigEtiqueta etiqueta;

    static ConfigPdv doTerminal();
};

class TfrmPDV : public tela_venda::TelaVenda {
    Q_OBJECT
public:
    // Null, after the permission's or the cash session's message, when refused.
    static TfrmPDV* Create(QWidget* owner);
    ~TfrmPDV() override;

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
    QLabel* lbTotalVenda = nullptr;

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
    void entraValorUnitario();
    void entraCodigo();
    friend class tela_venda::TelaVenda;
    TfrmPDV(QWidget* owner, const ConfigPdv& config);
    void montaTela();

    void abreVenda(int id) override;
    void abreVendaNova(int id, const qvx::NovaVenda& v);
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
    std::unique_ptr<BalancaPdv> balanca_;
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
