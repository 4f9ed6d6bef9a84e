#pragma once
// The caller-ID device: a modem on a serial line that announces each incoming call with
// the caller's number followed by "E". The line is set from the terminal's settings texts.
// A serial line delivers an announcement in as many pieces as it likes, so the pieces are
// gathered until the line has been quiet for kSilencioMs and Recebido is raised once with the
// whole announcement; InterpretaChamada turns that text into the number, the same for every
// screen that listens.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/serial/linha_serial.h"

namespace qvx::dispositivos {

inline const QString kNumeroPrivado = QStringLiteral("NÚMERO PRIVADO");

struct ChamadaIdentificada {
    QString numero;     // kNumeroPrivado when the call carried no number
    bool identificado;  // false for kNumeroPrivado

    bool operator==(const ChamadaIdentificada&) const = default;
};

// One announcement, trimmed: the text before the first "E", from its third character when
// the two-digit area code is dropped. Only digits, after an optional leading "+", make a
// number; any other text is kNumeroPrivado.
ChamadaIdentificada InterpretaChamada(const QString& recebido, bool ignorarDDD);

class LinhaIdentificadorChamada : public QObject {
    Q_OBJECT
public:
    static constexpr int kSilencioMs = 200;
    // Line noise that never pauses is not held without end: only the last characters stay.
    static constexpr qsizetype kMaximoPendente = 1024;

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

    // A piece of text from the line: kept, and the quiet time starts again.
    void DadosRecebidos(const QByteArray& dados);
    // The quiet time's handler: the text gathered so far, if any, is raised as one announcement.
    void TempoDeSilencio();
    const QByteArray& Pendente() const { return pendente_; }

signals:
    void Recebido(const QString& texto);

private:
    serial::LinhaSerial linha_;
    QTimer silencio_;
    QByteArray pendente_;
    QString porta_ = QStringLiteral("COM1");
    serial::ParametrosSerial parametros_;
};

}  // namespace qvx::dispositivos
