#pragma once

// What a run puts into the backup folder besides the backup, before the first game file changes:
// the folder itself when there was none, and the uninstaller, a copy of the running program
// (inside src/install only).

#include <string>

#include "Installer.h"

namespace install {

// Made by the constructor; taken back by the destructor unless kept, so that a run that stops
// before the first game file changes (a backup it cannot write) leaves the folder as it was.
class BackupFolderMade {
public:
    // Creates the backup folder in `folders.game` when it is missing, and copies the program
    // `folders.program` (when set) into it as the uninstaller. A new folder's entry is flushed
    // by WriteBackup, which always runs when there was no backup.
    explicit BackupFolderMade(const Folders& folders);
    ~BackupFolderMade();
    BackupFolderMade(const BackupFolderMade&) = delete;
    BackupFolderMade& operator=(const BackupFolderMade&) = delete;

    // The run goes on: what was made stays.
    void Keep() { kept_ = true; }

private:
    void TakeBack() const noexcept;

    std::string game_;
    bool folder_ = false;
    // The uninstaller's path, when this run put it there.
    std::string uninstaller_;
    bool kept_ = false;
};

}  // namespace install
