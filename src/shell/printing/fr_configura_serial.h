#pragma once
// TfrConfiguraSerial: the "Porta Serial" dialog that edits a device's port and serial
// parameters. It works on a device of its own: the caller copies the port and the
// parameter string into Device before showing it and reads them back when Tag is 1.

#include <QDialog>

#include "platform/escpos/qvx_pos_printer.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qvx {

class TfrConfiguraSerial : public QDialog {
    Q_OBJECT
public:
    explicit TfrConfiguraSerial(QWidget* owner = nullptr);

    TQvxPosDevice Device;
    int Tag = 0;  // 1 confirmed with "OK", 0 cancelled

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mostrarDevice();
    void mostrarFluxo();
    void portaMudou(const QString& porta);
    void velocidadeMudou(int indice);
    void bitsDadosMudou(int indice);
    void paridadeMudou(int indice);
    void bitsParadaMudou(int indice);
    void handshakeMudou(int indice);
    void hardFlowMudou(bool ligado);
    void softFlowMudou(bool ligado);

    QComboBox* cbPorta;
    QComboBox* cbVelocidade;
    QComboBox* cbBitsDados;
    QComboBox* cbParidade;
    QComboBox* cbBitsParada;
    QComboBox* cbHandshake;
    QCheckBox* ckHardFlow;
    QCheckBox* ckSoftFlow;
    QPushButton* btOK;
    QPushButton* btCancelar;
    bool mostrando_ = false;
};

}  // namespace qvx
