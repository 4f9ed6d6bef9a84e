#pragma once
// TfrmVendaBalcaoTouch ("Venda Balcão"): the counter sale of a touch terminal, opened instead
// of the keyboard counter sale when CKBALCAOMODOTOUCH is set. Products come from category
// and product pads, typed or scanned codes, weighed labels, the scale or the weight dialog;
// the observation and the add-ons of the next item from their touch dialogs; the sale is
// paid through the table closing screen in touch mode and its items queued only then.

#include <memory>
#include <optional>

#include "restaurant/toque/balcao_touch.h"
#include "restaurant/toque/produtos_touch.h"
#include "sales/balcao/tela_venda_balcao.h"
#include "sales/pdv/codigo_pdv.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvx {
class GradePadsTouch;
namespace pdv {
class BalancaPdv;
}
}  // namespace qvx

namespace qvx::restaurante {

struct ConfigBalcaoTouch : tela_venda::ConfigTelaVenda {
    bool fracionadoMaiorValor = false;  // CKFACIONADOMAIORVALORBALCAO
    bool naoImprimeCozinha = false;     // CKNAOIMPRIMIRCOZINHABALCAO
    bool modoTouch = false;             // CKBALCAOMODOTOUCH: the category pad is loaded
    bool exibeCodigo = false;           // CKEXIBECODPRODUTOBALCAOTOUCH
    bool ocultaObsTeclado = false;      // CKOCULTAOBSTECLADOBALCAOTOUCH
    pdv::ConfigEtiqueta etiqueta;

    static ConfigBalcaoTouch doTerminal();
};

class TfrmVendaBalcaoTouch : public balcao::TelaVendaBalcao {
    Q_OBJECT
public:
    // Null after the access, cash session or scale setting message.
    static TfrmVendaBalcaoTouch* Create(QWidget* owner);
    TfrmVendaBalcaoTouch(QWidget* owner, const ConfigBalcaoTouch& config);
    ~TfrmVendaBalcaoTouch() override;

    // The actions and touches; tests call them directly.
    void AberturaVenda();
    bool NovoRegistro() override;
    void TocaCategoria(int indice);
    void TocaProduto(int indice);
    // The code field read: false when the entry is refused.
    bool ValidaInsercaoProduto(const QString& texto);
    void GravarProduto();
    void Observacao();
    void Opcionais();
    void TeclaNumerica(QChar tecla);
    void LimparCampo();
    void RemoverItem(int ite_001);
    void RemoverItemAtual();
    void CancelaItem();
    void DescontoItem();
    void ObservacaoItem();
    void OpcionaisItem();
    void InsereProdutoFracionado();
    void ConsultarProduto();
    void AbreBuscaCliente();
    void SalvarVenda();
    void BuscarVenda();
    void FecharVenda();
    // The sale's total taken again and the sale read again, after any change of its items.
    void AtualizaTotalVenda();

    const ConfigBalcaoTouch& config() const { return config_; }
    const QList<CategoriaTouch>& categorias() const { return categorias_; }
    const QList<ProdutoTouch>& produtos() const { return produtos_; }
    const std::optional<ProdutoTouch>& produto() const { return produto_; }
    const QString& observacaoProximo() const { return observacao_; }
    const QList<OpcionalEscolhidoTouch>& opcionaisProximo() const { return opcionais_; }

    QLineEdit* edSenha = nullptr;  // "Painel de senha:", the call number
    QLabel* lbTotalVenda = nullptr;
    QLabel* lbProdutosLocalizados = nullptr;

    QAction* acAberturaVenda = nullptr;
    QAction* acFecharVenda = nullptr;
    QAction* acCancelarVenda = nullptr;
    QAction* acVendaemespera = nullptr;
    QAction* acPesquisarItem = nullptr;
    QAction* acAbreBuscaCliente = nullptr;
    QAction* acCancelaItem = nullptr;
    QAction* acDescontoItem = nullptr;
    QAction* acObservacaoItem = nullptr;
    QAction* acOpcionaisItem = nullptr;
    QAction* acInsereProdutoFracionado = nullptr;
    QAction* acConsultarProduto = nullptr;
    QAction* acAbreGaveta = nullptr;

protected:
    void abreVenda(int id) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void gravaProduto();
    void montaTela();
    void fechaVenda() override;
    void atualizaItens();
    void validaAcoes();
    void limpaEntrada();
    void carregaProduto(const ProdutoTouch& p, double quantidade);
    void mostraValor();
    bool semItens();
    void gravaSenha();

    ConfigBalcaoTouch config_;
    std::unique_ptr<pdv::BalancaPdv> balanca_;
    QList<CategoriaTouch> categorias_;
    QList<ProdutoTouch> produtos_;
    // The chosen category and the products its pads show: they stay on the screen whatever
    // is recorded, until another category is touched.
    int categoriaAtual_ = -1;
    QList<ProdutoTouch> produtosCategoria_;
    std::optional<ProdutoTouch> produto_;
    bool listaAberta_ = false;
    bool daEntradaCodigo_ = false;
    bool clienteDevido_ = false;
    QString observacao_;
    QList<OpcionalEscolhidoTouch> opcionais_;
    QWidget* ultimoCampo_ = nullptr;
    GradePadsTouch* grCategorias_ = nullptr;
    GradePadsTouch* grProdutos_ = nullptr;
};

}  // namespace qvx::restaurante
