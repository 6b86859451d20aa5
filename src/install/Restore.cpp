#include <optional>
#include <string>
#include <utility>

#include "Backup.h"
#include "BackupFolder.h"
#include "BackupReader.h"
#include "FileHolds.h"
#include "Fingerprint.h"
#include "InOutError.h"
#include "Installer.h"
#include "Messages.h"
#include "Os.h"
#include "RunLock.h"
#include "RunTexts.h"
#include "StepRules.h"
#include "Steps.h"

namespace install {
namespace {

EInOutError StaleBackup(const std::string& name) {
    return EInOutError(EInOutError::kStaleBackup,
                       messages::Fill<messages::Id::StaleBackupFile>(name));
}

// The step's kind of the file the backup names; a backup holds the steps' files only.
const StepRules& RulesOfEntry(const BackupEntry& file) {
    return RulesOf(translation::StepOfFile(file.name)->kind);
}

// Whether the backup's file can be given back; raises the error naming it when not. A file that
// must change is also opened for writing, so that a read-only one stops the restore before it
// begins.
void CheckRestorable(const std::string& game, const BackupEntry& file) {
    const std::string path = os::ResolveIgnoringCase(game, file.name);
    switch (RulesOfEntry(file).CheckRestore(path, file)) {
        case RestoreNeed::Stale:
            throw StaleBackup(file.name);
        case RestoreNeed::Nothing:
            break;
        case RestoreNeed::Changes:
            try {
                os::File::Open(path, os::File::Access::Update).Close();
            } catch (const EInOutError& error) {
                // The system's refusal (not the read-only mark, which says so itself): a file of
                // another user, as one that an installation run as root leaves.
                if (error.Code() == EInOutError::kAccessDenied && error.SystemError() != 0) {
                    throw EInOutError(EInOutError::kAccessDenied,
                                      FileNotWritableForRestore(file.name));
                }
                throw;
            }
            break;
    }
}

// Whether the restore may remove the backup and the uninstaller from the backup folder, and
// replace files in the game folder and remove the backup folder from it; raises the error naming
// the folder when the system refuses this user either.
void CheckFoldersWritable(const std::string& game) {
    const std::pair<std::string, std::string> folders[] = {
        {BackupFolderPath(game), BackupFolderName()},
        {game, "hry " + game},
    };
    for (const auto& [folder, name] : folders) {
        if (os::FolderExists(folder) && os::MayCreateFilesIn(folder) == os::CreateAccess::Denied) {
            throw EInOutError(EInOutError::kAccessDenied, FolderNotWritableForRestore(name));
        }
    }
}

void RestoreEntry(const std::string& game, const BackupEntry& file) {
    const std::string path = os::ResolveIgnoringCase(game, file.name);
    RulesOfEntry(file).RestoreFile(game, path, file);
    if (file.existed && FingerprintOf(path) != file.original) {
        throw EInOutError(EInOutError::kDamagedBackup,
                          messages::Fill<messages::Id::NotRestored>(file.name));
    }
}

}  // namespace

RestoreOutcome Restore(const std::string& gameFolder, Observer& observer, RunKind run) {
    const std::string game = os::WithSeparator(gameFolder);
    const os::FolderLock lock = LockGameFolder(game, os::FolderLock::Mode::Exclusive);
    const std::optional<Backup> saved = ReadBackup(game);
    if (!saved) {
        return RestoreOutcome::NoBackup;
    }
    RefuseHeldFiles(game, run, observer);
    WaitsShown shown(observer);
    // Every file is checked before any changes: a stale backup changes nothing.
    for (const BackupEntry& file : saved->files) {
        CheckRestorable(game, file);
    }
    CheckFoldersWritable(game);
    observer.SetProgressMax(static_cast<std::int32_t>(saved->files.size()));
    observer.SetProgressPosition(0);
    std::int32_t done = 0;
    std::string name;
    try {
        for (const BackupEntry& file : saved->files) {
            name = file.name;
            shown.StepStarted(RestoreStatus(*translation::StepOfFile(file.name)));
            RestoreEntry(game, file);
            observer.SetProgressPosition(++done);
        }
        name = BackupFolderName();
        RemoveBackup(game);
    } catch (const EInOutError& error) {
        if (auto held = HeldFileErrorOf(error, name, run, HeldWhen::DuringRun)) {
            throw *held;
        }
        throw;
    }
    return RestoreOutcome::Restored;
}

}  // namespace install
