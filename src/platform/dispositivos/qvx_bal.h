#pragma once
// The scale on a serial line. The screens set the model and the line settings by the
// positions the settings form stores, activate it, ask for a weight with a time-out and
// deactivate it; every reading raises OnLePeso with the weight (or the reading code) and
// the raw answer, and leaves its result in UltimoPesoLido:
//   above 0  the weight in kg
//    0       no weight in time (or a weight of zero)
//   -1       unstable     -2  negative     -9  communication error     -10  overweight
// When ArqLOG is set, each request and answer is appended to it, shown as
// ConverteRespostaBalanca shows them. Failures of the port or of a setting throw
// EDispositivoErro with a Portuguese text.

#include <QDate>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/dispositivos/protocolo_balanca.h"
#include "platform/serial/linha_serial.h"

namespace qvx::dispositivos {

class TQvxBAL : public QObject {
    Q_OBJECT
public:
    // Waited when the time-out given is 0 or less, as the settings form does.
    static constexpr int kTimeOutPadraoMs = 2000;

    explicit TQvxBAL(QObject* parent = nullptr);
    ~TQvxBAL() override;

    // Position in NomesModelosBalanca().
    int Modelo = 0;
    // Positions in the settings form's lists: "Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR";
    // "none", "odd", "even", "mark", "space"; "s1", "s1,5", "s2".
    int HandShaking = 0;
    int Parity = 0;
    int StopBits = 0;
    int DataBits = 8;
    int BaudRate = 9600;
    QString Porta = QStringLiteral("COM1");
    QString ArqLOG;

    void Ativar();
    void Desativar();
    bool Ativo() const { return linha_.aberta(); }

    // Asks for one weight and waits at most `timeOutMs` for it; returns UltimoPesoLido.
    double LePeso(int timeOutMs);
    double UltimoPesoLido() const { return ultimoPesoLido_; }
    const QString& UltimaResposta() const { return ultimaResposta_; }
    // How the last reading's wait ended (a whole answer, the time-out, a failed line) and the
    // time-out it was given.
    const serial::LinhaSerial::Leitura& UltimaLeitura() const { return linha_.ultimaLeitura(); }

    // "Log/Balanca/Balanca_<ddmmyyyy>.log" under the base folder, the folder made when missing.
    static QString ArquivoLogDoDia(const QDate& dia);

signals:
    void OnLePeso(double peso, const QString& resposta);

private:
    serial::ParametrosSerial parametros() const;
    void gravarLog(const QString& direcao, const QByteArray& dados) const;

    serial::LinhaSerial linha_;
    std::unique_ptr<ProtocoloBalanca> protocolo_;
    double ultimoPesoLido_ = 0;
    QString ultimaResposta_;
};

}  // namespace qvx::dispositivos
