#pragma once
// TfrmVendaBalcao ("Venda Balcão"): the counter sale. Items of a sale of type 'B' come in
// by code, "quantity*code" or weighed-item label, or as a fractional product; the sale is
// paid through the sale closing, and only then are its items queued for the production
// printers. Each sale carries the company's next counter number, shown under "Painel de
// senha". A sale can be put on hold and resumed later, here or at another terminal.

#include <memory>
#include <optional>

#include "sales/balcao/produto_balcao.h"
#include "sales/pdv/codigo_pdv.h"
#include "sales/balcao/tela_venda_balcao.h"

class QAction;
class QLabel;
class QLineEdit;

namespace qvx::pdv {
class BalancaPdv;
}

namespace qvx::balcao {

// The terminal settings the screen reads when it is created: the selling screens' own under
// "BALCAO", and the counter's.
struct ConfigBalcao : tela_venda::ConfigTelaVenda {
    bool fracionadoMaiorValor = false;  // CKFACIONADOMAIORVALORBALCAO
    bool naoImprimeCozinha = false;     // CKNAOIMPRIMIRCOZINHABALCAO
    pdv::ConfigEtiqueta etiqueta;

    static ConfigBalcao doTerminal();
};

class TfrmVendaBalcao : public TelaVendaBalcao {
    Q_OBJECT
public:
    // Null, after the permission's or the cash session's message, when refused.
    static TfrmVendaBalcao* Create(QWidget* owner);
    ~TfrmVendaBalcao() override;

    // The actions; tests call them directly.
    void AberturaVenda();            // "Abertura"
    bool NovoRegistro() override;
    void PesquisarItem();            // F2
    void CancelaItem();              // F3
    void AbreBuscaCliente();         // F4
    void FecharVenda();              // F6
    void ConsultarProduto();         // F7
    void InsereProdutoFracionado();  // F11
    void DescontoItem();             // Ctrl+D
    void ObservacaoItem();           // Ctrl+S
    void OpcionaisItem();            // Ctrl+O
    void BuscarVenda();              // "Buscar Venda"
    void SalvarVenda();              // "Salvar Venda"
    void Delivery();
    // Leaving the code field, and Enter in the observation field.
    void SaiCodigo();
    void InsereVendaItem();

    QLabel* lbTotalItens = nullptr;
    QLabel* lbCpf = nullptr;
    QLabel* lbSenha = nullptr;
    QLineEdit* edObservacaoItem = nullptr;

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
    void insereVendaItem();
    friend class tela_venda::TelaVenda;
    TfrmVendaBalcao(QWidget* owner, const ConfigBalcao& config);
    void montaTela();

    void abreVenda(int id) override;
    void fechaVenda() override;
    void atualizaItens();
    void AtualizaTotalVenda();
    void ValidaAcoesVenda();
    void limpaEntrada();

    // The lookup: found, priced, sized and weighed; false when it ended without a product.
    bool buscaItem(const pdv::CodigoDigitado& codigo);
    void buscaProduto(bool entraCodigo);
    void acaoItens(int modo, int usuario, bool atualizaTotal);
    double quantidadeEntrada() const;

    ConfigBalcao config_;
    std::unique_ptr<pdv::BalancaPdv> balanca_;
    bool clienteDevido_ = false;
    std::optional<ProdutoBalcao> produto_;  // qrBuscaItem
    bool produtoValido_ = false;
    // The code the last lookup read, so that leaving the field looks up only a code typed
    // since (the lookup itself moves the focus on).
    QString codigoConsultado_;
    QString tamanho_;
    double quantidade_ = 0;
};

}  // namespace qvx::balcao
