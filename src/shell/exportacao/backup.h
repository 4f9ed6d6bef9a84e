#pragma once
// The database backup of the main window: pg_dump (tar format) of the main connection's
// database into the backup folder, packed with the terminal's CONF folder by 7za into a zip
// archive, copied to the second folder when one is set; run from the ribbon and, when
// due, right after the login, with the retention of the most recent archives.
//
// Terminal settings: EDCAMINHOPGDUMP (the pg_dump program), EDREPOSITORIOBKP (the backup
// folder), EDREPOSITORIOBKP2 (the optional second folder), CKBACKUPAUTOMATICO and
// CKBACKUPAUTOMATICOEXCLUIRANTIGOS. The archiver is "7za/7za" under the program's folder,
// else the system's 7za.

#include <QString>

namespace qvx {

// One run; with alerts the user is told every outcome, without it nothing is shown. True
// when the dump succeeded and, where 7za is found, the archive was made.
bool ExecutaBackup(bool exibe_alertas);

// At start-up: a backup when it is on and due, then the retention when it is on.
void BackupAutomatico();

// The ribbon's "Realizar backup": asks first.
void RealizarBackup();

// The archiver the backup uses; empty when none is found.
QString programa7za();

}  // namespace qvx
