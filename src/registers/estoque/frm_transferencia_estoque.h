#pragma once
// TfrmTransferenciaestoque, "TRANSFERÊNCIA DE ESTOQUE": gathers products, or ingredients,
// each moved from an origin sector into a destination sector, posts them together and
// shows the receipt for the cash printer; a second tab lists the transfers of a day.

#include <QList>

#include "registers/comum/campos_cadastro.h"
#include "registers/estoque/itens_estoque.h"
#include "registers/estoque/transferencia_estoque.h"
#include "shell/forms/frm_modelo.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace qvx::cadastros {

class TfrmTransferenciaestoque : public TfrmModelo, public EntradaListaEstoque {
    Q_OBJECT
public:
    // Null when the user, neither the support user nor an administrator, is not confirmed
    // for b_permite_transferencia_estoque.
    static TfrmTransferenciaestoque* create(QWidget* sender);

    QTabWidget* pcTransferencia;
    QGroupBox* rgTipoEstoque;
    QRadioButton* rbProdutos;
    QRadioButton* rbIngredientes;
    QComboBox* cbEstoqueOrigem;
    QComboBox* cbEstoqueDestino;
    QDateEdit* dtpData;
    QTimeEdit* dtpHora;
    QTableWidget* gdProdutosOrigem;
    QPushButton* btNovo;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    QComboBox* cbSetorHistorico;
    QDateEdit* dtpDataHistorico;
    QGroupBox* rgTipoHistorico;
    QRadioButton* rbProdutosHistorico;
    QRadioButton* rbIngredientesHistorico;
    QPushButton* btPesquisarHistorico;
    QTableWidget* gdHistorico;
    QTableWidget* gdHistoricoItens;

    void Novo();
    void Inserir();
    void ExcluirLinha(int linha);
    void Confirmar();
    void Cancelar();
    void PesquisarCodigo();
    void PesquisarHistorico();

    const QList<LinhaTransferencia>& lista() const { return lista_; }
    int Colunas() const { return colunas_; }
    const QString& Responsavel() const { return nomeResponsavel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TfrmTransferenciaestoque(QWidget* sender, int idResponsavel);

    void criaAbaTransferencia(QWidget* aba);
    void criaAbaHistorico(QWidget* aba);
    void carregaItensOrigem();
    void filtraCodigo();
    void ociosa();
    void mostraLista();
    void limpaEntrada();
    void mostraItensHistorico();
    QString tipoEscolhido() const;

    QButtonGroup* tipos_;
    QButtonGroup* tiposHistorico_;
    int idResponsavel_;
    QString nomeResponsavel_;
    int colunas_;
    QList<ItemOrigem> itensOrigem_;
    QList<LinhaTransferencia> lista_;
    QList<TransferenciaHistorico> historico_;
    QString tipoHistorico_;  // the kind of the last search of the history, empty before one
    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
