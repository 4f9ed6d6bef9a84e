/*
 * Turns a port name into the object that carries the bytes, and makes threads take turns on the
 * printer behind it. criarPorta() picks the kind from the form of the name without opening
 * anything; identidadeDaPorta() builds the same object just to read its address, so both follow
 * one set of parsing rules. VezDaPorta takes such an identity as its key into a map shared by the
 * process, where holders of the same key share one Estado. The serial device list at the end
 * stands apart from this.
 */
#include "platform/escpos/porta_impressora.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/environment.h"
#include "platform/escpos/descritor.h"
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
    // Splits at the last colon: "caixa:9101" gives host "caixa" and port 9101. Without a colon the
    // default port stays; with nothing after the colon the conversion fails and the name is
    // refused.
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
    // "\\srv\fila" becomes "//srv/fila" and splits into "srv" and "fila". PortaCups takes the
    // queue first, hence the swapped indexes below.
    if (partes.size() != 2)
        throw EPosPrinterErro(QStringLiteral("Caminho de impressora compartilhada inválido: \"%1\"").arg(nome));
    return std::make_unique<PortaCups>(nome, partes[1], partes[0]);
}

}  // namespace

QByteArray PortaImpressora::ler(int, int) { return {}; }

// The order of the tests matters, because the last branch takes whatever is left as a file path.
// "//host/queue" is also an absolute path and "/dev/ttyUSB0" a device file, so the shared and
// serial forms must be tried first.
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

namespace {

// The real path of a device or file, links followed when it exists.
QString caminhoReal(const QString& caminho)
{
    // canonicalFilePath() is empty for a path that does not exist; the cleaned path then serves as
    // the identity.
    const QString real = QFileInfo(caminho).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(caminho) : real;
}

}  // namespace

QString identidadeDaPorta(const QString& nomeDado)
{
    const QString nome = nomeDado.trimmed();
    try {
        // Default line settings suffice, since the port is never opened and they play no part in
        // the identity.
        const std::unique_ptr<PortaImpressora> porta = criarPorta(nome, ParametrosSerial{});
        if (auto* tcp = dynamic_cast<PortaTcp*>(porta.get()))
            return QStringLiteral("tcp:%1:%2").arg(tcp->host().toLower()).arg(tcp->porta());
        // The server is lowercased because host names ignore case; the queue name keeps its case.
        if (auto* cups = dynamic_cast<PortaCups*>(porta.get()))
            return QStringLiteral("cups:%1/%2").arg(cups->servidor().toLower(), cups->fila());
        if (auto* serial = dynamic_cast<PortaSerial*>(porta.get()))
            return caminhoReal(serial->dispositivo());
        if (auto* arquivo = dynamic_cast<PortaArquivo*>(porta.get()))
            return caminhoReal(arquivo->caminho());
    } catch (const EPosPrinterErro&) {
    }
    return QStringLiteral("?") + nome;
}

// One per identity, shared by its holders and waiters. mutex guards dono and nivel, and nivel 0
// means the printer is free.
struct VezDaPorta::Estado {
    std::mutex mutex;
    std::condition_variable livre;
    std::thread::id dono;  // the thread whose turn it is; a job inside its own job nests
    int nivel = 0;
};

namespace {

std::mutex gMutexVezes;
// Weak pointers, so an entry does not keep its Estado alive after the last VezDaPorta is gone.
std::map<QString, std::weak_ptr<VezDaPorta::Estado>> gVezes;

}  // namespace

VezDaPorta::VezDaPorta(const QString& identidade, int esperaMs)
{
    {
        // Lookup and creation happen under one lock; otherwise two threads could each create an
        // Estado for the same printer and both get a turn.
        const std::lock_guard l(gMutexVezes);
        std::weak_ptr<Estado>& fraco = gVezes[identidade];
        estado_ = fraco.lock();
        if (!estado_) {
            estado_ = std::make_shared<Estado>();
            fraco = estado_;
        }
        // Expired entries are cleared here because the destructor does not touch the map. The
        // entry just used survives, as estado_ already holds it.
        std::erase_if(gVezes, [](const auto& par) { return par.second.expired(); });
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    std::unique_lock l(estado_->mutex);
    // The owning thread passes straight through, so a nested job raises nivel from 1 to 2 instead
    // of waiting for itself. Throwing inside the loop leaves nivel untouched, and the destructor
    // does not run for an object whose constructor threw.
    while (estado_->nivel > 0 && estado_->dono != std::this_thread::get_id()) {
        if (esperasInterrompidas() || std::chrono::steady_clock::now() >= limite)
            throw EPosPrinterErro(
                QStringLiteral("A impressora \"%1\" continuou ocupada por outra impressão deste terminal")
                    .arg(identidade));
        // Woken at least every 50 ms, because an interruption does not signal livre and has to be
        // polled.
        estado_->livre.wait_for(l, std::chrono::milliseconds(50));
    }
    estado_->dono = std::this_thread::get_id();
    ++estado_->nivel;
}

VezDaPorta::~VezDaPorta()
{
    {
        const std::lock_guard l(estado_->mutex);
        // Only the outermost release clears the owner: with nivel 2, the inner job leaves 1 and
        // the thread keeps its turn.
        if (--estado_->nivel == 0)
            estado_->dono = {};
    }
    estado_->livre.notify_all();
}

QStringList portasSeriaisDaMaquina()
{
    // USB adapters always; on-board ttyS entries only when a device stands behind them.
    QStringList portas;
    const QDir dev(QStringLiteral("/dev"));
    // Device nodes are neither regular files nor directories, so they are listed only with
    // QDir::System.
    for (const QString& n : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System))
        portas << dev.filePath(n);
    for (const QString& n : dev.entryList({QStringLiteral("ttyS*")}, QDir::System))
        if (QFileInfo::exists(QStringLiteral("/sys/class/tty/%1/device/driver").arg(n)) &&
            !QFileInfo(QStringLiteral("/sys/class/tty/%1/device/driver").arg(n)).canonicalFilePath().endsWith(
                QLatin1String("/serial8250")))
            portas << dev.filePath(n);
    QCollator natural;
    // Numeric order puts ttyUSB2 before ttyUSB10. Sorting comes before the cut to 64, so the
    // entries dropped are the last in that order.
    natural.setNumericMode(true);
    std::sort(portas.begin(), portas.end(), natural);
    return portas.mid(0, 64);
}

}  // namespace qvx::escpos
