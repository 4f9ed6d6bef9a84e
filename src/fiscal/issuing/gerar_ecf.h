#pragma once
// The fiscal coupon of a closed sale on the terminal's fiscal printer (ECF), with its card
// payments through the card-payment manager (TEF), and the cancel of a sale's coupon,
// which the printer allows for its last coupon only. One GerarECF per closing or console
// action: the printer is activated when it is made and released when it goes.

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include "platform/ecf/qvx_ecf.h"
#include "platform/ecf/qvx_tefd.h"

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

    ecf::GerenciadorTEF tipo_tef = ecf::GerenciadorTEF::gpTefDial;  // read, not applied
    bool b_cancelado = false;  // the operator asked to stop waiting
    QString msg_status;        // the current waiting text
    QStringList log;
    QStringList log_operador;
    QStringList log_cliente;
    int numero_pagamento_atual = 0;

private:
    std::unique_ptr<ecf::TQvxTEFD> tef_;
};

class GerarECF {
public:
    // Sets both up from the terminal's settings and activates the printer. Throws
    // EDispositivoErro when the printer cannot be activated.
    GerarECF();
    ~GerarECF();
    GerarECF(const GerarECF&) = delete;
    GerarECF& operator=(const GerarECF&) = delete;

    // Cancels the sale's coupon when it is the printer's last one and records its COO in
    // ven_034; otherwise false with the reason in mensagem and nothing changed.
    bool Cancelar(int id_venda, int id_empresa);

    int id_venda = 0;
    int id_empresa = 0;
    int numero_cupom = 0;
    int codigoRet = 0;
    QString mensagem;

    TECF FQvxECF;
    TTEF FQvxTef;
};

}  // namespace qvx::issuing
