/*
 * Turns serial settings into one line of KEY=value pairs and back, and keeps the handshake and the
 * two flow flags in step. Code lists and enums are tied by position: reading casts an index in the
 * list to the enum, writing uses the enum as the index. While reading, the flow flags are held
 * back until the whole text is parsed, so their place relative to HANDSHAKE does not change the
 * result.
 */
#include "platform/serial/parametros_serial.h"

#include <QRegularExpression>
#include <optional>

#include "platform/dispositivo_erro.h"

namespace qvx::serial {
namespace {

// The order has to follow the enum Paridade: "E" is at index 2, which is Paridade::Par. The two
// lists below follow BitsParada and Handshake in the same way.
const QStringList kCodigosParidade = {QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("E"),
                                      QStringLiteral("M"), QStringLiteral("S")};
const QStringList kCodigosParada = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
const QStringList kCodigosHandshake = {QStringLiteral("NENHUM"), QStringLiteral("XONXOFF"),
                                       QStringLiteral("RTSCTS"), QStringLiteral("DTRDSR")};

[[noreturn]] void valorInvalido(const QString& chave, const QString& valor)
{
    throw EDispositivoErro(QStringLiteral("Parâmetro da porta serial inválido: %1=%2").arg(chave, valor));
}

// Gives the position of a code, whatever its case: "rtscts" is found at 2, Handshake::RtsCts. An
// unknown or empty value throws.
int indiceEm(const QStringList& codigos, const QString& chave, const QString& valor)
{
    const qsizetype i = codigos.indexOf(valor.toUpper());
    if (i < 0)
        valorInvalido(chave, valor);
    return int(i);
}

bool flag(const QString& chave, const QString& valor)
{
    if (valor == QLatin1String("1"))
        return true;
    if (valor == QLatin1String("0"))
        return false;
    valorInvalido(chave, valor);
}

}  // namespace

void ParametrosSerial::setHandshake(Handshake h)
{
    handshake_ = h;
    hardFlow_ = h == Handshake::RtsCts || h == Handshake::DtrDsr;
    softFlow_ = h == Handshake::XonXoff;
}

void ParametrosSerial::setHardFlow(bool ligado)
{
    hardFlow_ = ligado;
    resolverHandshake();
}

void ParametrosSerial::setSoftFlow(bool ligado)
{
    softFlow_ = ligado;
    resolverHandshake();
}

// Derives the handshake from the flags after one of them changed. From XonXoff, turning hardware
// flow on leaves both flags set and XonXoff chosen; turning software flow off then gives RtsCts.
// DtrDsr survives only if it was already the choice, since the hardware flag alone cannot tell it
// from RtsCts.
void ParametrosSerial::resolverHandshake()
{
    if (hardFlow_ && !softFlow_)
        handshake_ = handshake_ == Handshake::DtrDsr ? Handshake::DtrDsr : Handshake::RtsCts;
    else if (softFlow_ && !hardFlow_)
        handshake_ = Handshake::XonXoff;
    else if (!hardFlow_ && !softFlow_)
        handshake_ = Handshake::Nenhum;
    // Both on: the chosen handshake stays, with software flow beside it.
}

void ParametrosSerial::exigirSuportado(const QString& porta) const
{
    if (handshake_ == Handshake::DtrDsr)
        throw EDispositivoErro(QStringLiteral("Controle de fluxo DTR/DSR não é suportado pela porta serial \"%1\"").arg(porta));
}

QString ParametrosSerial::paraTexto() const
{
    // Each arg fills the lowest number still open, so the calls must follow the order of the keys.
    // The flags are written beside the handshake because both being on cannot be read from the
    // handshake alone.
    return QStringLiteral("BAUD=%1 DATA=%2 PARITY=%3 STOP=%4 HANDSHAKE=%5 HARDFLOW=%6 SOFTFLOW=%7")
        .arg(velocidade)
        .arg(bitsDados)
        .arg(kCodigosParidade[int(paridade)], kCodigosParada[int(bitsParada)], kCodigosHandshake[int(handshake_)])
        .arg(hardFlow_ ? 1 : 0)
        .arg(softFlow_ ? 1 : 0);
}

ParametrosSerial ParametrosSerial::deTexto(const QString& texto)
{
    ParametrosSerial p;
    // Optional, so that a missing flag differs from 0: HANDSHAKE=RTSCTS by itself keeps the
    // hardware flow that setHandshake turned on.
    std::optional<bool> hard, soft;
    for (const QString& par : texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // A word without "=" becomes a key with an empty value, since left(-1) gives the whole
        // word; no key accepts an empty value, so it throws.
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        const QString chave = par.left(igual).toUpper();
        const QString valor = igual < 0 ? QString() : par.mid(igual + 1);
        bool ok = false;
        if (chave == QLatin1String("BAUD")) {
            p.velocidade = valor.toInt(&ok);
            if (!ok || p.velocidade <= 0)
                valorInvalido(chave, valor);
        } else if (chave == QLatin1String("DATA")) {
            p.bitsDados = valor.toInt(&ok);
            if (!ok || p.bitsDados < 5 || p.bitsDados > 8)
                valorInvalido(chave, valor);
        } else if (chave == QLatin1String("PARITY")) {
            p.paridade = Paridade(indiceEm(kCodigosParidade, chave, valor));
        } else if (chave == QLatin1String("STOP")) {
            p.bitsParada = BitsParada(indiceEm(kCodigosParada, chave, valor));
        } else if (chave == QLatin1String("HANDSHAKE")) {
            p.setHandshake(Handshake(indiceEm(kCodigosHandshake, chave, valor)));
        } else if (chave == QLatin1String("HARDFLOW")) {
            hard = flag(chave, valor);
        } else if (chave == QLatin1String("SOFTFLOW")) {
            soft = flag(chave, valor);
        } else {
            valorInvalido(chave, valor);
        }
    }
    // Flags written after the handshake refine it, as the dialog does.
    if (hard)
        p.hardFlow_ = *hard;
    if (soft)
        p.softFlow_ = *soft;
    // HANDSHAKE=NENHUM HARDFLOW=1 ends as RtsCts, and HANDSHAKE=RTSCTS HARDFLOW=0 as Nenhum.
    if (hard || soft)
        p.resolverHandshake();
    return p;
}

const QList<int>& ParametrosSerial::velocidades()
{
    // Choices to offer, not a limit: deTexto takes any positive speed that fits an int.
    static const QList<int> lista = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
    return lista;
}

QStringList ParametrosSerial::nomesParidade()
{
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Mark"),
            QStringLiteral("Space")};
}

// Labels in the order of the enum, not codes: deTexto knows "1.5" and refuses "1,5".
QStringList ParametrosSerial::nomesBitsParada() { return {QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")}; }

QStringList ParametrosSerial::nomesHandshake()
{
    return {QStringLiteral("Nenhum"), QStringLiteral("XON/XOFF"), QStringLiteral("RTS/CTS"), QStringLiteral("DTR/DSR")};
}

}  // namespace qvx::serial
