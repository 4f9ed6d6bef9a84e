#pragma once
// TfrmDetalheProduto ("Cadastro de produtos"): the product register window, on the record
// and rules of CadastroProduto. Four pages: "Dados cadastrais", "Informações Fiscais",
// "Composição" (the recipe) and "Gráfico de vendas". Created for one product of the login
// company (0: a new one) in normal or category tax mode; the caller shows it modally.

#include <QStringList>
#include <array>
#include <optional>

#include "registers/produtos/cadastro_produto.h"
#include "shell/forms/frm_padrao.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace qvx {
class CampoNumero;
class VinculoRegistro;
}

namespace qvx::cadastros {


class TfrmDetalheProduto : public TfrmPadrao {
    Q_OBJECT
public:
    // Null, after the permission message, when the user may not use the product register.
    static TfrmDetalheProduto* Create(QWidget* sender, int iTag, int id_material);

    CadastroProduto& cadastro() { return cadastro_; }

    void btNovoClick();
    void btEditarClick();
    void btSalvarClick();
    void btCancelarClick();
    void btEstoqueClick();
    void btExcluirClick();
    void btInserirItemClick();
    void aplicaConfiguracao(int configuracao);  // ConfiguracaoFiscal

protected:
    TfrmDetalheProduto(QWidget* sender, int iTag, int id_material);
    void showEvent(QShowEvent* event) override;

private:
    // The key of the supplier the "Incluir fornecedor" window saved, into the product.
    void recebeFornecedor(QDialog& cadastroFornecedor);
    QWidget* criaDadosCadastrais();
    QWidget* criaInformacoesFiscais();
    QWidget* criaComposicao();
    QWidget* criaGrafico();
    // Cost, margin, price and recipe cost, the same on the first page and the recipe page.
    QGroupBox* grupoComposicaoPreco(QWidget* pagina, const char* nome, const std::array<const char*, 4>& edicoes,
                                    const QStringList& rotulos);
    void atualizaBotoes();
    void atualizaSituacao();
    void atualizaAtacado();
    void atualizaTamanhos();
    void atualizaIfood();
    void releReceita();
    void releGrafico();
    void focaCampo(const QString& campo);
    void buscaIngrediente();
    void limpaIngrediente();
    void aposAbrir();

    CadastroProduto cadastro_;
    VinculoRegistro* vinculo_;
    bool mostrado_ = false;
    std::optional<IngredienteReceita> ingrediente_;

public:
    QPushButton *btNovo, *btEditar, *btSalvar, *btCancelar, *btEstoque, *btExcluir;
    QPushButton* btFechar = nullptr;
    QTabWidget* pcProduto;
    QWidget *tsDadosCadastrais, *tsInformacoesFiscais, *tsComposicao, *tsGraficoVendas;
    QCheckBox* ckSituacao;
    QPushButton *btIncluirCategoria, *btIncluirUnidade, *btIncluirFornecedor, *btBuscaFornecedor;
    QComboBox *cbCategoria, *cbUnidade, *cbSetor, *cbTamanhoPadrao;
    QCheckBox *ckVendaAtacado, *ckVendaTamanho, *ckIgnoraPorcent;
    QSpinBox* edQuantidadeAtacado;
    QLabel* lbValorAtacado;
    CampoNumero *edValorAtacado, *edValorIfood;
    QGroupBox* gbTamanhos;
    QList<QLineEdit*> edNomesTamanho;
    QPushButton *btBuscaNcm, *btBuscaCest, *btIsento, *btTributado, *btST;
    QLineEdit *edCodigoIngrediente, *edItem, *edUnidadeItem, *edCustoUnitItem;
    CampoNumero* edQuantidade;  // of the ingredient in one unit of the product
    QPushButton *btBuscaIngrediente, *btInserirItem;
    QTableWidget* grReceita;
    QChartView* chGraficoVendas;
};

}  // namespace qvx::cadastros
