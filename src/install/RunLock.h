#pragma once

// One run at a time in a game folder. Install and Restore hold the folder exclusively from their
// first read to their end; InspectFolder holds it shared, so that its reads neither see a run
// half done nor make the run's writes fail (a Windows reader shares reading only).

#include <string>

#include "FolderLock.h"

namespace install {

// The lock file's name in the game folder, where the system needs one (Windows).
const char* RunLockName();

// Takes `gameFolder`'s lock in `mode` without waiting. Raises kFolderBusy when another run holds
// it, before anything is read or written.
os::FolderLock LockGameFolder(const std::string& gameFolder, os::FolderLock::Mode mode);

}  // namespace install
