#pragma once
// The amounts of a quote's closing: discount and surcharge typed as percentages of the
// items total, the quote total and the value of each instalment.

#include <QString>

namespace qvx::orcamentos {

class CalculoFechamento {
public:
    explicit CalculoFechamento(double totalItens, double desconto = 0, double acrescimo = 0);

    double totalItens() const { return totalItens_; }
    double desconto() const { return desconto_; }
    double acrescimo() const { return acrescimo_; }
    // Items total - discount + surcharge.
    double total() const;

    // Percentages of the items total; 0 when the items total is 0.
    double percentualDesconto() const { return percentual(desconto_); }
    double percentualAcrescimo() const { return percentual(acrescimo_); }
    void setPercentualDesconto(double percentual) { desconto_ = valorDoPercentual(percentual); }
    void setPercentualAcrescimo(double percentual) { acrescimo_ = valorDoPercentual(percentual); }

    double valorParcela(int parcelas) const;
    // "O Valor das parcelas é R$45,00".
    QString textoParcela(int parcelas) const;

    // Discount and surcharge together are refused.
    bool descontoEAcrescimo() const { return desconto_ > 0 && acrescimo_ > 0; }

private:
    double percentual(double valor) const;
    double valorDoPercentual(double percentual) const;

    double totalItens_;
    double desconto_;
    double acrescimo_;
};

}  // namespace qvx::orcamentos
