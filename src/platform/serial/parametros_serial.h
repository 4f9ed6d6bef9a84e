#pragma once
// Settings of a serial line (printer, drawer, scale, caller ID): speed, data bits, parity,
// stop bits and flow control, with the text form the printer's serial dialog copies in and
// out ("BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE=NENHUM HARDFLOW=0 SOFTFLOW=0").

#include <QList>
#include <QString>
#include <QStringList>

namespace qvx::serial {

enum class Paridade { Nenhuma, Impar, Par, Marca, Espaco };
enum class BitsParada { Um, UmEMeio, Dois };
enum class Handshake { Nenhum, XonXoff, RtsCts, DtrDsr };

class ParametrosSerial {
public:
    int velocidade = 9600;
    int bitsDados = 8;
    Paridade paridade = Paridade::Nenhuma;
    BitsParada bitsParada = BitsParada::Um;

    Handshake handshake() const { return handshake_; }
    bool hardFlow() const { return hardFlow_; }
    bool softFlow() const { return softFlow_; }
    // Choosing a handshake sets both flow flags to match, and each flag picks the handshake
    // that carries it, as the port will apply them.
    void setHandshake(Handshake h);
    void setHardFlow(bool ligado);
    void setSoftFlow(bool ligado);

    // No line here drives DTR/DSR flow control: throws EDispositivoErro naming `porta`.
    void exigirSuportado(const QString& porta) const;

    QString paraTexto() const;
    // Keys in any order and case; missing keys keep their defaults. Throws EDispositivoErro
    // naming the first value it cannot use.
    static ParametrosSerial deTexto(const QString& texto);

    // The choices of the serial dialog, in its order.
    static const QList<int>& velocidades();
    static QStringList nomesParidade();    // "None", "Odd", "Even", "Mark", "Space"
    static QStringList nomesBitsParada();  // "1", "1,5", "2"
    static QStringList nomesHandshake();   // "Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"

    bool operator==(const ParametrosSerial&) const = default;

private:
    void resolverHandshake();

    Handshake handshake_ = Handshake::Nenhum;
    bool hardFlow_ = false;
    bool softFlow_ = false;
};

}  // namespace qvx::serial
