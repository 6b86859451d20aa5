#include <optional>
#include <string>

#include "Backup.h"
#include "InOutError.h"
#include "InstallSteps.h"
#include "Installer.h"
#include "OriginalFile.h"
#include "Os.h"
#include "RunLock.h"
#include "StepFiles.h"

namespace install {
namespace {

EInOutError StaleBackup(const std::string& name) {
    return EInOutError(
        EInOutError::kStaleBackup,
        "Zaloha nesedi k souboru " + name + " (byl zmenen jinak nebo chybi), obnova neprobehla");
}

// Whether the backup's file can be given back; raises the error naming it when not. A file that
// must change is also opened for writing, so that a read-only one stops the restore before it
// begins.
void CheckRestorable(const std::string& game, const FileBackup& file) {
    const std::string path = os::ResolveIgnoringCase(game, file.name);
    const bool exists = os::FileExists(path);
    bool changes = false;
    if (file.whole) {
        if (exists) {
            const Fingerprint now = FingerprintOf(path);
            if (!(file.existed && now == file.original) && !Holds(file.installed, now)) {
                throw StaleBackup(file.name);
            }
            changes = !(file.existed && now == file.original);
        }
    } else {
        if (!exists) {
            throw StaleBackup(file.name);
        }
        const OriginalFile original(path, file);
        if (!original.Fits()) {
            throw StaleBackup(file.name);
        }
        changes = !original.Unchanged();
    }
    if (changes) {
        os::File::Open(path, os::File::Access::Update).Close();
    }
}

void GiveBack(const std::string& game, const FileBackup& file) {
    const std::string path = os::ResolveIgnoringCase(game, file.name);
    const bool exists = os::FileExists(path);
    if (!file.whole) {
        if (!OriginalFile(path, file).Unchanged()) {
            WriteBackOriginal(path, file);
        }
    } else if (!file.existed) {
        if (exists) {
            os::RemoveFile(path);
            os::FlushFolder(game);
        }
        return;
    } else if (!exists || FingerprintOf(path) != file.original) {
        std::string bytes;
        for (const SavedRange& range : file.ranges) {
            bytes += range.bytes;
        }
        os::WriteFileDurably(game, path.substr(game.size()), bytes);
    }
    if (FingerprintOf(path) != file.original) {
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
    for (const FileBackup& file : saved->files) {
        CheckRestorable(game, file);
    }
    observer.SetProgressMax(static_cast<std::int32_t>(saved->files.size()));
    observer.SetProgressPosition(0);
    std::int32_t done = 0;
    for (const FileBackup& file : saved->files) {
        // A backup holds the steps' files only.
        observer.StepStarted(StepOfFile(file.name)->restoreStatus);
        GiveBack(game, file);
        observer.SetProgressPosition(++done);
    }
    RemoveBackup(game);
    return RestoreOutcome::Restored;
}

}  // namespace install
