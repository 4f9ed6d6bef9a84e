/*
 * Matches a trimmed port name against COM numbers and Linux device paths and gives an empty string
 * when neither fits.
 */
#include "platform/serial/nome_porta_serial.h"

#include <QRegularExpression>

namespace qvx::serial {

QString dispositivoSerial(const QString& nomeDado)
{
    const QString nome = nomeDado.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    // COM counts from 1 and ttyS from 0, so "com3" gives /dev/ttyS2. COM0 is refused, and so is a
    // number too large for int, which toInt turns into 0.
    if (const auto m = com.match(nome); m.hasMatch() && m.captured(1).toInt() > 0)
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    if (nome.startsWith(QLatin1String("/dev/tty")) || nome.startsWith(QLatin1String("/dev/pts/")))
        return nome;
    return {};
}

}  // namespace qvx::serial
