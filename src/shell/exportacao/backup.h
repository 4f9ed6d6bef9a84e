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
#include <chrono>
#include <functional>

namespace qvx {

// A dump that stops growing (its log too) for this long is ended: its server session went
// silent (its process hung, the way to it stopped while the kernel still acknowledges), which
// neither the connection's keepalives nor its time-outs can see.
inline constexpr std::chrono::milliseconds kSemProgressoBackup{60000};
// For the tests: the bound for the runs to come.
void definePrazoSemProgressoBackup(std::chrono::milliseconds prazo);

// One run beside the window, which it never holds: the dump and the archive on a thread of
// their own, a window with the progress and "Cancelar" (Esc), and the outcome told on the
// window's thread when it ends (with alerts; `avisaSucesso` false tells only the failures).
// `aoTerminar` then runs there with whether the backup was made. A second run while one is
// under way is refused.
void IniciaBackup(bool exibe_alertas, std::function<void(bool ok)> aoTerminar = {}, bool avisaSucesso = true);
// Whether a run is under way.
bool BackupEmAndamento();
// At the program's end: the run under way stops (its dump killed, no backup left).
void CancelaBackupEmAndamento();

// At start-up: a backup beside the window when it is on and due (only a failure told), then
// the retention when it is on; returns at once.
void BackupAutomatico();

// The ribbon's "Realizar backup": asks first, then runs beside the window.
void RealizarBackup();

// The archiver the backup uses; empty when none is found.
QString programa7za();

}  // namespace qvx
