#include "BackupFolder.h"

#include <limits>

#include "Backup.h"
#include "Fingerprint.h"
#include "InOutError.h"
#include "Os.h"

namespace install {
namespace {

// Puts the program into the backup folder as the uninstaller `target`. The translation a program
// carries stays out of it: the uninstaller needs none, and an earlier run's copy is the same
// program whatever translation it carried.
void CopyUninstaller(const Folders& folders, const std::string& target, bool existed) {
    if (target == folders.program) {
        return;
    }
    // The program's own bytes: up to its payload, when it carries one, else the whole file.
    const std::int64_t size =
        folders.payload ? folders.payload->programSize : std::numeric_limits<std::int64_t>::max();
    // A copy that is already there (a second run of the same program) is left as it is.
    if (!existed || FingerprintOf(target) != FingerprintOfStart(folders.program, size)) {
        os::CopyFileOver(folders.program, target, size);
    }
}

}  // namespace

std::string UninstallerName(const std::string& programPath) {
    const std::string suffix = ".exe";
    const bool exe =
        programPath.size() >= suffix.size() &&
        os::SameNameIgnoringCase(
            std::string_view(programPath).substr(programPath.size() - suffix.size()), suffix);
    return kUninstallerNames[exe ? 1 : 0];
}

BackupFolderMade::BackupFolderMade(const Folders& folders) : game_(folders.game) {
    try {
        folder_ = CreateBackupFolder(game_);
        if (!folders.program.empty()) {
            const std::string target = BackupFolderPath(game_) + UninstallerName(folders.program);
            const bool existed = os::FileExists(target);
            CopyUninstaller(folders, target, existed);
            if (!existed) {
                uninstaller_ = target;
            }
        }
    } catch (...) {
        TakeBack();
        throw;
    }
}

BackupFolderMade::~BackupFolderMade() {
    if (!kept_) {
        TakeBack();
    }
}

void BackupFolderMade::TakeBack() const noexcept {
    try {
        if (!uninstaller_.empty()) {
            os::RemoveFile(uninstaller_);
        }
        if (folder_) {
            os::RemoveFolder(BackupFolderPath(game_));
            os::FlushFolder(game_);
        }
    } catch (const EInOutError&) {
        // The failure that stopped the run is the one to report.
    }
}

}  // namespace install
