#include <optional>
#include <string>

#include "Backup.h"
#include "BackupFolder.h"
#include "BackupReader.h"
#include "Fingerprint.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "RunLock.h"
#include "RunTexts.h"
#include "StepRules.h"
#include "Steps.h"

namespace install {
namespace {

EInOutError StaleBackup(const std::string& name) {
    return EInOutError(
        EInOutError::kStaleBackup,
        "Zaloha nesedi k souboru " + name + " (byl zmenen jinak nebo chybi), obnova neprobehla");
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
            os::File::Open(path, os::File::Access::Update).Close();
            break;
    }
}

void RestoreEntry(const std::string& game, const BackupEntry& file) {
    const std::string path = os::ResolveIgnoringCase(game, file.name);
    RulesOfEntry(file).RestoreFile(game, path, file);
    if (file.existed && FingerprintOf(path) != file.original) {
        throw EInOutError(EInOutError::kDamagedBackup,
                          "Soubor " + file.name + " se nepodarilo obnovit podle zalohy");
    }
}

}  // namespace

RestoreOutcome Restore(const std::string& gameFolder, Observer& observer) {
    const std::string game = os::WithSeparator(gameFolder);
    const os::FolderLock lock = LockGameFolder(game, os::FolderLock::Mode::Exclusive);
    const std::optional<Backup> saved = ReadBackup(game);
    if (!saved) {
        return RestoreOutcome::NoBackup;
    }
    // Every file is checked before any changes: a stale backup changes nothing.
    for (const BackupEntry& file : saved->files) {
        CheckRestorable(game, file);
    }
    observer.SetProgressMax(static_cast<std::int32_t>(saved->files.size()));
    observer.SetProgressPosition(0);
    std::int32_t done = 0;
    for (const BackupEntry& file : saved->files) {
        observer.StepStarted(RestoreStatus(*translation::StepOfFile(file.name)));
        RestoreEntry(game, file);
        observer.SetProgressPosition(++done);
    }
    RemoveBackup(game);
    return RestoreOutcome::Restored;
}

}  // namespace install
