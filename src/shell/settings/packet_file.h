#pragma once
// Opening a settings-like packet file (the terminal's settings, a form's settings, the
// server file, a printer profile) without ever losing one. A file that cannot be read, is
// truncated or is some other document is renamed aside, the user is told in Portuguese
// (through the prompt) and the caller goes on with an empty packet, so that defaults apply
// and the next write starts a new file; a damaged file is never silently replaced.

#include <QList>
#include <QString>

#include "shell/settings/data_packet.h"

namespace qvx::settings {

struct PacketFile {
    enum class Status {
        Missing,    // no such file: `packet` is empty
        Loaded,     // `packet` holds the file
        KeptAside,  // the damaged file now has the name `keptAs`; `packet` is empty
        Unusable    // damaged and could not be renamed: `packet` is empty, do not write
    };
    Status status = Status::Missing;
    DataPacket packet;
    QString keptAs;

    // Whether the caller may write a new file at the path.
    bool writable() const { return status != Status::Unusable; }
};

// Reads `path`. A packet that lacks one of the `required` fields (by name and type) counts
// as another document. An empty `packet` carries the `required` fields.
PacketFile openPacketFile(const QString& path, const QList<Field>& required);

// Renames the file to "<name>.invalido-<yyyyMMdd-hhmmss>" (the terminal's clock; "-2", "-3"
// when taken) and returns the new full path; empty when the rename failed or the path is
// not a regular file.
QString keepAside(const QString& path);

}  // namespace qvx::settings
