#pragma once
// The payments a closing receipt lists (cdsParcelasPagamentos): the amounts tendered per
// payment form, a form's cash payments merged into one line.

#include <QList>
#include <QString>

namespace qvx::fechamento {

struct ParcelaPagamento {
    int id_formapgto = 0;
    QString desc_formapag;
    double valor = 0;
    QString nro_autorizacao;
    bool dinheiro = false;
    bool antecipado = false;
    bool fiado = false;
    int id_conta = 0;  // store-credit lines: the payment form's account
};

// Which line a cash payment joins. The sale and table closings keep their advance payments
// apart (their cash lines were posted when taken); a delivery's plan is what the customer
// said he would pay, so more cash of a form grows the planned line and any line may go.
enum class RegraParcelas { AntecipadoFixo, PlanoEntrega };

class ParcelasPagamentos {
public:
    explicit ParcelasPagamentos(RegraParcelas regra = RegraParcelas::AntecipadoFixo) : regra_(regra) {}

    // insereParcela: the value rounded to cents; "Valor inválido!" and nothing added for a
    // value of 0 or less; a cash payment is added to a line of its form that is not an
    // advance payment, a store-credit payment to any line of its form (one account, one
    // receivable plan). Other forms always get a line of their own: two cheques are two.
    void insereParcela(int id_formapgto, const QString& desc_formapgto, double valor, const QString& nro_autorizacao,
                       bool flag_dinheiro, bool flag_antecipado, bool flag_fiado, int id_conta = 0);
    void clear() { linhas_.clear(); }
    // Under PlanoEntrega a cash payment joins the planned line of its form instead, else it
    // gets a line of its own.
    // Removes line `i`; an advance payment was taken before the closing and stays: false
    // (a delivery's planned line may go).
    bool removeParcela(int i);

    const QList<ParcelaPagamento>& linhas() const { return linhas_; }
    double total_pagamento() const;
    // ValorPagoAntecipado: the lines taken before the closing.
    double total_antecipado() const;

private:
    RegraParcelas regra_;
    QList<ParcelaPagamento> linhas_;
};

}  // namespace qvx::fechamento
