#pragma once
// TfrmVendaItemFracionadoTouch ("Inserir Item Fracionado"): the fractional item of the touch
// ordering screens. The parts, the composition's size and the pricing rules are those of
// TfrmVendaItemFracionado; products are found on category and product pads or by their
// code, each part takes its own observation, and add-ons are chosen for the whole
// composition. It writes nothing; the caller reads it through FracionadoTouch.

#include <QDialog>
#include <optional>

#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurant/toque/insercao_touch.h"
#include "restaurant/toque/produtos_touch.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace qvx {
class GradePadsTouch;
}

namespace qvx::restaurante {

class TfrmVendaItemFracionadoTouch : public QDialog, public FracionadoTouch {
    Q_OBJECT
public:
    static constexpr int kMaximoPartes = kMaximoPartesFracionado;
    static constexpr int kTamanhoObservacao = 100;

    TfrmVendaItemFracionadoTouch(QWidget* owner, bool b_item_maior_valor, bool b_70pc_categoria_diferente);

    void TocaCategoria(int indice);
    void Buscar();
    void TocaProduto(int indice);
    void TocaOpcional(int indice);
    void AdicionarProduto();
    void RemoverParte(int linha);
    void Confirmar();
    void Cancelar();

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    QList<ParteItemFracionado> partesFracionado() const override { return cdsItens; }
    double SomaOpcionais() const override;
    QList<OpcionalEscolhidoTouch> opcionaisFracionado() const override;

    QList<ParteItemFracionado> cdsItens;
    QString tamanho;
    QString tamanho_desc;
    const QList<CategoriaTouch>& categorias() const { return categorias_; }
    const QList<ProdutoTouch>& produtos() const { return produtos_; }
    const QList<OpcionalPadTouch>& cdsOpcional() const { return opcionais_; }
    const std::optional<ProdutoTouch>& produto() const { return produto_; }

    QLineEdit* edCodigo = nullptr;
    QPlainTextEdit* edObservacao = nullptr;
    QLabel* lbComplementos = nullptr;
    QLabel* lbValorTotal = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void mostraProdutos(const QList<ProdutoTouch>& produtos);
    void recalcula();
    void descarregaProduto();

    RegrasItemFracionado regras_;
    QList<CategoriaTouch> categorias_;
    QList<ProdutoTouch> produtos_;
    QList<OpcionalPadTouch> opcionais_;
    std::optional<ProdutoTouch> produto_;
    QString observacaoProduto_;
    bool ajustando_ = false;

    GradePadsTouch* grCategorias_ = nullptr;
    GradePadsTouch* grProdutos_ = nullptr;
    GradePadsTouch* grOpcionais_ = nullptr;
    QLabel* lbProduto_ = nullptr;
    QTableWidget* grItens_ = nullptr;
    QPushButton* btConfirmar_ = nullptr;
};

}  // namespace qvx::restaurante
