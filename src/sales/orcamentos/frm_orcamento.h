#pragma once
// TfrmOrcamento ("MÓDULO DE ATENDIMENTO AO CLIENTE    "): the quote editor. Starts, edits,
// prices, prints, deletes and closes quotes; the quote row is held in a Registro while it
// is typed and written when it is saved.

#include <QList>

#include "sales/orcamentos/orcamento.h"
#include "shell/forms/frm_padrao.h"
#include "shell/forms/registro.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qvx {
class GradeModel;
class VinculoRegistro;
}

namespace qvx::orcamentos {

class TfrmOrcamento : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmOrcamento(QWidget* sender, int id_orcamento);

    // The editor's actions.
    void acIncluirExecute();
    void acExcluirExecute();
    void acEditarExecute();
    void acFecharcomovendaExecute();
    void acFinalizarorcamentoExecute();
    void acLocalizarExecute();
    void acExcluirorcamentoExecute();
    void AcCancelarExecute();
    void ImprimirOrcamento(bool termica);
    // "Inserir item".
    void InserirItem();
    // Leaving the product, quantity, price or discount fields.
    void ProdutoExit();
    void CalculaTotalItem();
    void TrocaTabelaPreco(TabelaPreco tabela);

    Registro qrOrcamento;
    QList<ItemOrcamento> itens;

    QLineEdit* edOrcamento = nullptr;
    QLineEdit* edVendedor = nullptr;
    QLabel* lbVendedor = nullptr;
    QLineEdit* edCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QLabel* lbLimite = nullptr;
    QLineEdit* edCodigo = nullptr;
    QLabel* lbDescricao = nullptr;
    QLineEdit* edQtde = nullptr;
    QLineEdit* edPreco = nullptr;
    QLineEdit* edDesconto = nullptr;
    QLineEdit* edTotal = nullptr;
    QPushButton* btVendedor = nullptr;
    QPushButton* btCliente = nullptr;
    QPushButton* btProduto = nullptr;
    QPushButton* btInserirItem = nullptr;
    QTableView* grItens = nullptr;
    GradeModel* dsItens = nullptr;
    QLabel* lbTotalItens = nullptr;
    QLabel* lbAcrescimo = nullptr;
    QLabel* lbDesconto = nullptr;
    QLabel* lbValorTotal = nullptr;
    QDateEdit* edValidade = nullptr;
    QLineEdit* edObservacao = nullptr;
    QRadioButton* rbAVista = nullptr;
    QRadioButton* rbAPrazo = nullptr;
    QRadioButton* rbAtacado = nullptr;

    QAction* acIncluir = nullptr;
    QAction* acExcluir = nullptr;
    QAction* acEditar = nullptr;
    QAction* acFecharcomovenda = nullptr;
    QAction* acFinalizarorcamento = nullptr;
    QAction* acLocalizar = nullptr;
    QAction* acExcluirorcamento = nullptr;
    QAction* AcCancelar = nullptr;
    QAction* acImprimir = nullptr;
    QAction* acSair = nullptr;

private:
    void insereItem();
    void criaTela();
    void carrega(int id_orcamento);
    void fecha();
    // Step of saving: false, with its message, without seller or customer.
    bool grava();
    void releItens();
    void atualizaTotais();
    void limpaEntrada();
    void atualizaEstado();
    void vendedorAlterado();
    void clienteAlterado();
    void fechaComo(QChar tipo);
    void escolhe(QLineEdit* campo, const QString& sql, const QStringList& colunas, const QString& filtro);
    TabelaPreco tabela() const;

    VinculoRegistro* vinculo_ = nullptr;
    bool novo_ = false;
    int idMaterial_ = 0;
    bool permiteDescontoItem_ = false;
    bool permiteAlterarPreco_ = false;
};

}  // namespace qvx::orcamentos
