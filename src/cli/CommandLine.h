#pragma once

// What the program was asked to do by its command line. Without arguments it opens its window.
// Read by hand rather than by CLI11, which vorna-int uses: the installer is what players
// download, a handful of switches needs no parser library, and every kilobyte of it counts.

#include <string>
#include <vector>

namespace cli {

enum class Action {
    Window,
    Install,
    Restore,
    Status,
    // Opens the uninstaller's window for the folder (the uninstaller's copy in the temporary
    // folder is started so).
    Uninstall,
    // Lists the game folders found on this system.
    Find,
    // Opens the main window for the folder, as the program started again as an administrator
    // for it (install::kElevatedWindowOption): it never asks for those rights again.
    ElevatedWindow,
    Help,
    Version,
    // Not understood: `error` says why.
    UsageError,
};

struct Command {
    Action action = Action::Window;
    // The game folder, ending in a path separator (one is added when it did not end in one).
    std::string folder;
    // Code page 1250 bytes (plain ASCII), for a usage error.
    std::string error;
};

// `arguments` without the program's name. With `installerSwitches`, the switches of the common
// Windows installers also mean --install: Inno Setup's /SILENT (or /VERYSILENT) /DIR="DIR" and
// NSIS's /S /D=DIR, in any letter case.
Command ParseCommandLine(const std::vector<std::string>& arguments, bool installerSwitches);

// As the program parses it: the installers' switches only in the Windows program.
Command ParseCommandLine(const std::vector<std::string>& arguments);

// Where the program reads the translation from, as --help tells it.
enum class TranslationSource {
    // The int folder beside the program.
    IntFolder,
    // The program's own file (a program made by vorna-int pack).
    Carried,
};

// The text of --help (plain ASCII).
std::string HelpText(TranslationSource source);

// The text of --version: the program's name and version.
std::string VersionText();

}  // namespace cli
