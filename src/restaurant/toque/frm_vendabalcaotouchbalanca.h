#pragma once
// TfrmVendabalcaotouchbalanca ("SISTEMA PARA RESURARANTE PESO BALANÇA"): the weight of a
// product sold by weight typed from a stand-alone scale, for the touch counter sale of a
// terminal without a scale of its own. It shows the price per kilogram and the tare, and
// returns the net weight as the item's quantity.

#include <QDialog>
#include <QString>

namespace qvx {
class CampoNumero;
}

namespace qvx::restaurante {

// Net weight and amount to pay: (weight − tare), and (weight − tare) × price in cents as the
// item's line charges it (ValorProduto), so the dialog shows what the line, the closing and the
// receipt will charge.
struct PesoBalancaTouch {
    double quantidade = 0;
    double resultado = 0;
};
PesoBalancaTouch CalculaPesoBalancaTouch(double peso, double tara, double valor_kilo);

// "Confirma"'s checks in order (weight, price, amount): the message, empty when all hold.
QString ValidaPesoBalancaTouch(double peso, double valor_kilo, double resultado);

class TfrmVendabalcaotouchbalanca : public QDialog {
    Q_OBJECT
public:
    TfrmVendabalcaotouchbalanca(QWidget* owner, int id_material);

    void Confirma();
    void Cancelar();
    // The on-screen keys: "0" to "9", ".", "Apagar" (the character before the caret), "Enter".
    void Tecla(const QString& tecla);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    double quantidade = 0;
    double resultado = 0;

    CampoNumero* edValorkilo = nullptr;
    CampoNumero* edTarabalanca = nullptr;
    CampoNumero* edPeso = nullptr;
    CampoNumero* edValortotalpagar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void confirma();
    void calcula();

    double valor_kilo_ = 0;
    double tara_ = 0;
};

}  // namespace qvx::restaurante
