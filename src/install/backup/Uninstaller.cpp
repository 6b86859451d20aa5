/*
 * Picks the second uninstaller name when the program path ends in ".exe" in any letter case, and
 * the first otherwise, including for paths shorter than the suffix.
 */
#include "Uninstaller.h"

#include "Os.h"

namespace install {

std::string UninstallerName(const std::string& programPath) {
    const std::string suffix = ".exe";
    const bool exe =
        programPath.size() >= suffix.size() &&
        os::SameNameIgnoringCase(
            std::string_view(programPath).substr(programPath.size() - suffix.size()), suffix);
    return kUninstallerNames[exe ? 1 : 0];
}

}  // namespace install
