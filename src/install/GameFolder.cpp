// The main window's game folder, as this system names it.

#include "GameFolder.h"
#include "Os.h"
#include "Steps.h"

namespace install {

bool IsGameFolder(const std::string& gameFolder) {
    // The game's data file, which the first step patches.
    return os::FileExists(os::ResolveIgnoringCase(os::WithSeparator(gameFolder),
                                                  translation::Steps().front().gameFile));
}

// The Windows path of the game's usual folder; other systems look for it where Wine puts it.
std::string DefaultGameFolder() {
    return os::FromWindowsPath("c:\\vorna\\");
}

std::string AsGameFolder(const std::string& folder) {
    return folder + os::PathSeparator();
}

}  // namespace install
