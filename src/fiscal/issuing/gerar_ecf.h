#pragma once
// The fiscal coupon of a closed sale on the terminal's fiscal printer (ECF), with its card
// payments through the card-payment manager (TEF), and the cancel of a sale's coupon,
// which the printer allows for its last coupon only. One GerarECF per closing or console
// action: the printer is activated when it is made and released when it goes.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/ecf/qvx_ecf.h"
#include "platform/ecf/qvx_tefd.h"
#include "platform/prompt.h"

namespace qvx::issuing {

// The terminal's fiscal printer.
class TECF {
public:
    explicit TECF(std::unique_ptr<ecf::TQvxECF> ecf) : ecf_(std::move(ecf)) {}
    ecf::TQvxECF* operator->() const { return ecf_.get(); }
    ecf::TQvxECF& operator*() const { return *ecf_; }

    // The printer's payment-form indices are written with two digits.
    bool forma_pag_duas_casas = false;

private:
    std::unique_ptr<ecf::TQvxECF> ecf_;
};

// The terminal's card-payment manager with what its events collected.
class TTEF {
public:
    explicit TTEF(std::unique_ptr<ecf::TQvxTEFD> tef) : tef_(std::move(tef)) {}
    ecf::TQvxTEFD* operator->() const { return tef_.get(); }
    ecf::TQvxTEFD& operator*() const { return *tef_; }

    ecf::GerenciadorTEF tipo_tef = ecf::GerenciadorTEF::gpTefDial;  // the terminal's manager, made current
    bool b_cancelado = false;  // the operator asked to stop waiting
    QString msg_status;        // the current waiting text
    QStringList log;
    QStringList log_operador;
    QStringList log_cliente;
    int numero_pagamento_atual = 0;

private:
    std::unique_ptr<ecf::TQvxTEFD> tef_;
};

// A product of the coupon.
struct ProdutoECF {
    QString codigo;
    QString descricao;
    QString unidade;
    double quantidade = 0;
    double unitario = 0;
    double descto = 0;
    double outros = 0;
    QString ICMS_CSTCSOSN;
    double ICMS_Perc = 0;
    double total_item = 0;
};

// A payment of the coupon.
struct PagamentoECF {
    int formaPagto = 0;
    double valor = 0;
    QString codigoECF;  // the printer's payment-form index
    QString descricao;
    bool usa_tef = false;
    int numero_pagamento = 0;  // the closing-payment line
};

// Which closing payment each card transaction paid, the transactions numbered from 0.
struct TransacaoTEF {
    int npagto = 0;
    int indice_tef = 0;
};

class GerarECF {
public:
    // Sets both up from the terminal's settings and activates the printer. Throws
    // EDispositivoErro when the printer cannot be activated.
    GerarECF();
    ~GerarECF();
    GerarECF(const GerarECF&) = delete;
    GerarECF& operator=(const GerarECF&) = delete;

    // Prints the sale's coupon, runs its card payments and records its COO on the sale. False
    // leaves the reason in mensagem; database errors reading the sale pass on.
    bool Emitir(int id_venda, int id_empresa);
    // Cancels the sale's coupon when it is the printer's last one and records its COO in
    // ven_034; otherwise false with the reason in mensagem and nothing changed.
    bool Cancelar(int id_venda, int id_empresa);

    int id_venda = 0;
    int id_empresa = 0;
    int numero_cupom = 0;
    int codigoRet = 0;
    QString mensagem;
    double totalNota = 0;
    double totalTroco = 0;
    double lr_TotalEstadual = 0;
    double lr_TotalMunicipal = 0;
    double lr_TotalFederal = 0;
    double totalDesconto = 0;
    double totalAcrescimo = 0;
    QVector<TransacaoTEF> cds_transacoes_tef;
    QVector<ProdutoECF> aProdutos;
    QVector<PagamentoECF> aPagto;
    QString emit_uf;
    QString dest_CNPJCPF;
    QString dest_Nome;
    QString logradouro, numero, complemento, bairro, municipio, estado;

    TECF FQvxECF;
    TTEF FQvxTef;

private:
    void leVenda();
    bool EmitirECF();
    // The reasons the printer cannot print the sale: rates and payment forms it lacks.
    QString aliquotasAusentes();
    QString formasAusentes();
    void paga();
    void gravaCupom();
    void ligaEventosTEF();
    int comandoImpressora(const std::function<void()>& comando);
    void confirmaTransacoes(const QVector<ecf::RespostaTEF>& respostas);
    PromptAnswer exibeMensagem(ecf::OperacaoMensagem operacao, const QString& texto);
    void aguardaResposta(const QString& arquivo, int segundos, bool& interromper);
    void antesDeCancelarTransacao();
};

// Writes a line of the day's log of the fiscal printer, "Log/ECF/ECF_<ddmmyyyy>.log" under
// the base folder (made when missing).
void RegistraLogECF(const QString& linha);

}  // namespace qvx::issuing
