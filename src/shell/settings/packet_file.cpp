/*
 * Opens a packet file and settles what the caller goes on with. openPacketFile starts from an
 * empty packet with the required fields and replaces it only when the file loads and has those
 * fields; otherwise keepAside tries to rename the file. Whether that rename worked decides both
 * the status and which message tellKeptAside shows.
 */
#include "shell/settings/packet_file.h"

#include <QFile>
#include <QFileInfo>

#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/settings/atomic_file.h"

namespace qvx::settings {
namespace {

// An empty result means the packet is accepted; otherwise the first missing field is named. Extra
// fields and other widths are no objection.
QString missingFieldReason(const DataPacket& packet, const QList<Field>& required)
{
    for (const Field& field : required)
        if (!packet.hasField(field.name, field.type))
            return QStringLiteral("não é um arquivo deste tipo (falta o campo %1)").arg(field.name);
    return {};
}

void tellKeptAside(const QString& path, const QString& reason, const QString& keptAs)
{
    if (keptAs.isEmpty()) {
        avisar(QStringLiteral("O arquivo \"%1\" não pôde ser lido: %2.\n"
                              "Ele também não pôde ser renomeado e foi deixado como está: corrija ou remova o "
                              "arquivo. Até lá o sistema usará os valores padrão e não gravará nele.")
                   .arg(displayPath(path), reason));
        return;
    }
    avisar(QStringLiteral("O arquivo \"%1\" não pôde ser lido: %2.\n"
                          "Ele foi guardado como \"%3\" e o sistema continuará com os valores padrão.")
               .arg(displayPath(path), reason, QFileInfo(keptAs).fileName()));
}

}  // namespace

QString keepAside(const QString& path)
{
    if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
        return {};  // only a regular file is moved; anything else is left for a person to see
    const QString stem = path + QStringLiteral(".invalido-")
                         + environment::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Tries the plain name, then suffixes -2 to -99. When all are taken the result is empty, which
    // openPacketFile treats like a failed rename.
    for (int n = 1; n < 100; ++n) {
        const QString candidate = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        // exists follows links, so a dangling link would look like a free name without the second
        // test.
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        return QFile::rename(path, candidate) ? candidate : QString();
    }
    return {};
}

PacketFile openPacketFile(const QString& path, const QList<Field>& required)
{
    PacketFile result;
    result.packet = DataPacket(required);
    const QFileInfo info(path);
    // A dangling link does not count as missing: load refuses it, keepAside will not move it, and
    // the status becomes Unusable, so nothing is written over it.
    if (!info.exists() && !info.isSymLink())
        return result;

    QString reason;
    try {
        DataPacket packet = DataPacket::load(path);
        reason = missingFieldReason(packet, required);
        if (reason.isEmpty()) {
            result.status = PacketFile::Status::Loaded;
            result.packet = std::move(packet);
            return result;
        }
    } catch (const PacketError& e) {
        reason = QString::fromStdString(e.what());
    }

    result.keptAs = keepAside(path);
    result.status = result.keptAs.isEmpty() ? PacketFile::Status::Unusable : PacketFile::Status::KeptAside;
    tellKeptAside(path, reason, result.keptAs);
    return result;
}

}  // namespace qvx::settings
