#include "BackupFolder.h"

#include <limits>

#include "InOutError.h"
#include "Os.h"
#include "UninstallerCopy.h"

namespace install {

const char* BackupFolderName() {
    return "cestina-zaloha";
}

std::string BackupFolderPath(const std::string& gameFolder) {
    return gameFolder + BackupFolderName() + os::PathSeparator();
}

bool CreateBackupFolder(const std::string& gameFolder) {
    const std::string folder = BackupFolderPath(gameFolder);
    if (os::FolderExists(folder)) {
        return false;
    }
    os::CreateFolder(folder);
    return true;
}

void RemoveBackup(const std::string& gameFolder) {
    const std::string folder = BackupFolderPath(gameFolder);
    os::RemoveFile(folder + kBackupFileName);
    os::FlushFolder(folder);
    // Only what the installer writes there goes, by name: a file the player keeps in the folder
    // stays, and the folder with it. The Linux and the Windows program may share one folder.
    for (const std::string& name : {std::string(kBackupFileName), std::string(kUninstallerNames[0]),
                                    std::string(kUninstallerNames[1])}) {
        for (const std::string& file : {name, name + ".tmp"}) {
            try {
                os::RemoveFile(folder + file);
            } catch (const EInOutError&) {
                // The uninstaller that runs from here keeps its own file; the backup is gone
                // with zaloha.dat, and a leftover holds nothing a later run reads.
            }
        }
    }
    try {
        // Refused while anything else is left in it.
        os::RemoveFolder(folder);
        os::FlushFolder(gameFolder);
    } catch (const EInOutError&) {
        // A folder that is not empty, or that the system does not let go of yet, holds no
        // backup either.
    }
}

BackupFolderMade::BackupFolderMade(const RunInputs& folders) : game_(folders.game) {
    try {
        folder_ = CreateBackupFolder(game_);
        if (!folders.program.empty()) {
            uninstaller_ = PutUninstaller(folders, BackupFolderPath(game_));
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
