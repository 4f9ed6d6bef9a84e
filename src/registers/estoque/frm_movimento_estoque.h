#pragma once
// TfrmMovimentoEstoque, "Movimento de Estoque": one entry or exit of a product or an
// ingredient by hand, with supplier, cost and sale price, sector, date and note. Opened on
// one item it posts once and closes; opened empty it posts one movement after another.

#include "registers/comum/campos_cadastro.h"
#include "registers/estoque/movimento_estoque.h"
#include "shell/forms/frm_modelo.h"
#include "shell/widgets/campo_numero.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qvx::cadastros {

class TfrmMovimentoEstoque : public TfrmModelo {
    Q_OBJECT
public:
    // Null, after its message, without the user's b_alteracao_estoque or when the item
    // `id_prod` (0: none) of the kind `tipo` ("M", "C") does not exist.
    static TfrmMovimentoEstoque* Create(QWidget* sender, int id_prod, const QString& tipo);

    QLineEdit* edCodProduto;
    QPushButton* btPesquisarItem;
    QLabel* lbProduto;
    CampoNumero* edQuantidade;
    QRadioButton* rbEntrada;
    QRadioButton* rbSaida;
    QLineEdit* edFornecedor;
    QPushButton* btPesquisarFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edSetor;
    QPushButton* btPesquisarSetor;
    QLabel* lbSetor;
    QLineEdit* edValorCusto;
    QLineEdit* edValorVenda;
    QLineEdit* edMargem;
    QDateEdit* dtpData;
    QLineEdit* edObservacao;
    QCheckBox* ckAtualizaItensComposicao;
    QPushButton* btnConfirma;
    QPushButton* btnentradanota;
    QPushButton* btnSair;

    void acPesquisarItem();
    void acPesquisarFornecedor();
    void acPesquisarSetor();
    void Confirma();
    void EntradaNota();

    // What the screen holds, for the tests.
    int idProduto() const { return idProduto_; }
    const PrecosMovimento& precos() const { return precos_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirma();
    TfrmMovimentoEstoque(QWidget* sender, const QString& tipo);

    void localizaItem();
    void localizaFornecedor();
    void localizaSetorDigitado();
    void limpaItem();
    void valorDigitado(QLineEdit* edit, double PrecosMovimento::*valor, void (PrecosMovimento::*recalcula)());
    void mostraPrecos();
    bool escolheNoFornecedores(QLineEdit* edit, const QString& sql, const QList<int>& visiveis,
                               const QStringList& descricoes, int retorno, const QString& filtro, int largura,
                               int altura);

    QString tipo_;
    int idProduto_ = 0;
    int idFornecedor_ = 0;
    int idSetor_ = 0;
    bool movimentoUnico_ = false;
    bool calculando_ = false;  // suspends the price recalculation while values are loaded
    PrecosMovimento precos_;
    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
