#pragma once
// TfrmVendaTouchInsercao ("Inserir Itens"): the touch screen on which a waiter assembles a
// batch of items for one open table or tab (category and product pads, the code field,
// quantity buttons, sizes, the scale, add-on pads, an observation, fractional items). It
// writes nothing: the caller reads the batch (ItensInseridos) and writes it.

#include <QDialog>
#include <memory>
#include <optional>

#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "restaurant/toque/insercao_touch.h"
#include "restaurant/toque/produtos_touch.h"
#include "sales/pdv/codigo_pdv.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace qvx {
class CampoNumero;
class GradePadsTouch;
class TecladoLetrasTouch;
namespace pdv {
class BalancaPdv;
}
}  // namespace qvx

namespace qvx::restaurante {

using OpcionalProdutoTouch = OpcionalPadTouch;

class TfrmVendaTouchInsercao : public QDialog, public ItensInseridos {
    Q_OBJECT
public:
    // Null when the scale is on with a line setting that is not a number (its message shown).
    static TfrmVendaTouchInsercao* Create(QWidget* owner, int id_venda, int id_garcom);
    ~TfrmVendaTouchInsercao() override;

    // What the screen does on a touch or a key, for the screen and its tests.
    void TocaCategoria(int indice);
    void Buscar();
    void TocaProduto(int indice);
    void TocaOpcional(int indice);
    void TeclaNumerica(QChar tecla);
    enum class BotaoQuantidade { Mais, Menos, Meio, Terco, Quarto };
    void Quantidade(BotaoQuantidade botao);
    void AdicionarProduto();
    void RemoverEntrada(int item);
    void Fracionado();
    void Confirmar();
    void Cancelar();

    QList<ItemInserido> cdsItensInseridos() const override { return entradas_.itensLote(); }
    QList<OpcionalInserido> cdsOpcionaisInseridos() const override { return entradas_.opcionaisLote(); }
    const EntradasTouch& entradas() const { return entradas_; }
    const std::optional<ProdutoTouch>& produto() const { return produto_; }
    const QList<ProdutoTouch>& produtos() const { return produtos_; }
    const QList<CategoriaTouch>& categorias() const { return categorias_; }
    const QList<OpcionalProdutoTouch>& opcionaisProduto() const { return opcionais_; }
    double valor_acrescimo() const;
    double valor_total() const;

    int id_venda = 0;
    int id_garcom = 0;
    int item_atual() const { return entradas_.item_atual(); }
    double total_opcionais = 0;
    bool b_habilitar_quantidade = true;
    bool bExige70pc = false;
    bool bFracionadoMaiorValor = false;
    bool bEexige70pcFracionadoCatDiff = false;
    bool bUtilizaBalanca = false;
    pdv::ConfigEtiqueta etiqueta;

    QLineEdit* edCodigo = nullptr;
    CampoNumero* edQuantidade = nullptr;
    QPlainTextEdit* edObservacao = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void adicionaProduto();
    TfrmVendaTouchInsercao(QWidget* owner, int id_venda, int id_garcom);
    void montaTela();
    // The product and add-on pads' columns for the window's width, each pad whole.
    void colunasPads(int largura);
    void carregaCategorias();
    void abreProdutos(const QList<ProdutoTouch>& produtos);
    void carregaOpcionais();
    void mudaQuantidade(double quantidade);
    void mostraProduto();
    void mostraEntradas();
    void limpaProduto();
    QWidget* alvoTeclado() const;
    void foca(QWidget* campo);

    QString tipo_venda_ = QStringLiteral("M");
    EntradasTouch entradas_;
    QList<CategoriaTouch> categorias_;
    QList<ProdutoTouch> produtos_;
    std::optional<ProdutoTouch> produto_;
    QList<OpcionalProdutoTouch> opcionais_;
    std::unique_ptr<pdv::BalancaPdv> balanca_;
    bool ajustandoObservacao_ = false;
    bool listaAberta_ = false;
    QWidget* ultimoCampo_ = nullptr;

    QLabel* lbCabecalho_ = nullptr;
    GradePadsTouch* grCategorias_ = nullptr;
    GradePadsTouch* grProdutos_ = nullptr;
    GradePadsTouch* grOpcionais_ = nullptr;
    QLabel* lbProdutosLocalizados_ = nullptr;
    QLabel* lbProduto_ = nullptr;
    QLabel* lbValores_ = nullptr;
    QTreeWidget* grEntradas_ = nullptr;
    QLabel* lbTotalParcial_ = nullptr;
};

}  // namespace qvx::restaurante
