#pragma once

// The game folder as the windows and the command line name it.

#include <string>

namespace install {

// Whether `gameFolder` holds the game (its vorna.dat, matched without regard to case).
bool IsGameFolder(const std::string& gameFolder);

// The game folder the main window starts with: "c:\vorna\" as this system names it (on Linux,
// the folder Wine shows as that).
std::string DefaultGameFolder();
// The folder `folder` chosen in the folder chooser as the game folder of a run: followed by the
// system's path separator.
std::string AsGameFolder(const std::string& folder);

}  // namespace install
