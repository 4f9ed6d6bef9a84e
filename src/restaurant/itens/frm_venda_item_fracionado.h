#pragma once
// TfrmVendaItemFracionado ("Inserir Item Fracionado"): composes one item of two to four
// products, each taking an equal share, with one size for the whole composition, and
// hands the parts back in cdsItens. It writes nothing to the database.

#include <QList>
#include <QString>
#include <optional>

#include "restaurant/itens/preco_item_fracionado.h"
#include "sales/servicos_restaurante.h"
#include "shell/forms/frm_modelo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace qvx::restaurante {

class TfrmVendaItemFracionado : public TfrmModelo {
    Q_OBJECT
public:
    static constexpr int kMaximoPartes = kMaximoPartesFracionado;
    static constexpr int kTamanhoObservacao = 200;  // what the item's observation holds

    TfrmVendaItemFracionado(QWidget* owner, bool habilita_valor_unitario, bool b_item_maior_valor,
                            bool b_70pc_categoria_diferente);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }

    QList<ParteItemFracionado> cdsItens;
    // The composition's size, empty until the first product sold by size.
    QString tamanho;
    QString tamanho_desc;

    QLineEdit* edProduto = nullptr;
    QPushButton* btBuscaProduto = nullptr;
    QLabel* lbProduto = nullptr;
    QLineEdit* edValor = nullptr;
    QPushButton* btInserir = nullptr;
    QTableWidget* grItens = nullptr;
    QPlainTextEdit* edObservacao = nullptr;
    QLabel* lbValorItem = nullptr;
    QPushButton* btConfirmar = nullptr;
    QPushButton* btCancelar = nullptr;

    // Leaving the code field: the product of that exact code, in any state.
    void ProdutoExit();
    // F2 and the search button: the picker of the active products.
    void BuscaProduto();
    void InserirItem();
    void RemoverItem(int linha);
    void Confirmar();

    bool produtoCarregado() const { return qrBuscaItem.has_value(); }

private:
    struct ProdutoBuscado {
        int id_material = 0;
        QString descricao;
        QString cod_ref;
        double valor_unit = 0.0;
        int cod_impressora = 0;
        int id_categoria = 0;
        bool b_venda_tamanho = false;
        QString tamanho_padrao;
        QList<double> valores_tamanho;   // P, M, G, GG, E
        QStringList legendas_tamanho;
    };

    std::optional<ProdutoBuscado> buscaProduto(const QString& codigo) const;
    // The composition's size for the loaded product, asking it when there is none yet;
    // false when the user gave none.
    bool aplicaTamanho(ProdutoBuscado& produto);
    void descarregaProduto();
    void recalcula();
    void mostraItens();
    void mostraObservacao();
    void guardaObservacao();

    bool habilitaValorUnitario_;
    RegrasItemFracionado regras_;
    std::optional<ProdutoBuscado> qrBuscaItem;
    bool recalculando_ = false;
    bool mostrando_ = false;
};

}  // namespace qvx::restaurante
