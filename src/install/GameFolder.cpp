// The main window's game folder, as this system names it.

#include "GameFolder.h"
#include "Os.h"

namespace install {

bool IsGameFolder(const std::string& gameFolder) {
    return os::FileExists(os::ResolveIgnoringCase(os::WithSeparator(gameFolder), "vorna.dat"));
}

// The Windows path of the game's usual folder; other systems look for it where Wine puts it.
std::string DefaultGameFolder() {
    return os::FromWindowsPath("c:\\vorna\\");
}

std::string AsGameFolder(const std::string& folder) {
    return folder + os::PathSeparator();
}

}  // namespace install
