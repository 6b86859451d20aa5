#pragma once

// The uninstaller the installation leaves in the backup folder: a copy of the installer program.

#include <string>

#include "RunInputs.h"

namespace install {

// The uninstaller's names in the backup folder: the Linux program's and the Windows program's
// (both may lie in one folder of a Wine prefix).
inline constexpr const char* kUninstallerNames[] = {"odinstalovat", "odinstalovat.exe"};

// The uninstaller's name in the backup folder for the program at `programPath`: "odinstalovat",
// with the program's ".exe" when it has one.
std::string UninstallerName(const std::string& programPath);

// Copies the program `folders.program` into `backupFolder` as the uninstaller, unless the same
// program is there already (inside src/install only). Returns the uninstaller's path when this
// call made it, empty when it was there before.
std::string PutUninstaller(const RunInputs& folders, const std::string& backupFolder);

}  // namespace install
