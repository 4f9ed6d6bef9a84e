#include "platform/escpos/porta_impressora.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/environment.h"
#include "platform/escpos/porta_arquivo.h"
#include "platform/escpos/porta_cups.h"
#include "platform/escpos/porta_serial.h"
#include "platform/escpos/porta_tcp.h"
#include "platform/escpos/pos_erro.h"
#include "platform/serial/nome_porta_serial.h"

namespace qvx::escpos {
namespace {

std::unique_ptr<PortaImpressora> portaTcp(const QString& nome, const QString& endereco)
{
    const qsizetype doisPontos = endereco.lastIndexOf(QLatin1Char(':'));
    QString host = endereco;
    int porta = PortaTcp::kPortaPadrao;
    if (doisPontos >= 0) {
        bool ok = false;
        porta = endereco.mid(doisPontos + 1).toInt(&ok);
        host = endereco.left(doisPontos);
        if (!ok || porta <= 0 || porta > 65535)
            throw EPosPrinterErro(QStringLiteral("Porta TCP inválida em \"%1\"").arg(nome));
    }
    if (host.trimmed().isEmpty())
        throw EPosPrinterErro(QStringLiteral("Endereço da impressora não informado em \"%1\"").arg(nome));
    return std::make_unique<PortaTcp>(nome, host.trimmed(), porta);
}

std::unique_ptr<PortaImpressora> portaCompartilhada(const QString& nome, QString caminho)
{
    caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList partes = caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (partes.size() != 2)
        throw EPosPrinterErro(QStringLiteral("Caminho de impressora compartilhada inválido: \"%1\"").arg(nome));
    return std::make_unique<PortaCups>(nome, partes[1], partes[0]);
}

}  // namespace

QByteArray PortaImpressora::ler(int, int) { return {}; }

std::unique_ptr<PortaImpressora> criarPorta(const QString& nomeDado, const ParametrosSerial& parametros)
{
    const QString nome = nomeDado.trimmed();
    if (nome.isEmpty())
        throw EPosPrinterErro(QStringLiteral("Porta da impressora não informada"));
    static const QRegularExpression lpt(QStringLiteral("^LPT(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}(:\\d+)?$"));
    const QString maiusculo = nome.toUpper();

    if (maiusculo.startsWith(QLatin1String("TCP:")))
        return portaTcp(nome, nome.mid(4));
    if (ipv4.match(nome).hasMatch())
        return portaTcp(nome, nome);
    if (maiusculo.startsWith(QLatin1String("CUPS:")))
        return std::make_unique<PortaCups>(nome, nome.mid(5).trimmed(), QString());
    if (nome.startsWith(QLatin1String("\\\\")) || nome.startsWith(QLatin1String("//")))
        return portaCompartilhada(nome, nome);
    if (const QString dispositivo = serial::dispositivoSerial(nome); !dispositivo.isEmpty())
        return std::make_unique<PortaSerial>(nome, dispositivo, parametros);
    if (const auto m = lpt.match(nome); m.hasMatch() && m.captured(1).toInt() > 0)
        return std::make_unique<PortaArquivo>(nome, QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1));
    const QString caminho = QDir::isAbsolutePath(nome) ? nome : environment::pathUnderBase(nome);
    return std::make_unique<PortaArquivo>(nome, caminho);
}

QStringList portasSeriaisDaMaquina()
{
    // USB adapters always; on-board ttyS entries only when a device stands behind them.
    QStringList portas;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString& n : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System))
        portas << dev.filePath(n);
    for (const QString& n : dev.entryList({QStringLiteral("ttyS*")}, QDir::System))
        if (QFileInfo::exists(QStringLiteral("/sys/class/tty/%1/device/driver").arg(n)) &&
            !QFileInfo(QStringLiteral("/sys/class/tty/%1/device/driver").arg(n)).canonicalFilePath().endsWith(
                QLatin1String("/serial8250")))
            portas << dev.filePath(n);
    QCollator natural;
    natural.setNumericMode(true);
    std::sort(portas.begin(), portas.end(), natural);
    return portas.mid(0, 64);
}

}  // namespace qvx::escpos
