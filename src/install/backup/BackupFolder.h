#pragma once

// The backup's folder inside the game folder (inside src/install only): its name and path, its
// making and removal, and what a run puts into it besides the backup before the first game file
// changes: the folder itself when there was none, and the uninstaller, a copy of the running
// program.

#include <string>

#include "RunInputs.h"

namespace install {

// The backup's file in the backup folder.
inline constexpr const char* kBackupFileName = "zaloha.dat";

// The name of the folder inside the game folder that holds the backup (plain ASCII).
const char* BackupFolderName();

// The backup folder's path inside `gameFolder`, ending in a separator.
std::string BackupFolderPath(const std::string& gameFolder);

// Creates the backup folder when it is missing; true when it did. The folder's entry is flushed
// by WriteBackup.
bool CreateBackupFolder(const std::string& gameFolder);

// Removes the backup: its file first (after which there is no backup), then the other files the
// installer writes there (the uninstallers and the temporary files of both), by name, and the
// folder when nothing else is left in it, as far as the system lets it (a running uninstaller
// keeps its own file).
void RemoveBackup(const std::string& gameFolder);

// Made by the constructor; taken back by the destructor unless kept, so that a run that stops
// before the first game file changes (a backup it cannot write) leaves the folder as it was.
class BackupFolderMade {
public:
    // Creates the backup folder in `folders.game` when it is missing, and copies the program
    // `folders.program` (when set) into it as the uninstaller. A new folder's entry is flushed
    // by WriteBackup, which always runs when there was no backup.
    explicit BackupFolderMade(const RunInputs& folders);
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
