/*
 * Runs one serial port through QSerialPort: abrir turns a port name and its settings into an open
 * device, escrever and lerAte exchange bytes by blocking waits, and bytes that come outside an
 * exchange leave through a signal. The flag lendo_ decides which way a byte takes: while lerAte
 * holds it, the readyRead handler leaves the buffer alone. A driver error or a late write during
 * an exchange goes through falhar, which closes the port and throws, so the caller must call abrir
 * again before the next exchange.
 */
#include "platform/serial/linha_serial.h"

#include <QDeadlineTimer>

#include "platform/dispositivo_erro.h"
#include "platform/serial/nome_porta_serial.h"

namespace qvx::serial {
namespace {

QSerialPort::Parity paridadeQt(Paridade p)
{
    switch (p) {
    case Paridade::Nenhuma: return QSerialPort::NoParity;
    case Paridade::Impar: return QSerialPort::OddParity;
    case Paridade::Par: return QSerialPort::EvenParity;
    case Paridade::Marca: return QSerialPort::MarkParity;
    case Paridade::Espaco: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl fluxoQt(Handshake h)
{
    switch (h) {
    case Handshake::RtsCts: return QSerialPort::HardwareControl;
    case Handshake::XonXoff: return QSerialPort::SoftwareControl;
    // DtrDsr lands here together with Nenhum. abrir does not get this far with it, because
    // exigirSuportado throws first; without that check the line would silently run with no flow
    // control.
    default: return QSerialPort::NoFlowControl;
    }
}

}  // namespace

LinhaSerial::LinhaSerial(QObject* parent) : QObject(parent)
{
    connect(&porta_, &QSerialPort::readyRead, this, &LinhaSerial::aoChegarDados);
}

LinhaSerial::~LinhaSerial() { fechar(); }

void LinhaSerial::abrir(const QString& nome, const ParametrosSerial& parametros)
{
    // The old port is given up before the checks, so a refused name or setting leaves the line
    // closed and not still on the previous device.
    fechar();
    nome_ = nome.trimmed();
    if (nome_.isEmpty())
        throw EDispositivoErro(QStringLiteral("Porta serial não informada"));
    const QString dispositivo = dispositivoSerial(nome_);
    if (dispositivo.isEmpty())
        throw EDispositivoErro(QStringLiteral("A porta \"%1\" não é uma porta serial").arg(nome_));
    parametros.exigirSuportado(nome_);

    // Set before opening: the driver applies them all at once when the device opens.
    porta_.setPortName(dispositivo);
    porta_.setBaudRate(parametros.velocidade);
    porta_.setDataBits(QSerialPort::DataBits(parametros.bitsDados));
    porta_.setParity(paridadeQt(parametros.paridade));
    // The line has no 1.5 stop bits; a UART sends that for "two" with five data bits.
    porta_.setStopBits(parametros.bitsParada == BitsParada::Um ? QSerialPort::OneStop : QSerialPort::TwoStop);
    porta_.setFlowControl(fluxoQt(parametros.handshake()));
    if (!porta_.open(QIODevice::ReadWrite))
        throw EDispositivoErro(
            QStringLiteral("Não foi possível abrir a porta \"%1\" (%2): %3").arg(nome_, dispositivo, textoDoErro()));
}

void LinhaSerial::fechar()
{
    if (porta_.isOpen())
        porta_.close();
    // QSerialPort keeps its last error until it is cleared; left in place, it could be taken by
    // lerAte for a failure of the next exchange.
    porta_.clearError();
}

void LinhaSerial::descartarRecebido()
{
    porta_.clear(QSerialPort::Input);
    porta_.readAll();
}

void LinhaSerial::escrever(const QByteArray& dados, int esperaMs)
{
    if (!aberta())
        throw EDispositivoErro(QStringLiteral("A porta \"%1\" não está aberta").arg(nome_));
    // write only queues the bytes in Qt's buffer; the waits below push them out to the device.
    if (porta_.write(dados) != dados.size())
        falhar(QStringLiteral("escrever na"));
    // One deadline covers all the waits: with 500 ms, a first wait of 200 ms leaves 300 for the
    // rest. Running out of time counts as a failure here and closes the port, while in lerAte it
    // is an ordinary end.
    QDeadlineTimer prazo(esperaMs);
    while (porta_.bytesToWrite() > 0)
        if (!porta_.waitForBytesWritten(int(prazo.remainingTime())))
            falhar(QStringLiteral("escrever na"));
}

QByteArray LinhaSerial::lerAte(const std::function<bool(const QByteArray&)>& completa, int esperaMs)
{
    if (!aberta())
        throw EDispositivoErro(QStringLiteral("A porta \"%1\" não está aberta").arg(nome_));
    ultimaLeitura_ = {esperaMs, FimDaLeitura::Nenhuma};
    // Must be set before waiting: waitForReadyRead emits readyRead itself, and aoChegarDados would
    // otherwise take the bytes before the readAll below sees them.
    lendo_ = true;
    // Bytes already buffered count as the start of the answer; a caller that wants only fresh ones
    // calls descartarRecebido first.
    QByteArray recebido = porta_.readAll();
    QDeadlineTimer prazo(esperaMs);
    // A wait that returns empty before the deadline (a signal, a rounding) goes on waiting: only
    // a whole answer, the deadline or a failure of the line ends the read.
    while (!completa(recebido) && !prazo.hasExpired()) {
        if (porta_.waitForReadyRead(int(prazo.remainingTime())))
            recebido += porta_.readAll();
        else if (porta_.error() != QSerialPort::NoError && porta_.error() != QSerialPort::TimeoutError) {
            // falhar does not return, so the flag and the outcome are settled before it; a flag
            // left on would silence dadosRecebidos after the line is reopened.
            lendo_ = false;
            ultimaLeitura_.fim = FimDaLeitura::Falha;
            falhar(QStringLiteral("ler da"));
        }
    }
    lendo_ = false;
    // Judged by the bytes and not by the clock: a whole answer brought in by the last wait is
    // Completa even if the deadline has passed meanwhile. completa can be called twice on the same
    // bytes, so it has to answer the same both times.
    ultimaLeitura_.fim = completa(recebido) ? FimDaLeitura::Completa : FimDaLeitura::TempoEsgotado;
    return recebido;
}

void LinhaSerial::aoChegarDados()
{
    if (!lendo_)
        Q_EMIT dadosRecebidos(porta_.readAll());
}

void LinhaSerial::falhar(const QString& acao)
{
    // Taken before fechar, which clears the error; afterwards any failure would read as "tempo
    // esgotado", the text for NoError.
    const QString texto = textoDoErro();
    // A device that vanished stays unusable: close it so that the next use reopens.
    fechar();
    throw EDispositivoErro(QStringLiteral("Não foi possível %1 porta \"%2\": %3").arg(acao, nome_, texto));
}

QString LinhaSerial::textoDoErro() const
{
    switch (porta_.error()) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("dispositivo não encontrado");
    case QSerialPort::PermissionError: return QStringLiteral("permissão negada ou porta em uso");
    case QSerialPort::OpenError: return QStringLiteral("a porta já está aberta");
    case QSerialPort::ResourceError: return QStringLiteral("o dispositivo foi desconectado");
    case QSerialPort::WriteError: return QStringLiteral("erro de escrita");
    case QSerialPort::ReadError: return QStringLiteral("erro de leitura");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("parâmetro não aceito pelo dispositivo");
    // A wait that ended without a driver error ran out of time.
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError: return QStringLiteral("tempo esgotado");
    default: return QStringLiteral("erro %1 da porta serial").arg(int(porta_.error()));
    }
}

}  // namespace qvx::serial
