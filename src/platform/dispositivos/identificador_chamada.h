#pragma once
// The caller-ID device: a modem on a serial line that announces each incoming call with
// the caller's number followed by "E". The line is set from the terminal's settings texts
// and raises Recebido once for each piece of text the line delivers; InterpretaChamada
// turns that text into the number, the same for every screen that listens.

#include <QObject>
#include <QString>

#include "platform/serial/linha_serial.h"

namespace qvx::dispositivos {

inline const QString kNumeroPrivado = QStringLiteral("NÚMERO PRIVADO");

struct ChamadaIdentificada {
    QString numero;     // kNumeroPrivado when the call carried no number
    bool identificado;  // false for kNumeroPrivado

    bool operator==(const ChamadaIdentificada&) const = default;
};

// One announcement, trimmed: the text before the first "E", from its third character when
// the two-digit area code is dropped.
ChamadaIdentificada InterpretaChamada(const QString& recebido, bool ignorarDDD);

class LinhaIdentificadorChamada : public QObject {
    Q_OBJECT
public:
    explicit LinhaIdentificadorChamada(QObject* parent = nullptr);

    // The settings' texts: baud ("9600"), data bits ("5".."8", any other 8), stop bits ("2",
    // "1.5", any other one), parity ("None", "Odd", "Even", "Mark", "Space") and flow control
    // ("None", "Hardware", "Software"). Until set: COM1, 9600, 8, no parity, one stop bit, no
    // flow control. Throws EDispositivoErro naming a text outside its list, and for "Custom"
    // flow control, which no line here drives, naming the port.
    void Configurar(const QString& porta, const QString& baud, const QString& bitsDados, const QString& bitsParada,
                    const QString& paridade, const QString& fluxo);
    const QString& Porta() const { return porta_; }
    const serial::ParametrosSerial& Parametros() const { return parametros_; }

    void Abrir();
    void Fechar() { linha_.fechar(); }
    bool Aberta() const { return linha_.aberta(); }
    const serial::LinhaSerial& Linha() const { return linha_; }

signals:
    void Recebido(const QString& texto);

private:
    serial::LinhaSerial linha_;
    QString porta_ = QStringLiteral("COM1");
    serial::ParametrosSerial parametros_;
};

}  // namespace qvx::dispositivos
