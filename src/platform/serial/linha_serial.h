#pragma once
// One serial line on Qt SerialPort, for the devices that talk back (scale, caller ID): opened
// by port name with the line settings, written, and read either in one exchange bounded by
// a time-out or through the receive event. Every failure throws EDispositivoErro with a
// Portuguese text that names the port.
//
// Settings the line cannot carry are mapped as the printers' serial ports map them: 1.5 stop
// bits go out as two, DTR/DSR flow control is refused.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>

#include "platform/serial/parametros_serial.h"

namespace qvx::serial {

class LinhaSerial : public QObject {
    Q_OBJECT
public:
    explicit LinhaSerial(QObject* parent = nullptr);
    ~LinhaSerial() override;

    void abrir(const QString& porta, const ParametrosSerial& parametros);
    void fechar();
    bool aberta() const { return porta_.isOpen(); }
    // The name as it was given to abrir.
    const QString& nome() const { return nome_; }
    // The settings the line runs with, as the driver holds them.
    const QSerialPort& porta() const { return porta_; }

    // Drops what arrived and was not read yet.
    void descartarRecebido();
    void escrever(const QByteArray& dados, int esperaMs);
    // What arrives until `completa` says the answer is whole or `esperaMs` passes; what came
    // so far when time runs out. The receive event is not raised for these bytes.
    QByteArray lerAte(const std::function<bool(const QByteArray&)>& completa, int esperaMs);

    // How the last lerAte ended, and the time it was given: a device's silence (the time ran
    // out) told from a whole answer and from a line that failed, without timing the read.
    enum class FimDaLeitura { Nenhuma, Completa, TempoEsgotado, Falha };
    struct Leitura {
        int esperaMs = 0;
        FimDaLeitura fim = FimDaLeitura::Nenhuma;
    };
    const Leitura& ultimaLeitura() const { return ultimaLeitura_; }

signals:
    // Bytes that arrived while no exchange was reading them.
    void dadosRecebidos(const QByteArray& dados);

private:
    void aoChegarDados();
    [[noreturn]] void falhar(const QString& acao);
    QString textoDoErro() const;

    QSerialPort porta_;
    QString nome_;
    bool lendo_ = false;
    Leitura ultimaLeitura_;
};

}  // namespace qvx::serial
