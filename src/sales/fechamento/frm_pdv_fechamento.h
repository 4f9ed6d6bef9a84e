#pragma once
// TfrmPDVFechamento ("Venda - Fechamento"): the payment of one sale. Up to three payment
// lines, a sale-level discount or surcharge, change, store credit, the fiscal route; then
// the closing's writes, the fiscal document, the stock and the receipt. The reprint and the
// table closing create it without showing it to use its printing routines.

#include <QString>
#include <array>

#include "platform/report/report_job.h"
#include "sales/fechamento/calculo_fechamento_venda.h"
#include "sales/fechamento/formas_alteradas.h"
#include "sales/fechamento/parcelas_fiado.h"
#include "sales/fechamento/parcelas_pagamento.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/fechamento/venda_fechamento.h"
#include "shell/forms/frm_padrao.h"
#include "shell/widgets/campo_numero.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace qvx {
class EmissorFiscal;
}

namespace qvx::fechamento {

// A payment form of the lists, with what the closing needs to know of it.
struct FormaPagamento {
    int for_001 = 0;
    QString for_002;
    bool b_devolucao = false;
    bool b_fiado = false;
    bool dinheiro = false;  // fiscal type 1
    int id_conta = 0;
};

// The switches that depend on the sale type, read at creation.
struct ConfiguracaoFechamento {
    int modoImpCaixa = 0;           // CXMODOIMPCAIXA
    QString impressoraCaixa;        // CAMIMPCAIXA
    bool utilizaGaveta = false;     // CKUTILIZAGAVETA
    bool nfceContingencia = false;  // CKNFCEEMITIREMCONTINGENCIA
    bool nfceSugerirContingencia = false;
    bool permiteDesconto = false;
    QString mensagemFinal;
    bool variasVias = false;
    bool utilizaPainelSenha = false;
    bool emiteFiscal = false;
    bool duasVias = false;
    bool utilizaControleCliente = false;  // empresas
    bool permiteTrocoTodasFormas = false; // empresas
};

class TfrmPDVFechamento : public TfrmPadrao {
    Q_OBJECT
public:
    // The creation checks: no open cash session or no sale to close (unless reprinting)
    // show their message and give null.
    static TfrmPDVFechamento* Cria(QWidget* owner, int id_venda, bool modo_devolucao_pdv, double valor_devolucao,
                                   double valor_desconto_atacado, bool bAtingiuQtdeAtacado, bool bReemprimirCupom);

    // 1 when the sale was closed.
    int Tag() const { return tag_; }

    // This sale's closing left pending by its terminal (which died in it, its document maybe
    // at the authority), finished or undone from another screen (the cash closing) by this
    // screen's own recovery and its document issue; no receipt is printed. Throws
    // VendaEmFinalizacao while a terminal still holds the sale.
    fechamento::RetomadaFechamento RetomaPendente();

    VendaFechamento cdsVenda;
    ParcelasPagamentos cdsParcelasPagamentos;
    const ConfiguracaoFechamento& configuracao() const { return cfg_; }

    // The totals from the discount field and the payment lines; does not run inside itself.
    void cdsVendaCalcFields();
    void insereParcela(int id_formapgto, const QString& desc_formapgto, double valor, const QString& nro_autorizacao,
                       bool flag_dinheiro, bool flag_antecipado, bool flag_fiado)
    {
        cdsParcelasPagamentos.insereParcela(id_formapgto, desc_formapgto, valor, nro_autorizacao, flag_dinheiro,
                                            flag_antecipado, flag_fiado);
    }
    // The receipt as page layouts: the second once, else the first `numero_vias` times.
    report::ReportJob TrabalhoCupom(bool relatorio2, int numero_vias);
    void ImprimeCupom(bool relatorio2, int numero_vias);
    void ImprimePainelSenha();
    void ReimpressaoCupom(int id_venda);
    bool ConverterNFCe(int id_venda);

    void Confirma();
    void Cancelar();
    void btClienteClick();
    void AlterarCliente();
    void RemoverCliente();
    // Leaving a payment value: enables and focuses what follows.
    void ValorPagamentoSaida(int linha);
    // Entering a payment value: fills it with what is still to pay.
    void ValorPagamentoEntrada(int linha);

    QLabel* lbValorTotal = nullptr;
    QLabel* lbValorPagar = nullptr;
    QLabel* lbTotalPago = nullptr;
    QLabel* lbTroco = nullptr;
    QLabel* lbDataAtual = nullptr;
    QLabel* lbCliente = nullptr;
    QComboBox* cbTipoDesconto = nullptr;
    CampoNumero* edDescontoAcrescimo = nullptr;
    std::array<QComboBox*, 3> cbFormaPag{};
    std::array<CampoNumero*, 3> edValorPag{};
    QCheckBox* ckImprimirCupom = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btCliente = nullptr;
    QAction* acAlterarCliente = nullptr;
    QAction* acRemoverCliente = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmPDVFechamento(QWidget* owner, const VendaFechamento& venda, bool modo_devolucao_pdv, double valor_devolucao,
                      double valor_desconto_atacado, bool bAtingiuQtdeAtacado);
    void criaControles();
    void carregaFormas();
    // The lists filled again with the forms as they now are, each line keeping its form
    // while it is still offered.
    void recarregaFormas();
    QList<int> formasEscolhidas() const;
    // The chosen forms against the forms as read: a form of another kind is said and closed as
    // it now is; one deactivated or deleted is said and refuses the confirmation (false).
    bool confereFormasEscolhidas();
    void leConfiguracao();
    void preparaValores(double valor_devolucao);
    void defineCliente(int id_cliente);
    int buscaCliente();
    static QList<FormaPagamento> formasDe(const QHash<int, EstadoForma>& estado);
    const FormaPagamento* forma(int linha) const;
    LinhasPagamento linhas() const;

    bool confirmaPagamento();
    bool retomaFechamentoPendente();
    bool verificaCliente(int& id_cliente, double valor_fiado);
    int numeroVias();
    bool emiteDocumento(EmissorFiscal& emissor, const QString& rota);
    void concluiConfirmacao(bool fiscal, bool fiado, int vias);
    void carregaPagamentosGravados();

    QMenu* menuCliente_ = nullptr;
    ConfiguracaoFechamento cfg_;
    QList<FormaPagamento> formas_;
    QHash<int, EstadoForma> estadoFormas_;  // the forms as the lists were filled
    bool devolucao_;
    double descontoAtacado_;
    bool atingiuAtacado_;
    bool calculando_ = false;
    int tag_ = 0;
};

}  // namespace qvx::fechamento
