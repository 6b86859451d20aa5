// The main window's game folder, as this system names it.

#include "Installer.h"
#include "Os.h"

namespace install {

// The Windows path of the game's usual folder; other systems look for it where Wine puts it.
std::string DefaultGameFolder() {
    return os::FromWindowsPath("c:\\vorna\\");
}

std::string AsGameFolder(const std::string& folder) {
    return folder + os::PathSeparator();
}

}  // namespace install
