#pragma once
// TfrmControleMesaFechamento ("Mesa - Fechamento"): the payment of one open table ('M'), tab
// ('C') or touch counter sale ('B'). The amounts are the plain functions of
// valores_fechamento_mesa.h, the payment list and the change the sale closing's, the
// store-credit checks and the copies question those of sales/fechamento/cliente_fechamento.h,
// and "Confirma" records and issues through GravaFechamentoMesa. Nothing reaches the
// database before "Confirma"; `Tag` 1 (the dialog accepted) tells the caller the sale closed.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/fechamento/valores_fechamento_mesa.h"
#include "sales/fechamento/formas_alteradas.h"
#include "sales/fechamento/parcelas_pagamento.h"
#include "shell/forms/frm_padrao.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace qvx {
class CampoNumero;
}

namespace qvx::restaurante {

// The closing record's fields that are not amounts (cdsVendaMesa).
struct RegistroVendaMesa {
    int id_venda = 0;
    int nro_venda = 0;
    QChar tipo_venda;
    int id_mesa = 0;
    QString descricao_mesa;
    QString obs_mesa;
    QDateTime data_abertura;
    int cli_001 = 0;
    QString nome_cliente;
    QString cpf_cliente;
    int numero_cupom = 0;
    int id_caixa = 0;
    double total_itens = 0;
    double valor_desconto_itens = 0;
    long long nro_itens = 0;
    // Read on the same statement: the company's flags and the customer's registered name.
    bool utiliza_controle_cliente = false;
    bool permite_troco_todas_formas = false;
    QString nome_cadastro_cliente;
};

// The open sale with at least one live item, on the terminal's cash session; nothing otherwise.
// `v` gets the stored total and the people and couvert counts.
std::optional<RegistroVendaMesa> CarregaVendaMesa(int id_venda, int id_caixa, ValoresFechamentoMesa& v);

// A payment form the payment buttons offer.
struct FormaPagamentoMesa {
    int for_001 = 0;
    QString for_002;
    bool dinheiro = false, cheque = false, credito = false, debito = false, fiado = false;
    QChar bandeira;
    int id_conta = 0;
};

class TfrmControleMesaFechamento : public TfrmPadrao {
    Q_OBJECT
public:
    // Refuses (message, null) without an open cash session for the user, or a sale without
    // live items.
    static TfrmControleMesaFechamento* Cria(QWidget* owner, int id_venda, bool modo_touch);

    int Tag() const { return tag_; }

    RegistroVendaMesa registro;
    ValoresFechamentoMesa cdsVendaMesa;
    fechamento::ParcelasPagamentos cdsParcelasPagamentos;
    ConfigFechamentoMesa config;
    bool b_utiliza_controle_cliente = false;
    bool b_permite_troco_todas_formas = false;
    // The page printer's last step (tests write the receipt elsewhere).
    ImprimeRelatorioPagina imprimeRelatorio;

    // The calculated fields and the labels.
    void cdsVendaMesaCalcFields();
    // What is paid and left; the payment buttons loaded again or all turned off.
    void CalculaValorPago(bool flag_outros);
    void insereParcela(int id_formapgto, const QString& desc_formapgto, double valor, const QString& nro_autorizacao,
                       bool flag_dinheiro, bool flag_antecipado, bool flag_fiado, int id_conta = 0);
    // The grid's delete button on row `linha`.
    void ExcluiParcela(int linha);
    void carregaPagamentosBotoes();
    void btClienteClick();
    void Alterar1Click();
    void Remover1Click();
    void btConfirmaClick();
    void btCancelarClick();
    // The closing receipt of a table or tab, `vias` copies.
    void ImprimeCupom(int vias);

    QLabel* lbVenda = nullptr;
    QLabel* lbDescricaoMesa = nullptr;
    QLabel* lbCliente = nullptr;
    QLabel* lbSubtotal = nullptr;
    QLabel* lbTaxaServico = nullptr;
    QLabel* lbCouvert = nullptr;
    QLabel* lbDesconto = nullptr;
    QLabel* lbTotalPagar = nullptr;
    QLabel* lbTotalPago = nullptr;
    QLabel* lbRestante = nullptr;
    QLabel* lbTroco = nullptr;
    QLabel* lbValorPessoa = nullptr;
    CampoNumero* edDescontoValor = nullptr;
    CampoNumero* edDescontoPercent = nullptr;
    QSpinBox* edNroCouvertFem = nullptr;
    QSpinBox* edNroCouvertMasc = nullptr;
    CampoNumero* edvalorcouverfem = nullptr;
    CampoNumero* edvalorcouvermasc = nullptr;
    QSpinBox* edNroPessoas = nullptr;
    QCheckBox* ckNaoCobrarTaxa = nullptr;
    CampoNumero* edValorPagamento = nullptr;
    QLineEdit* edNroAutorizacao = nullptr;
    QLineEdit* edCPFCliente = nullptr;
    QLineEdit* edNomeCliente = nullptr;
    QPushButton* btDinheiro = nullptr;
    QPushButton* btDebito = nullptr;
    QPushButton* btCredito = nullptr;
    QPushButton* btCheque = nullptr;
    QPushButton* btOutra = nullptr;
    QPushButton* btFiado = nullptr;
    QMenu* mnCredito = nullptr;
    QMenu* mnDebito = nullptr;
    QMenu* mnOutra = nullptr;
    QTableWidget* gridPagamentos = nullptr;
    QWidget* pnTeclado = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btCliente = nullptr;
    QCheckBox* ckImprimirCupom = nullptr;
    QMenu* mnCliente = nullptr;
    QAction* acAlterar = nullptr;
    QAction* acRemover = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TfrmControleMesaFechamento(QWidget* owner, const RegistroVendaMesa& r, const ValoresFechamentoMesa& v,
                               bool modo_touch);
    void criaControles();
    void criaTeclado();
    void carregaAntecipados();
    void mostraValores();
    void mostraParcelas();
    // `nomeCadastro`: the customer's registered name when already read.
    void defineCliente(int id_cliente, const std::optional<QString>& nomeCadastro = std::nullopt);
    void pagaMenu(QAction* item, const QString& prefixo);
    void finalizaDinheiro(bool imprimir);
    bool confirma(bool imprimir);
    void concluiConfirmacao(bool fiscal, bool fiado, int vias, bool imprimir);
    void cedeTroco();
    QList<CupomPOSPagamento> pagamentosCupom() const;

    QList<FormaPagamentoMesa> formas_;
    bool formasLidas_ = false;
    QHash<int, fechamento::EstadoForma> estadoFormas_;  // the forms as the buttons were lit
    // The payment lines' forms against the forms as read: a form deactivated or of another
    // kind is said, its lines removed and the buttons lit anew (false). `textoPadrao` is said
    // when no change is found but the recording refused a form.
    bool confereFormasParcelas(const QString& textoPadrao = {});
    QList<int> antecipados_;  // the advance payments listed, checked again when recording
    int formaDinheiro_ = 0, formaCheque_ = 0, formaFiado_ = 0;
    bool modo_touch_ = false;
    bool carregando_ = true;
    int tag_ = 0;
};

}  // namespace qvx::restaurante
