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
};

class ParcelasPagamentos {
public:
    // insereParcela: "Valor inválido!" and nothing added for a value of 0 or less; a cash
    // payment is added to a line of its form that is not an advance payment.
    void insereParcela(int id_formapgto, const QString& desc_formapgto, double valor, const QString& nro_autorizacao,
                       bool flag_dinheiro, bool flag_antecipado, bool flag_fiado);
    void clear() { linhas_.clear(); }

    const QList<ParcelaPagamento>& linhas() const { return linhas_; }
    double total_pagamento() const;

private:
    QList<ParcelaPagamento> linhas_;
};

}  // namespace qvx::fechamento
