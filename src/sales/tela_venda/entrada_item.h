#pragma once
// The item entry of a selling screen: the code field (a plain code, "quantity*code" or a
// weighed-item label, read by the screen's own rule), the product's description, the
// quantity and unit-price fields and the line's value. The widgets are made here with
// their names and formats; the screen places them (`ColunaCampos`) and decides when each
// takes input.

#include <QString>

#include "shell/widgets/campo_numero.h"

class QLabel;
class QLineEdit;
class QObject;
class QVBoxLayout;
class QWidget;

namespace qvx::tela_venda {

// A column of captioned fields, the caption above its control.
class ColunaCampos {
public:
    explicit ColunaCampos(QWidget* tela);
    void campo(const QString& titulo, QWidget* controle);
    QVBoxLayout* layout() const { return layout_; }

private:
    QWidget* tela_;
    QVBoxLayout* layout_;
};

// How a screen's quantity and price fields read numbers.
struct FormatoEntrada {
    int decimaisQuantidade = 2;
    double quantidadeMaxima = 0;
    double valorMaximo = 0;
    bool quantidadeSomenteLeitura = false;  // typed only after the screen's quantity key
};

struct EntradaItem {
    QLineEdit* edCodigo = nullptr;
    QLabel* lbDescricao = nullptr;
    CampoNumero* edQuantidade = nullptr;
    CampoNumero* edValorUnitario = nullptr;
    QLabel* lbValorTotal = nullptr;

    // The fields on `tela`, their keys watched by `filtro` (the screen: Enter moves on).
    static EntradaItem Monta(QWidget* tela, QObject* filtro, const FormatoEntrada& formato);

    // Code, description, quantity, price and value emptied.
    void limpa() const;
    // The line's value of a quantity at a price, in the Brazilian format.
    void mostraValor(double quantidade, double preco) const;
};

}  // namespace qvx::tela_venda
