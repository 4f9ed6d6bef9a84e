#pragma once
// TfrmCaixaDigitaValor: "Informe os valores", the closing's accumulator. Each Enter in the
// value edit adds the typed amount, and "Confirma" adds one still typed; the caller reads
// valor_acumulado after Tag 1.

#include <QDialog>

class QLabel;
class QPushButton;

namespace qvx {
class CampoNumero;
}

namespace qvx::caixa {

class TfrmCaixaDigitaValor : public QDialog {
    Q_OBJECT
public:
    TfrmCaixaDigitaValor(QWidget* sender, const QString& descricao_forma);

    // Adds the edit's amount to the total, then clears and selects the edit.
    void AdicionaValor();
    // Adds what the edit holds, if anything, and clears it; false (with the message) when it
    // is not an amount, the edit keeping it.
    bool SomaDigitado();

    double valor_acumulado = 0;
    int Tag = 0;

    QLabel* lbForma = nullptr;
    QLabel* lbValorAcumulado = nullptr;
    CampoNumero* edValor = nullptr;  // the system's number editor, empty until typed in
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qvx::caixa
