#pragma once
// Splits a weighed-item label (an in-store EAN-13 printed by a labelling scale) by its mask:
// one mask character per label position, "C" a digit of the product code, "P" a digit of
// the weight in grams, "T" a digit of the total in cents; any other character is skipped.
// A label without weight digits takes its weight from the total and the unit price that
// OnPrecoUnitario answers. Refusals throw EDispositivoErro.

#include <QString>
#include <functional>

namespace qvx::dispositivos {

class TQvxInStore {
public:
    QString Codificacao;
    // Answers the unit price of the product whose code the split found.
    std::function<double(const QString& codigo)> OnPrecoUnitario;

    void Desmembrar(const QString& etiqueta);

    // The product code without its leading zeros.
    const QString& Codigo() const { return codigo_; }
    double Peso() const { return peso_; }
    double Total() const { return total_; }

private:
    QString codigo_;
    double peso_ = 0;
    double total_ = 0;
};

}  // namespace qvx::dispositivos
