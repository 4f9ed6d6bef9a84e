#pragma once
// TfrmJuncaoefechamentocomanda ("JUNÇÃO DE COMANDAS"): a cashier loads one open tab, pulls
// in the items of further tabs, prints their bill, joins them for good into the first one
// and closes it. While only the first tab is loaded he may also add, cancel and transfer
// its items. Nothing is written while tabs are joined on screen until "SALVAR VENDA (F7)".
// The insertion, transfer and closing windows are opened by name through the screen
// registry ("TfrmVendaTouchInsercao", "TfrmTransferenciaitem", "TfrmControleMesaFechamento").

#include <QHash>
#include <QList>

#include "restaurant/fechamento/juncao_comandas.h"
#include "shell/forms/frm_modelo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qvx::restaurante {

struct ConfigJuncao {
    bool b_taxa_adicional_comanda = false;
    bool b_agrupar_itens_iguais = false;
    bool b_exige_senha_cancelamento_item_comanda = false;
    QString mensagem_taxa_cupom;
    int numero_colunas_impressora = 48;

    static ConfigJuncao doTerminal();
};

class TfrmJuncaoefechamentocomanda : public TfrmModelo {
    Q_OBJECT
public:
    // Null, after its message, without the tab permission or an open cash register.
    static TfrmJuncaoefechamentocomanda* Create(QWidget* owner);
    TfrmJuncaoefechamentocomanda(QWidget* owner, const ConfigJuncao& config);

    // Enter in the first and in the second number edit.
    void CarregaComanda();
    void JuntaComanda();
    void RecarregaVenda();

    void PesquisaProduto();    // F2
    void ExcluirItem();        // F3
    void Transferencia();      // F4
    void SolicitacaoConta();   // F5
    void FecharConta();        // F6
    void GravarVenda();        // F7

    // The bill F5 shows.
    QString TextoConta() const;

    int venda_principal = 0;
    QList<LinhaComanda> cdsVendaitem;
    ConfigJuncao config;

    QLineEdit* edComanda;
    QLineEdit* edComandaJuntar;
    QTreeWidget* grItens;
    QLabel* lbProdutos;
    QLabel* lbServicos;
    QLabel* lbDescontos;
    QLabel* lbTotal;
    QPushButton* btPesquisaproduto;
    QPushButton* btExcluiritem;
    QPushButton* btTransferenciaproduto;
    QPushButton* btSolicitacaoconta;
    QPushButton* btFecharconta;
    QPushButton* btGravarVenda;
    QPushButton* btSair;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F2 to F7 press their buttons while these are enabled.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LimpaTela();
    void Mostra();
    bool semItens();
    QString descricaoComanda(int id_venda) const;

    QHash<int, QPushButton*> teclas_;
};

}  // namespace qvx::restaurante
