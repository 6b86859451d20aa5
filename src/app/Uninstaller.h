#pragma once

// The uninstaller: the copy of the program that the installation leaves in the backup folder,
// under the name "odinstalovat" ("odinstalovat.exe" on Windows). Started so, it opens the
// uninstaller's window for the game folder that holds its backup folder.

#include <string>

// Whether `programPath` names the uninstaller (its file name, matched without regard to case).
bool IsUninstallerPath(const std::string& programPath);

// The game folder of an uninstaller at `programPath`: the folder above the program's own,
// ending in a path separator.
std::string GameFolderOfUninstaller(const std::string& programPath);

// Started under the uninstaller's name. Where a running program cannot remove its own file
// (Windows), the restore, which removes the backup folder, must not run from inside it: the
// program copies itself to the temporary folder, starts the copy with --uninstall and the game
// folder, has the copy removed when the system allows, and ends. Elsewhere it opens the window.
int StartUninstaller();

// The uninstaller's start-up: the application object, its title, the window for `gameFolder`
// (ending in a separator), the event loop. Returns when the window has been closed.
int UninstallerProject(const std::string& gameFolder);
