#pragma once

// Which script each patched game file takes, chosen by the file's original: its SHA-256 (the file
// as it stands, or on an update the original the backup gives back) looked up in the
// translation's lists of originals, the int folder's puvodni.sha256 and each release folder's
// (OriginalsList.h); the script beside the matching line serves the file, so that files of one
// game folder may take the scripts of different releases. A file that a listed script has already
// translated (its backup gone) counts as of that release. A file that no list names takes the int
// folder's own script, as before the translation had lists (inside src/install only).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backup.h"
#include "BackupReader.h"
#include "FolderLock.h"
#include "InOutError.h"
#include "Installer.h"
#include "StepRules.h"

namespace install {

// The release of each step's file (FileRelease, Installer.h), in the step table's order, the game
// folder `folders.game` (ending in a separator) holding `saved` as its backup. Only reads; the
// caller holds the folder's lock. Raises kDamagedInstaller for a list that cannot be read. With
// `hashes`, the originals' hashes it chose by go there, one per step (none without lists).
std::vector<FileRelease> ReleasesByListsAndBackup(
    const RunInputs& folders, const std::optional<Backup>& saved,
    std::vector<std::optional<OriginalHash>>* hashes = nullptr);

// The hashes of the game folder's originals, one per step (nothing for a missing file or a kind
// that serves every release), taken under the folder's shared lock, which they hold while they
// live: so that they can be taken while the translation checks itself. Empty when the backup
// cannot be read, which the run refuses where it does without lists.
struct HashedOriginals {
    std::shared_ptr<os::FolderLock> lock;
    std::vector<std::optional<OriginalHash>> hashes;
    // Another run holds the folder, or a file cannot be read: raised by ChooseScripts when the
    // translation has lists to choose by.
    std::optional<EInOutError> failure;
    // The backup as it was read for the originals it gives back.
    std::optional<BackupAsRead> backup;
};
HashedOriginals HashOriginals(const std::string& gameFolder);

// Whether the translation of `folders` has lists of originals to choose its scripts by (or a list
// that cannot be read, which ChooseScripts refuses). Only reads.
bool ListsOriginals(const RunInputs& folders);

// Sets `folders.releases` to the scripts the files' originals choose. Raises, naming the first
// file that no list serves and changing nothing, kOtherRelease ("Soubor vornam.exe je z jineho
// vydani hry, nez pro ktere je tento preklad. Nic nebylo zmeneno.") or, for an original the backup
// holds, kReleaseNotServed; kFolderBusy when another run holds the folder. A backup that cannot
// be read is left to the run, which raises that where it does without lists.
void ChooseScripts(RunInputs& folders);
// The same with the originals hashed already.
void ChooseScripts(RunInputs& folders, const HashedOriginals& hashed);

}  // namespace install
